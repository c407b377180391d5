// Opening patterns and the back-rank count.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "eval/patterns.h"
#include "eval_position.h"
#include "settings/settings.h"

namespace {

class PatternTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_variants();
        reset_settings();
    }

    static void load(const std::string& fen) {
        strlcpy(xxx, fen.c_str());
        ASSERT_TRUE(make_array_ply_zero()) << fen;
        ply = 0;
    }

    static int32_t sum_of(const std::string& fen) {
        load(fen);
        return opening_pattern_sum();
    }
};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(PatternTest, StartPositionBalances) {
    EXPECT_EQ(sum_of(START), 0);
    EXPECT_EQ(count_black_8_row(), 8);
}

TEST_F(PatternTest, KnightToF3) {
    // The knight leaves g1 (+33) and no longer boxes in the h1 rook, whose
    // -4 goes (rook h1, g1 occupied, pawn h2); the knight on f3 still counts
    // as a knight on ranks 1-3.
    int32_t s = sum_of("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
    EXPECT_EQ(s, 33 + 4);
    int32_t black_8 = count_black_8_row();
    EXPECT_EQ(black_8, 8);
    EXPECT_EQ(black_8 * s * wopen / 64, 13);  // 8 * 37 * 3 / 64 = 13.875
}

// Hand-summed positions. Each is also checked colour-flipped below.
struct PatternCase {
    const char* fen;
    int32_t sum;
    const char* what;
};

const PatternCase pattern_cases[] = {
    {START, 0, "start"},
    {"rnbqkbnr/pppppppp/8/8/8/N6N/PPPPPPPP/R1BQKB1R w KQkq - 0 1", -60 + 33 + 23 + 4 + 4,
     "two rim knights count once, both home squares empty, rooks no longer boxed in"},
    {"rnbqkbnr/pppppppp/8/8/P7/R7/1PPPPPPP/1NBQKBNR w Kkq - 0 1", -10 - 18 - 20 + 4 - 4,
     "a2 gone, pawn a4, rook on rank 3, a1 rook gone, king e1 with pawn a4"},
    {"rnbqkbnr/pppppppp/8/8/8/P7/RPPPPPPP/1NBQKBNR w Kkq - 0 1", -10 + 4,
     "a rook on rank 2 is not lifted; pawn a3 is no rim advance"},
    // (the h-pawn makes room for the third knight: a side has at most 16 men)
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1", -6, "h-pawn gone"},
    {"rnbqkbnr/pppppppp/8/8/8/1N6/PPPPPPP1/RNBQKBNR w KQkq - 0 1", -6,
     "a third knight on rank 3 adds nothing"},
    {"rnbqkbnr/pppppppp/8/8/Q7/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 0, "queen on a4 counts as home"},
    {"rnbqkbnr/pppppppp/8/8/1Q6/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", -32, "queen out on b4"},
    {"rnbqkbnr/pppppppp/8/8/8/7Q/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 0, "queen on rank 3"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPP1PP/RNBQKBNR w KQkq - 0 1", -16,
     "f-pawn gone with short castling kept"},
    {"rnbqkbnr/pppppppp/8/8/5P2/4P3/PPPP2PP/RNBQKBNR w KQkq - 0 1", 10 - 9 + 18 - 15 - 4 - 6 + 30,
     "f4 and e3: the f-pawn move is covered by h2, f4, e3"},
    {"rnbqkbnr/pppppppp/8/8/5P2/4P3/PPPP2PP/RNBQKBNR w Qkq - 0 1", 10 - 9 + 18 - 15 - 4 + 30,
     "f4 and e3 without short castling"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPP1P/RNBQKBNR w KQkq - 0 1", -12 + 30,
     "g-pawn gone, long castling ready"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPP1P/RNBQKBNR w Kkq - 0 1", -24 + 30,
     "g-pawn gone without long castling"},
    {"rnbqkbnr/pppppppp/8/8/6P1/8/PPPPPP1P/RNBQKBNR w KQkq - 0 1", -18 - 12 + 30, "g4"},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 102 - 77,
     "Spanish: bishop b5 against b7, c7, d7 with the knight on c6"},
    {"r1bqkbnr/ppp2ppp/2np4/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4", 116 - 83,
     "Spanish with d6: the pin on c6 against the king"},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 4", 137 - 143,
     "Italian: both bishops aim at the king's side"},
    {"rnbqkb1r/pppp1ppp/4pn2/6B1/3P4/8/PPP1PPPP/RN1QKBNR w KQkq - 0 3", 68 - 49,
     "bishop g5 pins the f6 knight against the queen"},
};

