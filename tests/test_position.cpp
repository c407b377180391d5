// Position strings: board, lists, flags, solution moves, FEN fields and the
// rejection of malformed strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostic_stop.h"
#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "search/search.h"

namespace {

// Checks how a position string becomes global board state. A test copies text into the shared
// buffer xxx through load, the parser rewrites the board sq, the men lists, the root record p[0]
// and the solution fields, and the test reads those globals back. Because that state outlives a
// load, the fixture resets it before each test, and several tests load repeatedly to show that
// nothing leaks from one string into the next. Squares are numbered ten times (rank + 1) plus the
// file, so a1 is 21, e1 is 25 and h8 is 98.
constexpr char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w";

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_engine();
        chess_variant = 0;
    }

    // The parser takes no argument: it reads xxx and also writes to it, so the text must be copied
    // in afresh for every load. False means the string was rejected.
    static bool load(const char* text) {
        strlcpy(xxx, text);
        return make_array_ply_zero();
    }

    // Relies on the zero that ends the men of a list; the code and count kept at PILI_CODE and
    // PILI_COUNT are not returned.
    static std::vector<int> entries(const int8_t* list) {
        std::vector<int> out;
        for (int i = 0; list[i] != 0; i++) out.push_back(list[i]);
        return out;
    }

    // The order is fixed as White short, White long, Black short, Black long; the expected vectors
    // in the tests depend on it.
    static std::vector<int> flags() {
        return {p[0].castle_w_short, p[0].castle_w_long, p[0].castle_b_short, p[0].castle_b_long};
    }
};

TEST_F(PositionTest, StartPosition) {
    ASSERT_TRUE(load(START));
    EXPECT_EQ(wh_bl, 1);
    EXPECT_EQ(intern, 1);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(entries(piliwp), (std::vector<int>{31, 32, 33, 34, 35, 36, 37, 38}));
    EXPECT_EQ(entries(pilibp), (std::vector<int>{81, 82, 83, 84, 85, 86, 87, 88}));
    EXPECT_EQ(entries(piliwn), (std::vector<int>{22, 27}));
    EXPECT_EQ(entries(pilibr), (std::vector<int>{91, 98}));
    EXPECT_EQ(entries(piliwq), (std::vector<int>{24}));
    // The count is stored apart from the squares, so it is checked separately: the list could end
    // correctly while the count is wrong.
    EXPECT_EQ(piliwp[PILI_COUNT], 8);
    EXPECT_EQ(sqwk, 25);
    EXPECT_EQ(sqbk, 95);
    EXPECT_EQ(solution_fr, 0);
    EXPECT_EQ(solution_to, 0);
    EXPECT_EQ(solution_mark, '!');
    EXPECT_EQ(p[0].ep_square, 0);
    EXPECT_EQ(p[0].fifty_count, 0);
    EXPECT_EQ(tabrow[A8], 8);
    EXPECT_EQ(tablin[H1], 8);
    EXPECT_EQ(tablin[30], 0);  // border column inside the range
}

TEST_F(PositionTest, LoadStartsAFreshRootAndGame) {
    // Lists whose code element was lost still get their codes back.
    for (int8_t* list : {piliwp, piliwn, piliwq, pilibb, pilibr}) list[PILI_CODE] = 0;
    // Values left over from an earlier search and game. They are deliberately non-zero, so the
    // zeros expected below can only come from the load.
    mpc = 37;
    game_pointer = 12;
    p[0].ep_square = 55;
    p[0].fifty_count = 40;
    p[0].nullmove_ply = 1;
    ASSERT_TRUE(load(START));
    EXPECT_EQ(piliwp[PILI_CODE], 2);
    EXPECT_EQ(piliwn[PILI_CODE], 3);
    EXPECT_EQ(piliwq[PILI_CODE], 6);
    // Black men carry the negated code of their kind, so a bishop is -4 here and a rook -5.
    EXPECT_EQ(pilibb[PILI_CODE], -4);
    EXPECT_EQ(pilibr[PILI_CODE], -5);
    EXPECT_EQ(mpc, 0);
    // The game history starts afresh with this position and its full keys.
    EXPECT_EQ(game_pointer, 0);
    EXPECT_EQ(game_id[0], p[0].id);
    EXPECT_EQ(game_idx[0], p[0].idx);
    EXPECT_EQ(game_idx2[0], p[0].idx2);
    EXPECT_EQ(p[0].ep_square, 0);
    EXPECT_EQ(p[0].fifty_count, 0);
    EXPECT_EQ(p[0].nullmove_ply, 0);
}

