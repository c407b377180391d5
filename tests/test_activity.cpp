// King shelter, proximity, cover, lines, knights and rooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

class ActivityTest : public ::testing::Test {
protected:
    void SetUp() override { reset_eval_modules(); }

    // Loads the position with both attack tables filled, at full material.
    static void load(const char* position) {
        load_with_attacks(position);
        materiel_10_0 = 10;
        reset_activity();
    }

    // Marks every pawn as neither passed, isolated nor weak.
    static void plain_pawns() {
        for (int s = 21; s <= 98; s++)
            if (sq[s] == PAWN || sq[s] == -PAWN) pawnstatus[s] = 'N';
    }
};

TEST_F(ActivityTest, TrappedBishopNeedsTwoEscapeSquares) {
    // Bishop b2 attacked by the pawn c3 and defended by the king: a1 and a3
    // are escape squares; with a pawn on a3 only a1 is left.
    load("8/7k/8/8/8/2p5/1B6/2K5 w - - 0 1");
    w_check_directions(bishop, square_of(2, 2));
    EXPECT_EQ(wpin, 0);
    EXPECT_EQ(mobility, 2);
    EXPECT_EQ(mobility_free_sq, 2);
    EXPECT_EQ(diff_mobility, 2);

    load("8/7k/8/8/8/P1p5/1B6/2K5 w - - 0 1");
    w_check_directions(bishop, square_of(2, 2));
    EXPECT_EQ(wpin, -50);
    EXPECT_EQ(diff_mobility, 1);
    EXPECT_EQ(mobility, 1 + 2 * 1 - 4);
}

TEST_F(ActivityTest, DiscoveredAttackOnTheQueenBehindOwnKnight) {
    // Rook e1, own knight e4, black queen e8: 10 per class step, and 10 + 6
    // more while nobody defends the queen.
    load("4q2k/8/8/8/4N3/8/8/4R2K w - - 0 1");
    w_check_directions(rook, square_of(5, 1));
    EXPECT_EQ(wpin, 10 + 16);
    EXPECT_EQ(mobility, 8);  // d1..a1, e2, e3, f1, g1

    load("3rq2k/8/8/8/4N3/8/8/4R2K w - - 0 1");
    w_check_directions(rook, square_of(5, 1));
    EXPECT_EQ(wpin, 10);
}

TEST_F(ActivityTest, PinsThroughAnEnemyManAndTheKingBehind) {
    // Rook e1, black knight e4 (a cheaper man, weight 10), queen e7 held by
    // the king: 10 * (6 - 5), and 12 for the king e8 behind. e2, e3, a1..d1,
    // f1, g1 are safe; the queen's square is counted but not safe.
    load("4k3/4q3/8/8/4n3/8/8/4R2K w - - 0 1");
    w_check_directions(rook, square_of(5, 1));
    EXPECT_EQ(wpin, 10 + 12);
    EXPECT_EQ(mobility, 9);
    EXPECT_EQ(mobility_free_sq, 8);

    // Bishop a1 hit by the knight b3 and undefended, but the black rook b2
    // in front is a dearer man: the piece is not trapped. Queen c3 behind,
    // undefended: 10 * (6 - 4) + 10 + 6, then 12 for the king g7. The one
    // square counted is c3, so the bishop's mobility is 1 + 2 * 1 - 4.
    load("8/6k1/8/8/8/1nq5/1r6/B6K w - - 0 1");
    w_check_directions(bishop, square_of(1, 1));
    EXPECT_EQ(wpin, 20 + 16 + 12);
    EXPECT_EQ(mobility, -1);
    EXPECT_EQ(mobility_free_sq, 1);
}

