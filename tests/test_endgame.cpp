// Insufficient material, the king-position stage, the draw recognizers and
// the end of a game.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "eval/activity.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

class EndgameTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_eval_modules();
        game_pointer = -1;
        draw_score = 0;
    }

    // Loads the position with both attack tables filled and the phase set.
    static void load(const char* position) {
        load_with_attacks(position);
        materiel_10_0 = (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10);
        if (materiel_10_0 > 10) materiel_10_0 = 10;
    }
};

TEST_F(EndgameTest, InsufficientMaterial) {
    const struct {
        const char* position;
        int at_ply;
        int32_t white, black;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/4KB2 w - - 0 1", 0, 1, 1},     // bishop
        {"8/8/8/4k3/8/8/8/4KN2 w - - 0 1", 0, 1, 1},     // knight
        {"8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", 2, 0, 1},    // two knights early in the search
        {"8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", 5, 1, 1},    // ... and from ply 4 on
        {"8/8/8/4k3/8/4B3/8/2B1K3 w - - 0 1", 0, 1, 1},  // bishops c1, e3: one colour
        {"8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1", 0, 0, 1},   // bishops c1, f1
        {"8/8/8/4k3/8/8/8/3NKB2 w - - 0 1", 0, 0, 1},    // bishop and knight
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 0, 0, 1},    // a pawn
        {"8/8/8/4k3/8/8/8/4KR2 w - - 0 1", 0, 0, 1},     // a rook
        {"4kn2/8/8/8/8/8/8/4K3 w - - 0 1", 0, 1, 1},     // black knight
        {"4kr2/8/8/8/8/8/8/4K3 w - - 0 1", 0, 1, 0},     // black rook
    };
    for (const auto& c : cases) {
        load(c.position);
        ply = static_cast<int8_t>(c.at_ply);
        set_insufficient_material();
        EXPECT_EQ(w_insufmat, c.white) << c.position << " ply " << c.at_ply;
        EXPECT_EQ(b_insufmat, c.black) << c.position << " ply " << c.at_ply;
    }
}

TEST_F(EndgameTest, DeadDraw) {
    const struct {
        const char* position;
        int expected;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", 1},
        {"8/8/8/4k3/8/8/8/4KB2 w - - 0 1", 1},
        {"8/8/8/4k3/8/8/8/4KN2 w - - 0 1", 1},
        {"8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", 0},  // two knights are never dead here
        {"8/8/8/4k3/8/4B3/8/2B1K3 w - - 0 1", 1},
        {"8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1", 0},
        {"8/8/8/4k3/8/8/8/3NKB2 w - - 0 1", 0},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 0},
        {"8/8/8/4k3/8/8/8/4KR2 w - - 0 1", 0},
        {"4kb2/8/8/8/8/8/8/4K3 w - - 0 1", 1},
        {"4kb2/8/8/8/8/8/8/3NK3 w - - 0 1", 0},  // a minor piece each
        {"4kq2/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        load(c.position);
        EXPECT_EQ(dead_draw(), c.expected) << c.position;
    }
}

TEST_F(EndgameTest, RookCannotStopThePawn) {
    const struct {
        const char* position;
        int file, rank;  // the pawn
        int expected;
    } cases[] = {
        // f6 with its king on e6: the black king must be farther than 5 from f8
        {"8/8/4KP2/8/8/8/k7/8 w - - 0 1", 6, 6, 1},
        {"8/8/4KP2/8/8/1k6/8/8 w - - 0 1", 6, 6, 0},
        // a pawn on the seventh with its king beside it
        {"8/4P3/3K4/8/8/8/8/k7 w - - 0 1", 5, 7, 1},
        {"8/4P3/2K5/8/8/8/8/k7 w - - 0 1", 5, 7, 0},
        // the black mirrors
        {"8/K7/8/8/8/4kp2/8/8 b - - 0 1", 6, 3, 1},
        {"8/8/1K6/8/8/4kp2/8/8 b - - 0 1", 6, 3, 0},
        {"K7/8/8/8/8/3k4/4p3/8 b - - 0 1", 5, 2, 1},
    };
    for (const auto& c : cases) {
        load(c.position);
        int8_t pawn = square_of(c.file, c.rank);
        bool white = sq[pawn] > 0;
        EXPECT_EQ(krkppp(white ? sqwk : sqbk, white ? sqbk : sqwk, pawn), c.expected) << c.position;
    }
}