// The first load runs with tracing off and the second with it on. Comparing the whole file with
// one string and its trailing space proves that the first load wrote nothing.
TEST_F(PositionTest, TraceReceivesTheStringWhenOn) {
    FILE* trace = tmpfile();
    ASSERT_NE(trace, nullptr);
    fp = trace;
    discztrace = 0;
    ASSERT_TRUE(load("4k3/8/8/8/8/8/8/4K3/b"));
    discztrace = 3;
    ASSERT_TRUE(load(START));
    discztrace = 0;
    // The global stream pointer is cleared before the file is closed, so later loads cannot write
    // to a closed stream. The rewind is also required by stdio when switching from writing to
    // reading.
    fp = nullptr;
    rewind(trace);
    char text[128] = {};
    size_t n = fread(text, 1, sizeof text - 1, trace);
    fclose(trace);
    EXPECT_EQ(std::string(text, n), std::string(START) + " ");
}

TEST_F(PositionTest, MaterialWithSettingsValues) {
    const int32_t values[8] = {0, 0, 100, 290, 310, 505, 1050, 6666};
    // Must precede the load, which adds up the men with the values in force at that moment. The
    // index is the code of the kind: 8*100 + 2*290 + 2*310 + 2*505 + 1050 + 6666 = 10726 for
    // either side.
    std::memcpy(men_value, values, sizeof values);
    ASSERT_TRUE(load(START));
    EXPECT_EQ(w_materiel[0], 10726);
    EXPECT_EQ(b_materiel[0], 10726);
}

// Parsing uses up the digits in xxx, leaving each 8 as 0, so the readable original survives only
// in gem_xxx.
TEST_F(PositionTest, DigitsCountedDownAndStringSaved) {
    ASSERT_TRUE(load(START));
    EXPECT_STREQ(gem_xxx, START);
    EXPECT_STREQ(xxx, "rnbqkbnr/pppppppp/0/0/0/0/PPPPPPPP/RNBQKBNR/w");
}

TEST_F(PositionTest, CastlingRightsDerivedFromTheMen) {
    // A right needs the king on its home square and an R or r in the corner. The letter S stands
    // for a rook without the right: S on h1 clears only White's short flag, while a king on d1
    // clears both of White's.
    const struct {
        const char* text;
        std::vector<int> flags;  // w_short, w_long, b_short, b_long
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNS/w", {0, 1, 1, 1}},  // S on h1
        {"snbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w", {1, 1, 1, 0}},  // s on a8
        {"r3k2r/8/8/8/8/8/8/R2K3R/w", {0, 0, 1, 1}},                      // king on d1
        {"r3k2r/8/8/8/8/8/8/4K2R/w", {1, 0, 1, 1}},                       // no rook on a1
        {"K2R4/8/k6q/8/8/8/8/8/w Rd8-d6!", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.text)) << c.text;
        EXPECT_EQ(flags(), c.flags) << c.text;
    }
}

// Once loaded, S and R are the same man on the board and in the lists; the difference lives on
// only in the castling flags.
TEST_F(PositionTest, CornerLettersSAreOrdinaryRooks) {
    ASSERT_TRUE(load("snbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNS/w"));
    EXPECT_EQ(sq[H1], ROOK);
    EXPECT_EQ(sq[A8], -ROOK);
    EXPECT_EQ(entries(piliwr), (std::vector<int>{21, 28}));
    EXPECT_EQ(entries(pilibr), (std::vector<int>{91, 98}));
}

// With variant 13 the flags are not derived from home squares: Black has no rook at all here, yet
// both of its flags stay set.
TEST_F(PositionTest, FischerRandomKeepsFlagsWithoutHomeMen) {
    chess_variant = 13;
    ASSERT_TRUE(load("7k/8/8/8/8/8/8/1K4R1/w"));
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(PositionTest, VariantsWithoutCastling) {
    // START gives four rights in variant 0, so the zeros must come from the variant code.
    for (uint8_t code : {1, 12, 14}) {
        chess_variant = code;
        ASSERT_TRUE(load(START));
        EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0})) << int(code);
    }
}