TEST_F(ActivityTest, OwnManInFront) {
    const struct {
        const char* position;
        const int8_t* descriptor;
        int file, rank;  // the white piece
        int32_t wpin;
        const char* what;
    } cases[] = {
        {"4k3/8/8/4q3/8/8/4P3/4R2K w - - 0 1", rook, 5, 1, 0, "rook behind its pawn on the file"},
        {"4k3/8/8/6r1/8/8/3P4/2B4K w - - 0 1", bishop, 3, 1, 3 * (5 - 4) + 3 + 5,
         "bishop behind its pawn: weight 3"},
        {"4k3/8/8/6q1/8/8/3N4/2B4K w - - 0 1", bishop, 3, 1, 10 * (6 - 4) + 10 + 6,
         "bishop behind its knight: weight 10"},
        {"4k3/8/8/8/6r1/8/4B3/3Q3K w - - 0 1", queen, 4, 1, 0, "queen behind its bishop"},
        {"q3k3/8/8/8/8/8/R7/R5K1 w - - 0 1", rook, 1, 1, 0, "rook behind its rook"},
        {"4k3/8/8/6r1/8/8/3Q4/2B4K w - - 0 1", bishop, 3, 1, 0, "bishop behind its queen"},
    };
    for (const auto& c : cases) {
        load(c.position);
        w_check_directions(c.descriptor, square_of(c.file, c.rank));
        EXPECT_EQ(wpin, c.wpin) << c.what;
    }
}

// The orthodox line pieces' walks read from square sets must add exactly
// what the walk square by square adds: for every bishop, rook and queen of
// both sides, in positions whose lines run to the corners, along the edges,
// through x-rays to a king in the corner, and in random placements.
TEST_F(ActivityTest, LinesFromSquareSetsMatchTheWalkSquareBySquare) {
    std::vector<std::string> positions = {
        "1k6/8/8/8/8/8/8/Q6K w - - 0 1",  // a1 to h8 and along both edges
        "1K6/8/8/8/8/8/8/q6k b - - 0 1",
        "7q/8/8/8/8/8/k7/B5K1 w - - 0 1",     // the long diagonal, a man on h8
        "1k5K/8/8/8/8/8/8/R6r w - - 0 1",     // rank 1, men on a1 and h1
        "r3k3/8/8/b7/8/8/8/R3K2R w - - 0 1",  // the a-file to a rook on a8
        "K7/8/8/3k4/8/5n2/8/7B w - - 0 1",    // x-ray to the king through a knight
        "7k/6r1/8/4B3/8/8/1q6/K7 w - - 0 1",  // both ways, the king in the corner
        "k7/1n6/8/3Q4/8/5r2/8/7K b - - 0 1",
        "3k4/3r4/8/3P4/8/8/8/3RK3 w - - 0 1",  // a rook behind its pawn on the file
        "4k3/8/8/8/4q3/8/4N3/4R2K w - - 0 1",  // a discovered attack on the queen
        "8/8/3k4/3b4/8/3Q4/8/6K1 w - - 0 1",   // a queen cut off by a bishop
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    // and random placements of up to 26 men besides the kings, as many as
    // turn out to be positions
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int n = 0; n < 1500; n++) {
        char board[64];
        for (char& c : board) c = '1';
        const char* men = "PNBRQpnbrq";
        int placed = 2 + static_cast<int>(next(25));
        board[next(64)] = 'K';
        // no more men of a kind than a side starts with
        const int most[10] = {8, 2, 2, 2, 1, 8, 2, 2, 2, 1};
        int count[10] = {};
        for (int i = 0; i < placed; i++) {
            int at = static_cast<int>(next(64));
            int kind = static_cast<int>(next(10));
            bool pawn_on_edge = (kind == 0 || kind == 5) && (at < 8 || at >= 56);
            if (board[at] != '1' || pawn_on_edge || count[kind] == most[kind]) continue;
            board[at] = men[kind];
            count[kind]++;
        }
        for (int at = static_cast<int>(next(64));; at = (at + 1) % 64) {
            if (board[at] == '1') {
                board[at] = 'k';
                break;
            }
        }
        std::string fen;
        for (int r = 0; r < 8; r++) {
            fen.append(board + 8 * r, 8);
            fen += r < 7 ? "/" : "";
        }
        positions.push_back(fen + (next(2) ? " w" : " b") + " - - 0 1");
    }

    struct Sums {
        int32_t wpin, mobility, free_sq, diff;
        bool operator==(const Sums& o) const {
            return wpin == o.wpin && mobility == o.mobility && free_sq == o.free_sq &&
                   diff == o.diff;
        }
    };
    auto lines = [](int side, const int8_t* descriptor, LineRays rays, int8_t s) {
        reset_activity();
        prepare_lines();
        if (side > 0)
            w_lines(descriptor, rays, s);
        else
            b_lines(descriptor, rays, s);
        return Sums{wpin, mobility, mobility_free_sq, diff_mobility};
    };
    int pieces = 0;
    for (const std::string& fen : positions) {
        // a random placement may be no position: then it is left out
        strlcpy(xxx, fen.c_str());
        if (!make_array_ply_zero()) continue;
        build_tab_dir();
        ply = 0;
        ply_1 = -1;
        make2_move_status = 0;
        generate_after_move();
        if (make2_move_status != 0) continue;
        materiel_10_0 = 10;
        for (int s = 21; s <= 98; s++) {
            int code = std::abs(sq[s]);
            if (sq[s] == BORDER || (code != BISHOP && code != ROOK && code != QUEEN)) continue;
            const int8_t* descriptor = code == BISHOP ? bishop : code == ROOK ? rook : queen;
            int side = sq[s] > 0 ? 1 : -1;
            Sums by_sets = lines(side, descriptor, line_rays(descriptor), static_cast<int8_t>(s));
            Sums by_squares = lines(side, descriptor, RAYS_OTHER, static_cast<int8_t>(s));
            ASSERT_TRUE(by_sets == by_squares)
                << fen << " square " << s << ": wpin " << by_sets.wpin << " / " << by_squares.wpin
                << ", mobility " << by_sets.mobility << " / " << by_squares.mobility << ", safe "
                << by_sets.free_sq << " / " << by_squares.free_sq;
            pieces++;
        }
    }
    EXPECT_GT(pieces, 1000);
}

