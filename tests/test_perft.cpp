// Move-path counts: the published orthodox figures and the fairy variants
// against an independent reference engine's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "search/search.h"

namespace {

// One position and the node count expected of it. The tests that go through run() compare nodes
// exactly. Where two counts are only compared with each other, nodes is 0 and stands for "no
// outside figure", not for a position without moves.
struct PerftCase {
    const char* variant;   // "" for orthodox chess
    const char* position;  // "start" for the variant's start position
    // Depth in half-moves. At depth 2 a row counts the replies to every first move, not full moves
    // of both sides twice over.
    int depth;
    uint64_t nodes;
};

// Fairy positions with the counts of a reference engine that models the
// variants' moves.
const PerftCase reference_cases[] = {
    // Checks that the filters must not mishandle.
    {"nightrider", "4k3/8/8/2h5/8/8/4B3/4K3 w - - 0 1", 3, 976},  // blocked between two leaps
    {"nightrider", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3, 13744},
    {"knightwazir", "4k3/8/8/8/8/8/8/3nK3 w - - 0 1", 3, 120},  // the king steps away
    {"knightferz", "4k3/8/8/8/8/8/3n4/R3K2R w KQ - 0 1", 3, 1197},
    {"shatranj", "3k4/p7/8/8/8/3q4/4K2P/8 w - - 0 1", 3, 505},  // ferz check
    {"chancellor", "4k3/8/3q4/8/8/8/8/R3K2R w KQ - 0 1", 3, 12242},
    {"archbishop", "4k3/8/8/8/8/3q4/8/R3K2R w KQ - 0 1", 3, 983},
    {"knightmate", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3, 12310},
    // The most moves found for a side of sixteen men (a climb over men and
    // squares), depth 1 and 2: the move rows must hold them all.
    {"", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 1, 218},
    {"", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 2, 99},
    {"", "7k/6pp/8/8/8/8/QQQQQQQQ/Q6K w - - 0 1", 2, 225},
    {"nocastle", "k1BB3Q/pp3Q2/3Q4/1Q4Q1/4Q3/2Q5/R4Q1R/3Q3K w - - 0 1", 2, 430},
    {"fischerandom", "k1BB3Q/pp3Q2/3Q4/1Q4Q1/4Q3/2Q5/R4Q1R/3Q3K w - - 0 1", 2, 430},
    {"nightrider", "kH1Q3B/pp5R/Q5Q1/2Q5/5Q2/1Q5Q/R5Q1/BH2Q2K w - - 0 1", 1, 211},
    {"nightrider", "kH1Q3B/pp5R/Q5Q1/2Q5/5Q2/1Q5Q/R5Q1/BH2Q2K w - - 0 1", 2, 68},
    {"chancellor", "kNN1Q3/ppB2Q2/6Q1/2Q2Q2/1R4Q1/R6Q/4Q3/B2Q3K w - - 0 1", 1, 187},
    {"chancellor", "kNN1Q3/ppB2Q2/6Q1/2Q2Q2/1R4Q1/R6Q/4Q3/B2Q3K w - - 0 1", 2, 723},
    {"archbishop", "k7/ppR5/3QQQQQ/1R6/N7/B2QQQ1N/6R1/4B2K w - - 0 1", 1, 175},
    {"archbishop", "k7/ppR5/3QQQQQ/1R6/N7/B2QQQ1N/6R1/4B2K w - - 0 1", 2, 513},
    {"knightwazir", "k1NQ4/ppQ5/4Q2B/1Q5Q/3Q4/Q4Q1N/2Q3RB/4R2K w - - 0 1", 1, 205},
    {"knightwazir", "k1NQ4/ppQ5/4Q2B/1Q5Q/3Q4/Q4Q1N/2Q3RB/4R2K w - - 0 1", 2, 400},
    {"knightferz", "kN3Q2/ppQ4Q/4Q3/1Q4Q1/3Q4/2Q5/R6R/2BBNQ1K w - - 0 1", 1, 209},
    {"knightferz", "kN3Q2/ppQ4Q/4Q3/1Q4Q1/3Q4/2Q5/R6R/2BBNQ1K w - - 0 1", 2, 594},
    {"knightthessik", "kN2BQ2/ppQ4R/4Q3/6Q1/1Q6/3Q3R/Q4Q2/B1Q2N1K w - - 0 1", 1, 207},
    {"knightthessik", "kN2BQ2/ppQ4R/4Q3/6Q1/1Q6/3Q3R/Q4Q2/B1Q2N1K w - - 0 1", 2, 770},
    {"knightalfil", "kN3Q2/ppQ5/4Q1Q1/1Q6/3Q3Q/R4Q1N/2QB3B/4R2K w - - 0 1", 1, 208},
    {"knightalfil", "kN3Q2/ppQ5/4Q1Q1/1Q6/3Q3Q/R4Q1N/2QB3B/4R2K w - - 0 1", 2, 409},
    {"knightmate", "kBM1B1M1/pp5R/Q3Q3/Q5Q1/3Q4/Q4Q2/2Q5/1Q4RU w - - 0 1", 1, 201},
    {"knightmate", "kBM1B1M1/pp5R/Q3Q3/Q5Q1/3Q4/Q4Q2/2Q5/1Q4RU w - - 0 1", 2, 64},
    {"shatranj", "k7/pp1QQQQ1/2R5/7R/1Q2NB2/1Q1QBN2/1Q6/5Q1K w - - 0 1", 1, 86},
    {"shatranj", "k7/pp1QQQQ1/2R5/7R/1Q2NB2/1Q1QBN2/1Q6/5Q1K w - - 0 1", 2, 322},
    // Positions from random games, most with the side to move in check.
    {"nightrider", "H1b4r/Qr2b2k/1p4pp/2P1Hpq1/2P3PP/1P2R3/1B2BPh1/R3K3 w Q - 0 1", 3, 4918},
    {"nightrider", "3hq2r/p4p1p/3k2Ph/p2p1P2/2b1P3/3p3P/R2P1b2/1Q2KB1R w K - 0 1", 3, 1302},
    {"nightrider", "3r3H/pb1p2k1/h5Bh/6pp/P1Q2bp1/2qR3P/3PP3/1HB1K3 w - - 0 1", 3, 101932},
    {"chancellor", "rn1k1b1r/p2b1p1p/1Qp1p2n/1pqp2p1/PP5P/BR1BPP2/2PPN3/1N2K2R b K - 0 1", 3,
     39175},
    {"chancellor", "2b2k1r/4r3/1pp1p2n/p2p1p1Q/1B1P1P1R/b3P1P1/2P2qB1/R1N1K3 w - - 0 1", 3, 26895},
    {"chancellor", "1rb3nr/1k3p2/1n2p1pp/p1p1P1b1/P1pP1Q1P/3B1P2/1BNR4/3K2N1 w - - 0 1", 3, 37235},
    {"archbishop", "2r1k1nr/8/p1p4b/qp1p1bpp/Pn1PR3/2P1N1PB/2QKPP2/1RB3N1 b k - 0 1", 3, 9753},
    {"archbishop", "2b2k2/r3n1N1/1np1r1p1/1p1p1P2/Pb1P3P/2B2PP1/3P4/2R1K2R w - - 0 1", 3, 3495},
    {"archbishop", "3B4/1r6/b2pp1k1/p1PP3p/Pn3P2/1P2R2P/RK2P1p1/1N3B2 b - - 0 1", 3, 32360},
    {"knightwazir", "1n1q1b1r/3pnk1p/b3NQp1/rPp5/p7/BP1PP1P1/PNB2P1P/R3K2R b KQ - 0 1", 3, 2683},
    {"knightwazir", "rnk2b1r/8/p3P3/1pP1p2p/1P2P1nP/P1R2P2/1Q3KPR/1N3B2 w - - 0 1", 3, 2726},
    {"knightwazir", "4r3/1pn2Bp1/2k3N1/2BRb3/P1P3P1/R7/1p6/3b2K1 w - - 0 1", 3, 62326},
    {"knightferz", "1rb1k2r/n7/p2p4/p1p3Pp/3N2nP/NP1PP1PQ/Rb1B4/2q1K2R w - - 0 1", 3, 2922},
    {"knightferz", "rn2k3/3r2b1/p1p1p3/PpP5/2P2Np1/3KP3/2R2P2/Q3B3 w - - 0 1", 3, 3639},
    {"knightferz", "r2B1b2/pp2nk1P/3p4/1b3pr1/2P1pPR1/3PP2p/p1N2QB1/2RK2N1 w - - 0 1", 3, 76510},
    {"knightthessik", "5b1r/1r2k3/bp2p2p/2p1PB1q/1P1p1P2/P2P3N/R7/2BK3R w - - 0 1", 3, 5128},
    {"knightthessik", "r1b1kb2/1p1p1p2/4n3/2pBr1B1/Pp1P2pp/4n3/R3P1KR/5QN1 w - - 0 1", 3, 4574},
    {"knightthessik", "2r1k3/4B3/4bPpr/p7/2pp3p/1PP2K1P/p4N2/2R2N2 w - - 0 1", 3, 27263},
    {"knightalfil", "3r4/6N1/1p2p1kp/B7/P1p2PRP/N3K3/2P5/bR2Q2b b - - 0 1", 3, 3900},
    {"knightalfil", "2r3k1/3pp3/1N4Qb/P1p5/4bpp1/BRP4B/P4P2/R3K3 b - - 0 1", 3, 4239},
    {"knightalfil", "r1n2rk1/ppp1nppp/6B1/4p1QP/P7/B1b1PPP1/2PP4/Rq1R2K1 b - - 0 1", 3, 61641},
    {"knightmate", "1m5r/6m1/r1p3p1/pBP2Pk1/P2PpKP1/1M2p1M1/1PR5/3R4 w - - 0 1", 3, 43765},
    {"knightmate", "2r1kbmr/1mp2p1p/3pp1p1/p2P4/pP3P1q/1K4P1/R1P1PQ1P/1MB3MR w k - 0 1", 3, 5617},
    {"knightmate", "5r1r/Bpk2p1m/p3q2p/P7/4B1b1/1Pp2PP1/R1P5/M3K1M1 w - - 0 1", 3, 16930},
    {"shatranj", "1rk1q1br/1p2p2p/p1np1pp1/2B2B2/KP4n1/5N2/P2QPPPP/RN4R1 b - - 0 1", 3, 19204},
    {"shatranj", "1rk3q1/3N3r/p5pn/P1P1P1Np/1b3p1P/1PP4P/R3b3/3KQ2R w - - 0 1", 3, 16076},
    {"shatranj", "4qb1r/p1k5/br5p/1B3ppP/4pp2/pPPP4/R5R1/2BKQ3 w - - 0 1", 3, 18670},
};

// The board, the move rows, the ply records and the chosen variant are globals shared by the whole
// test program, so the fixture clears them before a test, and puts the variants back afterwards so
// that a variant chosen here does not carry over into the next test.
class PerftTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_variants(); }

    // Also called by set_up, so that a test which loads several positions starts each one from the
    // same state and no right, list or variant of the previous row can change a count.
    static void reset_all() {
        reset_board();
        reset_variants();
        reset_attack();
        reset_movegen();
        build_tab_dir();
        tv_pat = 0;
        // The generator's handling of promotions depends on this score: EveryPromotionPieceCounts
        // sets it to -100 to have all four stored. Zero gives the counts a fixed starting mode.
        best_score[0] = 0;
        draw_score = 0;
    }

    // Chooses the variant first and loads the position second, because the start position and the
    // reading of the men belong to the variant. It returns void since the ASSERT macros of
    // GoogleTest can only be used in a void function.
    static void set_up(const char* variant_name, const char* position) {
        reset_all();
        // An empty name leaves the state of reset_all as it is, which is orthodox chess.
        if (*variant_name != 0) {
            int* request = variant_request(variant_name);
            ASSERT_NE(request, nullptr) << variant_name;
            *request = 1;
            // What select_variant prints is captured and thrown away, so it does not mix with the
            // test report. Capturing must end before the next case starts its own.
            testing::internal::CaptureStdout();
            select_variant();
            testing::internal::GetCapturedStdout();
        }
        // The position goes in through the text buffer xxx, which make_array_ply_zero reads. The
        // word "start" is resolved only now, after select_variant, so it gives the chosen
        // variant's own start position.
        strlcpy(xxx, std::strcmp(position, "start") == 0 ? variant_start_position() : position);
        ASSERT_TRUE(make_array_ply_zero()) << position;
        ply = 0;
    }

    // The failure text names variant, position and depth, since many rows of a table pass through
    // this one line.
    static void run(const PerftCase& c) {
        set_up(c.variant, c.position);
        EXPECT_EQ(perft(c.depth), c.nodes)
            << c.variant << " " << c.position << " depth " << c.depth;
    }

    // The board, the king squares and the contents of every list.
    static std::vector<int> snapshot() {
        // All 120 entries are copied, the border around the 64 squares included, so a stray write
        // outside the board shows up as well.
        std::vector<int> s(sq, sq + 120);
        s.push_back(sqwk);
        s.push_back(sqbk);
        s.push_back(wh_bl);
        s.push_back(ply);
        for (const int8_t* list :
             {piliwp, piliwn, piliwb, piliwr, piliwq, pilibp, pilibn, pilibb, pilibr, pilibq}) {
            // A list keeps its length in its own PILI_COUNT entry, so only the part in use is
            // copied. The entries are sorted because making and unmaking a move may leave the same
            // squares in another order, which is not a difference in the position.
            std::vector<int> entries(list, list + list[PILI_COUNT]);
            std::sort(entries.begin(), entries.end());
            s.insert(s.end(), entries.begin(), entries.end());
            // The length after the entries also keeps neighbouring lists apart: a square that
            // moved from the end of one list to the start of the next would otherwise give the
            // same sequence.
            s.push_back(list[PILI_COUNT]);
        }
        return s;
    }
};