TEST_F(PositionTest, SolutionMoves) {
    const struct {
        const char* text;
        int fr, to;
        char mark;
    } cases[] = {
        {"K2R4/8/k6q/8/8/8/8/8/w Rd8-d6!", 94, 74, '!'},
        {"k7/8/1K1P4/8/8/8/8/8/w d6-d7!", 74, 84, '!'},
        {"k1b5/P1P5/PPpP4/2K5/8/8/2p5/8/w  b6-b7+!", 72, 82, '!'},
        {"8/8/8/4k3/8/8/3K4/5B2/w Bf1xb5?", 26, 62, '?'},
        {"8/8/8/4k3/8/8/3K4/5B2/b", 0, 0, '!'},
        {"k7/8/8/8/8/8/8/K7/w Z1 x2 99", 0, 0, '!'},  // no file letter before the digits
    };
    // The rows share one fixture, so their order matters: the row without a move follows one
    // marked '?', and must bring back 0, 0 and '!'. In the first row d8 gives 10*9 + 4 = 94 and d6
    // gives 74; piece letters, x, + and extra blanks do not disturb the squares.
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.text)) << c.text;
        EXPECT_EQ(solution_fr, c.fr) << c.text;
        EXPECT_EQ(solution_to, c.to) << c.text;
        EXPECT_EQ(solution_mark, c.mark) << c.text;
    }
}

TEST_F(PositionTest, ProtocolModeLeavesSolutionAlone) {
    // Chosen to differ from the 94, 74 and '!' that the same string yields when xboard is off.
    solution_fr = 55;
    solution_to = 65;
    solution_mark = '?';
    xboard = 1;
    ASSERT_TRUE(load("K2R4/8/k6q/8/8/8/8/8/w Rd8-d6!"));
    EXPECT_EQ(solution_fr, 55);
    EXPECT_EQ(solution_to, 65);
    EXPECT_EQ(solution_mark, '?');
}

TEST_F(PositionTest, WrongSideLetterGivesBlackToMove) {
    int stops = 0;
    // An unknown side letter is reported with one diagnostic stop but does not reject the string:
    // load still returns true and Black is to move.
    EXPECT_EQ(capture_messages([&] { ASSERT_TRUE(load("4k3/8/8/8/8/8/8/4K3/x")); }, &stops),
              " wh-bl wrong ");
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(wh_bl, -1);
    EXPECT_EQ(intern, -1);
}

TEST_F(PositionTest, FenStartLoadsTheSamePosition) {
    ASSERT_TRUE(load(START));
    // A copy is needed because the second load overwrites sq; all 120 bytes are compared, border
    // squares included.
    int8_t board[120];
    std::memcpy(board, sq, sizeof board);
    ASSERT_TRUE(load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    EXPECT_EQ(std::memcmp(board, sq, sizeof board), 0);
    EXPECT_EQ(wh_bl, 1);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1}));
    // The FEN fields are not mistaken for a solution move.
    EXPECT_EQ(solution_fr, 0);
    EXPECT_EQ(solution_to, 0);
}

TEST_F(PositionTest, FenCastlingFieldClearsUnlistedRights) {
    // The field can only take rights away. Kq keeps White short and Black long, but the last row
    // lists Q and still gets 0, since the men do not support it. Two rows end right after this
    // field, so the later ones may be absent.
    const struct {
        const char* text;
        std::vector<int> flags;  // w_short, w_long, b_short, b_long
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {0, 0, 0, 0}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", {1, 0, 0, 1}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", {1, 1, 1, 1}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qk", {0, 1, 1, 0}},
        {"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", {1, 0, 1, 1}},  // listed, but no rook on a1
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.text)) << c.text;
        EXPECT_EQ(flags(), c.flags) << c.text;
    }
}