TEST_F(ActivityTest, ShutInBishopLosesFour) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    w_check_directions(bishop, square_of(3, 1));
    EXPECT_EQ(diff_mobility, 0);
    EXPECT_EQ(mobility, -4);
    EXPECT_EQ(sum_centre, (2 * 8 - 20) / 3);
    reset_activity();
    b_check_directions(bishop, square_of(3, 8));
    EXPECT_EQ(diff_mobility, 0);
    EXPECT_EQ(mobility, 4);
}

// The alfil's leap of 22 jumps over the two-square border: from h8 it
// points past the end of the board array, which must read as the edge.
TEST_F(ActivityTest, AlfilLeapsEndAtTheEdgeOfTheBoardArray) {
    shatranj_variant = 1;
    select_variant();
    // Alfil h8: only f6 (-22) is on the board; +22 leaves the array.
    load("7B/8/8/8/8/8/8/K6k w - - 0 1");
    w_check_directions(bishop, square_of(8, 8));
    EXPECT_EQ(diff_mobility, 1);
    EXPECT_EQ(mobility, 1 + 2 * 1 - 4);
    EXPECT_EQ(sum_centre, (2 * 0 - 20) / 3);
    EXPECT_EQ(wpin, 0);
    // Alfil f6 with a black rook on h8: the man behind the rook would lie
    // past the array, so nothing is counted there.
    load("7r/8/5B2/8/8/8/8/K6k w - - 0 1");
    w_check_directions(bishop, square_of(6, 6));
    EXPECT_EQ(diff_mobility, 3);  // h4, d8, d4
    EXPECT_EQ(wpin, 0);
    EXPECT_EQ(sum_centre, (2 * 16 - 20) / 3);
}

