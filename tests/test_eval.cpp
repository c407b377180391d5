// The evaluation driver: the chain of terms, its reduced modes, the cache,
// the colour symmetry of the score and the breakdown print-out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "eval/activity.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "eval/patterns.h"
#include "eval/pawns.h"
#include "eval_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int8_t mirror_square(int8_t s) {
    return s == 0 ? 0 : square_of(tablin[s], 9 - tabrow[s]);
}

class EvalTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_eval_modules();
        tv_nodes = 0;
        first_sel_ply = 0;
        draw_score = 0;
        gameinxmin = 0;
        dummy_search = 0;
        iteration = 0;
    }

    static void load_board(const std::string& position) { load_position(position); }

    // The root state the evaluation reads, with both attack tables filled.
    static void prepare_root() {
        king_in_check[0] = fill_attack_tables();
        start_best_score[0] = wh_bl > 0 ? -30000 : 30000;
        black_8 = count_black_8_row();
    }

    static int32_t score(const std::string& position) {
        load_board(position);
        prepare_root();
        return vurdering();
    }

    // The score of the flipped position, its piece lists in the mirrored
    // order of the original's (the order decides which men are "first").
    static int32_t flipped_score(const std::string& position, int32_t root_black_8) {
        load_board(position);
        int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                             pilibp, pilibn, pilibb, pilibr, pilibq};
        int8_t saved[10][PILI_SIZE];
        for (int i = 0; i < 10; i++) std::copy(lists[i], lists[i] + PILI_SIZE, saved[i]);
        load_board(flip_fen(position));
        for (int i = 0; i < 10; i++)
            for (int j = 0; j < PILI_COUNT; j++)
                lists[(i + 5) % 10][j] = mirror_square(saved[i][j]);
        prepare_root();
        black_8 = root_black_8;
        return vurdering();
    }

    // Moves the root position to `n` plies deep, as if reached by moves
    // that changed nothing.
    static void at_ply(int n) {
        for (int i = 1; i <= n; i++) {
            p[i] = p[0];
            w_materiel[i] = w_materiel[0];
            b_materiel[i] = b_materiel[0];
            mobilitet[i] = mobilitet[0];
            king_in_check[i] = 0;
        }
        ply = static_cast<int8_t>(n);
        ply_1 = static_cast<int8_t>(n - 1);
    }
};

