// Move generation: order, promotions, castling, the check filters and the
// variant rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "diagnostic_stop.h"
#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "board_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

std::string square_name(int s) {
    return std::string(1, file_letter(static_cast<int8_t>(s))) + rank_digit(static_cast<int8_t>(s));
}

class MovegenTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board_modules();
        tv_pat = 0;
        best_score[0] = 0;
        draw_score = 0;
    }
    void TearDown() override { reset_variants(); }

    static void load(const char* position) { load_position(position); }

    // Requests a variant and applies it, its message swallowed.
    static void select(int& request) {
        request = 1;
        testing::internal::CaptureStdout();
        select_variant();
        testing::internal::GetCapturedStdout();
    }

    // The generation of the side to move as the move maker runs it: the
    // attack pass of the other side records its checks, then the full list.
    static void generate() { generate_after_move(); }

    // The list of the ply as "e2e4" words; promotions as "e7:116".
    static std::vector<std::string> moves() {
        std::vector<std::string> out;
        for (int i = 0; move_fr[ply][i] != END_OF_MOVES; i++) {
            int to = move_to[ply][i];
            out.push_back(square_name(move_fr[ply][i]) +
                          (to > 98 ? ":" + std::to_string(to) : square_name(to)));
        }
        return out;
    }

    static std::string joined() {
        std::string s;
        for (const std::string& m : moves()) s += (s.empty() ? "" : " ") + m;
        return s;
    }

    static bool has(const std::string& move) {
        std::vector<std::string> m = moves();
        return std::find(m.begin(), m.end(), move) != m.end();
    }

    // The search driver's order: every list in decreasing square order.
    static void sort_lists() {
        for (int8_t* list :
             {piliwp, piliwn, piliwb, piliwr, piliwq, pilibp, pilibn, pilibb, pilibr, pilibq})
            std::sort(list, list + list[PILI_COUNT], std::greater<int8_t>());
    }
};

TEST_F(MovegenTest, StartPositionOrderAfterSetUpAndAfterSorting) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");
    generate();
    EXPECT_EQ(joined(),
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1a3 b1c3 g1f3 g1h3");
    EXPECT_EQ(mobilitet[0], 20);
    EXPECT_EQ(realmoves[0], 20);
    EXPECT_EQ(move_pointer[0], 0);
    sort_lists();
    generate();
    EXPECT_EQ(joined(),
              "h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 "
              "g1f3 g1h3 b1a3 b1c3");
}

TEST_F(MovegenTest, OrderOfKindsIsPawnsRooksBishopsKnightsKingQueens) {
    load("4k3/8/8/8/8/8/P7/QRBNK3/w");
    generate();
    std::vector<std::string> m = moves();
    std::vector<char> from_files;
    for (const std::string& s : m)
        if (from_files.empty() || from_files.back() != s[0]) from_files.push_back(s[0]);
    EXPECT_EQ(std::string(from_files.begin(), from_files.end()), "abcdea");
}

// Castling follows the queens' moves, the short before the long.
TEST_F(MovegenTest, CastlingComesLast) {
    load("4k3/8/8/8/7Q/8/8/R3K2R w KQ - 0 1");
    generate();
    std::vector<std::string> m = moves();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[m.size() - 3].substr(0, 2), "h4");
    EXPECT_EQ(m[m.size() - 2], "e1g1");
    EXPECT_EQ(m[m.size() - 1], "e1c1");
}

TEST_F(MovegenTest, PromotionsQueenAndKnightUnlessBehindOrStalemateMet) {
    load("k7/4P3/8/8/8/8/8/K7/w");
    generate();
    EXPECT_TRUE(has("e7:116"));
    EXPECT_TRUE(has("e7:119"));
    EXPECT_FALSE(has("e7:117"));
    EXPECT_FALSE(has("e7:118"));

    best_score[0] = -50;  // the engine (white) is behind
    generate();
    for (const char* m : {"e7:116", "e7:117", "e7:118", "e7:119"}) EXPECT_TRUE(has(m)) << m;
    EXPECT_EQ(moves()[0], "e7:116");
    EXPECT_EQ(moves()[3], "e7:119");

    best_score[0] = 0;
    tv_pat = 1;
    generate();
    EXPECT_TRUE(has("e7:117"));
}

