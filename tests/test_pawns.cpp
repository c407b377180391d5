// Pawn structure: single pawn scores, the pawn stage and its mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

int8_t at(const char* name) {
    return square_of(name[0] - 'a' + 1, name[1] - '0');
}
int8_t mirror(int8_t s) {
    return square_of(tablin[s], 9 - tabrow[s]);
}

class PawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_variants();
        reset_attack();
        reset_movegen();
        reset_settings();
        reset_eval();
        reset_pawns();
    }

    // Loads the position with both attack tables filled. The material phase
    // comes from the material unless `m` is given.
    static void load(const std::string& fen, int m = -1) {
        load_with_attacks(fen);
        materiel_10_0 =
            m >= 0
                ? m
                : std::min(10, (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10));
    }

    // Score of the one pawn on `square` as the pawn stage would give it as
    // its side's first passed pawn candidate.
    static int32_t pawn_on(int8_t square) {
        pawn_structure();  // file counts
        bool white = sq[square] == PAWN;
        first_pp_value = (white ? piliwq : pilibq)[PILI_COUNT] > 0 ? 80 : 40;
        frei1 = -99;
        frei2 = 99;
        return white ? wbauerbewertung(square, tabrow[square], tablin[square])
                     : sbauerbewertung(square, tabrow[square], tablin[square]);
    }

    // The score of the pawn on `name`, checked against the score of its
    // mirror image in the colour-flipped position.
    static int32_t score(const std::string& fen, const char* name, int m) {
        load(flip_fen(fen), m);
        int32_t flipped = pawn_on(mirror(at(name)));
        char flipped_status = pawnstatus[mirror(at(name))];
        load(fen, m);
        int32_t s = pawn_on(at(name));
        EXPECT_EQ(flipped, -s) << "mirror of " << name << " in " << fen;
        EXPECT_EQ(flipped_status, pawnstatus[at(name)]) << "mirror of " << name << " in " << fen;
        return s;
    }
};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(PawnTest, StartPositionSumsToZero) {
    load(START);
    EXPECT_EQ(materiel_10_0, 10);
    EXPECT_EQ(pawn_structure(), 0);
    for (int f = 1; f <= 8; f++) {
        EXPECT_EQ(wbauern[f], 1);
        EXPECT_EQ(sbauern[f], 1);
        // Defended, unattacked, not weak: only the centre table's -6 * 10 / 3.
        int8_t k = square_of(f, 2);
        EXPECT_EQ(wbauerbewertung(k, 2, f), -20) << f;
        EXPECT_EQ(sbauerbewertung(square_of(f, 7), 7, f), 20) << f;
        EXPECT_EQ(pawnstatus[k], 'N');
    }
    EXPECT_EQ(wbauern[0] + wbauern[9] + sbauern[0] + sbauern[9], 0);
}

// Hand-computed scores of single pawns; every one is also checked against
// the black pawn of the colour-flipped position.
struct PawnCase {
    const char* fen;
    const char* pawn;
    int m;
    int32_t score;
    char status;
    const char* what;
};