TEST_F(ActivityTest, KnightAlfilLeapsEndAtTheEdgeOfTheBoardArray) {
    knightalfil_variant = 1;
    select_variant();
    // Knight h8: g6, f7 and the alfil's f6; +22 leaves the array.
    load("7N/8/8/8/8/8/8/K6k w - - 0 1");
    w_check_knight(square_of(8, 8));
    EXPECT_EQ(diff_mobility, 3);
    EXPECT_EQ(mobility, 3);
    EXPECT_EQ(sum_centre, 10 * -9 / 8);
    EXPECT_EQ(wpin, 0);
}

TEST_F(ActivityTest, KnightOutpost) {
    // Knight d5 defended by the pawn e4, no black pawn to chase it away:
    // placement 12 and an outpost of 12 + 12 + 6.
    load("6k1/8/8/3N4/4P3/8/8/6K1 w - - 0 1");
    w_check_knight(square_of(4, 5));
    EXPECT_EQ(sum_centre, 12 * 10 / 8 + 30 * 10 / 8);

    // A black pawn on c7 controls d6: no outpost.
    load("6k1/2p5/8/3N4/4P3/8/8/6K1 w - - 0 1");
    w_check_knight(square_of(4, 5));
    EXPECT_EQ(sum_centre, 12 * 10 / 8);
}

TEST_F(ActivityTest, TrappedKnightEscapeSquares) {
    // Black knight h8 hanging to the bishop a1. Its squares: f7 is free, g6
    // is hit by the bishop e4 but held by the bishop e8, so both are
    // escapes. With a white pawn on h5 hitting g6 only f7 is left.
    load("4bk1n/8/8/8/4B3/8/8/B3K3 w - - 0 1");
    b_check_knight(square_of(8, 8));
    EXPECT_EQ(wpin, 0);
    EXPECT_EQ(mobility, -2);
    load("4bk1n/8/8/7P/4B3/8/8/B3K3 w - - 0 1");
    b_check_knight(square_of(8, 8));
    EXPECT_EQ(wpin, 50);
    load("b3k3/8/8/4b3/7p/8/8/4BK1N b - - 0 1");
    w_check_knight(square_of(8, 1));
    EXPECT_EQ(wpin, -50);
    EXPECT_EQ(diff_mobility, 2);
}

TEST_F(ActivityTest, CoveredAndHangingMen) {
    const struct {
        const char* position;
        int file, rank;
        int32_t expected;
    } cases[] = {
        {"6k1/8/1b6/8/3N4/4P3/8/6K1 w - - 0 1", 4, 4, -6},  // defended, attacked by a dearer man
        {"7k/8/1n6/8/2B5/1P6/8/6K1 w - - 0 1", 3, 4, -6 - (320 - 300) / 15},  // a cheaper attacker
        {"3r2k1/8/8/8/3R4/8/8/6K1 w - - 0 1", 4, 4, -9 - 500 / 15},           // hanging
        {"6k1/8/8/8/Q7/8/8/6K1 w - - 0 1", 1, 4, -9},                         // undefended only
        {"6k1/8/8/8/3N4/4P3/8/6K1 w - - 0 1", 4, 4, 0},                       // defended, safe
    };
    for (const auto& c : cases) {
        load(c.position);
        w_covered_and_uncovered_pieces(square_of(c.file, c.rank));
        EXPECT_EQ(wcover, c.expected) << c.position;
    }
    load("6k1/8/8/8/3r4/8/8/3R2K1 b - - 0 1");
    b_covered_and_uncovered_pieces(square_of(4, 4));
    EXPECT_EQ(wcover, 9 + 500 / 15);
}

TEST_F(ActivityTest, MobilityCountsSafeSquares) {
    // d5 is attacked by the black knight b6 and defended by the rook d1:
    // safe for a bishop (same class), not for a rook.
    load("6k1/8/1n6/8/8/8/8/3R2K1 w - - 0 1");
    w_mobility(square_of(4, 5), BISHOP);
    w_mobility(square_of(4, 5), ROOK);
    w_mobility(square_of(8, 4), ROOK);
    EXPECT_EQ(mobility, 3);
    EXPECT_EQ(mobility_free_sq, 2);
}