TEST_F(MovegenTest, CapturePromotionCodesByDirection) {
    load("3nkn2/4P3/8/8/8/8/8/K7/w");  // e8 holds the king: only captures
    generate();
    EXPECT_TRUE(has("e7:111"));  // exd8 (step 9)
    EXPECT_TRUE(has("e7:114"));
    EXPECT_TRUE(has("e7:121"));  // exf8 (step 11)
    EXPECT_TRUE(has("e7:124"));
    EXPECT_FALSE(has("e7:116"));

    load("k7/8/8/8/8/8/3p4/K3R3/b");  // black: push and capture on e1
    generate();
    EXPECT_TRUE(has("d2:116"));
    EXPECT_TRUE(has("d2:111"));  // step 9 for black: d2xe1
}

TEST_F(MovegenTest, UnpackPromotion) {
    const struct {
        int code, dir, piece;
    } cases[] = {{111, 9, 6},  {112, 9, 5},  {113, 9, 4},  {114, 9, 3}, {116, 10, 6},
                 {119, 10, 3}, {121, 11, 6}, {123, 11, 4}, {124, 11, 3}};
    for (const auto& c : cases) {
        int8_t dir = 0, piece = 0;
        EXPECT_TRUE(unpack_promotion(static_cast<int8_t>(c.code), dir, piece));
        EXPECT_EQ(dir, c.dir) << c.code;
        EXPECT_EQ(piece, c.piece) << c.code;
    }
    for (int code : {115, 120, 98, 125}) {
        int8_t dir = 0, piece = 0;
        EXPECT_FALSE(unpack_promotion(static_cast<int8_t>(code), dir, piece));
        EXPECT_EQ(dir + piece, 0);
    }
    chess_variant = VARIANT_SHATRANJ;
    int8_t dir = 0, piece = 0;
    unpack_promotion(119, dir, piece);
    EXPECT_EQ(piece, QUEEN);
}

TEST_F(MovegenTest, EnPassantCaptureIsListed) {
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    ASSERT_EQ(p[0].ep_square, 74);
    generate();
    EXPECT_TRUE(has("e5d6"));
}

TEST_F(MovegenTest, CastlingRowsAndTheMenTheyNeed) {
    load("r3k2r/8/8/8/8/8/8/R3K2R/w");
    generate();
    EXPECT_TRUE(has("e1g1"));
    EXPECT_TRUE(has("e1c1"));
    load("r3k2r/8/8/8/8/8/8/R3K2R/b");
    generate();
    EXPECT_TRUE(has("e8g8"));
    EXPECT_TRUE(has("e8c8"));
    load("r3k2r/8/8/8/8/8/8/RN2K1NR/w");  // blocked on both wings
    generate();
    EXPECT_FALSE(has("e1g1"));
    EXPECT_FALSE(has("e1c1"));
    load("4k3/8/8/8/8/8/8/R3K2R w Q - 0 1");
    generate();
    EXPECT_FALSE(has("e1g1"));
    EXPECT_TRUE(has("e1c1"));
}

TEST_F(MovegenTest, CastlingIsListedInCheck) {
    load("4r1k1/8/8/8/8/8/8/R3K2R/w");
    generate();
    EXPECT_EQ(checking_direction1, -10);
    EXPECT_TRUE(has("e1g1"));
    EXPECT_TRUE(has("e1c1"));
}

// With the flags set but the king elsewhere (Fischer random does not compare
// them with the men) no castling may start from an empty e1.
TEST_F(MovegenTest, CastlingNeedsKingAndRookAtHome) {
    chess_variant = VARIANT_FISCHERANDOM;
    load("1r3kr1/8/8/8/8/8/8/1R3KR1 w KQkq - 0 1");
    EXPECT_EQ(p[0].castle_w_short, 1);
    generate();
    for (const std::string& m : moves()) EXPECT_NE(m.substr(0, 2), "e1") << m;
}