// The rows cover castling, promotion, pins and en passant together. In the third, after c7-c5 the
// capture b5xc6 takes both pawns off the fifth rank and opens it from the rook on h5 to the king
// on a5, so the move is illegal although neither pawn alone uncovers the king.
TEST_F(PerftTest, PublishedOrthodoxCounts) {
    const PerftCase cases[] = {
        {"", "start", 4, 197281},
        {"", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        {"", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
        {"", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
        // The same without the bishop on g4.
        {"", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 81467},
        // The program's own position string.
        {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w", 3, 8902},
    };
    for (const PerftCase& c : cases) run(c);
}

TEST_F(PerftTest, ShallowDepths) {
    set_up("", "start");
    // Depth 0 counts the position itself as one leaf. The calls that follow use the same position
    // without loading it again, so they also need perft to put everything back.
    EXPECT_EQ(perft(0), 1u);
    // Sixteen pawn moves and four knight moves.
    EXPECT_EQ(perft(1), 20u);
    set_up("", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(perft(1), 48u);
    EXPECT_EQ(perft(2), 2039u);
}

// A walk of three half-moves has to leave no trace. The first position brings castling, the second
// promotions, and in the third the black pawn on f4 can take en passant the pawn on e4 that gives
// check, so the captured man must come back on a square other than the target.
TEST_F(PerftTest, MakeAndUnmakeRestoreThePosition) {
    for (const char* position :
         {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
          "8/8/8/3k4/4Pp2/8/8/4K3 b - e3 0 1"}) {
        set_up("", position);
        std::vector<int> before = snapshot();
        // The snapshot leaves out the ply record with the castling rights and the en passant
        // square, so the root's record is kept and compared on its own, byte for byte.
        PlyRecord record = p[0];
        perft(3);
        EXPECT_EQ(snapshot(), before) << position;
        EXPECT_EQ(std::memcmp(&record, &p[0], sizeof record), 0) << position;
    }
}

// Squares are numbered 10 * (rank + 1) + file: e1 is 25, g1 is 27, h1 is 28 and e4 is 10 * 5 + 5 =
// 55. White men have positive codes and black men negative ones.
TEST_F(PerftTest, MakeMovesTheCastlingRookAndTakesEnPassant) {
    set_up("", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // The king's step of two squares is the whole castling move; the rook's move from 28 to 26 has
    // to follow from it.
    perft_make(25, 27);
    EXPECT_EQ(sq[26], ROOK);
    EXPECT_EQ(sq[28], EMPTY);
    EXPECT_EQ(sqwk, 27);
    // perft_make writes the rights of the new position to the next ply's record. White loses both
    // at once, while the sum of 2 shows that Black's are carried over untouched.
    EXPECT_EQ(p[1].castle_w_short + p[1].castle_w_long, 0);
    EXPECT_EQ(p[1].castle_b_short + p[1].castle_b_long, 2);
    perft_unmake();
    EXPECT_EQ(sq[28], ROOK);
    EXPECT_EQ(sqwk, 25);

    set_up("", "4k3/8/8/8/3p4/8/4P3/4K3/w");
    // The double step e2-e4 passes e3, square 45, and the pawn on d4 stands ready to take there.
    perft_make(35, 55);
    EXPECT_EQ(p[1].ep_square, 45);
    // The black pawn goes from d4 to e3, but the man taken stands on e4. Both the board entry and
    // the pawn list must lose it, or the generator would go on moving a pawn that is gone.
    perft_make(54, 45);
    EXPECT_EQ(sq[55], EMPTY);
    EXPECT_EQ(piliwp[PILI_COUNT], 0);
    // Unmaking goes back one move at a time, last move first: this call returns the taken pawn to
    // e4, the next one takes back the double step.
    perft_unmake();
    EXPECT_EQ(sq[55], PAWN);
    perft_unmake();

    set_up("", "4k3/8/8/8/8/8/4P3/4K3/w");
    perft_make(35, 55);
    EXPECT_EQ(p[1].ep_square, 0);  // no enemy pawn beside e4
}

// The count has to be the same whether the generator stores all four promotions or leaves some of
// them for perft to add; counting stored and added ones twice would give more than 9.
TEST_F(PerftTest, EveryPromotionPieceCounts) {
    set_up("", "4k3/1P6/8/8/8/8/8/4K3/w");
    EXPECT_EQ(perft(1), 9u);  // b8=Q, R, B, N and five king steps
    best_score[0] = -100;     // the generator now stores all four itself
    EXPECT_EQ(perft(1), 9u);
    set_up("shatranj", "4k3/1P6/8/8/8/8/8/4K3/w");
    EXPECT_EQ(perft(1), 6u);  // one promotion, to the ferz
}

// perft_legal_moves writes out the moves that perft only counts, so the two must agree on
// promotions, castling and checks.
TEST_F(PerftTest, LegalMoveListAgreesWithTheCount) {
    const struct {
        const char* position;
        int count;  // -1: the side to move can take the king
        bool in_check;
    } cases[] = {
        {"start", 20, false},
        {"4k3/1P6/8/8/8/8/8/4K3/w", 9, false},               // every promotion piece
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", 23, false},    // no castling through f1
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", 4, true},     // in check
        {"1k6/8/1Kr5/8/8/8/8/8/b", -1, false},               // Black can take the king
    };
    for (const auto& c : cases) {
        set_up("", c.position);
        // Room for 256 moves; the largest single-position count in this file's tables is 218.
        int8_t from[256], to[256];
        bool in_check = false;
        const int n = perft_legal_moves(from, to, 256, in_check);
        EXPECT_EQ(n, c.count) << c.position;
        // With -1 there is no move list, so neither the check flag nor a comparison with perft has
        // a meaning for that row.
        if (n < 0) continue;
        EXPECT_EQ(in_check, c.in_check) << c.position;
        // The position is loaded again so that the count does not depend on what listing the moves
        // left in the globals.
        set_up("", c.position);
        EXPECT_EQ(static_cast<uint64_t>(n), perft(1)) << c.position;
    }
}

// With nothing in the way the rooks have 10 + 9 moves, the king five steps and two castlings: 19 +
// 5 + 2 = 26. The rook on f8 removes Kf1, Kf2 and e1-g1, which leaves 23. The king's start,
// passing and target squares must be free from attack, while the rook may pass an attacked b1.
TEST_F(PerftTest, CastlingThroughAttackIsIllegal) {
    const PerftCase cases[] = {
        {"", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1, 26},
        {"", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1, 23},   // f1: no e1-g1, Kf1, Kf2
        {"", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1, 25},  // g1: no e1-g1
        {"", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1, 26},  // b1: the king does not pass it
        {"", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1, 23},   // d1: no e1-c1, Kd1, Kd2
        {"", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1, 4},   // in check: king steps only
    };
    for (const PerftCase& c : cases) run(c);
}

TEST_F(PerftTest, GridChessCounts) {
    // In grid chess a move must leave its two-by-two block, and attacks obey this too. The king
    // may not go to f1, e2 or take on f2, all in its own block, and d2 is attacked, so a3, a4 and
    // Kd1 remain.
    run({"gridchess", "4k3/8/8/8/8/8/P4r2/4K3/w", 1, 3});  // the rook does not attack e1
    // The king leaves the block c1-d2 only by e1 or e2. The pawn on f2 shares a block with e1 and
    // so does not attack it; an orthodox count would refuse Ke1 and allow steps within the block.
    run({"gridchess", "4k3/8/8/8/8/8/5p2/3K4/w", 1, 2});
    run({"gridchess", "start", 3, 8342});
}

// Start positions of every variant. Where a reference engine models the
// variant's moves its counts are the expected ones; extinction chess agrees
// to depth 3 only, since there the reference lets kings be taken.
TEST_F(PerftTest, VariantStartPositions) {
    // In four half-moves a side has only two moves, too few to clear the squares between king and
    // rook and then castle. That is why nocastle has the orthodox 197281 here; differences in
    // castling need the set-up positions of the other tests.
    const PerftCase cases[] = {
        {"nightrider", "start", 4, 419019},   {"chancellor", "start", 4, 290522},
        {"archbishop", "start", 4, 292282},   {"knightwazir", "start", 4, 209927},
        {"knightferz", "start", 4, 209935},   {"knightthessik", "start", 4, 287329},
        {"knightalfil", "start", 4, 285057},  {"knightmate", "start", 4, 139774},
        {"shatranj", "start", 4, 68122},      {"nocastle", "start", 4, 197281},
        {"extinct", "start", 3, 8902},        {"rooksquare", "start", 4, 197281},
        {"fischerandom", "start", 4, 197281}, {"wildcastle", "start", 4, 197281},
    };
    for (const PerftCase& c : cases) run(c);
}

// Every row loads its own variant and position through run(), so rows can be added or reordered
// without effect on the others.
TEST_F(PerftTest, VariantPositionsAgainstReference) {
    for (const PerftCase& c : reference_cases) run(c);
}

TEST_F(PerftTest, WildCastlingCounts) {
    // Rooks 9 + 10, king steps 5 and d1-g1, which castles with the h-rook.
    run({"wildcastle", "r2k3r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 1, 25});
    // The rooks keep their 19 moves. The rook on f2 also covers c2, d2 and e2, so the king has
    // only c1 and e1, and castling across f1 falls away: 19 + 2 = 21.
    run({"wildcastle", "r2k3r/8/8/8/8/8/5r2/R2K3R w KQkq - 0 1", 1, 21});  // f1 attacked
    set_up("wildcastle", "r2k3r/8/8/8/8/8/8/R2K3R w KQkq - 0 1");
    // Here the king goes three squares, d1 to g1, and the rook still lands beside it on f1. Code
    // that knows castling only as a step of two would move the king alone.
    perft_make(24, 27);
    EXPECT_EQ(sq[26], ROOK);
    EXPECT_EQ(sq[28], EMPTY);
    EXPECT_EQ(p[1].castle_w_short + p[1].castle_w_long, 0);
}

// The count without the check filters: every node is generated with no
// check information, so only the king-capture test and the castling rule
// decide. Equal counts show that the filters drop no legal move.
uint64_t unfiltered_count(int depth) {
    // The other side's table, for the castling rule.
    wh_bl = static_cast<int8_t>(-wh_bl);
    // The side is turned for one generation in attack mode, which fills the opponent's attack
    // table, and turned back before the real moves are generated. Without this the castling test
    // below would read a table left by another position.
    gen_moves_mode = MODE_ATTACK;
    generate_moves();
    wh_bl = static_cast<int8_t>(-wh_bl);
    // Tells the generator that there is no check, so that it leaves out no move on that ground.
    // These must be cleared after the attack generation and before the moves are made.
    checking_direction1 = checking_direction2 = 0;
    sq_checking_man = sq_checked_king = 0;
    make_move_array_basis();
    // The generator reports here that the side to move can take the king. The flag has to be
    // cleared, or it would still be set when the next sibling move is examined.
    if (make2_move_status == 1) {
        make2_move_status = 0;
        return 0;  // the move that led here left the king en prise
    }
    // Depth is tested only after the king-capture test. A leaf reached by an illegal move must
    // count 0, so even the last level generates its moves once.
    if (depth == 0) return 1;
    // A square that the opponent does not attack holds a fixed "none" value in his table, and that
    // value differs between the two colours.
    const int8_t* other = wh_bl > 0 ? attack_b_min : attack_w_min;
    const int8_t none = wh_bl > 0 ? NO_BLACK_ATTACK : NO_WHITE_ATTACK;
    // Moves are first gathered in a local list, since castlings drop out and promotions are added,
    // and the recursion then works on a list that deeper generations cannot overwrite.
    std::vector<std::pair<int8_t, int8_t>> list;
    for (int i = 0; move_fr[ply][i] != END_OF_MOVES; i++) {
        int8_t fr = move_fr[ply][i], to = move_to[ply][i];
        // A king never steps two or three squares along the rank otherwise, so the distance alone
        // marks castling; 3 is the d1-g1 move of wildcastle.
        bool castling = sq[fr] == wh_bl * KING && (to - fr == 2 || to - fr == -2 || to - fr == 3);
        bool attacked = false;
        // Walks from the king's square to its target, both included, so castling out of, through
        // or into check is dropped. For e1-c1 the squares are 25, 24 and 23; b1 is not among them.
        // For other moves the loop does not run.
        for (int s = fr; castling; s += to > fr ? 1 : -1) {
            attacked = attacked || other[s] != none;
            if (s == to) break;
        }
        if (attacked) continue;
        list.push_back({fr, to});
        // A promotion has a code in place of the target square, one queen code for each of the
        // three pawn directions, with the codes of other men directly after it.
        bool queen_code = to == PROMO_DIAG9 || to == PROMO_STRAIGHT || to == PROMO_DIAG11;
        // If the next entry is the same pawn with the following code, the generator stored the
        // whole set and nothing may be added. Reading entry i + 1 stays within the row because the
        // end marker follows the last move.
        bool stored_all = move_to[ply][i + 1] == to + 1 && move_fr[ply][i + 1] == fr;
        if (queen_code && !stored_all && chess_variant != VARIANT_SHATRANJ) {
            list.push_back({fr, static_cast<int8_t>(to + 1)});
            list.push_back({fr, static_cast<int8_t>(to + 2)});
        }
    }
    uint64_t total = 0;
    for (const auto& m : list) {
        // Illegal moves are made as well; the call below then finds the king en prise and returns
        // 0 for them.
        perft_make(m.first, m.second);
        total += unfiltered_count(depth - 1);
        perft_unmake();
    }
    return total;
}

// The expected value comes from perft itself, so nodes stays unread and variants without outside
// figures can take part. The position is loaded anew before each count, so the second does not
// start from the first one's leftovers.
TEST_F(PerftTest, CheckFiltersDropNoLegalMove) {
    const PerftCase orthodox[] = {
        {"", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 0},
        {"", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 0},
        {"", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 0},
        {"", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 0},
        {"gridchess", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 0},
        {"gridchess", "4k3/8/8/8/8/8/P4r2/4K3/w", 3, 0},
        {"wildcastle", "r2k3r/8/8/8/8/8/5r2/R2K3R w KQkq - 0 1", 3, 0},
    };
    for (const PerftCase& c : orthodox) {
        set_up(c.variant, c.position);
        uint64_t filtered = perft(c.depth);
        set_up(c.variant, c.position);
        EXPECT_EQ(unfiltered_count(c.depth), filtered) << c.variant << " " << c.position;
    }
    // These rows are compared at depth 2 whatever depth they state, hence their own nodes figure
    // cannot be used here.
    for (const PerftCase& c : reference_cases) {
        set_up(c.variant, c.position);
        uint64_t filtered = perft(2);
        set_up(c.variant, c.position);
        EXPECT_EQ(unfiltered_count(2), filtered) << c.variant << " " << c.position;
    }
}

// The position with the board turned and the colours exchanged.
std::string mirrored(const std::string& fen) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The last field ends at the end of the text; start then lies one past it and the loop stops.
    // Empty fields are kept, so the numbering of the fields stays fixed.
    while (start <= fen.size()) {
        size_t end = fen.find(' ', start);
        if (end == std::string::npos) end = fen.size();
        fields.push_back(fen.substr(start, end - start));
        start = end + 1;
    }
    auto swap_case = [](std::string t) {
        // Exchanging the case exchanges the colours. Digits have no case and pass through, so the
        // counts of empty squares survive.
        for (char& c : t) c = static_cast<char>(isupper(c) ? tolower(c) : toupper(c));
        return t;
    };
    std::vector<std::string> ranks;
    start = 0;
    for (size_t slash; (slash = fields[0].find('/', start)) != std::string::npos; start = slash + 1)
        ranks.push_back(fields[0].substr(start, slash - start));
    ranks.push_back(fields[0].substr(start));
    std::string board;
    // The ranks are written in reverse order but each keeps its files, so a king on e1 lands on e8
    // and the short side stays the short side. Eight ranks are required.
    for (int r = 7; r >= 0; r--) board += swap_case(ranks[r]) + (r > 0 ? "/" : "");
    // The side to move must be a field of its own, separated by a space; the form ending in "/w"
    // cannot be turned by this function.
    std::string out = board + " " + (fields[1] == "w" ? "b" : "w");
    if (fields.size() > 2) out += " " + (fields[2] == "-" ? fields[2] : swap_case(fields[2]));
    if (fields.size() > 3) {
        std::string ep = fields[3];
        // Rank r becomes 9 - r: e3 turns into e6. The file letter stays.
        if (ep != "-") ep[1] = static_cast<char>('0' + ('9' - ep[1]));
        out += " " + ep + " 0 1";
    }
    return out;
}

// White and black generation mirror each other exactly.
TEST_F(PerftTest, MirroredPositionsGiveTheSameCounts) {
    const PerftCase cases[] = {
        {"", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"", "8/8/8/3k4/4Pp2/8/8/4K3 b - e3 0 1", 4, 0},
        {"gridchess", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 0},
        {"wildcastle", "r2k3r/8/8/8/8/8/5r2/R2K3R w KQkq - 0 1", 3, 0},
    };
    for (const PerftCase& c : cases) {
        set_up(c.variant, c.position);
        uint64_t nodes = perft(c.depth);
        // Rows with nodes 0 have no outside figure and are only compared with their mirror image.
        if (c.nodes != 0) {
            EXPECT_EQ(nodes, c.nodes);
        }
        std::string flipped = mirrored(c.position);
        set_up(c.variant, flipped.c_str());
        EXPECT_EQ(perft(c.depth), nodes) << flipped;
    }
    for (const PerftCase& c : reference_cases) {
        std::string flipped = mirrored(c.position);
        // The reference count has to hold for the turned position too, so each row tests the
        // generation of both colours. flipped lives until the call ends, which the pointer in the
        // temporary case needs.
        run({c.variant, flipped.c_str(), c.depth, c.nodes});
    }
}

// The arguments pass through a shell, so a position with spaces must come in single quotes. Only
// standard output is read. If the tool cannot be started the result may be empty.
std::string run_tool(const std::string& arguments) {
    std::string command = std::string(THESSIK_TOOLS_DIR) + "/thessik-perft " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

TEST_F(PerftTest, ToolPrintsNodesLast) {
    std::string out = run_tool("3 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'");
    // "nodes 8902" and its line end make 11 characters.
    ASSERT_GE(out.size(), 11u);
    // Taking the text from the last "nodes" to the very end shows that nothing is printed after
    // the count.
    EXPECT_EQ(out.substr(out.rfind("nodes")), "nodes 8902\n");
    out = run_tool("2 start --divide");
    // The divided output gives the replies to each first move. Each of the 20 first moves has 20
    // replies, which add up to the 400 checked below.
    EXPECT_NE(out.find("e2e4: 20\n"), std::string::npos);
    EXPECT_NE(out.find("g1f3: 20\n"), std::string::npos);
    EXPECT_EQ(out.substr(out.rfind("nodes")), "nodes 400\n");
    out = run_tool("3 start --variant shatranj");
    EXPECT_EQ(out.substr(out.rfind("nodes")), "nodes 4176\n");
    out = run_tool("1 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w' --variant nosuchvariant");
    // An unknown variant must give no count at all, since a figure for orthodox chess could be
    // taken for the variant's.
    EXPECT_EQ(out.find("nodes"), std::string::npos);
}

}  // namespace