TEST_F(EndgameTest, KingActivityInThePawnEnding) {
    // Pawns on the a- and b-files only: the longest pawnless run is 6. The
    // white king b3 stands on a pawn file beside another (2 * 6 + 6); the
    // black king g6 is 5 files from the nearest pawn (15 * 5 for White).
    load("8/1p6/6k1/8/8/1K6/P7/8 w - - 0 1");
    for (int f = 0; f < 10; f++) wbauern[f] = sbauern[f] = 0;
    wbauern[1] = 1;
    sbauern[2] = 1;
    ASSERT_EQ(materiel_10_0, 0);
    EXPECT_EQ(king_position_stage(0), 2 * 6 + 6 + 15 * 5);
    king_centre = 0;
    EXPECT_EQ(king_position_stage(0), 0);
}

TEST_F(EndgameTest, CorneredKingAndMatingDrive) {
    // White king h1 with g2 and h2 taken by Black (-35); Black a rook up
    // drives it toward a1 with its king close: -3 * (64 + 1) + 4 * (1 + 2);
    // and White has no pawn left (-125).
    load("8/8/8/8/8/6k1/r7/7K w - - 0 1");
    for (int f = 0; f < 10; f++) wbauern[f] = sbauern[f] = 0;
    EXPECT_EQ(king_position_stage(0), -35 + (-3 * 65 + 4 * 3) - 125);
    king_corner = 0;
    EXPECT_EQ(king_position_stage(0), -35 - 125);
}

TEST_F(EndgameTest, KingPlacementByPhase) {
    const struct {
        const char* position;
        int32_t phase, stage;
    } cases[] = {
        // Full material: the king h1 in the corner -6, and the kings are kept
        // home: -5 * centre(h1) + 5 * centre(e8) = 0 + 60.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQRBNK w - - 0 1", 10, -6 + 60},
        // Phase 6: only the corner.
        {"r2qk3/pppppppp/8/8/8/8/PPPPPPPP/R2Q3K w - - 0 1", 6, -6},
        // Phase 4: the kings come forward: 5 * centre(d3) - 5 * centre(e8).
        {"3qk3/pppppppp/8/8/8/3K4/PPPPPPPP/3Q4 w - - 0 1", 4, 5 * 20 - 5 * 12},
    };
    for (const auto& c : cases) {
        load(c.position);
        ASSERT_EQ(materiel_10_0, c.phase) << c.position;
        EXPECT_EQ(king_position_stage(0), c.stage) << c.position;
    }
}

// A king on the edge whose three escape squares (on a corner the diagonal
// one and one more) are all attacked: -35 for White, +35 for Black. The
// side a rook up against no pawns also gets 125.
TEST_F(EndgameTest, KingOnTheEdgeWithItsEscapeSquaresTaken) {
    king_centre = 0;
    king_corner = 0;
    const struct {
        const char* position;
        int32_t stage;
    } cases[] = {
        {"7k/8/8/8/8/8/r7/3K4 w - - 0 1", -35 - 125},  // d1: c2, d2, e2
        {"1r5k/8/8/8/K7/8/8/8 w - - 0 1", -35 - 125},  // a4: b3, b4, b5
        {"6rk/8/8/8/7K/8/8/8 w - - 0 1", -35 - 125},   // h4: g3, g4, g5
        {"3K4/r7/8/8/8/8/8/k7 w - - 0 1", -35 - 125},  // d8: c7, d7, e7
        {"2r4k/8/8/8/K7/8/8/8 w - - 0 1", -125},       // a4 with the b-file free
        {"3k4/R7/8/8/8/8/8/K7 w - - 0 1", 35 + 125},   // black d8: c7, d7, e7
        {"1R6/8/8/8/8/8/8/k6K w - - 0 1", 35 + 125},   // black a1: b2 and b1
    };
    for (const auto& c : cases) {
        load(c.position);
        ASSERT_LE(materiel_10_0, 1) << c.position;
        EXPECT_EQ(king_position_stage(0), c.stage) << c.position;
    }
}

