// The strong search's knowledge on top of the shared evaluation: which way
// its middlegame and ending terms turn the score, their colour symmetry,
// and the variants and positions they leave alone.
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
    // The same for the fitted values: by square, the tempo, and the scale of
    // the shared evaluation's late bonuses (`bonus` stands for them).
    static int32_t added_squares(const std::string& position, int32_t base = 1, int32_t bonus = 0) {
        load_with_attacks(position);
        vbonus = bonus;
        return with_fitted_values(base) - base;
    }
    // The FEN with the other side to move.
    static std::string other_to_move(std::string fen) {
        const size_t at = fen.find(' ');
        fen[at + 1] = fen[at + 1] == 'w' ? 'b' : 'w';
        return fen;
    }
    // The same for the middlegame terms.
    static int32_t added_middlegame(const std::string& position, int32_t base = 1) {
        load_with_attacks(position);
        return with_middlegame_knowledge(base) - base;
    }

    // `better` must gain more than `worse` from `gain` (one of the two
    // above), and each colour-flipped position exactly the negated amount.
    template <typename Gain>
    static void expect_better_and_symmetric(Gain gain, const char* better, const char* worse,
                                            const char* what) {
        const int32_t b = gain(better, 1), w = gain(worse, 1);
        EXPECT_GT(b, w) << what;
        EXPECT_EQ(gain(flip_fen(better), -1), -b) << what << ": colour symmetry";
        EXPECT_EQ(gain(flip_fen(worse), -1), -w) << what << ": colour symmetry";
    }
};

// Middlegame pairs that differ in one feature; the first must score better
// for White, and the colour-flipped pair exactly the negated values.
TEST_F(StrongKnowledgeTest, MiddlegameFeaturesScoreTheRightWay) {
    const struct {
        const char* better;
        const char* worse;
        const char* what;
    } cases[] = {
        // a white knight attacked by a pawn or not
        {"4k3/8/8/8/p7/2N5/1P6/4K3 w - - 0 1", "4k3/8/8/8/1p6/2N5/1P6/4K3 w - - 0 1",
         "a knight attacked by a pawn"},
        // a pawn attacking one knight or forking two
        {"4k3/8/8/8/1p6/2N1N3/8/4K3 w - - 0 1", "4k3/8/8/8/3p4/2N1N3/8/4K3 w - - 0 1", "pawn fork"},
        // a rook attacked by a knight, defended or not
        {"4k3/8/8/3n4/8/2R5/1P6/4K3 w - - 0 1", "4k3/8/8/3n4/8/2R5/8/4K3 w - - 0 1",
         "an undefended man attacked"},
        // a queen attacked by a bishop, against one attacked by a queen only
        {"4k3/8/8/8/8/2Q5/7K/q7 w - - 0 1", "4k3/8/8/8/8/2Q5/7K/b7 w - - 0 1",
         "a queen attacked by a lesser man"},
    };
    for (const auto& c : cases)
        expect_better_and_symmetric(added_middlegame, c.better, c.worse, c.what);
}