TEST_F(ActivityTest, KingShelter) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    king_shelter();
    EXPECT_EQ(wkingsaf, 8 + 18 + 8 + 4 + 4 + 8 + 6);
    EXPECT_EQ(bkingsaf, -wkingsaf);

    // Both rights with the back rank free: 18 and 14 at home.
    load("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    king_shelter();
    EXPECT_EQ(bkingsaf, -(8 + 18 + 8 + 4 + 18 + 14));
    EXPECT_EQ(wkingsaf, -bkingsaf);
}

TEST_F(ActivityTest, ShelterOfACastledKing) {
    // King g1: g2 (+18), f2 (+8), f1 empty but f2 behind it (+4), home g1
    // (+8), pawns on the h-, g- and f-files (+30); the knight g3 hits the
    // empty f1 and h1 (-6).
    load("k7/8/8/8/8/6nP/5PP1/6K1 w - - 0 1");
    king_shelter();
    EXPECT_EQ(wkingsaf, 18 + 8 + 4 + 8 + 30 - 6);
    load("6k1/5pp1/6Np/8/8/8/8/K7 b - - 0 1");
    king_shelter();
    EXPECT_EQ(bkingsaf, -(18 + 8 + 4 + 8 + 30 - 6));
}

TEST_F(ActivityTest, BlackShelterCountsTheSecondSquareOnEveryRank) {
    // White king e3 with a pawn d4: d4 is diagonally in front (+8), but the
    // square in front of the neighbour counts only on ranks 1 and 2.
    load("7k/8/8/8/3P4/4K3/8/8 w - - 0 1");
    king_shelter();
    EXPECT_EQ(wkingsaf, 8);
    load("8/8/4k3/3p4/8/8/8/7K b - - 0 1");
    king_shelter();
    EXPECT_EQ(bkingsaf, -(8 + 4));
}

TEST_F(ActivityTest, PieceProximity) {
    // Queen c2 at distance 7 from the king d8, knight e5 at distance 4.
    load("3k4/8/8/4N3/8/8/2Q5/4K3 w - - 0 1");
    EXPECT_EQ(piece_proximity(), 3 * 1 + 4 * 4);
    nightrider_variant = 1;
    EXPECT_EQ(piece_proximity(), 3 * 1);
}

TEST_F(ActivityTest, ProximityIsEightLessTheRankAndFileDistance) {
    // A lone white bishop on every square against the black king on every
    // square: from 8 on the king's own square down to -6 corner to corner.
    load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    for (int a = 21; a <= 98; a++) {
        if (sq[a] == BORDER) continue;
        for (int k = 21; k <= 98; k++) {
            if (sq[k] == BORDER) continue;
            piliwb[0] = static_cast<int8_t>(a);
            piliwb[1] = 0;
            sqbk = static_cast<int8_t>(k);
            int distance = std::abs(tabrow[a] - tabrow[k]) + std::abs(tablin[a] - tablin[k]);
            ASSERT_EQ(piece_proximity(), 8 - distance) << "bishop " << a << " king " << k;
        }
    }
}

TEST_F(ActivityTest, RookOnAnEmptyFile) {
    // Placement -10 + 4, open squares a6, a7 (king on rank 8), a8 with
    // falling weight, and the open-file bonus 50 * m / 10.
    load("6k1/8/8/8/8/8/8/R5K1 w - - 0 1");
    vrook_value(square_of(1, 1));
    EXPECT_EQ(vrook, -6 + 8 * 10 / 10 + 23 * 10 / 20 + 13 * 10 / 30 + 50);

    load("r5k1/8/8/8/8/8/8/6K1 b - - 0 1");
    vrookblack_value(square_of(1, 8));
    EXPECT_EQ(vrook, -(-6 + 8 + 11 + 4 + 50));
}