// Material that is hard to win with for the side without pawns, and the
// pure pawn ending; the kings d3 and e6 (or e3 and d6) are equally central.
TEST_F(EndgameTest, HardToWinMaterialAndPawnEndings) {
    king_centre = 0;
    king_corner = 0;
    const struct {
        const char* position;
        int32_t stage;
    } cases[] = {
        {"8/8/4k3/p7/p7/2NK4/8/5B2 w - - 0 1", -150},    // knight and bishop
        {"5b2/8/2nk4/P7/P7/4K3/8/8 w - - 0 1", 150},     // the same for Black
        {"8/8/4k3/p7/p6n/3K4/8/2B2B2 w - - 0 1", -150},  // two bishops against a minor
        {"8/8/4k3/8/p7/3K4/8/2R4b w - - 0 1", -120},     // rook against a minor
        {"8/8/4k3/8/p7/3K4/8/r1R4B w - - 0 1", -350},    // rook and minor against a rook
        {"8/8/4k3/p7/p7/3K4/8/r1Q5 w - - 0 1", -150},    // queen against a rook
        {"8/8/4k3/p7/8/3K4/8/r1Q4n w - - 0 1", -120},    // queen against rook and knight
        {"8/8/4k3/p7/P7/3K4/P7/8 w - - 0 1", 70},        // more pawns in a pawn ending
        {"8/p7/4k3/p7/P7/3K4/8/8 w - - 0 1", -70},
        {"8/8/4k3/8/8/3K4/8/2R5 w - - 0 1", 125},  // a rook against no pawns
    };
    for (const auto& c : cases) {
        load(c.position);
        ASSERT_LE(materiel_10_0, 3) << c.position;
        EXPECT_EQ(king_position_stage(0), c.stage) << c.position;
    }
    // In the variants only the rook's 125 is left.
    variant = 1;
    load("8/8/4k3/p7/P7/3K4/P7/8 w - - 0 1");
    EXPECT_EQ(king_position_stage(0), 0);
    load("8/8/4k3/8/p7/3K4/8/r1R4B w - - 0 1");
    EXPECT_EQ(king_position_stage(0), 0);
}

TEST_F(EndgameTest, OppositeBishopsPullTowardsTheDraw) {
    // Kings d3 and e6 are equally central and off the edge; phase 1.
    king_centre = 0;
    const struct {
        const char* position;
        int32_t in, out;
    } cases[] = {
        {"8/7p/4k3/4b3/8/3K4/P7/1B6 w - - 0 1", 300, 220},
        {"8/7p/4k3/4b3/8/3K4/P7/1B6 w - - 0 1", 100, 50},
        {"8/7p/4k3/4b3/8/3K4/P7/1B6 w - - 0 1", 160, 80},
        {"8/7p/4k3/4b3/8/3K4/P7/1B6 w - - 0 1", -300, -220},
        {"8/7p/4k3/4b3/8/3K4/P7/1B6 w - - 0 1", -161, -81},
        // with knights as well the pull is 40
        {"8/7p/4k3/4b3/3n4/3K4/P3N3/1B6 w - - 0 1", 300, 260},
        {"8/7p/4k3/4b3/3n4/3K4/P3N3/1B6 w - - 0 1", 80, 40},
        {"8/7p/4k3/4b3/3n4/3K4/P3N3/1B6 w - - 0 1", -81, -41},
        // bishops of one colour: unchanged
        {"8/7p/4k3/3b4/8/3K4/P7/1B6 w - - 0 1", 300, 300},
    };
    for (const auto& c : cases) {
        load(c.position);
        ASSERT_LE(materiel_10_0, 3) << c.position;
        EXPECT_EQ(king_position_stage(c.in), c.out) << c.position << " from " << c.in;
    }
}

TEST_F(EndgameTest, RookEndingWithOnePawn) {
    king_centre = 0;
    load("8/8/4k3/8/8/3K4/P6r/R7 w - - 0 1");
    ASSERT_LE(materiel_10_0, 3);
    // d3 and e6 are equally central; the mating drive needs a rook more.
    EXPECT_EQ(king_position_stage(120), 70);
    EXPECT_EQ(king_position_stage(50), 50);
    EXPECT_EQ(king_position_stage(-51), -1);
}

