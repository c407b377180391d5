// The principal variation: the line a search leaves is made of legal moves
// from the root on, starts with the move the engine plays and carries the
// score the root has.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "movegen/perft.h"
#include "search/pv.h"
#include "search_setup.h"

namespace {

class PvTest : public ::testing::Test {
protected:
    void SetUp() override { reset_search_modules(); }
};

// Replays the root's line on the board from the position: the number of
// its moves that were legal where they stood, up to the first that was not.
int legal_prefix(const std::string& position) {
    load_position(position);
    int legal = 0;
    for (int k = 0; k < root_line.length; k++) {
        int8_t from[256], to[256];
        bool in_check = false;
        const int n = perft_legal_moves(from, to, 256, in_check);
        bool found = false;
        for (int i = 0; i < n; i++)
            found = found || (from[i] == root_line.fr[k] && to[i] == root_line.to[k]);
        if (!found) break;
        perft_make(root_line.fr[k], root_line.to[k]);
        legal++;
    }
    while (ply > 0) perft_unmake();
    return legal;
}

TEST_F(PvTest, TheLineIsLegalAndStartsWithTheMovePlayed) {
    const struct {
        const char* position;
        int depth;
        int at_least;  // moves the line must hold
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w", 5, 4},
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8", 4, 3},
        // Black to move; castling both ways and a promotion within reach
        {"r3k2r/pP3ppp/8/8/8/8/P4PPP/R3K2R b KQkq - 0 1", 4, 3},
        {"8/5k2/8/8/8/8/1p3K2/8 b - - 0 1", 5, 3},
    };
    for (const auto& c : cases) {
        SetUp();
        search_position(c.position, c.depth);
        const std::string best = best_root_move();
        ASSERT_GE(root_line.length, c.at_least) << c.position;
        EXPECT_TRUE(root_line_starts_with(best_move_fr[0], best_move_to[0])) << c.position;
        EXPECT_EQ(root_line.score, best_score[0]) << c.position;
        EXPECT_EQ(root_line.depth, c.depth) << c.position;
        EXPECT_EQ(legal_prefix(c.position), root_line.length) << c.position;
    }
}

TEST_F(PvTest, TheTextWritesPromotionsAndCastlingAsMoves) {
    // Black's a2a1=Q, White's e1g1, and a white under-promotion
    root_line = RootLine{};
    root_line.depth = 3;
    root_line.length = 3;
    int8_t step, man;
    int8_t queen_straight = 0;
    for (int code = 111; code <= 124; code++)
        if (unpack_promotion(static_cast<int8_t>(code), step, man) && man == QUEEN && step == 10)
            queen_straight = static_cast<int8_t>(code);
    ASSERT_NE(queen_straight, 0);
    root_line.fr[0] = A1 + 10, root_line.to[0] = queen_straight;  // a2 -> a1
    root_line.fr[1] = E1, root_line.to[1] = E1 + 2;
    root_line.fr[2] = H8, root_line.to[2] = 1;  // no square: the text ends before it
    char text[64];
    root_line_text(root_line, -1, false, text, sizeof text);
    EXPECT_STREQ(text, "a2a1q e1g1");
    root_line_text(root_line, -1, true, text, sizeof text);
    EXPECT_STREQ(text, "e1g1");
    // a text that does not fit ends after the last whole move
    root_line_text(root_line, -1, false, text, 8);
    EXPECT_STREQ(text, "a2a1q");
}

}  // namespace