TEST_F(ActivityTest, RookOnSeventhRank) {
    // Rank 7 with the king on rank 8: (0 + 55) * 13 / 20 + 10.
    load("6k1/R7/8/8/8/8/8/6K1 w - - 0 1");
    vrook_value(square_of(1, 7));
    int32_t placement = -10 + 4 + 55 * 13 / 20 + 10;
    // a8 is open (t 13); the file below is clean and the pass upward ends at
    // the edge.
    EXPECT_EQ(vrook, placement + 13 * 10 / 10 + 50);
}

TEST_F(ActivityTest, RookPassesEndingOnPawnsAndDoubledRooks) {
    const struct {
        const char* position;
        int file, rank;  // the white rook
        char status;     // of the pawn on the rook's file
        int32_t phase, expected;
    } cases[] = {
        // own passed pawn e5: 5 * 5 * g / 10 + 20 + 5 (g 0, then 8)
        {"k7/8/8/4P3/8/8/8/4R1K1 w - - 0 1", 5, 1, 'F', 10, -4 + 0 + 25},
        {"k7/8/8/4P3/8/8/8/4R1K1 w - - 0 1", 5, 1, 'F', 2, -10 + 5 * 5 * 8 / 10 + 25},
        // enemy pawn e6, undefended: the open square (8 + 4 + 1) * 10 / 10,
        // 3 * (6 - 0) on the first pass, 6 - 0 for the undefended pawn
        {"k7/8/4p3/8/8/8/8/4R1K1 w - - 0 1", 5, 1, 'N', 10, -4 + 13 + 18 + 6},
        // ... passed: (45 - 5 * 6) * g / 10 + 20 - 5
        {"k7/8/4p3/8/8/8/8/4R1K1 w - - 0 1", 5, 1, 'F', 10, -4 + 13 + 15},
        // doubled rooks on an open file: the front rook sees the squares of
        // ranks 6 to 8 and gets 3 for the rook behind it (B = 1) ...
        {"8/k7/8/8/8/8/4R3/4R1K1 w - - 0 1", 5, 2, 'N', 10, -4 + 8 + 9 + 2 + 50 + 3},
        // ... the rear rook has its own rook in front (F = 1): no open squares
        {"8/k7/8/8/8/8/4R3/4R1K1 w - - 0 1", 5, 1, 'N', 10, -4 + 50},
    };
    for (const auto& c : cases) {
        load(c.position);
        for (int s = 21; s <= 98; s++)
            if (sq[s] == PAWN || sq[s] == -PAWN) pawnstatus[s] = c.status;
        materiel_10_0 = c.phase;
        vrook_value(square_of(c.file, c.rank));
        EXPECT_EQ(vrook, c.expected) << c.position << " phase " << c.phase;
    }
}

TEST_F(ActivityTest, OpenSquaresUnderARooksAttack) {
    // Rook e2, the black rook a7 attacking e7, the king h8 at home: e6 (t 8)
    // and e8 (t 13) are open; e7 (t 23) only when a rook stands behind the
    // rook (B = 1) or a knight holds it.
    const struct {
        const char* position;
        int32_t expected;
        const char* what;
    } cases[] = {
        {"7k/r7/8/8/8/8/4R3/4R2K w - - 0 1", -4 + 8 + 23 * 10 / 20 + 13 * 10 / 30 + 50 + 3,
         "doubled rooks"},
        {"7k/r7/8/8/8/8/4R3/7K w - - 0 1", -4 + 8 + 13 * 10 / 20 + 50, "a single rook"},
        {"7k/r7/2N5/8/8/8/4R3/7K w - - 0 1", -4 + 8 + 23 * 10 / 20 + 13 * 10 / 30 + 50,
         "the knight c6 holds e7"},
    };
    for (const auto& c : cases) {
        load(c.position);
        vrook_value(square_of(5, 2));
        EXPECT_EQ(vrook, c.expected) << c.what;
    }
}

