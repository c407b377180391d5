// Static exchange evaluation, start threats, trial-move threats and the
// quiet-position test.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/see.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

class SeeTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_variants();
        reset_settings();
        apply_settings_piece_values();  // 100, 290, 310, 505, 1050
        reset_movegen();
        reset_attack();
        reset_see();
        build_tab_dir();
        ply = 0;
    }

    // Sets the position up and fills both attack tables.
    static void load(const char* position) {
        strlcpy(xxx, position);
        ASSERT_TRUE(make_array_ply_zero());
        ply = 0;
        const int8_t side = wh_bl;
        for (int8_t s : {int8_t(1), int8_t(-1)}) {
            wh_bl = s;
            gen_moves_mode = MODE_ATTACK;
            checking_direction1 = checking_direction2 = 0;
            quiet = 0;
            generate_moves();
        }
        wh_bl = side;
        gen_moves_mode = MODE_FULL;
    }

    // Plays the trial move on the board and in the lists, as move ordering does.
    static void trial(int8_t from, int8_t to) {
        pretobefore = sq[to];
        if (is_man(sq[to])) delete_pili(to, sq[to]);
        change_pili(from, to, sq[from]);
        sq[to] = sq[from];
        sq[from] = EMPTY;
        prefr = from;
        preto = to;
    }
};

TEST_F(SeeTest, ExchangeValues) {
    const struct {
        const char* position;
        int8_t square;
        int32_t loss;
        const char* what;
    } cases[] = {
        {"4k3/1b6/8/8/4R3/5P2/8/4K3/w", 55, 195, "rook attacked by bishop, defended by pawn"},
        {"4k3/1b6/8/8/4R3/8/8/4K3/w", 55, 505, "the same rook undefended"},
        {"4k3/8/3p4/4n3/8/8/8/K3R3/w", 65, 0, "knight attacked by rook, defended by pawn"},
        {"k7/8/8/4n3/8/2B5/8/K7/w", 65, 290, "knight attacked by bishop, undefended"},
        {"k7/8/8/3p4/4r3/8/4R3/4RK2/w", 55, 100, "battery: e2 rook, then e1 rook"},
        {"k7/8/8/3p4/4r3/8/4R3/5K2/w", 55, 0, "single rook: pawn recapture ends it"},
        {"k7/8/8/3p4/4r3/8/4Q3/4RK2/w", 55, 0, "queen in front of the rook captures first"},
        {"k3R3/4r3/8/8/4B3/8/8/K7/w", 55, 0, "rook behind the black rook recaptures by x-ray"},
        {"k3R3/4r2q/8/8/4B3/8/8/K7/w", 55, 310, "queen captures, keeping the x-ray closed"},
        {"4k3/8/8/8/4n3/8/8/4K3/w", 55, 0, "not attacked"},
    };
    for (const auto& c : cases) {
        load(c.position);
        EXPECT_EQ(find_SEE_value(c.square), c.loss) << c.what;
    }
}

TEST_F(SeeTest, QuickAnswersIgnoreThePieceValues) {
    const struct {
        const char* position;
        int8_t square;
        int32_t loss;
    } cases[] = {
        {"4k3/8/4p3/3Q4/8/8/8/4K3/w", 64, 1000},  // queen attacked by a pawn
        {"3rk3/8/8/3Q4/8/8/8/4K3/w", 64, 775},    // by a rook
        {"4k3/8/8/3Q4/8/1b6/8/4K3/w", 64, 900},   // by a bishop
        {"4k3/8/4p3/3R4/8/8/8/4K3/w", 64, 450},   // rook attacked by a pawn
        {"4k3/8/4p3/3N4/8/8/8/4K3/w", 64, 250},   // knight attacked by a pawn
        {"4k3/8/8/8/3q4/2P5/8/4K3/b", 54, 1000},  // black queen attacked by a pawn
    };
    for (const auto& c : cases) {
        load(c.position);
        men_value[QUEEN] = 3;
        men_value[ROOK] = 2;
        EXPECT_EQ(find_SEE_value(c.square), c.loss) << c.position;
    }
}