TEST_F(EvalTest, PrintsScoresAndMates) {
    const struct {
        int32_t score;
        const char* text;
    } cases[] = {
        {29995, " mate in 3"},  {-29996, " mate in 3"},     {29899, " score: 29899"},
        {29900, " mate in 51"}, {-29900, " score: -29900"}, {120, " score: 120"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        print_vurdering(c.score);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.score;
    }
}

TEST_F(EvalTest, StartPosition) {
    int32_t v = score(START);
    EXPECT_EQ(materiel_10_0, 10);
    EXPECT_EQ(black_8, 8);
    EXPECT_EQ(opening_pattern_sum(), 0);
    EXPECT_EQ(vurd_a, 0);
    EXPECT_EQ(vurd_a2, 0);
    EXPECT_EQ(wkingsaf + bkingsaf, 0);
    EXPECT_EQ(vurd_h, vurd_f2);  // the pawns balance
    // Everything balances except the black rooks' own-pawn rule: a8 and h8
    // each have a free square in front of their pawn, worth
    // -(7 - |4 - file|), that White's rooks do not get.
    EXPECT_EQ(vrook, (0 - 4 - 3) * rook_placement / 20);
    EXPECT_EQ(v, vrook);
}

TEST_F(EvalTest, KnightToF3ScoresTheDevelopmentPattern) {
    // The knight has left g1 (+33), and with g1 empty the rook h1 is no
    // longer hemmed in (+4); the term is black_8 * S * wopen / 64.
    score("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1");
    EXPECT_EQ(opening_pattern_sum(), 33 + 4);
    EXPECT_EQ(vurd_a2 - vurd_a, 8 * 37 * 3 / 64);
    EXPECT_EQ(vurd_a2 - vurd_a, 13);
    // With fewer than three black men at home the patterns do not count.
    black_8 = 2;
    tv_nodes_old = -1;
    vurdering();
    EXPECT_EQ(vurd_a2, vurd_a);
    black_8 = 3;
    vurdering();
    EXPECT_EQ(vurd_a2 - vurd_a, 3 * 37 * 3 / 64);
}

TEST_F(EvalTest, NodeMemoAnswersTheSameNode) {
    load_board(START);
    prepare_root();
    tv_nodes = 7;
    int32_t first = vurdering();
    w_materiel[0] += 300;  // a changed position at the same node count
    EXPECT_EQ(vurdering(), first);
    EXPECT_EQ(count_here1, 1);
    tv_nodes = 8;
    EXPECT_NE(vurdering(), first);
    EXPECT_EQ(count_here1, 1);
}

TEST_F(EvalTest, MobilityModes) {
    load_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1");  // White a rook down
    prepare_root();
    at_ply(2);
    mobilitet[2] = 30;
    mobilitet[1] = 25;
    bishoppair = 9;
    EXPECT_EQ(vurdering(), 30 - 25);
    king_in_check[1] = 1;
    EXPECT_EQ(vurdering(), 30 - 25 * 8);
    king_in_check[1] = 0;
    bishoppair = 8;
    EXPECT_EQ(vurdering(), 30 - 25 - 500);
    // Black to move at the root: ply 2 belongs to Black.
    start_best_score[0] = 30000;
    EXPECT_EQ(vurdering(), 25 - 30 - 500);
    // No move at the ply: the mobility of two plies up counts.
    mobilitet[2] = 0;
    mobilitet[0] = 40;
    start_best_score[0] = -30000;
    bishoppair = 9;
    EXPECT_EQ(vurdering(), 40 - 25);
}

TEST_F(EvalTest, MobilityModeAtTheRoot) {
    load_board(START);
    prepare_root();
    bishoppair = 9;
    // No previous ply: the root's own row stands in for it, and the counts
    // cancel, in check or not.
    EXPECT_EQ(vurdering(), 0);
    king_in_check[0] = 1;
    EXPECT_EQ(vurdering(), 0);
    bishoppair = 8;
    EXPECT_EQ(vurdering(), 0);  // the start position's material balance
}

TEST_F(EvalTest, ShortClockScoresMobilityAndShiftsTheScore) {
    load_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1");  // a rook down
    prepare_root();
    at_ply(1);
    mobilitet[0] = 20;
    mobilitet[1] = 30;  // Black's replies at ply 1
    gameinxmin = 5;
    gameinxlimit1 = 20;
    gameinxlimit2 = 5;
    time_left = 10;
    EXPECT_EQ(vurdering(), (20 - 30) - 500 - 400);
    time_left = 5;
    EXPECT_EQ(vurdering(), (20 - 30) - 500 - 750);
    // Black to move at the root: ply 1 is White's, and the shift turns.
    start_best_score[0] = 30000;
    EXPECT_EQ(vurdering(), (30 - 20) - 500 + 750);
    // A score held to the draw is not shifted.
    time_left = 10;
    start_best_score[0] = -30000;
    EXPECT_EQ(score("8/8/8/4k3/8/8/8/4KN2 w - - 0 1"), 0);
}

TEST_F(EvalTest, MaterialOnlyBeyondTheSelectiveHorizon) {
    load_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1");  // a knight down
    prepare_root();
    at_ply(6);  // beyond 0 + 3 + 2
    EXPECT_EQ(vurdering(), -300);
    at_ply(5);
    EXPECT_NE(vurdering(), -300);
    at_ply(6);
    bishoppair = 24;
    EXPECT_NE(vurdering(), -300);
}

TEST_F(EvalTest, InsufficientMaterialGivesTheDrawScore) {
    draw_score = 5;
    EXPECT_EQ(score("8/8/8/4k3/8/8/8/4KN2 w - - 0 1"), 5);
    EXPECT_EQ(w_insufmat, 1);
    // Only the side that cannot win is held to the draw score.
    EXPECT_LE(score("8/8/8/4k3/8/3p4/8/4KN2 w - - 0 1"), 5);
    EXPECT_EQ(b_insufmat, 0);
    EXPECT_GE(score("8/8/8/4k3/8/3P4/8/4KN2 w - - 0 1"), 5);
    EXPECT_EQ(b_insufmat, 1);
}

TEST_F(EvalTest, CheckSequenceHalvesAndIsNotCached) {
    testing::internal::CaptureStdout();
    allocate_hash();
    testing::internal::GetCapturedStdout();
    load_board("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    prepare_root();
    at_ply(6);
    first_sel_ply = 6;
    p[6].idx = 0x1234567;
    p[6].id = 99;
    move_value[5][0] = 30000;  // no correction
    int32_t plain = vurdering2();
    EXPECT_EQ(check3, 0);
    uint32_t slot = p[6].idx & static_cast<uint32_t>(hash_maxindex);
    EXPECT_EQ(hashny[slot], plain);
    EXPECT_EQ(hashnyid[slot], 99u);

    // White in check at plies 2, 4 and 6 with the material unchanged.
    king_in_check[2] = king_in_check[4] = king_in_check[6] = 1;
    tv_nodes = 1;
    EXPECT_EQ(vurdering2(), plain / 2);  // a hit, halved on this line
    king_in_check[4] = 0;
    tv_nodes = 4;
    EXPECT_EQ(vurdering2(), plain);  // the same hit on a line without the sequence
    king_in_check[4] = 1;
    p[6].idx = 0x7654321;
    tv_nodes = 2;
    EXPECT_EQ(vurdering2(), plain / 2);  // computed and halved
    EXPECT_EQ(check3, 1);
    EXPECT_EQ(hashny[p[6].idx & static_cast<uint32_t>(hash_maxindex)], EMPTY_EVAL_SLOT);

    // The node evaluated once already at this node count: the memo answers
    // the halved value, which still must not reach the cache.
    p[6].idx = 0x2345678;
    tv_nodes = 3;
    EXPECT_EQ(vurdering(), plain / 2);
    EXPECT_EQ(vurdering2(), plain / 2);
    EXPECT_EQ(count_here1, 1);
    EXPECT_EQ(hashny[p[6].idx & static_cast<uint32_t>(hash_maxindex)], EMPTY_EVAL_SLOT);
    release_hash();
}

TEST_F(EvalTest, LastMoveCorrection) {
    testing::internal::CaptureStdout();
    allocate_hash();
    testing::internal::GetCapturedStdout();
    load_board(START);
    prepare_root();
    at_ply(1);
    p[1].idx = 4242;
    p[1].id = 7;
    move_value[0][0] = 30000;
    int32_t plain = vurdering2();
    uint32_t slot = 4242 & static_cast<uint32_t>(hash_maxindex);
    hashny[slot] = 1000;  // the next probe is a hit
    tv_nodes = 5;
    EXPECT_EQ(vurdering2(), 1000);
    move_value[0][0] = 22221;
    move_pointer[0] = 3;
    move_premat[0][3] = 120;
    move_to_before[0] = -KNIGHT;  // a black knight was taken
    tv_nodes = 6;
    EXPECT_EQ(vurdering2(), 1000 + 120 - men_value[KNIGHT]);
    move_to_before[0] = QUEEN;
    EXPECT_EQ(vurdering2(), 1000 + 120 + men_value[QUEEN]);
    (void)plain;
    release_hash();
}

TEST_F(EvalTest, BishopPairImbalanceAndQueenTerms) {
    // Black without its c8 bishop: the pair is worth k = 13 - |10 - 16| = 7
    // of 13 parts of 20; the minor piece ahead of eight black pawns
    // 8 * 320 * 8 / 200; both queens at home cancel.
    score("rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(materiel_10_0, 10);
    EXPECT_EQ(vurd_f - vurd_c, 7 * 20 / 13);
    EXPECT_EQ(vurd_g2 - vurd_g, 8 * 320 * 8 / 200);
    EXPECT_EQ(vurd_i - vurd_g2, 0);

    // A white queen out on d4 early: -(4 * 10 / 3) against Black's +1 * 10 / 3.
    score("rnbqkbnr/pppppppp/8/8/3Q4/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1");
    EXPECT_EQ(vurd_i - vurd_g2, 10 / 3 - 4 * 10 / 3);

    // A rook ahead in phase 3: 3200 * 8 / 200 for the pieces, and
    // 5 * (2 - 1) * (10 - 3) for the rook count.
    score("r3k3/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1");
    EXPECT_EQ(materiel_10_0, 3);
    EXPECT_EQ(vurd_g2 - vurd_g, 3200 * 8 / 200 + 5 * 1 * 7);
    EXPECT_EQ(vurd_i, vurd_g2);

    // The same with White behind: a bishop (8 * -320 * 8 / 200, rounded
    // toward zero), and a rook in phase 3.
    score("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1");
    EXPECT_EQ(vurd_f - vurd_c, -(7 * 20 / 13));
    EXPECT_EQ(vurd_g2 - vurd_g, -102);
    score("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1");
    EXPECT_EQ(materiel_10_0, 3);
    EXPECT_EQ(vurd_g2 - vurd_g, -3200 * 8 / 200 + 5 * -1 * 7);
}

TEST_F(EvalTest, KingShelterWeight) {
    // Black has lost both rights: -10 at home in place of 8 + 6.
    score("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1");
    EXPECT_EQ(wkingsaf, 56);
    EXPECT_EQ(bkingsaf, -(56 - 14 - 10));
    EXPECT_EQ(vurd_c - vurd_b, (1 + 2 * 14 + 1) * 24 * (10 - 2) / 240);

    // In shatranj the shelter is not scored and keeps its last values.
    chess_variant = 12;
    score("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    EXPECT_EQ(vurd_c, vurd_b);
    EXPECT_EQ(bkingsaf, -32);
    chess_variant = 0;

    // From phase 2 down the shelter is 80 and -80 and adds nothing.
    score("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    EXPECT_EQ(wkingsaf, 80);
    EXPECT_EQ(bkingsaf, -80);
    EXPECT_EQ(vurd_c, vurd_b);
}

TEST_F(EvalTest, PinsAndCoverAreCompressedBeyondTen) {
    // Bishop a7 shut in by the pawn b6 (-150) and hanging (-9 - 320 / 15);
    // the rook a8 unguarded (+9), the knight b8 guarded but hit (+6).
    score("rn2k3/Bpp5/1p6/8/8/8/5PPP/6K1 w - - 0 1");
    EXPECT_EQ(wpin, -150);
    EXPECT_EQ(wcover, -9 - 320 / 15 + 9 + 6);
    int32_t raw = -150 * 14 / 64 + -15 * 14 / 32;
    EXPECT_EQ(raw, -38);
    EXPECT_EQ(pins_unco, (raw + 10) / 2 - 10);
    EXPECT_EQ(vurd_e - vurd_d, -24);
}

TEST_F(EvalTest, LateBonuses) {
    // White far ahead against a bare black king: the simplification bonus
    // (D / 10) * (10 - m) / 10, and since White's men move freely and
    // Black's shelter is poor, the attack bonus mob + 30 + bkingsaf with
    // the positive centre and proximity parts.
    const char* attack = "3k4/8/8/8/8/2N2N2/PPPPQPPP/R1B1KB1R w KQ - 0 1";
    score(attack);
    int32_t D = w_materiel[0] - b_materiel[0];
    int32_t mob = vurd_e2 - vurd_e, cen = vurd_f2 - vurd_e2, near = vurd_d - vurd_f;
    ASSERT_GT(mob, 20);
    ASSERT_GE(bkingsaf, -49);
    ASSERT_GT(cen, 0);
    ASSERT_GT(near, 0);
    EXPECT_EQ(vbonus, (D / 10) * (10 - materiel_10_0) / 10 + mob + 30 + bkingsaf + cen + near);
    EXPECT_EQ(vbonus, 207 + 45 + 30 + 6 + 3 + 1);
    flipped_score(attack, 0);
    EXPECT_EQ(vbonus, -(207 + 45 + 30 + 6 + 3 + 1));

    // Mobility far behind, but White's king well sheltered: simplification only.
    score("r3k2r/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_LT(vurd_e2 - vurd_e, -20);
    ASSERT_GT(wkingsaf, 49);
    EXPECT_EQ(vbonus, (3240 / 10) * (10 - 6) / 10);
}

TEST_F(EvalTest, NoRookTermsWithoutRookPlacement) {
    const char* position = "r3k2r/pp3ppp/2n1bn2/q7/3P4/2N1BN2/PP3PPP/R2QK2R w KQkq - 0 1";
    score(position);
    ASSERT_NE(vrook, 0);
    rook_placement = 0;
    score(position);
    EXPECT_EQ(vurd_g, vurd_h);
    EXPECT_EQ(vurd_g2, vurd_h);
    EXPECT_EQ(vurd_i, vurd_h);
    EXPECT_EQ(vurd_j, vurd_h);
    EXPECT_EQ(vbonus, 0);
    testing::internal::CaptureStdout();
    show_delvurderinger();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("endg="), std::string::npos) << out;
    EXPECT_EQ(out.find("3paw="), std::string::npos) << out;
    EXPECT_EQ(out.find("QbackOp="), std::string::npos) << out;
    EXPECT_EQ(out.find("bonus="), std::string::npos) << out;
    EXPECT_NE(out.find(" rook=0 10 10 -10 -10"), std::string::npos) << out;
}

TEST_F(EvalTest, ColourFlipNegatesTheScore) {
    // No rook with an own pawn on its file, kings on their first two ranks
    // while the shelter counts, one queen a side, and no mating drive.
    const char* positions[] = {
        "2bqkb2/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/2BQKB2 w - - 0 1",
        "3qk3/pp3ppp/2nbbn2/3pp3/3PP3/2NBBN2/PP3PPP/3QK3 b - - 0 1",
        "4k3/pp1b1ppp/2n1pn2/q7/1bBP4/2N1BN2/PP3PPP/3QK3 w - - 0 1",
        "6k1/5ppp/8/8/3n4/8/5PPP/3R2K1 w - - 0 1",
        "3r2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "8/5k2/4p3/3p1p2/3P1P2/4PN2/2b3K1/8 w - - 0 1",
        "4k3/pp3p2/2n1p1p1/8/3P4/2B1PB2/P4PPP/6K1 w - - 0 1",
        "1q2k3/p4ppp/1pn1pn2/8/3P4/2N1BN2/PP3PPP/3Q2K1 b - - 0 1",
        "8/1p3k2/8/P1P5/8/5K2/8/8 w - - 0 1",
        "8/8/3k4/2p5/2P1K3/8/8/8 b - - 0 1",
        "8/8/1k6/8/1p6/8/5K2/1R6 w - - 0 1",
        "2r3k1/5ppp/8/8/2N5/8/5PPP/6K1 w - - 0 1",
        "3q2k1/5pp1/7p/8/8/6P1/5P1P/3Q2K1 w - - 0 1",
        "4k3/8/8/8/8/2BB4/8/4K2r w - - 0 1",
        "3qk3/pp3ppp/4pn2/3p4/3P4/2NBP3/PP3PPP/3QK3 w - - 0 1",
        "1r2r1k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1",
        "6k1/p4ppp/8/8/8/2n5/P4PPP/4R1K1 w - - 0 1",
        "4k3/ppp2ppp/2n5/1B6/8/8/PPP2PPP/4K3 b - - 0 1",
        "4k3/ppp2ppp/8/1B6/8/8/PPP2PPP/4K3 b - - 0 1",
        "8/5k2/4p3/3bP3/8/2B5/5K2/8 w - - 0 1",
        "2b1k3/pp3ppp/2n1pn2/8/8/8/PPP2PPP/3QK3 w - - 0 1",
        "4k3/pp3ppp/3p4/2pN4/2P1P3/8/PP3PPP/4K3 w - - 0 1",
        "4k3/pp4pp/8/3pP3/8/8/PP4PP/4K3 w - d6 0 1",
    };
    for (const char* position : positions) {
        int32_t v = score(position);
        int32_t root_black_8 = black_8;
        EXPECT_EQ(flipped_score(position, root_black_8), -v)
            << position << " / " << flip_fen(position);
    }
}

// Terms that are deliberately not colour mirrors. For each position the
// score of every stage plus that of the flipped position must be 0, except
// for the stages named, which must differ by exactly the hand-computed amount
// of the asymmetric rule; so no other asymmetry can hide behind it.
enum Stage {
    MATERIAL,
    OPENING,
    RANDOM,
    SHELTER,
    PAIR,
    PROXIMITY,
    PINS,
    MOBILITY,
    CENTRE,
    PAWNS,
    ROOKS,
    IMBALANCE,
    QUEEN_OR_ROOK_COUNT,
    ENDGAME,
    BONUS,
    FINAL,
    RAW_SHELTER,
    STAGES
};

std::vector<int32_t> stages(int32_t v) {
    return {vurd_a,
            vurd_a2 - vurd_a,
            vurd_b - vurd_a2,
            vurd_c - vurd_b,
            vurd_f - vurd_c,
            vurd_d - vurd_f,
            vurd_e - vurd_d,
            vurd_e2 - vurd_e,
            vurd_f2 - vurd_e2,
            vurd_h - vurd_f2,
            vurd_g - vurd_h,
            vurd_g2 - vurd_g,
            vurd_i - vurd_g2,
            vurd_j - vurd_i,
            vbonus,
            v - vurd_j - vbonus,
            wkingsaf + bkingsaf};
}

TEST_F(EvalTest, ColourFlipExceptionsAreExactlyTheNamedRules) {
    const struct {
        const char* position;
        std::vector<std::pair<Stage, int32_t>> asymmetry;  // stage, original + flipped
    } cases[] = {
        // The black rooks a8 and h8 have a free square in front of their
        // own pawn: -(7 - |4 - 1|) - (7 - |4 - 8|), which White's do not get.
        {START, {{ROOKS, 2 * ((-4 - 3) * 14 / 20)}}},
        // Black's shelter counts a man in front of the king's neighbour on
        // every rank, White's only on ranks 1 and 2: the white king e3 with
        // d4 gets nothing, the flipped black king e6 with d5 gets -4.
        // Phase 7, one queen a side: (1 + 28 + 1) * sum * 5 / 240.
        {"1nbqkbn1/pppp1ppp/8/8/3P4/4K3/PPP2PPP/1NBQ1BN1 w - - 0 1",
         {{RAW_SHELTER, -4}, {SHELTER, 30 * (8 - 14) * 5 / 240 + 30 * (14 - 12) * 5 / 240}}},
        // The mating drive pushes a losing black king toward h8 and a losing
        // white king toward a1: black king e5, 4 from the white king e1:
        // 3 * (25 + 25) - 4 * 4; flipped, the white king e4, 4 from e8:
        // -3 * (25 + 16) + 4 * 4.
        {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", {{ENDGAME, (150 - 16) + (-123 + 16)}}},
        // Of two queens the higher square comes first, for White the more
        // advanced one (d5), for Black the less advanced one (d8 before d4).
        // The first queen decides the early-queen pattern (Black's d8 is
        // -32; flipped, White's d1 +32 and Black's d8 -32) with black_8 3,
        // and the queen's proximity: d5 to e8 is 4 steps (3 * 4), the rook
        // a8 to e1 11 (2 * -3); flipped the rook a1 to e8 (2 * -3) and the
        // queen d8 to e1 8 steps (0), all at phase 5. The proximity also
        // enters the attack bonus.
        {"r2qk3/8/8/3Q4/8/8/8/3QK3 w - - 0 1",
         {{OPENING, 3 * -32 * 3 / 64 + 3 * 0 * 3 / 64},
          {PROXIMITY, (12 + 6) * 14 * 8 / 256 + (-6 - 0) * 14 * 8 / 256},
          {BONUS, (12 + 6) * 14 * 8 / 256 + (-6 - 0) * 14 * 8 / 256}}},
    };
    for (const auto& c : cases) {
        int32_t v = score(c.position);
        std::vector<int32_t> original = stages(v);
        int32_t root_black_8 = black_8;
        int32_t flipped = flipped_score(c.position, root_black_8);
        std::vector<int32_t> mirrored = stages(flipped);
        std::vector<int32_t> expected(STAGES, 0);
        int32_t total = 0;
        for (const auto& a : c.asymmetry) {
            expected[a.first] = a.second;
            if (a.first != RAW_SHELTER) total += a.second;
        }
        for (int i = 0; i < STAGES; i++)
            EXPECT_EQ(original[i] + mirrored[i], expected[i]) << c.position << " stage " << i;
        EXPECT_EQ(v + flipped, total) << c.position;
    }
}

TEST_F(EvalTest, BreakdownPrintOut) {
    load_board("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 1");
    prepare_root();
    testing::internal::CaptureStdout();
    show_delvurderinger();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              " 1 -9 v=-9 10/10 sel=3 pawn=-10 rook=-2 11 9 -15 -9 mob=11 mo=5 freesq=0 m100=10"
              " cen=1 pin/cov=-3  opn=-6");
    EXPECT_EQ(tv_nodes, 0);  // restored

    // Outside the command loop's dummy search only: the trace of the ply and
    // score; the happenings marker in iteration 3.
    dummy_search = 1;
    iteration = 3;
    testing::internal::CaptureStdout();
    show_delvurderinger();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(std::string(" v=-9( happens= ") + happens + ") 10/10 ", 0), 0u) << out;
}

// The score -313 (here from the mobility mode, which leaves the breakdown
// variables at their reset values) prints every stage in the trace.
TEST_F(EvalTest, TraceOfAWatchedScore) {
    load_board(START);
    prepare_root();
    at_ply(2);
    mobilitet[2] = 7;
    mobilitet[1] = 40;
    king_in_check[1] = 1;  // 40 * 8
    bishoppair = 9;
    testing::internal::CaptureStdout();
    show_delvurderinger();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find(" v=")),
              " 3 -313 350 10 25 95 10906 10906 8 8 5 500 (0 0 0 0 0 0 0 0 0  0 0 0 0 0)")
        << out;
    EXPECT_EQ(out.substr(out.find(" v=")), " v=-313 10/10 sel=3 rook=0 10 10 -10 -10");
}

// Knight against bishop: proximity 16 - 4 weighted to 2, the undefended
// bishop (9 of cover) to 3, mobility 7 - 6 squares, all safe, to 2, and the
// kings beside the pawns of files d-f (run a-c of 3): 3 - 9.
TEST_F(EvalTest, BreakdownOfAnEndgame) {
    load_board("8/5k2/4p3/3p1p2/3P1P2/4PN2/2b3K1/8 w - - 0 1");
    prepare_root();
    testing::internal::CaptureStdout();
    show_delvurderinger();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              " 1 -21 v=-21 1/10 sel=3 pawn=-2 rook=0 10 10 -10 -10 mob=2 mo=1 freesq=1 m100=1"
              " nearK=2 pin/cov=3  endg=-6  mat=-20");
}

}  // namespace