TEST_F(EndgameTest, WrongColouredBishop) {
    // Black: bishop and two a-pawns; White: king b1 (corner a1, a dark
    // square) and one pawn.
    load("8/8/3b4/4k3/p7/p7/7P/1K6 w - - 0 1");  // dark bishop d6
    EXPECT_EQ(draw_recognized(-200), 0);
    load("8/8/4b3/4k3/p7/p7/7P/1K6 w - - 0 1");  // light bishop e6
    EXPECT_EQ(draw_recognized(-200), 1);
    EXPECT_EQ(draw_recognized(200), 0);
    load("8/8/4b3/4k3/p7/p7/8/1K6 w - - 0 1");  // no white pawn
    EXPECT_EQ(draw_recognized(-200), 0);
    // White's mirror: a-pawns and a dark bishop e3, black king b8 (a8 is a
    // light square).
    load("1k6/7p/P7/P7/4K3/4B3/8/8 w - - 0 1");
    EXPECT_EQ(draw_recognized(200), 1);
}

TEST_F(EndgameTest, RookAgainstSupportedPawn) {
    load("8/8/4KP2/8/8/8/k7/7r w - - 0 1");
    EXPECT_EQ(draw_recognized(-300), 1);
    load("8/8/4KP2/8/8/1k6/8/7r w - - 0 1");
    EXPECT_EQ(draw_recognized(-300), 0);
    variant = 1;
    load("8/8/4KP2/8/8/8/k7/7r w - - 0 1");
    EXPECT_EQ(draw_recognized(-300), 0);
}

TEST_F(EndgameTest, HelperPredicates) {
    load("8/8/8/4k3/8/4B3/8/2B1KB2 w - - 0 1");
    EXPECT_EQ(bishops_on_diff_sq_colour(piliwb), 1);  // c1, e3 dark; f1 light
    int8_t corner = 0;
    EXPECT_EQ(w_king_near_corner(square_of(7, 2), &corner), 1);
    EXPECT_EQ(corner, H1);
    EXPECT_EQ(w_king_near_corner(square_of(2, 1), &corner), 1);
    EXPECT_EQ(corner, A1);
    EXPECT_EQ(w_king_near_corner(square_of(3, 1), &corner), 0);
    EXPECT_EQ(b_king_near_corner(square_of(7, 7), &corner), 1);
    EXPECT_EQ(corner, H8);
    EXPECT_EQ(b_king_near_corner(square_of(1, 7), &corner), 1);
    EXPECT_EQ(corner, A8);
    load("8/8/8/4k3/p7/p7/8/1K6 w - - 0 1");
    EXPECT_EQ(all_pawns_on_kingfile(pilibp, 1), 1);
    EXPECT_EQ(all_pawns_on_kingfile(pilibp, 2), 0);
}

TEST_F(EndgameTest, GameEndMessages) {
    load("8/8/8/4k3/8/8/8/4KB2 w - - 0 1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(game_evt_draw(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ndraw by insuff. mat.\ngame is a draw\n");

    load("8/8/8/4k3/8/8/8/4KR2 w - - 0 1");
    p[0].fifty_count = 100;
    testing::internal::CaptureStdout();
    EXPECT_EQ(game_evt_draw(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "draw by 50 move rule\ngame is a draw\n");
    p[0].fifty_count = 99;
    EXPECT_EQ(game_evt_draw(), 0);
}

TEST_F(EndgameTest, ThirdRepetition) {
    load("8/8/8/4k3/8/8/8/4KR2 w - - 0 1");
    p[0].id = 11;
    p[0].idx = 22;
    p[0].idx2 = 33;
    auto record = [](int k, uint32_t id) {
        game_id[k] = id;
        game_idx[k] = 22;
        game_idx2[k] = 33;
    };
    for (int k = 0; k <= 8; k++) record(k, 100 + k);
    game_pointer = 8;
    record(8, 11);
    record(6, 11);  // two plies back: never compared
    record(4, 11);
    EXPECT_EQ(game_evt_draw(), 0);
    record(0, 11);
    testing::internal::CaptureStdout();
    EXPECT_EQ(game_evt_draw(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ndraw by 3 x repeat\ngame is a draw\n");
    p[0].nullmove_ply = 1;
    EXPECT_EQ(game_evt_draw(), 0);
}

TEST_F(EndgameTest, GameOverByVariantWins) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(game_over(), 0);
    load("6kR/8/8/8/8/8/5PPP/6K1 b - - 0 1");
    variant = 1;
    chess_variant = 51;
    EXPECT_EQ(game_over(), 1);
    chess_variant = 52;
    var_extinct = 1;
    EXPECT_EQ(game_over(), 1);  // black has no pawns left
    variant = 0;
    EXPECT_EQ(game_over(), 0);
}

}  // namespace