TEST_F(SeeTest, DuringATrialOnlyTheBoardIsAsked) {
    load("4k3/8/8/8/8/8/3p4/4K2R/w");
    trial(28, 27);                       // Rh1-g1; the king on e1 stands beside a pawn's capture
    EXPECT_EQ(find_SEE_value(25), 250);  // a king hit by a pawn answers 250
}

// Within an ordering pass the exchange evaluation keeps sets of the riders'
// and knights' squares, brought up to date for the moved man: every answer
// must equal that of the plain board walk after the pass.
TEST_F(SeeTest, AnOpenPassAnswersAsTheBoardWalk) {
    const struct {
        const char* position;
        int8_t from, to, square;
        int32_t loss;
    } cases[] = {
        {"k7/8/8/4r3/8/8/8/K2R4/w", 24, 25, 65, 505},    // a rook arrives on the file
        {"k7/8/8/4r3/8/8/8/K4Q2/w", 26, 38, 65, 505},    // a queen arrives on the diagonal
        {"k7/8/8/4r3/8/8/8/K5N1/w", 27, 46, 65, 505},    // a knight arrives a leap away
        {"k7/8/8/4r3/8/5N2/8/K7/w", 46, 27, 65, 0},      // the knight leaves
        {"k7/8/8/3pr3/8/8/8/K2RR3/w", 24, 35, 65, 505},  // a rook forms a battery
    };
    for (const auto& c : cases) {
        load(c.position);
        see_pass_open();
        trial(c.from, c.to);
        see_man_moved(c.from, c.to);
        const int32_t in_pass = find_SEE_value(c.square);
        see_pass_close();
        EXPECT_EQ(in_pass, find_SEE_value(c.square)) << c.position;
        EXPECT_EQ(in_pass, c.loss) << c.position;
    }
}

// Within a pass the answer for the trial's target is given again only while
// the board stands as it was: a man put on the same target by another move
// (the ordering's destination test leaves prefr and preto as they were) is
// asked afresh.
TEST_F(SeeTest, TheTargetIsAskedAfreshAfterEveryMoveOfAPass) {
    load("k7/8/8/4r3/8/8/8/K2R1Q2/w");
    see_pass_open();
    trial(24, 25);  // Rd1-e1: the queen covers it
    see_man_moved(24, 25);
    EXPECT_EQ(find_SEE_value(25), 0);
    EXPECT_EQ(find_SEE_value(25), 0);
    sq[24] = ROOK;
    sq[25] = EMPTY;
    change_pili(25, 24, ROOK);
    see_man_moved(0, 0);
    sq[25] = QUEEN;  // Qf1-e1 on the board
    sq[26] = EMPTY;
    see_man_moved(26, 25);
    EXPECT_EQ(find_SEE_value(25), 775);  // a queen attacked by a rook
    sq[26] = QUEEN;
    sq[25] = EMPTY;
    see_man_moved(0, 0);
    see_pass_close();
}

TEST_F(SeeTest, StartThreats) {
    load("4k3/8/8/2q5/8/4N3/3P4/4K3/w");  // knight attacked by the queen, defended by a pawn
    w_find_start_SEE(45);
    EXPECT_EQ(start_SEE[45], 0);

    load("4k3/8/5n2/8/4P3/8/8/4K3/w");  // undefended pawn attacked by a knight: full value
    w_find_start_SEE(55);
    EXPECT_EQ(start_SEE[55], 100);
    men_value[PAWN] = 40;
    w_find_start_SEE(55);
    EXPECT_EQ(start_SEE[55], 0);  // below 50 counts as none
}

TEST_F(SeeTest, TwoWorstSquaresAreKept) {
    load("4k2r/1b6/8/7N/4R3/5P2/8/4K3/w");  // e4 rook 195; h5 knight hangs 290
    w_find_start_SEE(55);
    w_find_start_SEE(68);
    EXPECT_EQ(sq_worst1, 68);
    EXPECT_EQ(sq_worst_score1, 290);
    EXPECT_EQ(sq_worst2, 55);
    EXPECT_EQ(sq_worst_score2, 195);
    b_find_start_SEE(98);  // the black rook on h8 is not attacked
    EXPECT_EQ(start_SEE[98], 0);
    EXPECT_EQ(sq_worst1, 68);
}

