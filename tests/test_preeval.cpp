// Move pre-evaluation, selection at stand-pat nodes and the slider helpers.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/preeval.h"
#include "ordering/see.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

class PreevalTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_variants();
        reset_settings();
        apply_settings_piece_values();
        reset_movegen();
        reset_attack();
        reset_see();
        reset_preeval();
        build_tab_dir();
        hash = HashEntry{};
        ply = 0;
        first_sel_ply = 1;
        last_ply = 4;
        sel_ply_now = 0;
        info_out = 0;
        for (int i = 0; i < MAXPLY; i++) {
            is_this_a_sel_ply[i] = 0;
            sel_delay[i] = 0;
            simple_kill1_fr[i] = simple_kill2_fr[i] = 0;
            simple_kill1_to[i] = simple_kill2_to[i] = 99;
            best_score[i] = 0;
        }
    }

    // Sets the position up at the root, builds the opponent's attack table
    // and the full list of the side to move.
    static void generate(const char* position) {
        strlcpy(xxx, position);
        ASSERT_TRUE(make_array_ply_zero());
        ply = 0;
        const int8_t side = wh_bl;
        wh_bl = static_cast<int8_t>(-side);
        gen_moves_mode = MODE_ATTACK;
        checking_direction1 = checking_direction2 = 0;
        generate_moves();
        turn_sqavoid(1);
        wh_bl = side;
        make_move_array_basis();
    }
    static void preevaluate(const char* position) {
        generate(position);
        make_move_array_extra();
    }
    static int find(int from, int to) {
        for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++)
            if (move_fr[0][i] == from && move_to[0][i] == to) return i;
        return -1;
    }
    static int32_t value_of(int from, int to) {
        int i = find(from, to);
        EXPECT_GE(i, 0) << from << "-" << to;
        return i < 0 ? 0 : move_value[0][i];
    }
};

TEST_F(PreevalTest, KingMovesIntoAttackAreRemoved) {
    preevaluate("3r3k/8/8/8/8/8/8/4K3/w");  // the rook covers the d-file
    const int moves = mobilitet[0];
    EXPECT_EQ(value_of(25, 24), -31987);
    EXPECT_EQ(value_of(25, 34), -31987);
    EXPECT_GT(value_of(25, 26), -31987);
    EXPECT_EQ(realmoves[0], moves - 2);

    // The generator already leaves out king steps onto pawn-guarded squares;
    // such a move put in the list by hand goes the same way.
    generate("4k3/8/8/8/8/3p4/8/4K3/w");
    move_fr[0][0] = 25;
    move_to[0][0] = 35;  // e1-e2, guarded by the pawn on d3
    move_fr[0][1] = END_OF_MOVES;
    realmoves[0] = 1;
    make_move_array_extra();
    EXPECT_EQ(move_value[0][0], -31987);
    EXPECT_EQ(realmoves[0], 0);
}

TEST_F(PreevalTest, CastlingThroughAnAttackedSquare) {
    preevaluate("4k3/8/8/8/8/3b4/8/4K2R/w KQ - 0 1");  // the bishop covers f1
    EXPECT_EQ(value_of(25, 27), -31987);

    preevaluate("4k3/8/8/8/8/8/8/4K2R/w KQ - 0 1");
    // castling is valued as a king move: centre 4 - 12, castling bonus 30
    EXPECT_EQ(value_of(25, 27), -8 + 30);
}

TEST_F(PreevalTest, TableMoveAndTheMovesAfterIt) {
    generate("4k3/8/8/8/8/8/PPP5/4K3/w");  // a2, b2, c2 pushes and king moves
    hash.fr = 32;                          // b2-b3
    hash.to = 42;
    for (int s = 0; s < 120; s++) start_SEE[s] = -5;  // marks squares no trial wrote
    make_move_array_extra();
    EXPECT_EQ(value_of(32, 42), 30002);
    EXPECT_EQ(tv_hash_pre_va_hit, 1);
    const int at = find(32, 42);
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++) {
        int8_t target = move_to[0][i];
        if (i < at) {
            EXPECT_NE(start_SEE[target], -5) << "tried: " << i;
        } else if (i > at) {
            EXPECT_EQ(start_SEE[target], -5) << "not tried: " << i;
        }
    }
    EXPECT_EQ(prefr, 0);
    EXPECT_EQ(tv_hashmovemissed, 0);
}