TEST_F(MovegenTest, WildCastlingFromTheDFile) {
    chess_variant = VARIANT_WILDCASTLE;
    load("r2k3r/8/8/8/8/8/8/R2K3R/w");
    EXPECT_EQ(p[0].castle_w_short, 1);
    generate();
    EXPECT_TRUE(has("d1g1"));
    EXPECT_FALSE(has("e1g1"));
    // The queen-side "castling" d1-c1 would only repeat the king's step.
    std::vector<std::string> m = moves();
    EXPECT_EQ(std::count(m.begin(), m.end(), "d1c1"), 1);
    load("r2k3r/8/8/8/8/8/8/R2K3R/b");
    generate();
    EXPECT_TRUE(has("d8g8"));
}

// Rook e8 checks the king on e4: the other men may only block or capture,
// the king may not step back along the line.
TEST_F(MovegenTest, SingleCheckFilters) {
    load("4r1k1/R7/8/8/4K3/8/1B6/8/w");
    generate();
    EXPECT_EQ(checking_direction1, -10);
    EXPECT_EQ(sq_checking_man, 95);
    EXPECT_EQ(sq_checked_king, 55);
    EXPECT_EQ(joined(), "a7e7 b2e5 e4d4 e4d5 e4e5 e4f5 e4f4 e4f3 e4d3");
    for (int s = 0; s < 100; s++) EXPECT_EQ(sq_avoid_check[s], 0) << s;  // marks cleared
}

TEST_F(MovegenTest, DoubleCheckListsOnlyKingMoves) {
    load("4r2k/8/8/8/1b6/8/8/4K1N1/w");
    generate();
    EXPECT_EQ(checking_direction1, -10);
    EXPECT_EQ(checking_direction2, -9);
    EXPECT_EQ(only_kingmoves_from, 25);
    ASSERT_FALSE(moves().empty());
    for (const std::string& m : moves()) EXPECT_EQ(m.substr(0, 2), "e1") << m;
}

TEST_F(MovegenTest, KingAvoidsPawnGuardedSquares) {
    load("4k3/8/8/8/8/3p4/8/4K3/w");  // the pawn on d3 guards c2 and e2
    generate();
    EXPECT_FALSE(has("e1e2"));
    EXPECT_TRUE(has("e1d2"));
    EXPECT_TRUE(has("e1f2"));
}

// A pawn that checks does not reach behind the king: the step away is kept.
TEST_F(MovegenTest, KingMayStepAwayFromACheckingPawn) {
    load("4k3/8/8/8/8/8/3p4/4K3/w");
    generate();
    EXPECT_EQ(checking_direction1, -9);
    EXPECT_TRUE(has("e1d2"));
}

TEST_F(MovegenTest, InterpositionByPawnPushAndEnPassantEvasion) {
    load("4k3/8/8/8/8/8/3P4/r3K3/w");  // rook a1 checks along rank 1
    generate();
    EXPECT_FALSE(has("d2d3"));
    load("4k3/8/8/8/r3K3/8/3P4/8/w");  // rook a4 checks along rank 4
    generate();
    EXPECT_TRUE(has("d2d4"));
    EXPECT_FALSE(has("d2d3"));
    load("8/8/8/3k4/4Pp2/8/8/4K3 b - e3 0 1");  // e4 checks d5; fxe3 takes it
    generate();
    EXPECT_TRUE(has("f4e3"));
}

TEST_F(MovegenTest, KingCaptureStopsTheGeneration) {
    load("R3k3/8/8/8/8/8/8/4K3/w");  // white to move can take the king
    make_move_array_basis();
    EXPECT_EQ(make2_move_status, 1);
    EXPECT_EQ(realmoves[0], REALMOVES_KING_CAPTURE);
    make2_move_status = 0;
    load("4k3/3P4/8/8/8/8/8/4K3/w");  // also by a pawn
    make_move_array_basis();
    EXPECT_EQ(make2_move_status, 1);
    make2_move_status = 0;
}