const PawnCase pawn_cases[] = {
    // e2 held by its king, e3 defended by d2 and f2; the e7 pawn ends the
    // scoring; centre -6 * m / 3.
    {"4k3/4p3/8/8/8/8/3PPP2/4K3 w - - 0 1", "e2", 7, -14, 'N', "advance square empty"},
    {"4k3/4p3/8/8/8/4p3/3PPP2/4K3 w - - 0 1", "e2", 7, -24 * 7 / 4 - 14, 'N',
     "blocked by an enemy pawn: -(24 * 7 / 4)"},
    {"4k3/4p3/8/8/8/4B3/3PPP2/4K3 w - - 0 1", "e2", 7, -(7 * 24 / 8) - 14, 'N',
     "blocked by its own bishop: -(7 * 24 / 8)"},
    {"4k3/4p3/8/8/8/4B3/3PPP2/4K3 w - - 0 1", "e2", 10, -30 - 20, 'N',
     "own bishop at full material: -30"},
    {"4k3/4p3/8/8/8/4n3/3PPP2/4K3 w - - 0 1", "e2", 7, -31 - 14, 'N',
     "blocked by an enemy knight: -(7 * 24 * 3 / 16) = -31"},
    {"4k3/4p3/8/8/8/4P3/3PPP2/4K3 w - - 0 1", "e2", 7, -31 - 14 - 7, 'N',
     "blocked by its own pawn, doubled: -15 / 2"},
    // Two isolated pawns on one file: -20/2, -3, -15/2 each, then weak.
    {"4k3/4p3/8/8/4P3/8/4P3/4K3 w - - 0 1", "e2", 10, -20 - 10 - 3 - 7 - 10, 'R',
     "isolated doubled, rear"},
    {"4k3/4p3/8/8/4P3/8/4P3/4K3 w - - 0 1", "e4", 10, 73 - 7 - 10 - 3 - 7 - 10, 'R',
     "isolated doubled, front: centre 220/3, undefended 3 + 4"},
    // Attacked by a pawn.
    {"k7/8/8/4p3/3P4/2P5/8/K7 w - - 0 1", "d4", 10, 73 - 4 - 10 * 4 / 5, 'N',
     "attacked by e5, defended by c3: t * r / 5"},
    {"k7/8/8/2P1p3/3P4/8/8/K7 w - - 0 1", "d4", 10, 73 - 14 - (20 + 4) - 10, 'R',
     "attacked by e5, undefended, own pawn c5 beside the front: t + r"},
    {"k7/8/8/4p3/3P4/2P5/8/K7 w - - 0 1", "c3", 10, -6 - 6 - 10 + 40, 'F',
     "weak passed pawn on rank 3"},
    // Backward pawns.
    {"k7/8/8/3pp3/8/3P4/8/K7 w - - 0 1", "d3", 10, -6 - 20 - 25, 'R',
     "backward on a file with an enemy pawn: -25 and done"},
    {"k7/8/8/4p3/8/3P4/8/K7 w - - 0 1", "d3", 10, -6 - 20 - 35, 'R',
     "backward on an open file: -35, not passed"},
    // Storm and rank 5.
    {"2k5/8/8/8/1P6/8/8/6K1 w - - 0 1", "b4", 10, 16 + 13 - 7 - 20 - 10 + 40, 'F',
     "storm against the king on the other wing: (4 - 3) * 16 * 10 / 10"},
    {"k7/8/8/3P4/8/8/8/K7 w - - 0 1", "d5", 10, 90 - 35 - 8 - 20 - 10 + 40 + 80, 'F',
     "rank 5 without both pawns behind: 15 - 5 * 10"},
    {"k7/8/8/3P4/2P1P3/8/8/K7 w - - 0 1", "d5", 10, 90 + 40 + 80, 'F',
     "rank 5 with both pawns behind"},
    {"k7/8/8/3P4/8/8/8/K7 w - - 0 1", "d5", 4, 36 - 5 - 8 - 20 - 10 + 40 + 135 + 80 - 12, 'F',
     "rank 5 at m = 4: 15 - 5 * 4, king distances with h = 30"},
    {"k7/8/8/3P4/8/8/8/K7 w - - 0 1", "d5", 3, 27 - 8 - 20 - 10 + 40 + 157 + 80 - 14, 'F',
     "rank 5 at m = 3: no advance penalty, 5 * 45 * 7 / 10 = 157"},
    {"2k5/8/8/8/2P5/8/8/6K1 w - - 0 1", "c4", 10, 16 + 33 - 7 - 20 - 10 + 40, 'F',
     "storm on the c-file"},
    // Passed pawns, g = 10 - m.
    {"k7/8/8/2B5/3P4/8/8/K7 w - - 0 1", "d4", 10, 73 - 20 - 10 + 40 + 30, 'F',
     "rank 4 with its bishop diagonally in front"},
    {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6", 6, 46 - 9 - 20 - 10 + 40 + 108 + 120, 'F',
     "rank 6, d7 attacked: 120"},
    {"k7/8/3P4/8/8/8/8/4K2N w - - 0 1", "d6", 6, 46 - 9 - 20 - 10 + 40 + 108 + 176, 'F',
     "rank 6, d7 and d8 free: 176"},
    {"k7/8/3P4/1B6/8/8/8/4K3 w - - 0 1", "d6", 6, 46 - 9 - 20 - 10 + 40 + 108 + 176 + 20, 'F',
     "rank 6, d7 defended, d8 not: 20 more"},
    {"k7/3P4/8/8/8/8/8/4K2N w - - 0 1", "d7", 6, 40 - 10 - 20 - 10 + 40 + 126 + 210, 'F',
     "rank 7, d8 free: 210"},
    {"8/8/3n4/3P4/2P5/8/8/K5k1 w - - 0 1", "d5", 2, 18 + 40 + 180 + 80 + 20 + 4 - 80, 'F',
     "defended passer blockaded by a knight, king distances at m = 2"},
    {"8/8/3n4/3PP3/8/8/8/K5k1 w - - 0 1", "d5", 2, 18 - 8 + 40 + 180 + 80 + 20 + 4, 'F',
     "the knight's square is defended by a pawn: no blockade penalty"},
    // Rule of the square, only kings and pawns: m = 0.
    {"8/8/8/P7/8/4k3/8/7K w - - 0 1", "a5", 0, -8 - 20 - 10 + 40 + 600 + 225 + 80 - 20, 'F',
     "a5 outruns the king on e3: 200 + 80 * 5"},
    {"8/8/8/P7/8/4k3/8/7K b - - 0 1", "a5", 0, -8 - 20 - 10 + 40 + 600 + 225 + 80 - 20, 'F',
     "a5 outruns the king on e3 even with Black to move"},
    {"8/8/8/P7/3k4/8/8/7K w - - 0 1", "a5", 0, -8 - 20 - 10 + 40 + 600 + 225 + 80 - 30, 'F',
     "king on d4, White to move: 3 < 4"},
    {"8/8/8/P7/3k4/8/8/7K b - - 0 1", "a5", 0, -8 - 20 - 10 + 40 + 225 + 80 - 30, 'F',
     "king on d4, Black to move: 3 < 4 - 1 fails"},
};