TEST_F(SeeTest, RookLeavingTheFileOpensItOrNot) {
    load("7k/8/8/4r3/8/8/4R3/4N2K/w");
    start_SEE[25] = 77;
    trial(35, 31);  // Re2-a2
    w_find_SEE(25);
    EXPECT_EQ(new_SEE[25], 290);  // RECOMPUTE: the black rook now reaches e1
    EXPECT_EQ(w_worst_SEE, 290);

    load("7k/8/8/8/8/4n3/4R3/4N2K/w");
    start_SEE[25] = 77;
    w_worst_SEE = 0;
    trial(35, 31);
    w_find_SEE(25);
    EXPECT_EQ(new_SEE[25], 77);  // KEEP
}

TEST_F(SeeTest, KnightArrivingALeapAway) {
    load("4k3/1b6/8/8/4R3/5P1N/8/K7/w");
    w_find_start_SEE(55);
    EXPECT_EQ(start_SEE[55], 195);
    sq_worst1 = 0;  // not one of the worst squares for this test
    trial(48, 67);  // Nh3-g5
    w_find_SEE(55);
    EXPECT_EQ(new_SEE[55], 195);  // recomputed

    load("4k3/1b6/8/8/4R3/5P1N/8/K7/w");
    start_SEE[55] = 0;
    trial(48, 67);
    w_find_SEE(55);
    EXPECT_EQ(new_SEE[55], 0);  // kept
}

// The defender leaves by a knight's leap or along a diagonal to a square in
// no line with the man: the man is still recomputed.
TEST_F(SeeTest, DefenderLeavingByALeapOrADiagonal) {
    const struct {
        const char* position;
        int8_t from, to, square;
        int32_t before, after;
    } cases[] = {
        {"3r3k/8/8/8/3B4/1N6/8/7K/w", 42, 23, 54, 0, 310},  // Nb3-c1 leaves the bishop
        {"3r3k/8/8/8/3N4/8/1B6/7K/w", 32, 41, 54, 0, 290},  // Bb2-a3 leaves the knight
    };
    for (const auto& c : cases) {
        load(c.position);
        w_find_start_SEE(c.square);
        EXPECT_EQ(start_SEE[c.square], c.before) << c.position;
        sq_worst1 = sq_worst2 = 0;
        trial(c.from, c.to);
        w_find_SEE(c.square);
        EXPECT_EQ(new_SEE[c.square], c.after) << c.position;
    }
}

TEST_F(SeeTest, WorstSquaresAreSkippedUnlessFlagged) {
    load("4k3/1b6/8/8/4R3/5P1N/8/K7/w");
    sq_worst1 = 55;
    new_SEE[55] = 12345;
    trial(48, 67);
    sw_worst = 0;
    w_find_SEE(55);
    EXPECT_EQ(new_SEE[55], 12345);
    EXPECT_EQ(w_worst_SEE, 0);
    sw_worst = 1;
    start_SEE[55] = 195;
    w_find_SEE(55);
    EXPECT_EQ(new_SEE[55], 195);
}

TEST_F(SeeTest, MovedManItselfIsRecomputedWhenAttacked) {
    load("4k3/8/8/3p4/8/8/8/K3R3/w");
    start_SEE[55] = 0;
    trial(25, 55);  // Re1-e4, attacked by the pawn on d5 after the move
    w_find_SEE(55);
    EXPECT_EQ(new_SEE[55], 450);  // on T the tables are read: the rook attacked by a pawn
}