// Eight queens and two rooks give far more than 89 pseudo-legal moves: the
// row keeps 89 and its end marker, the next ply's row is untouched. (No black
// king, which the queens would take.)
// The rows hold every move of the positions with the most moves: no move
// is dropped and the next ply's row stays untouched.
TEST_F(MovegenTest, RowsHoldTheMostMovesOfAPosition) {
    const struct {
        const char* position;
        int moves;
    } cases[] = {
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 218},
        {"7k/6pp/8/8/8/8/QQQQQQQQ/Q6K w - - 0 1", 124},
        {"k1BB3Q/pp3Q2/3Q4/1Q4Q1/4Q3/2Q5/R4Q1R/3Q3K w - - 0 1", 206},
    };
    for (const auto& c : cases) {
        load(c.position);
        move_fr[1][0] = 77;
        generate();
        EXPECT_GE(mobilitet[0], c.moves) << c.position;
        EXPECT_LT(mobilitet[0], MAX_PLY_MOVES) << c.position;
        EXPECT_EQ(move_fr[0][mobilitet[0]], END_OF_MOVES) << c.position;
        EXPECT_EQ(move_fr[1][0], 77) << c.position;
    }
}

TEST_F(MovegenTest, AttackPassStoresNoMoves) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");
    move_fr[0][0] = 55;
    gen_moves_mode = MODE_ATTACK;
    generate_moves();
    EXPECT_EQ(move_point, 0);
    EXPECT_EQ(move_fr[0][0], 55);
}

// A tactical generation lists the full list's captures and promotions (en
// passant, under-promotions, captures that promote) in the same order and
// leaves the same attack tables; a side in check gets its full list.
TEST_F(MovegenTest, TacticalListIsTheFullListsCapturesAndPromotions) {
    const struct {
        const char* position;
        int grid;
    } cases[] = {
        {"r3k2r/pPp2ppp/2n2q2/3pP3/1b2n3/2N2N2/P1PP1PPP/R1BQK2R w KQkq d6 0 1", 0},
        {"1r2k3/2P3P1/8/8/8/8/p6p/R3K1N1 b Q - 0 1", 0},
        {"4k3/8/8/8/1b6/8/N7/4K3/w", 0},  // in check: every evasion
        {"4k3/8/8/3p1n2/4PR2/5p2/8/4K3/w", 1},
    };
    for (const auto& c : cases) {
        chess_variant = c.grid != 0 ? VARIANT_GRIDCHESS : 0;
        variant = c.grid;
        load(c.position);
        const bool check = generate_after_move(false) != 0;
        std::vector<std::string> expected;
        for (int i = 0; move_fr[ply][i] != END_OF_MOVES; i++) {
            const int8_t f = move_fr[ply][i], t = move_to[ply][i];
            const bool pawn = sq[f] == PAWN || sq[f] == -PAWN;
            const bool tactical = t > H8 || sq[t] != EMPTY || (pawn && (t - f) % 10 != 0);
            if (tactical || check) expected.push_back(moves()[i]);
        }
        int8_t white[ATTACK_SIZE], black[ATTACK_SIZE];
        std::copy(attack_w_min, attack_w_min + ATTACK_SIZE, white);
        std::copy(attack_b_min, attack_b_min + ATTACK_SIZE, black);
        EXPECT_EQ(generate_after_move(true) != 0, check) << c.position;
        EXPECT_EQ(moves(), expected) << c.position;
        EXPECT_TRUE(std::equal(white, white + ATTACK_SIZE, attack_w_min)) << c.position;
        EXPECT_TRUE(std::equal(black, black + ATTACK_SIZE, attack_b_min)) << c.position;
        EXPECT_GE(expected.size(), 3u) << c.position;
    }
}