TEST_F(PawnTest, HandComputedPawns) {
    for (const auto& c : pawn_cases) {
        EXPECT_EQ(score(c.fen, c.pawn, c.m), c.score) << c.what;
        EXPECT_EQ(pawnstatus[at(c.pawn)], c.status) << c.what;
    }
}

TEST_F(PawnTest, PassedPawnValuesShrinkByThirds) {
    // Five passed pawns of a side with a queen take 80, 26, 8, 2, 0.
    load("k7/8/8/PPPPP3/8/8/8/Q6K w - - 0 1", 10);
    pawn_structure();
    const int32_t received[] = {80, 26, 8, 2, 0};
    first_pp_value = 80;
    for (int i = 0; i < 5; i++) {
        int8_t k = piliwp[i];
        int32_t before = first_pp_value;
        int32_t s = wbauerbewertung(k, tabrow[k], tablin[k]);
        EXPECT_EQ(before, received[i]);
        EXPECT_EQ(first_pp_value, before / 3);
        first_pp_value = 0;
        EXPECT_EQ(s - wbauerbewertung(k, tabrow[k], tablin[k]), received[i]);
        first_pp_value = before / 3;
    }
    // Without a queen the series starts at 40.
    load("k7/8/8/PPPPP3/8/8/8/R6K w - - 0 1", 10);
    pawn_structure();
    first_pp_value = 40;
    for (int i = 0; i < 5; i++) {
        int8_t k = piliwp[i];
        wbauerbewertung(k, tabrow[k], tablin[k]);
    }
    EXPECT_EQ(first_pp_value, 0);  // 40, 13, 4, 1, 0
}

TEST_F(PawnTest, DistantPasserBonus) {
    const struct {
        int32_t outer, inner;
        int32_t with_pieces, pawns_only;
    } cases[] = {
        {-99, 99, 0, 0},         // no passed pawn
        {4, 4, 0, 0},            // a single passed pawn
        {5, 4, 0, 0},            // neighbouring files
        {4, 2, 135, 135 + 300},  // d = 2
        {5, 2, 180, 180 + 800},  // d = 3
        {7, 2, 270, 270 + 800},  // b- and g-files
        {8, 1, 360, 360 + 800},
    };
    for (const auto& c : cases) {
        load("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
        frei1 = c.outer;
        frei2 = c.inner;
        EXPECT_EQ(distant_passer_bonus(), c.with_pieces) << c.outer << " " << c.inner;
        load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        frei1 = c.outer;
        frei2 = c.inner;
        EXPECT_EQ(distant_passer_bonus(), c.pawns_only) << c.outer << " " << c.inner;
    }
}

TEST_F(PawnTest, StageAddsTheDistantPasserBonusOncePerSide) {
    // Passed pawns on b5 and g5: the stage gives their scores plus 270 + 800.
    const char* fen = "8/8/8/1P4P1/8/8/8/k6K w - - 0 1";
    load(fen);
    int32_t P = pawn_structure();
    first_pp_value = 40;
    int32_t pawns = 0;
    for (int i = 0; piliwp[i] != 0; i++) {
        int8_t k = piliwp[i];
        pawns += wbauerbewertung(k, tabrow[k], tablin[k]);
    }
    EXPECT_EQ(P, pawns + 270 + 800);
    load(flip_fen(fen));
    EXPECT_EQ(pawn_structure(), -P);
}

// The pawn term is an exact mirror: the colour-flipped position gives the
// negative sum and the mirrored status letters. There are no exceptions.
TEST_F(PawnTest, ColourFlipNegatesTheSum) {
    const char* fens[] = {
        START,
        "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2P1PN2/PP1N1PPP/R1BQKB1R w KQkq - 0 6",
        "r4rk1/pp2ppbp/3p1np1/q1pP4/2P1P3/2N2N2/PP2BPPP/R2Q1RK1 w - - 0 11",
        "2kr3r/ppp2ppp/8/3P4/1P1p2P1/P6P/5P2/R3K2R b KQ - 0 20",
        "8/5pk1/6p1/1pP4p/1P5P/6P1/5PK1/8 w - - 0 40",
        "8/1P6/8/3k4/8/8/5Kp1/8 b - - 0 60",
        "8/2p5/8/PP5k/8/8/6pp/4K3 w - - 0 50",
        "4k3/2P5/3p4/4P3/1p6/3p4/8/4K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        load(fen);
        int32_t P = pawn_structure();
        char status[100];
        std::copy(pawnstatus, pawnstatus + 100, status);
        load(flip_fen(fen));
        EXPECT_EQ(pawn_structure(), -P) << fen;
        for (int8_t s = 21; s <= 98; s++) {
            if (sq[s] != PAWN && sq[s] != -PAWN) continue;
            EXPECT_EQ(pawnstatus[s], status[mirror(s)]) << fen << " square " << int(s);
        }
    }
}

}  // namespace