TEST_F(PatternTest, HandSummedPositions) {
    for (const auto& c : pattern_cases) EXPECT_EQ(sum_of(c.fen), c.sum) << c.what;
}

// The catalogue is an exact mirror except for rule 1 with two queens of a
// side: the evaluation puts the higher of the first two queen squares first
// in both lists, so White's rule looks at the more advanced queen and
// Black's at the less advanced one. The flipped positions here have at most
// one queen per side.
TEST_F(PatternTest, ColourFlipNegates) {
    for (const auto& c : pattern_cases) {
        int32_t s = sum_of(c.fen);
        EXPECT_EQ(sum_of(flip_fen(c.fen)), -s) << c.what;
    }
    const char* more[] = {
        "r2qk2r/ppp1bppp/2npbn2/4p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w kq - 0 7",
        "rnb1kbnr/pppp1ppp/8/4p3/3PP2q/8/PPP2PPP/RNBQKBNR w KQkq - 1 3",
        "r1b1k2r/pp1nqppp/2pbpn2/3p2B1/2PP4/2N1PN2/PPQ2PPP/R3KB1R w KQkq - 0 8",
        "rn1qk2r/pbppbppp/1p2pn2/8/2PP4/P1N2N2/1PQ1PPPP/R1B1KB1R w KQkq - 0 6",
        "r1bq1rk1/ppp2ppp/2n2n2/3pp1B1/1b1PP3/2N2N2/PPP2PPP/R2QKB1R w KQ - 0 6",
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    };
    for (const char* fen : more) EXPECT_EQ(sum_of(flip_fen(fen)), -sum_of(fen)) << fen;
}

TEST_F(PatternTest, QueenRuleIsTheNamedExceptionToTheMirror) {
    // A position that is its own colour flip: queens d1, d5 against d8, d4.
    // With the lists ordered as the evaluation leaves them (higher square
    // first), White's rule sees d5 (out, no +32) and Black's sees d8 (at
    // home, +32 for Black): the sum is -32 instead of 0.
    load("3qk3/8/8/3Q4/3q4/8/8/3QK3 w - - 0 1");
    piliwq[0] = square_of(4, 5);
    piliwq[1] = square_of(4, 1);
    pilibq[0] = square_of(4, 8);
    pilibq[1] = square_of(4, 4);
    EXPECT_EQ(opening_pattern_sum(), -32);
}

TEST_F(PatternTest, OnlyTheFirstTwoKnightsAndRooksCount) {
    load(START);
    int32_t s = opening_pattern_sum();
    // A third knight listed first on e5 pushes g1 out of the first two.
    int8_t b1 = square_of(2, 1), g1 = square_of(7, 1), e5 = square_of(5, 5);
    add_pili(e5, KNIGHT);
    sq[e5] = KNIGHT;
    piliwn[0] = e5;
    piliwn[1] = b1;
    piliwn[2] = g1;
    EXPECT_EQ(opening_pattern_sum(), s - 2);
    // Three rooks on rank 3 or higher: only the first two cost 20 each.
    load("rnbqkbnr/pppppppp/8/3R4/2R5/1R6/PPPPPPP1/1NBQKBN1 w kq - 0 1");
    int32_t three = opening_pattern_sum();
    load("rnbqkbnr/pppppppp/8/8/2R5/1R6/PPPPPPP1/1NBQKBN1 w kq - 0 1");
    EXPECT_EQ(three, opening_pattern_sum());
}

TEST_F(PatternTest, BackRankCount) {
    const struct {
        const char* fen;
        uint8_t chess_variant;
        int32_t count;
    } cases[] = {
        {START, 0, 8},
        {"rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1 1", 0, 7},
        {"rnbq1rk1/ppppbppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", 0, 4},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 1},
        // shuffled back rank: orthodox squares no longer match
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w - - 0 1", 0, 1},
        // Fischer random, nocastle, wildcastle: pieces anywhere on rank 8,
        // the king not counted
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w - - 0 1", 13, 7},
        {START, 14, 7},
        {"rnbq1rk1/ppppbppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 15, 5},
    };
    for (const auto& c : cases) {
        load(c.fen);
        chess_variant = c.chess_variant;
        EXPECT_EQ(count_black_8_row(), c.count) << c.fen << " variant " << int(c.chess_variant);
    }
}

}  // namespace