TEST_F(SeeTest, RookOnTheLineBlocksFromOneSideOnly) {
    // A rook arriving on the line next to a knight that a pawn attacks, with
    // no start threat: ZERO for White; Black's mirror is recomputed.
    load("7k/8/8/8/8/R7/3p4/K3N3/w");
    start_SEE[25] = 0;
    trial(41, 45);  // Ra3-e3
    w_find_SEE(25);
    EXPECT_EQ(new_SEE[25], 0);

    load("k3n3/3P4/r7/8/8/8/8/7K/b");
    start_SEE[95] = 0;
    trial(71, 75);  // Ra6-e6
    b_find_SEE(95);
    EXPECT_EQ(new_SEE[95], 250);
}

TEST_F(SeeTest, PawnBesideOnTheRankFollowsTheSignOfTheStep) {
    // The T-line walk passes an own pawn on its first square when the step
    // points down the board for White and up for Black: along a rank that
    // is no mirror. White: the queen's walk towards e4 passes the f4 pawn
    // (step -1) and the threat is recomputed from the board (900).
    load("8/1K6/8/4Rp2/1b3PQ1/3q4/n7/k7/w");
    w_find_start_SEE(57);
    EXPECT_EQ(start_SEE[57], 1000);
    sq_worst1 = sq_worst2 = 0;
    trial(65, 55);  // Re5-e4
    w_find_SEE(57);
    EXPECT_EQ(new_SEE[57], 900);
    prefr = 0;

    // The mirror image: the f5 pawn stops Black's walk (step -1), KEEP.
    load("K7/N7/3Q4/1B3pq1/4rP2/8/1k6/8/b");
    b_find_start_SEE(67);
    EXPECT_EQ(start_SEE[67], 1000);
    sq_worst1 = sq_worst2 = 0;
    trial(55, 65);  // Re4-e5
    b_find_SEE(67);
    EXPECT_EQ(new_SEE[67], 1000);
}

TEST_F(SeeTest, WalkFromTheManTowardsTheToSquare) {
    // The e1 knight is attacked along the e-file or the diagonal; its start
    // threat is set to 77 so that a KEEP shows. A recomputed threat is the
    // exchange on the board after the trial move.
    const struct {
        const char* position;
        int8_t from, to;
        int32_t after;
        const char* what;
    } cases[] = {
        {"k7/8/8/R3r3/8/8/8/4N2K/w", 61, 65, 0, "the captured rook attacked e1 along the file"},
        {"k7/8/8/4r1B1/8/8/8/4N2K/w", 67, 45, 0, "a bishop on e3 blocks the rook behind it"},
        {"k7/8/8/4n1B1/7b/8/8/4N2K/w", 67, 45, 77,
         "behind e3 a knight: nothing changes on the file"},
    };
    for (const auto& c : cases) {
        load(c.position);
        start_SEE[25] = 77;
        sq_worst1 = sq_worst2 = 0;
        trial(c.from, c.to);
        w_find_SEE(25);
        EXPECT_EQ(new_SEE[25], c.after) << c.what;
        prefr = 0;
    }
}

TEST_F(SeeTest, TrialThreatsOfKingAndPawnMoves) {
    const struct {
        const char* position;
        int8_t from, to, square;
        int32_t start, after;
        const char* what;
    } cases[] = {
        {"3r3k/8/8/8/8/8/8/3RK3/w", 25, 36, 24, 0, 505, "the king leaves the attacked rook"},
        {"7k/7b/8/8/8/3N4/8/4K3/w", 25, 35, 44, 290, 0, "the king steps next to the knight"},
        {"3r3k/8/8/8/3N4/4P3/8/K7/w", 45, 55, 54, 0, 290,
         "the pawn that defended the knight advances"},
        {"3r3k/8/8/8/3N4/4P3/8/K7/w", 21, 22, 54, 0, 0, "a king move far away changes nothing"},
    };
    for (const auto& c : cases) {
        load(c.position);
        w_find_start_SEE(c.square);
        EXPECT_EQ(start_SEE[c.square], c.start) << c.what;
        sq_worst1 = sq_worst2 = 0;
        w_worst_SEE = 0;
        trial(c.from, c.to);
        w_find_SEE(c.square);
        EXPECT_EQ(new_SEE[c.square], c.after) << c.what;
        prefr = 0;
    }
}