TEST_F(MovegenTest, TurnSqavoidMarksTheCheckLine) {
    load("4k3/8/8/8/8/8/8/4K3/w");
    checking_direction1 = -10;
    sq_checking_man = 95;
    sq_checked_king = 55;
    turn_sqavoid(1);
    for (int s : {95, 85, 75, 65}) EXPECT_EQ(sq_avoid_check[s], 1) << s;
    EXPECT_EQ(sq_avoid_check[55], 0);
    EXPECT_EQ(sq_avoid_check[45], 0);
    turn_sqavoid(0);
    EXPECT_EQ(sq_avoid_check[95], 0);
    // A direction that never meets the king stops at the edge of the board.
    sq_checked_king = 56;
    int stops = 0;
    EXPECT_EQ(capture_messages([] { turn_sqavoid(1); }, &stops),
              " x<a1 or x>h8 x=15 sqking=56 dir1=-10");
    EXPECT_EQ(stops, 1);
}

TEST_F(MovegenTest, ConsistencyMessages) {
    load("4k3/8/8/8/8/8/8/4K3/w");
    int stops = 0;
    gen_moves_mode = MODE_ATTACK;
    EXPECT_EQ(capture_messages([] { generate_moves_2(rook, 44); }, &stops),
              " ingen brik til ch1:44 gen_moves_mode equal only_attack black queen=0");
    EXPECT_EQ(stops, 1);
    piliwp[0] = 44;  // a list entry on an empty square
    piliwp[PILI_COUNT] = 1;
    EXPECT_EQ(capture_messages(make_move_array_basis, &stops), " ingen brik til *sq_idx:44");
    EXPECT_EQ(stops, 1);
    // The first black queen must stand on its square.
    load("4k3/8/8/8/8/8/8/4K3/b");
    pilibq[0] = 44;
    pilibq[PILI_COUNT] = 1;
    EXPECT_EQ(capture_messages(make_move_array_basis, &stops),
              " black queen ikke på:44 ingen brik til ch1:44 black queen=44");
    EXPECT_EQ(stops, 2);
}

// ---- variant rules ---------------------------------------------------------

TEST_F(MovegenTest, FrozenMenRuleOfCodeOne) {
    chess_variant = VARIANT_PAWNFREEZE;
    variant = 1;
    load("4k3/8/8/8/8/2N5/1P6/4K3/w");  // the knight on c3 is defended by b2
    generate();
    for (const std::string& m : moves()) {
        EXPECT_NE(m.substr(0, 2), "c3") << m;
        EXPECT_NE(m.substr(0, 2), "e1") << m;  // no king moves at all
    }
    EXPECT_TRUE(has("b2b3"));
}

TEST_F(MovegenTest, ChancellorAndArchbishopAddKnightMoves) {
    for (int code : {3, 4}) {
        SetUp();
        select(code == 3 ? chancellor_variant : archbishop_variant);
        load("4k3/8/8/8/3Q4/8/8/K7/w");
        generate();
        EXPECT_TRUE(has("d4e6")) << code;  // knight leap
        EXPECT_TRUE(has("d4f3")) << code;
        EXPECT_EQ(has("d4d8"), code == 3) << code;
        EXPECT_EQ(has("d4h8"), code == 4) << code;
        // The queen's own moves come first, then its leaps.
        std::vector<std::string> m = moves();
        auto leap = std::find(m.begin(), m.end(), "d4f3") - m.begin();
        auto slide = std::find(m.begin(), m.end(), code == 3 ? "d4d5" : "d4e5") - m.begin();
        EXPECT_LT(slide, leap);
        reset_variants();
    }
}

TEST_F(MovegenTest, KnightAlfilLeapsTwoDiagonally) {
    select(knightalfil_variant);
    load("4k3/8/8/8/3N4/8/8/K7/w");
    generate();
    for (const char* m : {"d4b6", "d4f6", "d4b2", "d4f2", "d4e6", "d4c2"}) EXPECT_TRUE(has(m)) << m;
    load("4k2N/8/8/8/8/8/8/N3K3/w");  // leaps of 22 off h8 and a1 stay inside the array
    generate();
    EXPECT_TRUE(has("h8f6"));
    EXPECT_TRUE(has("a1c3"));
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++) EXPECT_LE(move_to[0][i], 98);
}