TEST_F(PreevalTest, MissedTableMoveIsCounted) {
    hash.fr = 35;  // e2-e4: not in this list
    hash.to = 55;
    preevaluate("4k3/8/8/8/8/8/P7/4K3/w");
    EXPECT_EQ(tv_hashmovemissed, 1);
}

TEST_F(PreevalTest, KillerBonusOnlyWithSimpleKillers) {
    simple_kill1_fr[0] = 31;
    simple_kill1_to[0] = 41;  // a2-a3
    simple_kill2_fr[0] = 31;
    simple_kill2_to[0] = 51;  // a2-a4
    preevaluate("4k3/8/8/8/8/8/P7/4K3/w");
    const int32_t with1 = value_of(31, 41), with2 = value_of(31, 51);
    s_kill = 0;
    preevaluate("4k3/8/8/8/8/8/P7/4K3/w");
    EXPECT_EQ(with1 - value_of(31, 41), 60);
    EXPECT_EQ(with2 - value_of(31, 51), 40);
}

TEST_F(PreevalTest, PromotionStartValues) {
    preevaluate("8/4P3/8/8/8/2K5/8/k7/w");
    // start + centre (12 - 16) + pawn on the eighth rank (70 + 8)
    EXPECT_EQ(value_of(85, 116), 600 - 4 + 78);  // queen, e8 not attacked
    EXPECT_EQ(value_of(85, 119), 590 - 4 + 78);  // knight

    preevaluate("3r4/4P3/8/8/8/2K5/8/k7/w");  // the rook covers e8
    EXPECT_LT(value_of(85, 116), 200);
}

TEST_F(PreevalTest, PreValFollowsMagicNumber) {
    const struct {
        int32_t magic, bonus;
    } cases[] = {{1, 100}, {300, 0}, {310, 100}, {349, 490}, {350, 100}};
    for (const auto& c : cases) {
        magic = c.magic;
        EXPECT_EQ(pre_val(), c.bonus) << c.magic;
    }
}

TEST_F(PreevalTest, RecaptureOnTheOpponentsTargetSquare) {
    // The list of ply 1 after Black's move at the root went to `last_to`.
    auto value_after = [](int8_t last_to) {
        strlcpy(xxx, "4k3/8/8/3n4/8/4N3/8/4K3/w");
        EXPECT_TRUE(make_array_ply_zero());
        p[1] = p[0];
        w_materiel[1] = w_materiel[0];
        b_materiel[1] = b_materiel[0];
        move_pointer[0] = 0;
        move_fr[0][0] = 85;
        move_to[0][0] = last_to;
        ply = 1;
        wh_bl = -1;
        gen_moves_mode = MODE_ATTACK;
        generate_moves();
        wh_bl = 1;
        make_move_array_basis();
        make_move_array_extra();
        for (int i = 0; move_fr[1][i] != END_OF_MOVES; i++)
            if (move_fr[1][i] == 45 && move_to[1][i] == 64) return move_value[1][i];
        return 0;
    };
    const int32_t elsewhere = value_after(75);
    EXPECT_EQ(value_after(64) - elsewhere, 100);
    EXPECT_EQ(preval_to, 64);
}