TEST_F(SeeTest, HangingTests) {
    const struct {
        const char* position;
        int8_t square;
        int8_t quiet;
    } cases[] = {
        {"4k3/8/4p3/3R4/8/8/8/4K3/w", 64, 0},   // rook hit by a pawn
        {"4k3/8/8/3R4/8/8/8/4K3/w", 64, 1},     // not attacked
        {"3qk3/8/8/3R4/8/3R4/8/4K3/w", 64, 1},  // queen against a defended rook
        {"4k3/8/8/3r4/8/8/3R4/4K3/b", 64, 0},   // black rook attacked by an equal rook, undefended
    };
    for (const auto& c : cases) {
        load(c.position);
        quiet = 1;
        if (wh_bl > 0)
            new_is_w_piece_quiet(c.square);
        else
            new_is_b_piece_quiet(c.square);
        EXPECT_EQ(quiet, c.quiet) << c.position;
    }
}

class QuietPositionTest : public SeeTest {
protected:
    // White to move at ply 1 after Black's pawn move from..to at the root.
    static void after_black_pawn_move(const char* position, int8_t to) {
        load(position);
        ply = 1;
        move_pointer[0] = 0;
        move_to[0][0] = to;
        move_fr_before[0] = -PAWN;
        quiet = 1;
    }
};

TEST_F(QuietPositionTest, OpponentsRunningPawnIsNotQuiet) {
    after_black_pawn_move("4k3/8/8/4p3/8/8/8/4K3/w", 65);
    EXPECT_EQ(quiet_position(), 0);
    EXPECT_EQ(quiet, 0);
}

TEST_F(QuietPositionTest, PawnInFrontStopsTheRun) {
    after_black_pawn_move("4k3/8/8/4p3/8/3P4/8/4K3/w", 65);
    EXPECT_EQ(quiet_position(), 1);
}

TEST_F(QuietPositionTest, BishopPair15AnswersBeforeThePawnTest) {
    bishoppair = 15;
    after_black_pawn_move("4k3/8/8/4p3/8/8/8/4K3/w", 65);
    EXPECT_EQ(quiet_position(), 1);
}

TEST_F(QuietPositionTest, HangingManOrPromotion) {
    after_black_pawn_move("4k3/8/4p3/3R4/8/3P4/8/4K3/w", 75);
    EXPECT_EQ(quiet_position(), 0);  // the rook on d5 hangs
    after_black_pawn_move("4k3/8/8/8/8/8/8/4K3/w", 116);
    EXPECT_EQ(quiet_position(), 0);  // the last move promoted
    after_black_pawn_move("4k3/8/8/8/8/8/8/4K3/w", 116);
    quiet = 0;
    EXPECT_EQ(quiet_position(), 0);  // the generation found a threat already
}

TEST_F(QuietPositionTest, EarlierOpponentMoves) {
    // ply 3: the last move was a knight's, the one two plies before a pawn run
    after_black_pawn_move("4k3/8/8/4p3/8/8/8/n3K3/w", 65);
    ply = 3;
    move_pointer[2] = 0;
    move_to[2][0] = 21;
    move_fr_before[2] = -KNIGHT;
    EXPECT_EQ(quiet_position(), 0);
    quiet = 1;
    bishoppair = 14;  // the answer is given after the last move
    EXPECT_EQ(quiet_position(), 1);
    bishoppair = 20;

    // ply 5: four plies earlier a pawn reached the second rank, the square in
    // front is empty and the side to move covers it
    after_black_pawn_move("4k3/8/8/8/8/8/4p3/n2K4/w", 35);
    ply = 5;
    for (int up : {4, 2}) {
        move_pointer[up] = 0;
        move_to[up][0] = 21;
        move_fr_before[up] = -KNIGHT;
    }
    EXPECT_EQ(quiet_position(), 0);
    after_black_pawn_move("4k3/8/8/8/8/8/4p3/n6K/w", 35);  // e1 not covered
    ply = 5;
    EXPECT_EQ(quiet_position(), 1);
}

}  // namespace
