// The strong search's ending knowledge on top of the shared evaluation:
// which way it turns the score in small endings, its colour symmetry, and
// the variants and positions it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/variants.h"
#include "eval/eval.h"
#include "eval_position.h"
#include "search/search.h"
#include "strong/knowledge.h"

namespace {

class StrongKnowledgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_eval_modules();
        game_pointer = -1;
        draw_score = 0;
    }
    void TearDown() override { reset_variants(); }

    // The knowledge's change of the score (White's view) of the position,
    // from a shared value of 0 + `base`.
    static int32_t added(const std::string& position, int32_t base = 1) {
        load_with_attacks(position);
        materiel_10_0 = (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10);
        if (materiel_10_0 > 10) materiel_10_0 = 10;
        return with_ending_knowledge(base) - base;
    }
};

// Pairs of positions that differ in one feature; the first must score
// better for White than the second, and the colour-flipped pair the same
// way round for Black.
TEST_F(StrongKnowledgeTest, EndingFeaturesScoreTheRightWay) {
    const struct {
        const char* better;
        const char* worse;
        const char* what;
    } cases[] = {
        // pawn ending: the black king inside or outside the passer's square
        {"8/8/8/k7/8/5P2/8/6K1 w - - 0 1", "8/8/8/5k2/8/5P2/8/6K1 w - - 0 1",
         "passer with the enemy king far"},
        // the passer further up the board
        {"k7/8/5P2/8/8/8/8/K7 w - - 0 1", "k7/8/8/8/5P2/8/8/K7 w - - 0 1", "passer further up"},
        // the own king escorting the passer rather than far away
        {"k7/8/8/8/4PK2/8/8/8 w - - 0 1", "k7/8/8/8/4P3/8/8/7K w - - 0 1", "king escorts the passer"},
        // rook ending: the active king in the centre against one on the edge
        {"r5k1/5ppp/8/8/4K3/8/5PPP/R7 w - - 0 1", "r5k1/5ppp/8/8/8/8/5PPP/R6K w - - 0 1",
         "active king in a rook ending"},
        // pawn ending: the king near the pawns against one far from them
        {"8/5k2/5p2/8/5P2/5K2/8/8 w - - 0 1", "8/5k2/5p2/8/5P2/8/8/K7 w - - 0 1",
         "king near the pawns"},
        // a blocked passer scores less than one with a free path
        {"4k3/8/8/8/2P5/8/8/4K3 w - - 0 1", "4k3/8/8/2n5/2P5/8/8/4K3 w - - 0 1",
         "free path (the blocker's material aside)"},
    };
    for (const auto& c : cases) {
        const int32_t better = added(c.better), worse = added(c.worse);
        EXPECT_GT(better, worse) << c.what;
        const int32_t better_flipped = added(flip_fen(c.better), -1);
        const int32_t worse_flipped = added(flip_fen(c.worse), -1);
        EXPECT_EQ(better_flipped, -better) << c.what << ": colour symmetry";
        EXPECT_EQ(worse_flipped, -worse) << c.what << ": colour symmetry";
    }
}

// Without pawns and less than a rook's worth ahead, the lead shrinks toward
// the draw; with a pawn, or with enough extra material, it stays.
TEST_F(StrongKnowledgeTest, HardToWinEndingsScaleTowardTheDraw) {
    const struct {
        const char* position;
        bool scaled;
    } cases[] = {
        {"8/8/4k3/8/3b4/8/8/2R1K3 w - - 0 1", true},    // rook against bishop
        {"8/8/4k3/3b4/8/8/8/2BNK3 w - - 0 1", true},    // two minor pieces against one
        {"8/8/4k3/8/3b4/8/4P3/2R1K3 w - - 0 1", false}, // ... the leader has a pawn
        {"8/8/4k3/8/3r4/8/8/3QK3 w - - 0 1", false},    // queen against rook: enough
    };
    for (const auto& c : cases) {
        load_with_attacks(c.position);
        materiel_10_0 = (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10);
        const int32_t lead = 400;
        const int32_t v = with_ending_knowledge(lead);
        // the scaling takes three quarters of the lead; the other terms are small
        if (c.scaled)
            EXPECT_LT(v, lead / 2) << c.position;
        else
            EXPECT_GT(v, lead / 2) << c.position;
        load_with_attacks(flip_fen(c.position));
        EXPECT_EQ(with_ending_knowledge(-lead), -v) << c.position << ": colour symmetry";
    }
}

// What the knowledge must leave as it is: a score the shared evaluation has
// declared drawn, the middlegame, and the variants where its terms do not hold.
TEST_F(StrongKnowledgeTest, LeavesDrawsMiddlegamesAndOtherVariantsAlone) {
    const std::string passer = "8/8/8/k7/8/5P2/8/6K1 w - - 0 1";
    EXPECT_EQ(added(passer, draw_score), 0) << "a drawn score stays drawn";
    EXPECT_EQ(added("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"), 0)
        << "full material";
    EXPECT_NE(added(passer), 0);
    for (uint8_t code : {VARIANT_KNIGHTMATE, VARIANT_SHATRANJ, VARIANT_GRIDCHESS,
                         VARIANT_EXTINCT, VARIANT_ROOKSQUARE, VARIANT_PAWNFREEZE}) {
        chess_variant = code;
        EXPECT_EQ(added(passer), 0) << "variant " << int(code);
    }
    chess_variant = VARIANT_ORTHODOX;
}

}  // namespace