TEST_F(ActivityTest, RookPassOverEnemyMen) {
    // Rook e1: the bishop e4 is the first man and no pawn holds it (+5), the
    // king e8 adds 8; the pass reaches the edge, two men met: (50 - 8) * m / 10.
    load("4k3/8/8/8/4b3/8/K7/4R3 w - - 0 1");
    vrook_value(square_of(5, 1));
    EXPECT_EQ(vrook, -4 + 5 + 8 + 42);
    // A pawn on d5 holds the bishop: no 5.
    load("4k3/8/8/3p4/4b3/8/K7/4R3 w - - 0 1");
    vrook_value(square_of(5, 1));
    EXPECT_EQ(vrook, -4 + 8 + 42);
}

// The walk from the rook's own pawn e3 (2 * |3 - 1| - 6 on the first pass)
// up to the first square a black pawn controls.
TEST_F(ActivityTest, RookBehindItsPawnThatCanAdvance) {
    const struct {
        const char* position;
        int32_t walk;
        const char* what;
    } cases[] = {
        {"7k/8/3p4/8/8/4P3/8/K3R3 w - - 0 1", 15 - 2, "stops on e5 after two steps"},
        {"7k/8/3p4/3N4/8/4P3/8/K3R3 w - - 0 1", 15 - 2 + 2, "d5 beside the stop square taken"},
        {"7k/8/3p4/8/4B3/4P3/8/K3R3 w - - 0 1", 15 - 2 - 4, "a man passed on e4"},
        {"7k/8/3p1p2/8/8/4P3/8/K3R3 w - - 0 1", 0, "e5 held by two black pawns"},
        {"7k/8/3p1p2/8/3P4/4P3/8/K3R3 w - - 0 1", 15 - 2, "... and defended by d4"},
    };
    for (const auto& c : cases) {
        load(c.position);
        plain_pawns();
        vrook_value(square_of(5, 1));
        EXPECT_EQ(vrook, -4 - 2 + c.walk) << c.what;
    }
}

// A black rook's own pawn that ends its first pass is not scored as the
// mirror of White's: k keeps White's sign, and a free square in front of
// the pawn costs k - (7 - |4 - file|).
TEST_F(ActivityTest, BlackRookOwnPawnIsNotAMirror) {
    const struct {
        const char* white;  // white rook on e1
        const char* black;  // the colour-flipped position, black rook on e8
        int32_t white_term;
        int32_t difference;  // black term - (-white term)
    } cases[] = {
        // pawn e3 / e6, k = 0: 2*|3-1| - 6 = -2 mirrors; the free square costs 6
        {"1k6/8/8/8/8/4P3/8/1K2R3 w - - 0 1", "1k2r3/8/4p3/8/8/8/8/1K6 b - - 0 1", -4 - 2, -6},
        // a knight between, k = 1: 4 - 6 - 1 = -3, Black 6 - 4 - 1 = 1; 1 - 6
        {"1k6/8/8/8/8/4P3/4N3/1K2R3 w - - 0 1", "1k2r3/4n3/4p3/8/8/8/8/1K6 b - - 0 1", -4 - 3,
         -2 - 5},
        // pawn e2 / e7 with e4 / e5 taken: the pawn on rank 7 needs two free squares
        {"1k6/8/8/8/4P3/8/4P3/1K2R3 w - - 0 1", "1k2r3/4p3/8/4p3/8/8/8/1K6 b - - 0 1", -4 - 4, 0},
        {"1k6/8/8/8/8/8/4P3/1K2R3 w - - 0 1", "1k2r3/4p3/8/8/8/8/8/1K6 b - - 0 1", -4 - 4, -6},
    };
    for (const auto& c : cases) {
        load(c.white);
        plain_pawns();
        vrook_value(square_of(5, 1));
        EXPECT_EQ(vrook, c.white_term) << c.white;
        int32_t white_term = vrook;
        load(c.black);
        plain_pawns();
        vrookblack_value(square_of(5, 8));
        EXPECT_EQ(vrook - (-white_term), c.difference) << c.black;
    }
}

}  // namespace
