// Attack tables, the threat test, pawn protection and the check test.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "board_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"

namespace {

class AttackTest : public ::testing::Test {
protected:
    void SetUp() override { reset_board_modules(); }
    void TearDown() override { reset_variants(); }

    static void load(const char* position) { load_position(position); }

    // One generation of `side` in `mode`; the side to move is kept.
    static void pass(int side, int8_t mode) {
        int8_t keep = wh_bl;
        wh_bl = static_cast<int8_t>(side);
        gen_moves_mode = mode;
        generate_moves();
        wh_bl = keep;
    }

    static void select(int& request) {
        request = 1;
        testing::internal::CaptureStdout();
        select_variant();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(AttackTest, InitialImages) {
    for (int s = 21; s <= 99; s++) {
        EXPECT_EQ(attack_w_nul[s], 8) << s;
        EXPECT_EQ(attack_b_nul[s], -8) << s;
    }
}

TEST_F(AttackTest, StartPositionTableOfWhite) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");
    make_move_array_basis();
    const int rank1[8] = {8, 5, 6, 7, 6, 7, 5, 8};
    const int rank2[8] = {5, 4, 6, 3, 3, 7, 4, 5};
    for (int f = 1; f <= 8; f++) {
        EXPECT_EQ(attack_w_min[square_of(f, 1)], rank1[f - 1]) << f;
        EXPECT_EQ(attack_w_min[square_of(f, 2)], rank2[f - 1]) << f;
        EXPECT_EQ(attack_w_min[square_of(f, 3)], 2) << f;
        for (int r = 4; r <= 8; r++) EXPECT_EQ(attack_w_min[square_of(f, r)], 8) << f << r;
    }
    // Black's table is rebuilt only by black's own generation.
    EXPECT_EQ(attack_b_min[square_of(1, 6)], -8);
    pass(-1, MODE_ATTACK);
    EXPECT_EQ(attack_b_min[square_of(1, 6)], -2);
    EXPECT_EQ(attack_b_min[square_of(4, 8)], -7);
}

// White generates with `quiet` set after black's table is in place.
TEST_F(AttackTest, ThreatTest) {
    const struct {
        const char* position;
        int quiet_after;
    } cases[] = {
        {"4k3/8/8/2p5/3r4/8/2N5/4K3/w", 0},  // knight on a defended rook
        {"4k3/8/8/2p5/3b4/8/2N5/4K3/w", 1},  // knight on a defended bishop
        {"4k3/8/8/8/3p4/8/8/3QK3/w", 0},     // queen on an undefended pawn
        {"4k3/8/8/2p5/3p4/8/8/3QK3/w", 1},   // queen on a defended pawn
    };
    for (const auto& c : cases) {
        load(c.position);
        pass(-1, MODE_ATTACK);
        quiet = 1;
        make_move_array_basis();
        EXPECT_EQ(quiet, c.quiet_after) << c.position;
    }
    // The test does nothing while `quiet` is 0 and for empty or own squares.
    load("4k3/8/8/8/3p4/8/8/3QK3/w");
    pass(-1, MODE_ATTACK);
    pass(1, MODE_ATTACK);
    quiet = 1;
    w_attack_quiet(44);
    w_attack_quiet(24);
    EXPECT_EQ(quiet, 1);
    w_attack_quiet(54);
    EXPECT_EQ(quiet, 0);
    // Black's mirror.
    load("4k3/8/8/3q4/8/8/P7/4K3/b");
    pass(1, MODE_ATTACK);
    quiet = 1;
    make_move_array_basis();
    EXPECT_EQ(quiet, 0);
}

// The quiet test read from the finished tables answers what the mover's
// attack pass answers when it runs once more after the side to move's
// generation, in the orthodox game and where frozen men attack nothing.
TEST_F(AttackTest, TablesQuietMatchesASecondAttackPass) {
    const struct {
        const char* position;  // the side to move; the mover is the other side
        uint8_t chess_variant;
        int quiet;
    } cases[] = {
        {"4k3/8/8/2p5/3r4/8/2N5/4K3/b", VARIANT_ORTHODOX, 0},      // knight on a defended rook
        {"4k3/8/8/2p5/3b4/8/2N5/4K3/b", VARIANT_ORTHODOX, 1},      // knight on a defended bishop
        {"4k3/8/8/2p5/3b4/4P3/2N5/4K3/b", VARIANT_ORTHODOX, 0},    // and a pawn on it
        {"4k3/8/8/8/3p4/8/8/3QK3/b", VARIANT_ORTHODOX, 0},         // queen on an undefended pawn
        {"4k3/8/8/2p5/3p4/8/8/3QK3/b", VARIANT_ORTHODOX, 1},       // queen on a defended pawn
        {"4k3/8/4p3/3r4/8/8/8/3RK3/b", VARIANT_ORTHODOX, 1},       // rook on a rook a pawn defends
        {"4k3/8/8/3q4/8/8/P7/4K3/w", VARIANT_ORTHODOX, 0},         // black queen on a white pawn
        {"4k3/8/8/3q4/8/1P6/P7/4K3/w", VARIANT_ORTHODOX, 1},       // the pawn defended
        {"4k3/8/2p5/3r4/8/2N5/1P6/4K3/b", VARIANT_PAWNFREEZE, 1},   // the frozen knight
        {"4k3/8/8/2p5/3r4/8/2N5/4K3/b", VARIANT_PAWNFREEZE, 0},    // the free knight
    };
    for (const auto& c : cases) {
        chess_variant = c.chess_variant;
        variant = c.chess_variant == VARIANT_ORTHODOX ? 0 : 1;
        load(c.position);
        const int mover = -wh_bl;
        pass(mover, MODE_ATTACK);
        make_move_array_basis();
        const int8_t from_tables = tables_quiet(static_cast<int8_t>(mover));
        quiet = 1;
        pass(mover, MODE_ATTACK);
        EXPECT_EQ(quiet, c.quiet) << c.position;
        EXPECT_EQ(from_tables, quiet) << c.position;
    }
}

TEST_F(AttackTest, Pawncovered) {
    load("4k3/1p6/2n5/8/8/2N5/1P6/4K3/w");
    EXPECT_EQ(pawncovered(43), 0);  // no fairy variant in force
    variant = 1;
    EXPECT_EQ(pawncovered(43), 1);  // c3 behind b2
    EXPECT_EQ(pawncovered(73), 1);  // c6 behind b7
    EXPECT_EQ(pawncovered(32), 0);
    EXPECT_EQ(pawncovered(25), 0);
}

TEST_F(AttackTest, DirectChecks) {
    const struct {
        const char* position;
        int from, to, check;
    } cases[] = {
        {"4k3/8/8/8/6N1/8/8/4K3/w", 57, 76, 1},   // Ng4-f6, king e8
        {"6k1/8/8/8/6N1/8/8/4K3/w", 57, 76, 1},   // Ng4-f6, king g8
        {"4k3/8/8/6N1/8/8/8/4K3/w", 67, 86, 0},   // Ng5-f7, king e8
        {"3k4/8/8/8/8/8/8/R3K3/w", 21, 24, 1},    // Ra1-d1, d-file open
        {"3k4/8/8/3p4/8/8/8/R3K3/w", 21, 24, 0},  // d5 blocks
        {"3k4/8/8/8/8/8/8/B3K3/w", 21, 43, 0},    // Ba1-c3 is no check
        {"7k/8/8/8/8/8/8/B3K3/w", 21, 43, 1},     // Ba1-c3 sees h8
        {"7k/8/8/8/8/8/8/R3K3/w", 21, 43, 0},     // a rook on a diagonal
        {"3k4/4P3/8/8/8/8/8/4K3/w", 85, 95, 0},   // a promotion square is no target
        {"3k4/8/4P3/8/8/8/8/4K3/w", 75, 85, 1},   // e6-e7 hits d8
        {"4k3/8/8/8/8/8/8/4K3/w", 25, 35, 0},     // a king never checks
        {"4k3/8/8/8/8/3p4/8/5K2/b", 44, 34, 0},   // ...d3-d2: f1 not on its diagonals
        {"4k3/8/8/8/8/3p4/8/4K3/b", 44, 34, 1},   // ...d3-d2+ against e1
    };
    for (const auto& c : cases) {
        load(c.position);
        EXPECT_EQ(is_move_a_check(static_cast<int8_t>(c.from), static_cast<int8_t>(c.to)), c.check)
            << c.position << " " << c.from << "-" << c.to;
    }
    load("3k4/4P3/8/8/8/8/8/4K3/w");
    EXPECT_EQ(is_move_a_check(85, 116), 0);  // promotion codes answer 0
}

TEST_F(AttackTest, DiscoveredChecks) {
    load("8/6pk/8/8/4R3/3Q4/8/K7/w");
    pass(1, MODE_ATTACK);                   // the mover's table shows the queen behind e4
    EXPECT_EQ(is_move_a_check(55, 85), 1);  // Re4-e7 uncovers Qd3-h7
    EXPECT_EQ(is_move_a_check(55, 65), 0);  // e5 has no line to h7
    // A king move that uncovers a rook is not reported.
    load("4k3/8/8/8/4K3/8/8/4R3/w");
    pass(1, MODE_ATTACK);
    EXPECT_EQ(is_move_a_check(55, 56), 0);
}

// After the move the mover is read from the to-square.
TEST_F(AttackTest, CheckTestAfterTheMove) {
    load("4k3/8/8/8/6N1/8/8/4K3/w");
    sq[76] = sq[57];
    sq[57] = EMPTY;
    EXPECT_EQ(is_move_a_check(57, 76), 1);
}

TEST_F(AttackTest, NightriderCheckAlongItsLine) {
    select(nightrider_variant);
    load("4k3/8/8/8/8/8/7H/4K3/w");
    EXPECT_EQ(is_move_a_check(38, 57), 1);  // Hh2-g4 sees e8 through f6
    load("4k3/8/5p2/8/8/8/7H/4K3/w");
    EXPECT_EQ(is_move_a_check(38, 57), 0);
}

TEST_F(AttackTest, FairyChecksFollowTheDescriptors) {
    select(chancellor_variant);
    load("4k3/8/8/8/6Q1/8/8/4K3/w");
    EXPECT_EQ(is_move_a_check(57, 76), 1);  // the chancellor's leap to f6
    EXPECT_EQ(is_move_a_check(57, 59), 0);  // no diagonal from h4
    SetUp();
    select(shatranj_variant);
    load("7k/8/8/8/8/8/8/Q3K3/w");
    EXPECT_EQ(is_move_a_check(21, 32), 0);  // the ferz on b2 is far from h8
    load("8/8/6k1/8/4Q3/8/8/4K3/w");
    EXPECT_EQ(is_move_a_check(55, 66), 1);  // ferz e4-f5 touches g6
}

// In the variants with changed men every mover may uncover a check, also one
// that cannot ride the line it lands on; orthodox chess keeps its answers.
TEST_F(AttackTest, FairyDiscoveredChecksForEveryMover) {
    const struct {
        int* request;  // none: orthodox
        const char* position;
        int from, to, check;
        const char* what;
    } cases[] = {
        {&chancellor_variant, "4k3/3p4/8/8/4Q3/8/8/4R1K1/w", 55, 51, 1,
         "chancellor e4-a4 onto a diagonal uncovers the e1 rook"},
        {&archbishop_variant, "7k/8/5Q2/8/8/8/8/B5K1/w", 76, 97, 1,
         "archbishop's leap f6-g8 uncovers the a1 bishop"},
        {&knightwazir_variant, "4k3/8/8/4N3/8/8/8/4R1K1/w", 65, 84, 1,
         "knight e5-d7 uncovers the e1 rook"},
        {&knightwazir_variant, "4k3/8/4p3/4N3/8/8/8/4R1K1/w", 65, 84, 0, "e6 still blocks"},
        {&shatranj_variant, "8/4k3/8/8/4Q3/8/8/4R1K1/w", 55, 64, 1,
         "ferz e4-d5, a knight's leap from the king, uncovers the e1 rook"},
        {nullptr, "4k3/3p4/8/8/4R3/8/8/4R1K1/w", 55, 51, 0, "orthodox rook leaving by a diagonal"},
        {nullptr, "4k3/8/8/4N3/8/8/8/4R1K1/w", 65, 84, 0, "orthodox knight"},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.request != nullptr) select(*c.request);
        load(c.position);
        pass(1, MODE_ATTACK);  // the mover's table shows the rider behind `from`
        EXPECT_EQ(is_move_a_check(static_cast<int8_t>(c.from), static_cast<int8_t>(c.to)), c.check)
            << c.what;
    }
}

// In grid chess a man that lands in the king's cell cannot take it there.
TEST_F(AttackTest, GridChessNoCheckInsideTheKingsCell) {
    const struct {
        const char* position;
        int from, to, grid_check;
    } cases[] = {
        {"4k3/R7/8/8/8/8/8/4K3/w", 81, 85, 0},   // Ra7-e7 next to e8
        {"5k2/8/4P3/8/8/8/8/4K3/w", 75, 85, 0},  // e6-e7 against f8
        {"4k3/8/8/8/8/8/8/R5K1/w", 21, 91, 1},   // Ra1-a8 from another cell
        {"4k3/8/3P4/8/8/8/8/4K3/w", 74, 84, 1},  // d6-d7 from the next cell
    };
    for (const auto& c : cases) {
        for (int grid_on : {0, 1}) {
            chess_variant = grid_on ? VARIANT_GRIDCHESS : VARIANT_ORTHODOX;
            variant = grid_on;
            load(c.position);
            EXPECT_EQ(is_move_a_check(static_cast<int8_t>(c.from), static_cast<int8_t>(c.to)),
                      grid_on ? c.grid_check : 1)
                << c.position << " grid " << grid_on;
        }
    }
}

TEST_F(AttackTest, ZzisCachesTheAnswer) {
    load("3k4/8/8/8/8/8/8/R3K3/w");
    swcheck = 0;
    EXPECT_EQ(zzis_move_a_check(21, 24), 1);
    EXPECT_EQ(swcheck, 1);
    swcheck = 2;
    EXPECT_EQ(zzis_move_a_check(21, 24), 0);
    swcheck = 0;
    EXPECT_EQ(zzis_move_a_check(21, 22), 0);
    EXPECT_EQ(swcheck, 2);
}

}  // namespace