// The fitted values: exactly negated in the colour-flipped position (an odd
// bonus too, which must round the same way for both colours), the same with
// the files mirrored (the tables hold one half of the board), both sides'
// men counted in the middlegame, the ending and between, and the side to
// move better off than with the other side to move.
TEST_F(StrongKnowledgeTest, SquareValuesAreSymmetric) {
    const struct {
        const char* position;
        const char* mirrored;  // files a..h as h..a
    } cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b - - 4 4",
         "r1bkqb1r/ppp1pppp/2n2n2/3p4/3P1B2/2N5/PPP1PPPP/R2KQBNR b - - 4 4"},
        {"6k1/1p3ppp/p1n5/8/3N4/1P4P1/P4P1P/6K1 w - - 0 30",
         "1k6/ppp3p1/5n1p/8/4N3/1P4P1/P1P4P/1K6 w - - 0 30"},
        {"8/5k2/8/3P4/8/2K5/8/8 b - - 0 50", "8/2k5/8/4P3/8/5K2/8/8 b - - 0 50"},
        {"2r3k1/5pp1/4q2p/8/1Q6/6P1/5P1P/2R3K1 w - - 0 25",
         "1k3r2/1pp5/p2q4/8/6Q1/1P6/P1P5/1K3R2 w - - 0 25"},
    };
    for (const auto& c : cases) {
        for (int32_t bonus : {0, 77, -131}) {
            const int32_t v = added_squares(c.position, 1, bonus);
            EXPECT_EQ(added_squares(flip_fen(c.position), -1, -bonus), -v)
                << c.position << ", bonus " << bonus << ": colour flip";
            EXPECT_EQ(added_squares(c.mirrored, 1, bonus), v)
                << c.position << ", bonus " << bonus << ": files mirrored";
        }
        const std::string white = c.position[std::string(c.position).find(' ') + 1] == 'w'
                                      ? c.position
                                      : other_to_move(c.position);
        EXPECT_GT(added_squares(white), added_squares(other_to_move(white)))
            << c.position << ": the side to move's tempo";
    }
}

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
        {"k7/8/8/8/4PK2/8/8/8 w - - 0 1", "k7/8/8/8/4P3/8/8/7K w - - 0 1",
         "king escorts the passer"},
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
    for (const auto& c : cases) expect_better_and_symmetric(added, c.better, c.worse, c.what);
}

// Without pawns and less than a rook's worth ahead, the lead shrinks toward
// the draw; with a pawn, or with enough extra material, it stays.
TEST_F(StrongKnowledgeTest, HardToWinEndingsScaleTowardTheDraw) {
    const struct {
        const char* position;
        bool scaled;
    } cases[] = {
        {"8/8/4k3/8/3b4/8/8/2R1K3 w - - 0 1", true},     // rook against bishop
        {"8/8/4k3/3b4/8/8/8/2BNK3 w - - 0 1", true},     // two minor pieces against one
        {"8/8/4k3/8/3b4/8/4P3/2R1K3 w - - 0 1", false},  // ... the leader has a pawn
        {"8/8/4k3/8/3r4/8/8/3QK3 w - - 0 1", false},     // queen against rook: enough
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
    const std::string attack = "4k3/8/8/8/3p4/2N1N3/8/4K3 w - - 0 1";
    EXPECT_EQ(added_middlegame(attack, draw_score), 0) << "a drawn score stays drawn";
    EXPECT_NE(added_middlegame(attack), 0);
    EXPECT_EQ(added_squares(attack, draw_score), 0) << "a drawn score stays drawn";
    EXPECT_NE(added_squares(attack), 0);
    for (uint8_t code : {VARIANT_KNIGHTMATE, VARIANT_SHATRANJ, VARIANT_GRIDCHESS, VARIANT_EXTINCT,
                         VARIANT_ROOKSQUARE, VARIANT_PAWNFREEZE}) {
        chess_variant = code;
        EXPECT_EQ(added(passer), 0) << "variant " << int(code);
        EXPECT_EQ(added_middlegame(attack), 0) << "variant " << int(code);
    }
    // the values by square hold for the orthodox men only
    for (uint8_t code : {VARIANT_KNIGHTMATE, VARIANT_SHATRANJ, VARIANT_GRIDCHESS, VARIANT_EXTINCT,
                         VARIANT_ROOKSQUARE, VARIANT_PAWNFREEZE, VARIANT_CHANCELLOR,
                         VARIANT_ARCHBISHOP, VARIANT_NIGHTRIDER, VARIANT_KNIGHTWAZIR,
                         VARIANT_KNIGHTFERZ, VARIANT_KNIGHTTHESSIK, VARIANT_KNIGHTALFIL}) {
        chess_variant = code;
        EXPECT_EQ(added_squares(attack, 1, 60), 0) << "variant " << int(code);
    }
    chess_variant = VARIANT_ORTHODOX;
}

}  // namespace