TEST_F(PreevalTest, SelMoveCaptureWithinReachOfTheBestScore) {
    generate("4k3/8/8/3n4/8/4N3/8/4K3/w");
    const int32_t diff = w_materiel[0] - b_materiel[0];  // 0: knight against knight
    best_score[0] = diff + 290 + 74;
    EXPECT_EQ(sel_move(45, 64), 20);
    EXPECT_EQ(sel_move_mark, 20);
    best_score[0] = diff + 290 + 75;
    EXPECT_EQ(sel_move(45, 64), 0);
    EXPECT_EQ(tv_non_sel_move, 1);
}

TEST_F(PreevalTest, SelMovePawnAnswers) {
    generate("4k3/8/8/8/1P6/8/6P1/4K3/w");
    EXPECT_EQ(sel_move(52, 62), 4);  // b4-b5: no black pawn in front, little material
    generate("4k3/8/3P4/8/8/8/8/4K3/w");
    EXPECT_EQ(sel_move(74, 84), 5);  // d6-d7
    generate("4k3/8/8/1n1r4/8/2P5/8/4K3/w");
    EXPECT_EQ(sel_move(43, 53), 3);  // c3-c4 forks b5 and d5
}

TEST_F(PreevalTest, StandPatNodeKeepsOnlySelectedMoves) {
    generate("4k3/8/8/3n4/8/4N3/8/4K3/w");
    sel_ply_now = 1;
    any_sel_moves[0] = 1;
    best_score[0] = -1000;
    make_move_array_extra();
    EXPECT_GT(value_of(45, 64), -31987);  // the capture is selected
    EXPECT_EQ(value_of(45, 37), -31987);  // a quiet move is not
    any_sel_moves[0] = 0;
    make_move_array_extra();
    EXPECT_EQ(value_of(45, 64), -31987);
}

TEST_F(PreevalTest, EscapeAndDestinationTermsAfterTheTableMove) {
    // The d4 knight is attacked by the e5 pawn and undefended; the table move
    // Nd4-b5 comes first, so every later knight move is valued without the
    // trial: escape 20 - 2 + 290 = 308 for each of them.
    hash.fr = 54;
    hash.to = 62;
    preevaluate("kr6/8/8/4p3/3N4/8/8/7K/w");
    EXPECT_EQ(find(54, 62), 0);
    EXPECT_EQ(value_of(54, 62), 30002);
    // Nc6: centre 16 - 24, nothing attacks c6
    EXPECT_EQ(value_of(54, 73), -8 + 308);
    EXPECT_EQ(move_premat[0][find(54, 73)], 0);
    // Nb3: centre 12 - 24; the b8 rook takes the knight for nothing:
    // destination 5 - 20 - 290
    EXPECT_EQ(value_of(54, 42), -12 + 308 - 305);
    EXPECT_EQ(move_premat[0][find(54, 42)], -290);
}

TEST_F(PreevalTest, PawnAdvanceIsNotAMirror) {
    const struct {
        const char* position;
        int8_t from, to;
        int32_t value;
        const char* what;
    } cases[] = {
        {"7k/8/8/4P3/8/8/8/K7/w", 65, 75, -4 + 76, "white pawn reaches the sixth rank"},
        {"7k/8/4P3/8/8/8/8/K7/w", 75, 85, -4 + 77, "white pawn reaches the seventh rank"},
        {"7k/4p3/8/4P3/8/8/8/K7/w", 65, 75, -4 + 76 - 30,
         "a black pawn in front on the sixth rank"},
        {"7k/8/8/8/4p3/8/8/K7/b", 55, 45, 4 - 72, "black pawn reaches the third rank"},
        {"7k/8/8/8/8/4p3/8/K7/b", 45, 35, 4 - 73, "black pawn reaches the second rank"},
        {"7k/8/8/8/4p3/8/4P3/K7/b", 55, 45, 4 - 72 + 30, "a white pawn in front on the third rank"},
    };
    for (const auto& c : cases) {
        preevaluate(c.position);
        EXPECT_EQ(value_of(c.from, c.to), c.value) << c.what;
    }
}