TEST_F(PositionTest, FenEnPassantSquare) {
    // The square is stored only if a capture is possible: the passed square lies on the sixth rank
    // with White to move or the third with Black, an enemy pawn stands just beyond it, and a pawn
    // of the side to move stands beside that one. Thus e6 becomes 75 and e3 becomes 45.
    const struct {
        const char* text;
        int ep;
    } cases[] = {
        // White pawn on d5 beside the black pawn that passed e6.
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 75},
        // Black pawn on f4 beside the white pawn that passed e3.
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", 45},
        // No capturing pawn beside the passer.
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", 0},
        // A square on the wrong rank for the side to move.
        {"4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", 0},
        // No pawn on the square beyond.
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.text)) << c.text;
        EXPECT_EQ(p[0].ep_square, c.ep) << c.text;
        // A field such as e6 looks like a move's square, but must not be read as a solution.
        EXPECT_EQ(solution_fr, 0) << c.text;
    }
}

TEST_F(PositionTest, MalformedStringsAreRejectedAndPositionKept) {
    // The last entry is two adjacent literals joined into one string; its long run of zeros fills
    // no squares.
    const char* malformed[] = {
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w",   // nine squares
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR/w",    // digit 9
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w",    // unknown letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP",               // ends before rank 1
        "rnbqkbnr/pppppppp/8/8",                            // ends early
        "",                                                 // nothing at all
        "7p1/8/8/8/8/8/8/8/w",                              // eighth square plus one
        "QQQQQQQQ/QQQ5/8/8/8/8/8/K6k/w",                    // eleven queens
        "k2R4/8/k6q/8/8/8/8/8/w Rd8-d6!",                   // no white king, two black
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR/w",    // no white king
        "4k3/8/8/8/8/8/8/2K1K3 w - - 0 1",                  // two white kings
        "4u3/8/8/8/8/8/8/4U2K/w",                           // a king and a royal knight
        "rnbqkbnr/pppppppp/8/8/8/1N6/PPPPPPPP/RNBQKBNR/w",  // seventeen white men
        "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                   // a white pawn on the first rank
        "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                   // ... on the last rank
        "4k3/8/8/8/8/8/8/4K2p b - - 0 1",                   // a black pawn on the first rank
        "p3k3/8/8/8/8/8/8/4K3 b - - 0 1",                   // ... on its own first rank
        "8/8/8/8/8/8/8/"
        "0000000000000000000000000000000000000000000000000000000000000000000000000008/w",
    };
    // A valid position goes in first so that there is something to keep. Board, saved string and
    // pawn count are compared after every rejection, which catches a parser that writes before it
    // has finished checking.
    ASSERT_TRUE(load(START));
    int8_t board[120];
    std::memcpy(board, sq, sizeof board);
    for (const char* text : malformed) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(load(text)) << text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\nposition string rejected - position kept\n");
        EXPECT_EQ(std::memcmp(board, sq, sizeof board), 0) << text;
        EXPECT_STREQ(gem_xxx, START) << text;
        EXPECT_EQ(piliwp[PILI_COUNT], 8) << text;
    }
}

// Ten is the limit for one kind: the squares fill elements 0 to 9 and element 10 holds the closing
// zero. An eleventh queen is among the rejected strings.
TEST_F(PositionTest, TenMenOfAKindFit) {
    ASSERT_TRUE(load("QQQQQQQQ/QQ6/8/8/8/8/8/K6k/w"));
    EXPECT_EQ(piliwq[PILI_COUNT], 10);
    EXPECT_EQ(piliwq[10], 0);
}

TEST_F(PositionTest, ShortRanksAndBlanksAreAccepted) {
    // The rank 4k stops after five squares and the remainder counts as empty; the blank before 4K3
    // takes up no square, so the king still lands on e1.
    ASSERT_TRUE(load("4k/8/8/8/8/8/8/ 4K3/w"));
    EXPECT_EQ(sqbk, 95);
    EXPECT_EQ(sqwk, 25);
    EXPECT_EQ(wh_bl, 1);
}

// The result is the number of characters copied, not the source length as with the BSD function of
// that name: 399 characters in, 255 out, plus the terminator.
TEST_F(PositionTest, StrlcpyCopiesAtMost255) {
    char big[400];
    std::memset(big, 'a', sizeof big - 1);
    big[sizeof big - 1] = 0;
    char dst[GEM_XXX_SIZE];
    EXPECT_EQ(strlcpy(dst, big), 255);
    EXPECT_EQ(std::strlen(dst), 255u);
    EXPECT_EQ(strlcpy(dst, "abc"), 3);
    EXPECT_STREQ(dst, "abc");
}

}  // namespace