TEST_F(MovegenTest, NightriderRidesAndItsCheckCanBeBlocked) {
    select(nightrider_variant);
    load("4k3/8/8/2h5/8/8/4B3/4K3/w");  // c5 checks e1 through d3
    generate();
    EXPECT_EQ(checking_direction1, -19);
    EXPECT_TRUE(has("e2d3"));
    EXPECT_FALSE(has("e2f3"));
}

TEST_F(MovegenTest, GridChessDropsMovesInsideACell) {
    chess_variant = VARIANT_GRIDCHESS;
    variant = 1;
    load("4k3/8/8/8/8/4P3/8/4K3/w");
    generate();
    EXPECT_EQ(joined(), "e1d1 e1d2");  // e3-e4, e1-e2, e1-f1, e1-f2 stay in their cells
}

// In grid chess a man cannot take inside its cell, so the rook next to the
// king in the same cell neither checks nor attacks it.
TEST_F(MovegenTest, GridChessAttacksInsideACellDoNotCount) {
    chess_variant = VARIANT_GRIDCHESS;
    variant = 1;
    load("4k3/8/8/8/8/8/P4r2/4K3/w");
    generate();
    EXPECT_EQ(checking_direction1, 0);
    EXPECT_TRUE(has("a2a3"));
    load("4k3/8/8/8/8/8/5p2/3K4/w");  // f2 guards e1 only inside its cell
    generate();
    EXPECT_TRUE(has("d1e1"));
}

// The pawn on f7 shares e8's cell and is generated first: the rook's check
// from e1 must count all the same, as a check and as a king capture.
TEST_F(MovegenTest, GridChessCheckBehindASameCellAttacker) {
    chess_variant = VARIANT_GRIDCHESS;
    variant = 1;
    load("1n2k3/5P2/8/8/8/8/8/4R1K1/b");
    generate();
    EXPECT_EQ(checking_direction1, 10);
    EXPECT_EQ(sq_checking_man, 25);
    EXPECT_EQ(joined(), "e8d8 e8d7");
    load("1n2k3/5P2/8/8/8/8/8/4R1K1/w");
    make_move_array_basis();
    EXPECT_EQ(make2_move_status, 1);
    make2_move_status = 0;
}

TEST_F(MovegenTest, ShatranjPawns) {
    select(shatranj_variant);
    load("k7/4P3/8/8/8/8/4P3/K7/w");
    best_score[0] = -100;  // even when behind: one promotion, to the ferz
    generate();
    EXPECT_TRUE(has("e2e3"));
    EXPECT_FALSE(has("e2e4"));
    EXPECT_TRUE(has("e7:116"));
    EXPECT_FALSE(has("e7:119"));
    EXPECT_FALSE(has("e7:117"));
}

// A ferz or a wazir that checks from the next square does not reach the
// square behind the king.
TEST_F(MovegenTest, KingStepsAwayFromCheckingLeapers) {
    select(shatranj_variant);
    load("3k4/8/8/8/8/3q4/4K3/8/w");
    generate();
    EXPECT_EQ(checking_direction1, -9);
    EXPECT_TRUE(has("e2f1"));

    SetUp();
    select(knightwazir_variant);
    load("4k3/8/8/8/8/8/8/3nK3/w");
    generate();
    EXPECT_EQ(checking_direction1, 1);
    EXPECT_TRUE(has("e1f1"));
    // A rider adjacent to the king still covers the square behind it.
    SetUp();
    load("4k3/8/8/8/8/8/8/3qK3/w");
    generate();
    EXPECT_FALSE(has("e1f1"));
}

TEST_F(MovegenTest, KnightmateRoyalKnightLeapsAndCastles) {
    select(knightmate_variant);
    load("rmbqubmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQUBMR/w");
    generate();
    EXPECT_EQ(moves().size(), 18u);
    load("r3u2r/8/8/8/8/8/8/R3U2R/w");
    generate();
    EXPECT_TRUE(has("e1g1"));
    EXPECT_TRUE(has("e1f3"));  // the royal man leaps
}

}  // namespace