TEST_F(PreevalTest, KingTermsInTheMiddleGame) {
    // Full material: phase 10. Ke1-e2: centre 16 - 12, phase -10, upward
    // step -15 - 10, leaving the first rank +10, not g1, c1 or b1 -15.
    preevaluate("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(value_of(25, 35), 4 - 10 - 25 + 10 - 15);
}

TEST_F(PreevalTest, WorstThreatScanStopsAboveTwoHundredFifty) {
    // A list of one king move. The worst square keeps its start threat;
    // above 250 the scan stops there, at 250 it goes on to the other men.
    const struct {
        const char* position;
        int8_t worst, other;
        int32_t threat, centre_and_phase;
        bool other_scanned;
    } cases[] = {
        // queen d5 hit by the e6 pawn (1000); rook a1 hanging to the a8 rook
        {"r6k/8/4p3/3Q4/8/8/8/R6K/w", 64, 21, 1000, 4 - 2, false},
        // knight d5 hit by the e6 pawn (250); bishop c1 not attacked
        {"7k/8/4p3/3N4/8/8/8/2B4K/w", 64, 23, 250, 4 - 0, true},
    };
    for (const auto& c : cases) {
        generate(c.position);
        move_fr[0][0] = 28;
        move_to[0][0] = 38;  // Kh1-h2
        move_fr[0][1] = END_OF_MOVES;
        new_SEE[c.other] = -5;
        make_move_array_extra();
        EXPECT_EQ(sq_worst1, c.worst) << c.position;
        EXPECT_EQ(new_SEE[c.worst], c.threat) << c.position;
        EXPECT_EQ(new_SEE[c.other] != -5, c.other_scanned) << c.position;
        EXPECT_EQ(move_value[0][0], c.centre_and_phase - c.threat) << c.position;
        EXPECT_EQ(move_premat[0][0], -c.threat) << c.position;
    }
}

// Each kind after the queens is scanned while the worst threat is below its
// value, kind by kind: in the knightwazir variant the knight (500) outranks
// the bishop (310), so a threat that skips the bishops still scans the knights.
TEST_F(PreevalTest, WorstThreatScanTestsEveryKindOnItsOwn) {
    knightwazir_variant = 1;
    testing::internal::CaptureStdout();
    select_variant();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(men_value[KNIGHT], 500);
    const struct {
        const char* position;
        int8_t bishop;  // a bishop the scan passes over, 0 when none
    } cases[] = {
        {"k6r/8/8/8/7N/K7/3p4/7R/w", 0},
        {"k6r/8/8/8/7N/K7/B2p4/7R/w", 31},
    };
    for (const auto& c : cases) {
        generate(c.position);
        move_fr[0][0] = 28;
        move_to[0][0] = 23;  // Rh1-c1: the d2 pawn hits the rook (450), the h8 rook the knight
        move_fr[0][1] = END_OF_MOVES;
        new_SEE[58] = -5;
        if (c.bishop != 0) new_SEE[c.bishop] = -5;
        make_move_array_extra();
        EXPECT_EQ(new_SEE[58], 500) << c.position;  // the knight h4, no longer covered
        if (c.bishop != 0) {
            EXPECT_EQ(new_SEE[c.bishop], -5) << c.position;
        }
        // centre 8, attacked by a pawn 2 - 20, worst threat 500
        EXPECT_EQ(move_value[0][0], 8 - 18 - 500) << c.position;
        EXPECT_EQ(move_premat[0][0], -500) << c.position;
    }
}

TEST_F(PreevalTest, SelMoveForkWithMagicNumber14) {
    generate("4k3/8/8/1n6/8/2P5/8/4K3/w");
    EXPECT_EQ(sel_move(43, 53), 0);  // c3-c4 hits the b5 knight only
    magic = 14;
    EXPECT_EQ(sel_move(43, 53), 2);
}

TEST_F(PreevalTest, MeetSliders) {
    const struct {
        const char* position;
        int8_t a, b, answer;
    } cases[] = {
        {"4k3/8/8/8/4P3/8/8/4RK2/w", 35, 55, 5},    // e2-e4 played: the e1 rook sees e4
        {"4k3/8/8/8/4P3/8/8/4BK2/w", 35, 55, 0},    // a bishop on e1 does not
        {"4k3/8/8/8/4P3/8/8/5K2/w", 35, 55, 0},     // nothing there
        {"7k/6p1/5B2/4b3/8/8/8/K7/w", 87, 98, -1},  // behind the white bishop a black one
        {"7k/8/8/1Q6/8/8/8/6K1/w", 41, 22, 6},      // a knight's leap: only a queen is met
    };
    for (const auto& c : cases) {
        generate(c.position);
        EXPECT_EQ(meet_w_qrb(c.a, c.b), c.answer) << c.position;
    }
    generate("4k3/8/8/8/4p3/8/8/4r1K1/b");
    EXPECT_EQ(meet_b_qrb(35, 55), -5);
}

// The mirror image of a position string: ranks reversed, colours swapped.
std::string mirrored(const std::string& fen) {
    auto swap_case = [](std::string t) {
        for (char& ch : t) ch = std::isupper(ch) ? char(std::tolower(ch)) : char(std::toupper(ch));
        return t;
    };
    const std::string board = fen.substr(0, fen.find(' '));
    std::vector<std::string> ranks;
    for (size_t at = 0;;) {
        size_t slash = board.find('/', at);
        ranks.push_back(
            board.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    std::string out;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r)
        out += (out.empty() ? "" : "/") + swap_case(*r);
    const std::string rest = fen.substr(fen.find(' ') + 1);
    const char side = rest[0] == 'w' ? 'b' : 'w';
    const std::string castle = rest.substr(2, rest.find(' ', 2) - 2);
    return out + " " + side + " " + swap_case(castle) + " - 0 1";
}
int8_t mirror_square(int8_t s) {
    return static_cast<int8_t>(10 * (11 - s / 10) + s % 10);
}
int8_t mirror_to(int8_t to) {
    if (to <= 98) return mirror_square(to);
    if (to >= 111 && to <= 114) return static_cast<int8_t>(to + 10);  // up-left is down-left
    if (to >= 121 && to <= 124) return static_cast<int8_t>(to - 10);
    return to;
}

TEST_F(PreevalTest, ColourFlipGivesMirroredValues) {
    const std::string position = "r3k2r/pP3ppp/2n2n2/3qp3/2B1P3/2NQ1N2/P4PPP/R3K2R w KQkq - 0 1";
    preevaluate(position.c_str());
    struct Move {
        int8_t from, to;
        int32_t value, premat;
        bool advance;  // a pawn reaching the sixth rank or beyond
    };
    Move white[MOVE_ROW];
    int n = 0;
    for (; move_fr[0][n] != END_OF_MOVES; n++) {
        const int8_t from = move_fr[0][n], to = move_to[0][n];
        const int target = to > 98 ? from + 9 + (to - 111) / 5 : to;
        white[n] = {from, to, move_value[0][n], move_premat[0][n], sq[from] == PAWN && target > 68};
    }

    preevaluate(mirrored(position).c_str());
    EXPECT_EQ(mobilitet[0], n);
    for (int k = 0; k < n; k++) {
        const Move& m = white[k];
        const int i = find(mirror_square(m.from), mirror_to(m.to));
        ASSERT_GE(i, 0) << int(m.from) << "-" << int(m.to);
        // The one allowed difference: White's pawn advance counts 70 + rank,
        // Black's 75 - rank, four more for White.
        EXPECT_EQ(m.value + move_value[0][i], m.advance ? 4 : 0) << int(m.from) << "-" << int(m.to);
        EXPECT_EQ(m.premat + move_premat[0][i], 0) << int(m.from) << "-" << int(m.to);
    }
}

}  // namespace

// ---- no allocation after start-up ------------------------------------------------
//
// Every malloc, calloc and realloc of the process (operator new included) is
// counted while the table, the exchange evaluation and the pre-evaluation
// work. The sanitizer build brings its own allocator, so there the count is
// not taken.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define THESSIK_COUNT_ALLOCATIONS 1
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
static long allocation_count = 0;
extern "C" void* malloc(size_t n) {
    allocation_count++;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t count, size_t n) {
    allocation_count++;
    return __libc_calloc(count, n);
}
extern "C" void* realloc(void* block, size_t n) {
    allocation_count++;
    return __libc_realloc(block, n);
}
#endif

namespace {

// Searches of two positions to depth 3.
[[maybe_unused]] void search_workload() {
    for (const char* position :
         {"r3k2r/pP3ppp/2n2n2/3qp3/2B1P3/2NQ1N2/P4PPP/R3K2R w KQkq - 0 1",
          "r3k2r/pp3pPp/2n2n2/3qp3/2b1P3/2NQ1N2/PP3P1P/R3K2R b KQkq - 0 1"}) {
        strlcpy(xxx, position);
        make_array_ply_zero();
        last_iteration = 3;
        computer_and_display();
    }
}

// One round of the work the search asks of these modules at a node.
[[maybe_unused]] void node_workload() {
    for (const char* position :
         {"r3k2r/pP3ppp/2n2n2/3qp3/2B1P3/2NQ1N2/P4PPP/R3K2R w KQkq - 0 1",
          "r3k2r/pp3pPp/2n2n2/3qp3/2b1P3/2NQ1N2/PP3P1P/R3K2R b KQkq - 0 1"}) {
        strlcpy(xxx, position);
        make_array_ply_zero();
        ply = 0;
        wh_bl = static_cast<int8_t>(-wh_bl);
        calculate_hashkey();
        wh_bl = static_cast<int8_t>(-wh_bl);
        p[0].idx = uli_idx;
        p[0].idx2 = uli_idx2;
        p[0].id = uli_id;
        const int8_t side = wh_bl;
        wh_bl = static_cast<int8_t>(-side);
        gen_moves_mode = MODE_ATTACK;
        generate_moves();
        wh_bl = side;
        make_move_array_basis();
        hash = HashEntry{};
        make_move_array_extra();
        quiet = 1;
        quiet_position();
        for (int s = 21; s <= 98; s++)
            if (is_man(sq[s]) && std::abs(sq[s]) != KING) find_SEE_value(static_cast<int8_t>(s));
        // a child node: keys, store, probe
        p[1] = p[0];
        hashkey_start_move(0);
        hashkey_man(move_fr[0][0], sq[move_fr[0][0]]);
        hashkey_store(1);
        ply = 1;
        scoretohash = 17;
        best_move_fr[1] = move_fr[0][1];
        best_move_to[1] = move_to[0][1];
        store_hash();
        probe_hash(static_cast<int8_t>(-side));
        ply = 0;
    }
}

TEST_F(PreevalTest, NoAllocationAfterStartUp) {
#ifndef THESSIK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under this allocator";
#else
    if (compa == nullptr) {
        rnd_seed = 1;
        testing::internal::CaptureStdout();
        allocate_hash();
        testing::internal::GetCapturedStdout();
    }
    node_workload();  // once before counting: first use of stdio and the like
    const long before = allocation_count;
    for (int round = 0; round < 50; round++) node_workload();
    EXPECT_EQ(allocation_count - before, 0);

    // Whole searches, whose reports go to the captured output.
    testing::internal::CaptureStdout();
    search_workload();
    const long before_search = allocation_count;
    for (int round = 0; round < 3; round++) search_workload();
    const long search_allocations = allocation_count - before_search;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(search_allocations, 0);
    EXPECT_GT(tv_hash_read, 0);
    EXPECT_GT(tv_pre_va, 0);
#endif
}

}  // namespace
