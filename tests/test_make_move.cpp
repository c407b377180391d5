// Making a move: the replies the search generates after make_move against
// the legal moves perft counts, in every variant, and the board update of
// the special moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "board_position.h"
#include "engine/game.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "ordering/preeval.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/make_move.h"
#include "search/search.h"
#include "search/unmake.h"
#include "settings/settings.h"

namespace {

using MoveSet = std::set<std::string>;

struct VariantCase {
    const char* variant;  // "" orthodox chess, else a variant name ("pawnfreeze": code 1)
    const char* position;
};

// Positions whose root moves give all kinds of checks; each root move is
// compared with perft, so one position covers many check situations.
const VariantCase positions[] = {
    // double checks (Nd6, Nf6 with the e1 rook), a discovered check on the
    // file, a bishop that may not take the second checker
    {"", "r3k3/2b5/8/8/4N3/8/6P1/4R1K1 w - - 0 1"},
    // en passant that discovers a check, and the capture of a pawn that has
    // just given check
    {"", "3k4/8/1n6/3Pp3/8/8/8/3RK3 w - e6 0 1"},
    {"", "8/8/8/5k2/3p4/8/4P3/4K3 w - - 0 1"},
    // en passant through a rank pin; promotions that give check
    {"", "8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1"},
    {"", "r3k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1"},
    // castling through attack for both sides; a king in check by a pawn
    {"", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1"},
    {"", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    // nightrider checks over an empty square: Hg4 through f6, and c4-c5 or
    // cxb5 uncovering b2 through c4 and d6
    {"nightrider", "4k3/3pb3/8/1h6/2P5/4H3/1H6/4K3 w - - 0 1"},
    {"nightrider", "4k3/8/8/2h5/8/8/4B3/4K3 w - - 0 1"},
    {"nightrider", "H1b4r/Qr2b2k/1p4pp/2P1Hpq1/2P3PP/1P2R3/1B2BPh1/R3K3 w Q - 0 1"},
    {"nightrider", "3r3H/pb1p2k1/h5Bh/6pp/P1Q2bp1/2qR3P/3PP3/1HB1K3 w - - 0 1"},
    // the chancellor and the archbishop uncover a line they cannot ride,
    // some of their moves with a check of their own
    {"chancellor", "4k3/8/1nQ5/8/B7/8/8/6K1 w - - 0 1"},
    {"chancellor", "rn1k1b1r/p2b1p1p/1Qp1p2n/1pqp2p1/PP5P/BR1BPP2/2PPN3/1N2K2R b K - 0 1"},
    {"archbishop", "7k/8/r7/7Q/8/8/8/6KR w - - 0 1"},
    {"archbishop", "2b2k2/r3n1N1/1np1r1p1/1p1p1P2/Pb1P3P/2B2PP1/3P4/2R1K2R w - - 0 1"},
    // the knight's own steps give check, and every knight move uncovers the
    // e1 rook; a leap of two squares cannot be blocked on the square between
    {"knightwazir", "4k3/r7/4N3/8/8/8/8/4R1K1 w - - 0 1"},
    {"knightferz", "4k3/r7/4N3/8/8/8/8/4R1K1 w - - 0 1"},
    {"knightthessik", "4k3/r7/8/8/4N3/8/8/4R1K1 w - - 0 1"},
    {"knightalfil", "4k3/r7/8/8/4N3/8/8/4R1K1 w - - 0 1"},
    {"knightmate", "4k3/r7/4M3/8/8/8/8/4R1K1 w - - 0 1"},
    {"knightmate", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"knightmate", "1m5r/6m1/r1p3p1/pBP2Pk1/P2PpKP1/1M2p1M1/1PR5/3R4 w - - 0 1"},
    {"knightmate", "5r1r/Bpk2p1m/p3q2p/P7/4B1b1/1Pp2PP1/R1P5/M3K1M1 w - - 0 1"},
    {"knightwazir", "k6r/8/8/8/7N/K7/3p4/7R w - - 0 1"},
    {"knightwazir", "4r3/1pn2Bp1/2k3N1/2BRb3/P1P3P1/R7/1p6/3b2K1 w - - 0 1"},
    {"knightferz", "4k3/8/8/8/8/8/3n4/R3K2R w KQ - 0 1"},
    {"knightferz", "r2B1b2/pp2nk1P/3p4/1b3pr1/2P1pPR1/3PP2p/p1N2QB1/2RK2N1 w - - 0 1"},
    {"knightthessik", "2r1k3/4B3/4bPpr/p7/2pp3p/1PP2K1P/p4N2/2R2N2 w - - 0 1"},
    {"knightthessik", "r1b1kb2/1p1p1p2/4n3/2pBr1B1/Pp1P2pp/4n3/R3P1KR/5QN1 w - - 0 1"},
    {"knightalfil", "r1n2rk1/ppp1nppp/6B1/4p1QP/P7/B1b1PPP1/2PP4/Rq1R2K1 b - - 0 1"},
    {"knightalfil", "2r3k1/3pp3/1N4Qb/P1p5/4bpp1/BRP4B/P4P2/R3K3 b - - 0 1"},
    // shatranj: ferz and alfil checks (Qc7, Qe7, Bb6, Bf6), promotion to a ferz
    {"shatranj", "3k3r/6P1/3Q4/8/3B4/8/8/4K3 w - - 0 1"},
    {"shatranj", "3k4/p7/8/8/8/3q4/4K2P/8 w - - 0 1"},
    {"shatranj", "1rk3q1/3N3r/p5pn/P1P1P1Np/1b3p1P/1PP4P/R3b3/3KQ2R w - - 0 1"},
    // extinction and rook squares: some root moves end the game at once
    {"extinct", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"extinct", "r1b1k3/p2n4/8/bQ1q4/8/2N5/P1B5/R3K3 w Q - 0 1"},  // Nxd5 is pinned
    {"rooksquare", "r3k2r/1P6/8/8/8/8/6p1/R3K2R w KQkq - 0 1"},
    {"rooksquare", "1r2k3/1B6/8/8/8/8/8/1K6 w - - 0 1"},  // Ba8 is pinned
    // grid chess: men inside the king's cell give no check
    {"gridchess", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"gridchess", "4k3/8/8/8/8/8/P4r2/4K3 w - - 0 1"},
    // men defended by a pawn are frozen
    {"pawnfreeze", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1"},
    {"pawnfreeze", "4k3/3p4/4n3/8/3K4/8/3P4/R7 w - - 0 1"},
    {"fischerandom", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"fischerandom", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 0 1"},
    {"nocastle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"wildcastle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    // grid chess: Rd5-d1 leaves Kd2, Rd5-d2 leaves Kd1 legal, as the rook
    // stands in the king's cell
    {"gridchess", "4k3/8/8/3r4/8/8/8/4K3 b - - 0 1"},
    // wild castling: d1-g1 through the attacked f1; d8-g8 through the
    // attacked e8 or out of check; a king that leaves d1 loses its rights
    {"wildcastle", "r2k3r/8/8/8/8/8/5r2/R2K3R w KQkq - 0 1"},
    {"wildcastle", "r2k3r/8/8/8/8/8/4R3/R2K4 w Qkq - 0 1"},
};

// The board after a move, as perft_make leaves it: men, kings, the side to
// move, the contents of every piece list, castling flags and en passant.
std::vector<int> board_at(int8_t at) {
    std::vector<int> b(sq, sq + 120);
    b.insert(b.end(), {sqwk, sqbk, wh_bl});
    for (const int8_t* list :
         {piliwp, piliwn, piliwb, piliwr, piliwq, pilibp, pilibn, pilibb, pilibr, pilibq}) {
        std::vector<int> entries(list, list + list[PILI_COUNT]);
        std::sort(entries.begin(), entries.end());
        b.insert(b.end(), entries.begin(), entries.end());
        b.push_back(list[PILI_COUNT]);
        b.push_back(list[list[PILI_COUNT]]);  // the 0 that ends the list
    }
    const PlyRecord& r = p[at];
    b.insert(b.end(),
             {r.castle_w_short, r.castle_b_short, r.castle_w_long, r.castle_b_long, r.ep_square});
    return b;
}

// Everything make_move changes and undo_move must put back at the root.
std::vector<int> snapshot() {
    std::vector<int> s = board_at(0);
    const PlyRecord& r = p[0];
    s.insert(s.end(), {ply, w_materiel[0], b_materiel[0], r.fifty_count, static_cast<int>(r.idx),
                       static_cast<int>(r.idx2), static_cast<int>(r.id)});
    return s;
}

std::string square_name(int s) {
    return {file_letter(static_cast<int8_t>(s)), rank_digit(static_cast<int8_t>(s))};
}

// A list move as perft names it: from, real to-square, promotion letter.
std::string move_name(int8_t from, int8_t to) {
    int8_t step, man;
    if (!unpack_promotion(to, step, man)) return square_name(from) + square_name(to);
    const int side = sq[from] > 0 ? 1 : -1;
    return square_name(from) + square_name(from + side * step) + "  pnbrqk"[man];
}

// The list codes of entry i at `ply`, promotions completed as perft
// completes them where the generator stored only the queen and the knight.
std::vector<int8_t> codes_of(int i) {
    const int8_t to = move_to[ply][i];
    const bool queen_code = to == PROMO_DIAG9 || to == PROMO_STRAIGHT || to == PROMO_DIAG11;
    if (!queen_code || chess_variant == VARIANT_SHATRANJ) return {to};
    if (move_fr[ply][i + 1] == move_fr[ply][i] && move_to[ply][i + 1] == to + 1) return {to};
    return {to, static_cast<int8_t>(to + 1), static_cast<int8_t>(to + 2)};
}

// The perft legality test of the move just made: the full generation of
// the side now to move, without any check record, cannot take the king.
bool mover_king_safe() {
    checking_direction1 = checking_direction2 = 0;
    gen_moves_mode = MODE_FULL;
    generate_moves();
    const bool safe = make2_move_status != 1;
    make2_move_status = 0;
    return safe;
}

// Whether the side to move is in check, found without the attack pass: the
// other side, were it to move, could take the king.
bool side_to_move_in_check() {
    wh_bl = static_cast<int8_t>(-wh_bl);
    const bool hit = !mover_king_safe();
    wh_bl = static_cast<int8_t>(-wh_bl);
    return hit;
}

// The moves perft_divide prints at the current ply, depth 1.
MoveSet perft_moves() {
    testing::internal::CaptureStdout();
    perft_divide(1);
    std::istringstream out(testing::internal::GetCapturedStdout());
    MoveSet moves;
    for (std::string line; std::getline(out, line);)
        if (line.size() > 4 && line.find(':') != std::string::npos)
            moves.insert(line.substr(0, line.find(':')));
    return moves;
}

// The list code of a move perft names at the root.
int8_t code_of(const std::string& name) {
    const int8_t from = square_of(name[0] - 'a' + 1, name[1] - '0');
    const int8_t to = square_of(name[2] - 'a' + 1, name[3] - '0');
    if (name.size() == 4) return to;
    const int step = (to - from) * wh_bl;
    const int base = step == 9 ? PROMO_DIAG9 : step == 10 ? PROMO_STRAIGHT : PROMO_DIAG11;
    return static_cast<int8_t>(base + std::string("qrbn").find(name[4]));
}

// What the search met after a root move.
struct Outcome {
    bool legal = false;
    bool finished = false;  // an end test decided the node before its replies
    bool in_check = false;
    std::vector<int> board;
    MoveSet replies;
};

void ensure_table() {
    if (compa != nullptr) return;
    rnd_seed = 1;
    testing::internal::CaptureStdout();
    allocate_hash();
    testing::internal::GetCapturedStdout();
}

class MakeMoveTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_variants(); }

    static void reset_all() {
        reset_board_modules();
        reset_settings();
        reset_search();
        reset_killers();
        reset_preeval();
        ensure_table();
        reset_hash();
    }

    static void select(const char* variant_name) {
        if (*variant_name == 0) return;
        if (std::strcmp(variant_name, "pawnfreeze") == 0) {
            chess_variant = VARIANT_PAWNFREEZE;
            variant = 1;
            return;
        }
        int* request = variant_request(variant_name);
        ASSERT_NE(request, nullptr) << variant_name;
        *request = 1;
        testing::internal::CaptureStdout();
        select_variant();
        testing::internal::GetCapturedStdout();
    }

    // The position at the root as the search starts an iteration on it,
    // deep enough that the node after a root move is expanded and ordered.
    static void set_up(const char* variant_name, const char* position) {
        reset_all();
        select(variant_name);
        load_position(position);
        nulstil();
        initialize_best_score();
        iteration = 1;
        first_sel_ply = 5;
        last_ply = 8;
        gem_first_sel_ply[0] = first_sel_ply;
        gem_last_ply[0] = last_ply;
        gen_moves_ply_zero();
    }

    static int root_index(int8_t from, int8_t to) {
        for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++)
            if (move_fr[0][i] == from && move_to[0][i] == to) return i;
        ADD_FAILURE() << "no root move " << move_name(from, to);
        return 0;
    }

    // Makes root entry i, as the driver does.
    static void make_root(int i) {
        move_pointer[0] = static_cast<int8_t>(i);
        make_move(move_fr[0][i], move_to[0][i], 0);
    }

    // The keys of p[ply] against a full computation (the side word is added
    // when White is to move, so the side is turned around the call).
    static void expect_full_keys(const std::string& what) {
        wh_bl = static_cast<int8_t>(-wh_bl);
        calculate_hashkey();
        wh_bl = static_cast<int8_t>(-wh_bl);
        EXPECT_EQ(p[ply].idx, uli_idx) << what;
        EXPECT_EQ(p[ply].idx2, uli_idx2) << what;
        EXPECT_EQ(p[ply].id, uli_id) << what;
    }

    // The legal replies of the node at ply 1: the list entries the ordering
    // pass left to the search that do not leave the king to be taken.
    static MoveSet searched_replies() {
        MoveSet replies;
        for (int i = 0; move_fr[1][i] != END_OF_MOVES; i++) {
            if (std::abs(move_value[1][i]) == NOT_SEARCHED_VALUE) continue;
            for (int8_t code : codes_of(i)) {
                const std::string name = move_name(move_fr[1][i], code);
                perft_make(move_fr[1][i], code);
                const bool legal = mover_king_safe();
                perft_unmake();
                if (legal) replies.insert(name);
            }
        }
        return replies;
    }

    // Every root move through make_move and undo_move.
    static std::map<std::string, Outcome> search_side(const std::string& label) {
        std::map<std::string, Outcome> out;
        const std::vector<int> before = snapshot();
        for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++) {
            const int8_t listed = move_to[0][i];
            for (int8_t code : codes_of(i)) {
                move_to[0][i] = code;  // an added promotion takes the entry's place
                const std::string name = move_name(move_fr[0][i], code);
                const std::string what = label + " " + name;
                make_root(i);
                EXPECT_EQ(ply, 1) << what;
                expect_full_keys(what);
                Outcome& o = out[name];
                o.legal = make2_move_status != 1;
                o.finished = o.legal && make_move_status == 3;
                o.board = board_at(1);
                if (o.legal && !o.finished) {
                    o.in_check = king_in_check[1] == 1;
                    o.replies = searched_replies();
                }
                undo_move();
                EXPECT_EQ(ply, 0) << what;
                EXPECT_TRUE(snapshot() == before) << what << ": the root is not restored";
                EXPECT_TRUE(std::all_of(sq_avoid_check, sq_avoid_check + 100,
                                        [](int8_t x) { return x == 0; }))
                    << what << ": check-line marks are left";
            }
            move_to[0][i] = listed;
        }
        return out;
    }

    // The root moves perft finds legal, each with its legal replies.
    static std::map<std::string, Outcome> perft_side(const VariantCase& c) {
        set_up(c.variant, c.position);
        std::map<std::string, Outcome> out;
        for (const std::string& name : perft_moves()) {
            const int8_t from = square_of(name[0] - 'a' + 1, name[1] - '0');
            perft_make(from, code_of(name));
            Outcome& o = out[name];
            o.legal = true;
            o.board = board_at(1);
            o.in_check = side_to_move_in_check();
            o.replies = perft_moves();
            perft_unmake();
        }
        return out;
    }

    // The search's view of every root move of the position against perft's.
    static void compare_with_perft(const VariantCase& c) {
        const std::string label =
            std::string(*c.variant ? c.variant : "orthodox") + " " + c.position;
        const std::map<std::string, Outcome> expected = perft_side(c);
        set_up(c.variant, c.position);
        const std::map<std::string, Outcome> searched = search_side(label);

        MoveSet legal_root, perft_root;
        for (const auto& [name, o] : searched)
            if (o.legal) legal_root.insert(name);
        for (const auto& entry : expected) perft_root.insert(entry.first);
        EXPECT_EQ(legal_root, perft_root) << label << ": the root moves differ";

        for (const auto& [name, want] : expected) {
            auto it = searched.find(name);
            if (it == searched.end() || !it->second.legal) continue;
            const Outcome& got = it->second;
            EXPECT_EQ(got.board, want.board) << label << " " << name << ": the board differs";
            if (got.finished) continue;  // decided before its replies
            EXPECT_EQ(got.replies, want.replies) << label << " after " << name;
            EXPECT_EQ(got.in_check, want.in_check) << label << " after " << name;
        }
    }
};

TEST_F(MakeMoveTest, RepliesAfterEveryRootMoveAreThePerftMoves) {
    for (const VariantCase& c : positions) compare_with_perft(c);
}

// ---- the special moves ---------------------------------------------------

TEST_F(MakeMoveTest, DoublePawnStepSetsTheEnPassantSquareAndTakesNothing) {
    const struct {
        const char* position;
        int8_t from, to, ep_square;
    } cases[] = {
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", 35, 55, 45},  // d4 beside e4
        {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", 35, 55, 45},  // f4 beside e4
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 35, 55, 0},     // nothing beside it
        {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", 35, 55, 0},   // d3 is not beside e4
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", 85, 65, 75},  // d5 beside e5
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 85, 65, 0},
    };
    for (const auto& c : cases) {
        set_up("", c.position);
        const std::vector<int> before = snapshot();
        const int32_t w = w_materiel[0], b = b_materiel[0];
        const int white_pawns = piliwp[PILI_COUNT], black_pawns = pilibp[PILI_COUNT];
        make_root(root_index(c.from, c.to));
        EXPECT_EQ(p[1].ep_square, c.ep_square) << c.position;
        // the step of 20 is no capture: nothing behind the pawn is taken
        EXPECT_EQ(w_materiel[1], w) << c.position;
        EXPECT_EQ(b_materiel[1], b) << c.position;
        EXPECT_EQ(piliwp[PILI_COUNT], white_pawns) << c.position;
        EXPECT_EQ(pilibp[PILI_COUNT], black_pawns) << c.position;
        EXPECT_EQ(sq[(c.from + c.to) / 2], EMPTY) << c.position;
        expect_full_keys(c.position);
        undo_move();
        EXPECT_TRUE(snapshot() == before) << c.position;
    }
}

TEST_F(MakeMoveTest, EnPassantCaptureRemovesThePawnBehind) {
    for (const char* position :
         {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1"}) {
        set_up("", position);
        const int8_t side = wh_bl;
        const int8_t from = side > 0 ? 64 : 54, to = side > 0 ? 75 : 45;
        const int8_t victim = side > 0 ? 65 : 55;
        ASSERT_EQ(p[0].ep_square, to) << position;
        p[0].fifty_count = 7;
        const std::vector<int> before = snapshot();
        make_root(root_index(from, to));
        EXPECT_EQ(sq[victim], EMPTY) << position;
        EXPECT_EQ(sq[to], side * PAWN) << position;
        EXPECT_EQ(side > 0 ? pilibp[PILI_COUNT] : piliwp[PILI_COUNT], 0) << position;
        const int32_t loser_now = side > 0 ? b_materiel[1] : w_materiel[1];
        const int32_t loser_before = side > 0 ? b_materiel[0] : w_materiel[0];
        EXPECT_EQ(loser_now, loser_before - men_value[PAWN]) << position;
        EXPECT_EQ(p[1].fifty_count, 0) << position;
        EXPECT_EQ(p[1].ep_square, 0) << position;
        expect_full_keys(position);
        undo_move();
        EXPECT_TRUE(snapshot() == before) << position;
    }
}

TEST_F(MakeMoveTest, CastlingAndRookCapturesClearTheFlags) {
    const struct {
        const char* position;
        int8_t from, to;
        int8_t rook_from, rook_to;  // 0: no rook moves along
        int8_t flags[4];            // w short, b short, w long, b long after the move
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 25, 27, 28, 26, {0, 1, 0, 1}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 25, 23, 21, 24, {0, 1, 0, 1}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 95, 97, 98, 96, {1, 0, 1, 0}},
        {"r3k2r/8/8/8/8/8/1B6/4K3 w kq - 0 1", 32, 98, 0, 0, {0, 0, 0, 1}},    // Bxh8
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 21, 91, 0, 0, {1, 1, 0, 0}},  // Rxa8
    };
    for (const auto& c : cases) {
        set_up("", c.position);
        const std::vector<int> before = snapshot();
        const int8_t side = wh_bl;
        make_root(root_index(c.from, c.to));
        const std::string what = std::string(c.position) + " " + move_name(c.from, c.to);
        ASSERT_NE(make2_move_status, 1) << what;
        if (c.rook_from != 0) {
            EXPECT_EQ(sq[c.rook_from], EMPTY) << what;
            EXPECT_EQ(sq[c.rook_to], side * ROOK) << what;
            EXPECT_EQ(side > 0 ? sqwk : sqbk, c.to) << what;
            const int8_t* rooks = side > 0 ? piliwr : pilibr;
            EXPECT_TRUE(std::find(rooks, rooks + rooks[PILI_COUNT], c.rook_to) !=
                        rooks + rooks[PILI_COUNT])
                << what;
        }
        const PlyRecord& r = p[1];
        EXPECT_EQ(r.castle_w_short, c.flags[0]) << what;
        EXPECT_EQ(r.castle_b_short, c.flags[1]) << what;
        EXPECT_EQ(r.castle_w_long, c.flags[2]) << what;
        EXPECT_EQ(r.castle_b_long, c.flags[3]) << what;
        expect_full_keys(what);
        undo_move();
        EXPECT_TRUE(snapshot() == before) << what;
    }
}

TEST_F(MakeMoveTest, PromotionChangesMaterialAndAppendsTheNewMan) {
    const struct {
        const char* position;
        int8_t from, code, to, man;
        int8_t captured;  // code taken on `to`, EMPTY for none
    } cases[] = {
        {"4k3/1P6/8/8/8/8/8/N3K3 w - - 0 1", 82, PROMO_STRAIGHT + 3, 92, KNIGHT, EMPTY},
        {"r3k3/1P6/8/8/8/8/8/N3K3 w - - 0 1", 82, PROMO_DIAG9, 91, QUEEN, -ROOK},
        {"4k3/8/8/8/8/8/6p1/n3K2R b - - 0 1", 37, PROMO_DIAG9 + 3, 28, -KNIGHT, ROOK},
    };
    for (const auto& c : cases) {
        set_up("", c.position);
        const std::vector<int> before = snapshot();
        const int8_t side = wh_bl;
        const int8_t* list = pili_for(c.man);
        const int count = list[PILI_COUNT];
        make_root(root_index(c.from, c.code));
        EXPECT_EQ(sq[c.to], c.man) << c.position;
        EXPECT_EQ(sq[c.from], EMPTY) << c.position;
        ASSERT_EQ(list[PILI_COUNT], count + 1) << c.position;
        EXPECT_EQ(list[count], c.to) << c.position;  // at the end of its list
        const int8_t* pawns = pili_for(static_cast<int8_t>(side * PAWN));
        EXPECT_EQ(pawns[PILI_COUNT], 0) << c.position;
        const int32_t gain = men_value[std::abs(c.man)] - men_value[PAWN];
        const int32_t loss = c.captured == EMPTY ? 0 : men_value[std::abs(c.captured)];
        EXPECT_EQ(side > 0 ? w_materiel[1] : b_materiel[1],
                  (side > 0 ? w_materiel[0] : b_materiel[0]) + gain)
            << c.position;
        EXPECT_EQ(side > 0 ? b_materiel[1] : w_materiel[1],
                  (side > 0 ? b_materiel[0] : w_materiel[0]) - loss)
            << c.position;
        expect_full_keys(c.position);
        undo_move();
        EXPECT_TRUE(snapshot() == before) << c.position;
    }
}

TEST_F(MakeMoveTest, MoveThatLeavesTheKingAttackedIsRefused) {
    const struct {
        const char* position;
        int8_t from, to;
    } cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 35, 43},  // pinned knight
        {"8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1", 62, 73},   // en passant opens the rank
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", 34, 44},  // pinned pawn
        {"4k3/4q3/8/8/8/8/4R3/4K3 w - - 0 1", 35, 36},  // pinned rook leaves the file
        {"4k3/8/8/8/8/3n4/8/4K2R w K - 0 1", 28, 38},   // the knight's check ignored
    };
    for (const auto& c : cases) {
        set_up("", c.position);
        int i = 0;
        while (move_fr[0][i] != END_OF_MOVES && !(move_fr[0][i] == c.from && move_to[0][i] == c.to))
            i++;
        if (move_fr[0][i] == END_OF_MOVES) {
            // the generator dropped it already; put it in the list to make it
            move_fr[0][i] = c.from;
            move_to[0][i] = c.to;
            move_fr[0][i + 1] = END_OF_MOVES;
        }
        const std::vector<int> before = snapshot();
        const int32_t score = best_score[0], minimax_value = mms[0];
        make_root(i);
        EXPECT_EQ(make2_move_status, 1) << c.position;
        EXPECT_EQ(best_score[0], score) << c.position;
        EXPECT_EQ(mms[0], minimax_value) << c.position;
        undo_move();
        EXPECT_EQ(make2_move_status, 0) << c.position;
        EXPECT_TRUE(snapshot() == before) << c.position;
    }
}

}  // namespace
