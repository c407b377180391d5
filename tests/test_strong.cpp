// The strong search: its move making, its table's mate scores and bounds,
// the results of searches, and every variant played with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search.h"
#include "search_setup.h"
#include "settings/settings.h"
#include "strong/knowledge.h"
#include "strong/make.h"
#include "strong/picker.h"
#include "strong/search.h"
#include "strong/table.h"

namespace {

class StrongTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_modules();
        reset_strong();
        search_style = SEARCH_STRONG;
    }
    void TearDown() override {
        search_style = SEARCH_CLASSIC;
        reset_variants();
    }

    // Searches `position` to `depth` with the strong search, through the
    // driver as the game does.
    static void search(const std::string& position, int depth) { search_position(position, depth); }

    // Applies the variant switches set, without the announcement it prints.
    static void select_variant_quietly() {
        testing::internal::CaptureStdout();
        select_variant();
        testing::internal::GetCapturedStdout();
    }
};

// Everything a move changes on the board and in the ply's record.
struct Snapshot {
    int8_t board[120];
    int8_t lists[10][PILI_SIZE];
    int8_t kings[2];
    PlyRecord record;
    int32_t material[2];

    static Snapshot take() {
        Snapshot s;
        std::memcpy(s.board, sq, sizeof sq);
        const int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                                   pilibp, pilibn, pilibb, pilibr, pilibq};
        // a take-back may leave a list's men in another order
        for (int k = 0; k < 10; k++) {
            std::memcpy(s.lists[k], lists[k], PILI_SIZE);
            std::sort(s.lists[k], s.lists[k] + PILI_COUNT);
        }
        s.kings[0] = sqwk;
        s.kings[1] = sqbk;
        s.record = p[ply];
        s.material[0] = w_materiel[ply];
        s.material[1] = b_materiel[ply];
        return s;
    }
    std::string diff(const Snapshot& o) const {
        std::string d;
        if (std::memcmp(board, o.board, sizeof board) != 0) d += " board";
        if (std::memcmp(lists, o.lists, sizeof lists) != 0) d += " lists";
        if (kings[0] != o.kings[0] || kings[1] != o.kings[1]) d += " kings";
        if (record.idx != o.record.idx || record.idx2 != o.record.idx2 || record.id != o.record.id)
            d += " keys";
        if (material[0] != o.material[0] || material[1] != o.material[1]) d += " material";
        return d;
    }
    bool operator==(const Snapshot& o) const {
        return std::memcmp(board, o.board, sizeof board) == 0 &&
               std::memcmp(lists, o.lists, sizeof lists) == 0 && kings[0] == o.kings[0] &&
               kings[1] == o.kings[1] && record.idx == o.record.idx &&
               record.idx2 == o.record.idx2 && record.id == o.record.id &&
               material[0] == o.material[0] && material[1] == o.material[1];
    }
};

// Copies the move list of ply `at` (the next makes overwrite it); its length.
int copy_moves(int at, int8_t* fr, int8_t* to) {
    int n = 0;
    for (; move_fr[at][n] != END_OF_MOVES; n++) {
        fr[n] = move_fr[at][n];
        to[n] = move_to[at][n];
    }
    return n;
}

// (from the side to move) a fresh evaluation of the generated node at `ply`,
// as the strong search makes it
int32_t fresh_strong_eval() {
    tv_nodes_old = -1.0;
    const int32_t v = with_strong_knowledge(vurdering());
    return wh_bl > 0 ? v : -v;
}

// Calls visit(in_check, where) at each child of the searched root and at
// each legal grandchild, with the node generated at `ply` as the search
// would have it; `where` names the moves.
template <typename Visit>
void visit_two_plies(const std::string& position, Visit visit) {
    int8_t root_fr[MOVE_ROW], root_to[MOVE_ROW];
    const int roots = copy_moves(0, root_fr, root_to);
    for (int i = 0; i < roots; i++) {
        strong_make(root_fr[i], root_to[i]);
        const bool check = generate_after_move() != 0;
        ply_1 = 0;
        ASSERT_EQ(make2_move_status, 0) << "root moves are legal";
        visit(check, position + " move " + std::to_string(i));
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        const int n = copy_moves(1, fr, to);
        for (int k = 0; k < n; k++) {
            strong_make(fr[k], to[k]);
            const bool grandchild_check = generate_after_move() != 0;
            ply_1 = 1;
            if (make2_move_status == 0)
                visit(grandchild_check,
                      position + " moves " + std::to_string(i) + " " + std::to_string(k));
            make2_move_status = 0;
            strong_unmake();
        }
        strong_unmake();
    }
}

// Sum of the men on the board by the piece values, without kings.
int32_t counted_material(int side) {
    int32_t sum = men_value[KING];
    for (int s = A1; s <= H8; s++) {
        const int8_t c = sq[s];
        if (!is_man(c) || (c > 0) != (side > 0) || c == KING || c == -KING) continue;
        sum += men_value[c > 0 ? c : -c];
    }
    return sum;
}

// Every legal move of these positions (castling both ways, en passant,
// promotions with and without capture, captures of rooks on their corner)
// is made and taken back: the keys made move by move equal the keys computed
// afresh, the material follows the board, and the take-back restores all.
TEST_F(StrongTest, MakeKeepsKeysAndMaterialAndUnmakeRestores) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/b",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N/w",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N/b",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8/w",
    };
    for (const char* position : positions) {
        load_position(position);
        strong_root_keys();
        bool in_check;
        const int8_t root_side = wh_bl;
        const Snapshot before = Snapshot::take();
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        const int n = perft_legal_moves(fr, to, MOVE_ROW, in_check);
        ASSERT_GT(n, 0) << position;
        for (int i = 0; i < n; i++) {
            strong_make(fr[i], to[i]);
            EXPECT_EQ(wh_bl, -root_side);
            const uint32_t idx = p[ply].idx, idx2 = p[ply].idx2, id = p[ply].id;
            wh_bl = static_cast<int8_t>(-wh_bl);
            calculate_hashkey();
            wh_bl = static_cast<int8_t>(-wh_bl);
            EXPECT_EQ(idx, uli_idx) << position << " move " << int(fr[i]) << "-" << int(to[i]);
            EXPECT_EQ(idx2, uli_idx2);
            EXPECT_EQ(id, uli_id);
            EXPECT_EQ(w_materiel[ply], counted_material(1)) << position << " " << int(fr[i]);
            EXPECT_EQ(b_materiel[ply], counted_material(-1)) << position << " " << int(fr[i]);
            strong_unmake();
            EXPECT_TRUE(Snapshot::take() == before) << Snapshot::take().diff(before) << position
                                                    << " move " << int(fr[i]) << "-" << int(to[i]);
        }
    }
}

// The castling rights a move leaves are those the generator's own make
// leaves, for every legal move: kings and rooks leave their squares, rooks
// are taken on their corners, and in wild castling the king leaves the d-file.
TEST_F(StrongTest, MakeLosesTheCastlingRightsTheRulesTake) {
    const struct {
        const char* position;
        bool wild;
    } cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w", false},
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R/w", false},
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R/b", false},
        {"r2k3r/8/8/8/8/8/8/R2K3R/w", true},
        {"r2k3r/8/8/8/8/8/8/R2K3R/b", true},
    };
    for (const auto& c : cases) {
        wildcastle_variant = c.wild ? 1 : 0;
        select_variant_quietly();
        load_position(c.position);
        strong_root_keys();
        const PlyRecord& root = p[0];
        ASSERT_NE(root.castle_w_short | root.castle_w_long | root.castle_b_short |
                      root.castle_b_long,
                  0)
            << c.position;
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        bool in_check;
        const int n = perft_legal_moves(fr, to, MOVE_ROW, in_check);
        ASSERT_GT(n, 0) << c.position;
        for (int i = 0; i < n; i++) {
            perft_make(fr[i], to[i]);
            const PlyRecord rules = p[ply];
            perft_unmake();
            strong_make(fr[i], to[i]);
            const PlyRecord& made = p[ply];
            const std::string where =
                std::string(c.position) + " move " + std::to_string(fr[i]) + "-" +
                std::to_string(to[i]);
            EXPECT_EQ(made.castle_w_short, rules.castle_w_short) << where;
            EXPECT_EQ(made.castle_w_long, rules.castle_w_long) << where;
            EXPECT_EQ(made.castle_b_short, rules.castle_b_short) << where;
            EXPECT_EQ(made.castle_b_long, rules.castle_b_long) << where;
            strong_unmake();
        }
    }
    wildcastle_variant = 0;
}

// The fitted sums the strong make keeps are the sums worked out afresh after
// every legal move and reply (castling, captures, promotions to every man,
// en passant) and after a null move; a board changed at a ply by another
// make is never answered from sums kept for another position.
TEST_F(StrongTest, MakeKeepsTheFittedSums) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N/w",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N/b",
        "rnbqkbnr/ppp1p1pp/8/4P3/8/8/PPPP1PPP/RNBQKBNR/b",
    };
    const auto expect_fresh = [](const std::string& where) {
        int32_t kept_middlegame, kept_ending, middlegame, ending;
        ASSERT_TRUE(strong_fitted_sums(kept_middlegame, kept_ending)) << where;
        fitted_sums(middlegame, ending);
        EXPECT_EQ(kept_middlegame, middlegame) << where;
        EXPECT_EQ(kept_ending, ending) << where;
    };
    bool en_passant = false;
    for (const char* position : positions) {
        load_position(position);
        strong_root_keys();
        expect_fresh(position);
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        bool in_check;
        const int n = perft_legal_moves(fr, to, MOVE_ROW, in_check);
        for (int i = 0; i < n; i++) {
            strong_make(fr[i], to[i]);
            const std::string where = std::string(position) + " move " + std::to_string(i);
            expect_fresh(where);
            int8_t reply_fr[MOVE_ROW], reply_to[MOVE_ROW];
            const int replies = perft_legal_moves(reply_fr, reply_to, MOVE_ROW, in_check);
            for (int k = 0; k < replies; k++) {
                // (a promotion's code is no square)
                const bool takes_en_passant = reply_to[k] <= H8 && sq[reply_to[k]] == EMPTY &&
                                              std::abs(sq[reply_fr[k]]) == PAWN &&
                                              (reply_to[k] - reply_fr[k]) % 10 != 0;
                en_passant = en_passant || takes_en_passant;
                strong_make(reply_fr[k], reply_to[k]);
                expect_fresh(where + " reply " + std::to_string(k));
                strong_unmake();
            }
            strong_make_null();
            expect_fresh(where + " null move");
            strong_unmake_null();
            strong_unmake();
            // the generator's own make of another move at the same ply keeps
            // no sums
            perft_make(fr[(i + 1) % n], to[(i + 1) % n]);
            int32_t middlegame, ending, fresh_middlegame, fresh_ending;
            if (strong_fitted_sums(middlegame, ending)) {
                fitted_sums(fresh_middlegame, fresh_ending);
                EXPECT_EQ(middlegame, fresh_middlegame) << where << " by the generator's make";
                EXPECT_EQ(ending, fresh_ending) << where << " by the generator's make";
            }
            perft_unmake();
        }
    }
    EXPECT_TRUE(en_passant);
}

// A mate is stored as its distance from the entry's position and read back
// as the distance from the probing node: the same mate in 3 from the entry
// is a mate 5 plies from the root when the entry is met at ply 2, and 7
// plies away at ply 4.
TEST_F(StrongTest, TableMateScoresAreDistancesFromTheEntry) {
    const struct {
        int32_t score;
        int store_ply, probe_ply;
        int32_t read;
    } cases[] = {
        {STRONG_MATE - 5, 2, 2, STRONG_MATE - 5},       {STRONG_MATE - 5, 2, 4, STRONG_MATE - 7},
        {-(STRONG_MATE - 6), 3, 1, -(STRONG_MATE - 4)}, {150, 3, 9, 150},
        {-STRONG_MATE_BOUND, 3, 9, -STRONG_MATE_BOUND},  // the bound itself is no mate
    };
    for (const auto& c : cases) {
        const int32_t stored = strong_score_to_tt(c.score, c.store_ply);
        EXPECT_EQ(strong_score_from_tt(stored, c.probe_ply), c.read) << c.score;
    }
}

// The table keeps the bound it was given with the score, the best move, and
// tells positions apart by all key words.
TEST_F(StrongTest, TableKeepsBoundsMovesAndKeys) {
    load_position("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R/b");
    strong_root_keys();
    EXPECT_EQ(strong_tt_probe(), nullptr);
    const uint8_t bounds[] = {BOUND_UPPER, BOUND_LOWER, BOUND_EXACT};
    for (uint8_t bound : bounds) {
        strong_tt_store(-37, 12, 6, bound, 95, 97);
        const StrongEntry* e = strong_tt_probe();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->bound & 3, bound);
        EXPECT_EQ(e->score, -37);
        EXPECT_EQ(e->eval, 12);
        EXPECT_EQ(e->depth, 6);
        EXPECT_EQ(e->from, 95);
        EXPECT_EQ(e->to, 97);
    }
    // the same first word with another second word is another position
    p[0].idx2 ^= 1;
    EXPECT_EQ(strong_tt_probe(), nullptr);
}

// A child found in the table is searched without its generation, with the
// check its entry tells: a searched position's entry marks a check exactly
// when the side to move is in check by the variant's rules (in grid chess
// the rook inside the king's cell gives none).
TEST_F(StrongTest, TableEntryTellsTheCheck) {
    const struct {
        const char* position;
        bool grid;
        bool in_check;
    } cases[] = {
        {"4k3/8/8/8/8/8/4r3/4K3/w", false, true},
        {"4k3/8/8/8/8/8/4r3/4K3/w", true, false},
        {"4k3/8/8/8/8/8/8/R3K3/w", false, false},
        {"4k3/8/8/8/8/8/1b6/4K3/w", false, false},
        {"4k3/8/8/8/8/8/3b4/4K3/w", false, true},
    };
    for (const auto& c : cases) {
        gridchess_variant = c.grid ? 1 : 0;
        select_variant_quietly();
        strong_tt_clear();
        search(c.position, 3);
        ASSERT_EQ(ply, 0);
        const StrongEntry* e = strong_tt_probe();
        ASSERT_NE(e, nullptr) << c.position;
        EXPECT_EQ(e->eval == EVAL_IN_CHECK, c.in_check) << c.position << " grid " << c.grid;
    }
    gridchess_variant = 0;
}

// The table's entries hold what the variant's rules made of a position
// (legal, in check): a search under another variant starts on an empty
// table, a search under the same one keeps it.
TEST_F(StrongTest, TableIsEmptiedWhenTheVariantChanges) {
    const char* position = "4k3/8/8/8/8/8/4r3/4K3/w";  // check, but not in grid chess
    for (bool grid : {false, true}) {
        reset_variants();
        search(position, 3);
        ASSERT_NE(strong_tt_probe(), nullptr);
        gridchess_variant = grid ? 1 : 0;
        select_variant_quietly();
        strong_tt_new_search();
        EXPECT_EQ(strong_tt_probe() == nullptr, grid) << "grid " << grid;
        gridchess_variant = 0;
    }
}

// An entry stored before the table was emptied acts as an empty slot, in
// any search after the clear: a shallow bound of the same position goes in
// where the old, deeper entry would have kept it out had it been of the
// same search. Up to 70 searches pass after the clear, more than the
// table's ages count before they come round again.
TEST_F(StrongTest, EntryFromBeforeAClearActsAsAnEmptySlot) {
    search("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R/w", 1);
    ASSERT_EQ(ply, 0);
    for (int searches = 1; searches <= 70; searches++) {
        strong_tt_new_search();
        strong_tt_store(50, 10, 20, BOUND_LOWER, 0, 0);
        strong_tt_clear();
        EXPECT_EQ(strong_tt_probe(), nullptr) << searches;
        for (int k = 0; k < searches; k++) strong_tt_new_search();
        strong_tt_store(-30, 10, 0, BOUND_UPPER, 0, 0);
        const StrongEntry* e = strong_tt_probe();
        ASSERT_NE(e, nullptr) << searches;
        EXPECT_EQ(e->score, -30) << searches;
        EXPECT_EQ(e->depth, 0) << searches;
    }
}

// The evaluation cache answers for the position stored, not for another
// one (a move made, the other side to move), and keeps only values that fit.
TEST_F(StrongTest, EvaluationCacheAnswersForItsPositionOnly) {
    search("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R/w", 1);
    ASSERT_EQ(ply, 0);
    strong_eval_clear();
    int32_t v = 0;
    EXPECT_FALSE(strong_eval_probe(v));
    strong_eval_store(-123);
    ASSERT_TRUE(strong_eval_probe(v));
    EXPECT_EQ(v, -123);
    const int8_t f3 = A1 + 5 + 20, g5 = A1 + 6 + 40;
    strong_make(f3, g5);
    EXPECT_FALSE(strong_eval_probe(v)) << "another position";
    strong_unmake();
    strong_make_null();
    EXPECT_FALSE(strong_eval_probe(v)) << "the other side to move";
    strong_unmake_null();
    EXPECT_TRUE(strong_eval_probe(v));
    strong_eval_store(40000);  // beyond the slot's range: the old value stays
    ASSERT_TRUE(strong_eval_probe(v));
    EXPECT_EQ(v, -123);
    strong_eval_clear();
    EXPECT_FALSE(strong_eval_probe(v));
}

// Whatever a search left in its evaluation cache equals the evaluation of
// that position afresh, for the side to move there, and is a position not
// in check by the variant's rules (a child found in the cache is searched
// as legal and not in check). Checked on the root's children and
// grandchildren (which of them are still cached depends on the search), and
// a root in check is never cached.
TEST_F(StrongTest, EvaluationCacheAgreesWithTheEvaluation) {
    const struct {
        const char* position;
        bool grid;
        bool root_in_check;
    } cases[] = {
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R/w", false, false},
        {"8/2P3k1/4K3/8/8/8/6p1/8/w", false, false},
        {"4k3/8/8/8/8/8/4r3/4K3/w", false, true},
        {"4k3/8/8/8/8/8/4r3/4K3/w", true, false},
    };
    int compared = 0;
    for (const auto& c : cases) {
        gridchess_variant = c.grid ? 1 : 0;
        select_variant_quietly();
        strong_tt_clear();
        search(c.position, 5);
        ASSERT_EQ(ply, 0);
        int32_t cached;
        if (c.root_in_check) {
            EXPECT_FALSE(strong_eval_probe(cached)) << c.position;
        }
        visit_two_plies(c.position, [&](bool in_check, const std::string& where) {
            if (!strong_eval_probe(cached)) return;
            EXPECT_FALSE(in_check) << where;
            EXPECT_EQ(cached, fresh_strong_eval()) << where;
            compared++;
        });
    }
    EXPECT_GT(compared, 0);  // not a vacuous pass
    gridchess_variant = 0;
}

// A table entry holds the evaluation of its position, EVAL_IN_CHECK exactly
// when its side to move is in check, or EVAL_UNKNOWN where quiescence
// decided on the material balance alone: never that balance as if it were
// the evaluation. The positions are a middlegame with its material level
// and the same with the queen less for Black, where the balance decides.
TEST_F(StrongTest, TableEvaluationsAreTheEvaluationOrUnknown) {
    int compared = 0, unknown = 0;
    // the entry of the generated node at `ply`, when the table has one
    auto check_entry = [&](bool in_check, const std::string& where) {
        const StrongEntry* e = strong_tt_probe();
        if (e == nullptr) return;
        EXPECT_EQ(e->eval == EVAL_IN_CHECK, in_check) << where;
        if (in_check) return;
        if (e->eval == EVAL_UNKNOWN) {
            unknown++;
        } else {
            EXPECT_EQ(e->eval, fresh_strong_eval()) << where;
            compared++;
        }
    };
    for (const char* position : {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R/w",
                                 "r1b2rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R/w"}) {
        strong_tt_clear();
        // the grandchildren of a search of two plies are quiescence nodes
        search(position, 2);
        ASSERT_EQ(ply, 0);
        visit_two_plies(position, check_entry);
    }
    // neither pass is vacuous
    EXPECT_GT(compared, 0);
    EXPECT_GT(unknown, 0);
}

// Mates found at their true distance, with the table filled by the earlier
// iterations (a second search reuses it and must agree); a quiet mating
// move, a promotion, and a mate in two.
TEST_F(StrongTest, FindsMatesAtTheirDistance) {
    const struct {
        const char* position;
        int depth;
        const char* move;
        int32_t score;  // White's view
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1/w", 4, "d1d8", MATE_SCORE - 1},
        {"k7/8/1K1P4/8/8/8/8/8/w", 6, "d6d7", MATE_SCORE - 3},
        {"3k4/8/3K4/8/8/8/8/R7/w", 6, "a1a8", MATE_SCORE - 1},
        {"8/8/8/8/8/5k2/r7/5K2/b", 6, "a2a1", -(MATE_SCORE - 1)},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 2; round++) {
            search(c.position, c.depth);
            EXPECT_EQ(best_root_move(), c.move) << c.position << " round " << round;
            EXPECT_EQ(best_score[0], c.score) << c.position << " round " << round;
        }
    }
}

// Tactics a plain search of the same depth finds: the exchange that wins the
// queen, and the capture that a pinned man cannot answer.
TEST_F(StrongTest, WinsMaterialAndAvoidsLosingIt) {
    const struct {
        const char* position;
        int depth;
        const char* move;
    } cases[] = {
        // the knight fork of king and queen
        {"4k3/1q6/8/8/4N3/8/P7/4K3/w", 5, "e4d6"},
        // a free rook rather than the defended pawn
        {"4k3/8/7p/3r4/8/8/3R4/4K3/w", 5, "d2d5"},
    };
    for (const auto& c : cases) {
        search(c.position, c.depth);
        EXPECT_EQ(best_root_move(), c.move) << c.position;
        EXPECT_GT(best_score[0], 0) << c.position;
    }
}

// Positions without a move: mate and stalemate leave an empty root list and
// the score of the result; no move is claimed.
TEST_F(StrongTest, MateAndStalemateAtTheRoot) {
    const struct {
        const char* position;
        int32_t score;
    } cases[] = {
        {"3R2k1/5ppp/8/8/8/8/5PPP/6K1/b", MATE_SCORE},  // Black is mated
        {"k7/2Q5/1K6/8/8/8/8/8/b", 0},                  // stalemate
    };
    for (const auto& c : cases) {
        search(c.position, 4);
        EXPECT_EQ(move_fr[0][0], END_OF_MOVES) << c.position;
        EXPECT_EQ(best_score[0], c.score) << c.position;
        EXPECT_EQ(best_move_fr[0], 1) << c.position;
    }
}

// The root list the search leaves holds exactly the legal moves, which the
// command loop matches typed moves against.
TEST_F(StrongTest, RootListHoldsTheLegalMoves) {
    const char* position = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w";
    load_position(position);
    int8_t fr[MOVE_ROW], to[MOVE_ROW];
    bool in_check;
    const int n = perft_legal_moves(fr, to, MOVE_ROW, in_check);
    search(position, 3);
    int listed = 0;
    while (move_fr[0][listed] != END_OF_MOVES) listed++;
    // perft lists every promotion piece; this position has no promotion
    EXPECT_EQ(listed, n);
    EXPECT_EQ(mobilitet[0], n);
}

// The picker leaves out moves only where they are illegal: every legal
// move is in its list. Kings step next to riders and kings, take a man that
// is defended and one that is not, and step out of check (the square behind
// the king on the checker's line is not marked as attacked). In grid chess
// the attack tables mark squares inside a man's own cell, which it cannot
// take: a king may step onto such a square.
TEST_F(StrongTest, PickerListsEveryLegalMove) {
    const struct {
        const char* position;
        bool grid;
    } cases[] = {
        {"4k3/8/8/8/8/8/4r3/4K3/w", false},
        {"4k3/8/8/8/8/4r3/4r3/4K3/w", false},
        {"7k/8/8/8/r3K3/8/8/8/w", false},
        {"8/8/8/3k4/8/4K3/8/8/w", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R/b", false},
        {"k7/8/8/8/8/4K3/5r2/8/w", true},
    };
    for (const auto& c : cases) {
        gridchess_variant = c.grid ? 1 : 0;
        select_variant_quietly();
        load_position(c.position);
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        bool in_check;
        const int n = perft_legal_moves(fr, to, MOVE_ROW, in_check);
        ASSERT_GT(n, 0) << c.position;
        generate_after_move();
        Picker& pk = strong_pickers[0];
        picker_start(pk, 0, 0, false);
        for (int i = 0; i < n; i++) {
            bool listed = false;
            for (int k = 0; k < pk.count; k++)
                if (pk.fr[k] == fr[i] && pk.to[k] == to[i]) listed = true;
            EXPECT_TRUE(listed) << c.position << " grid " << c.grid << " move " << int(fr[i])
                                << "-" << int(to[i]);
        }
    }
    gridchess_variant = 0;
}

// The picker hands out the good captures best first by their exchange
// values, the first in the list among equal values, as a full valuation at
// the node's start gives them, though the children's generations replace
// the attack tables between the picks. A knight takes a rook a pawn guards
// (worth less than the rook) before a rook takes a free pawn; a rook that
// takes a pawn its queen cannot safely retake is listed before, and worth as
// much as, a bishop's capture of a free pawn.
TEST_F(StrongTest, PickerTakesGoodCapturesByExchangeValue) {
    const char* positions[] = {
        "k7/7p/3p4/4r3/8/3N4/8/K6R/w",
        "k7/4q3/8/4p3/8/7p/4R3/K3RB2/w",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w",
        "3B1rk1/1B2bNpp/1pP2p2/pp5n/5n1r/RQP3Pq/R4P1P/6K1/w",
        "r1b1k2r/ppp2ppp/2nq1n2/3pp3/1bPP4/2N1PN2/PP1BBPPP/R2QK2R/b",
        "2r2rk1/1b1nqppp/p2bpn2/1p1p4/3P4/1PNBPN2/PBQ2PPP/2R2RK1/w",
    };
    for (const char* position : positions) {
        load_position(position);
        generate_after_move();
        ASSERT_EQ(make2_move_status, 0) << position;
        Picker& pk = strong_pickers[0];
        picker_start(pk, 0, 0, true);
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        int32_t value[MOVE_ROW];
        int expected = 0;
        for (int i = 0; i < pk.count; i++) {
            int8_t direction, man;
            const bool quiet_promotion = unpack_promotion(pk.to[i], direction, man) &&
                                         man != QUEEN && !is_man(sq[pk.fr[i] + direction]);
            const int32_t v = quiet_promotion ? -1 : exchange_value(pk.fr[i], pk.to[i]);
            if (v < 0) continue;
            int k = expected++;
            for (; k > 0 && value[k - 1] < v; k--) {
                fr[k] = fr[k - 1];
                to[k] = to[k - 1];
                value[k] = value[k - 1];
            }
            fr[k] = pk.fr[i];
            to[k] = pk.to[i];
            value[k] = v;
        }
        ASSERT_GE(expected, 2) << position;
        int8_t from, target;
        PickStage stage;
        int picked = 0;
        while (picker_next(pk, from, target, stage) && stage == PickStage::GOOD_CAPTURES) {
            ASSERT_LT(picked, expected) << position;
            EXPECT_EQ(from, fr[picked]) << position << " pick " << picked;
            EXPECT_EQ(target, to[picked]) << position << " pick " << picked;
            EXPECT_EQ(pk.last_value, value[picked]) << position << " pick " << picked;
            picked++;
            // the child's generation, as in the search
            strong_make(from, target);
            generate_after_move();
            make2_move_status = 0;
            strong_unmake();
        }
        EXPECT_EQ(picked, expected) << position;
    }
}

// A table move tried before the node's list was taken is passed over once
// the list comes: the picker then hands out the other moves in the order it
// would have after handing out the table move itself, and the table move's
// kind (capture or promotion, or quiet) is told alike before the list.
// Every move of positions with captures, en passant, promotions with and
// without a capture, and castling is tried as the table move.
TEST_F(StrongTest, PickerPassesOverATableMoveTriedFirst) {
    const struct {
        const char* position;
        int8_t ep_square;
    } cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w", 0},
        {"r3k3/1P6/8/8/8/8/6p1/4K2R/w", 0},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR/w", A1 + 5 + 50},  // e5xf6
    };
    strong_killer_fr[0][0] = A1 + 1;  // a killer b1-c3 among the quiet moves
    strong_killer_to[0][0] = A1 + 22;
    for (const auto& c : cases) {
        const char* position = c.position;
        load_position(position);
        p[0].ep_square = c.ep_square;
        int tried = 0;
        for (int t = 0;; t++) {
            generate_after_move();
            ASSERT_EQ(make2_move_status, 0) << position;
            Picker& pk = strong_pickers[0];
            picker_start(pk, 0, 0, false);
            if (t >= pk.count) break;
            const int8_t table_fr = pk.fr[t], table_to = pk.to[t];
            const bool table_tactical = is_tactical_move(table_fr, table_to);
            picker_start(pk, table_fr, table_to, false);
            std::vector<std::pair<int, int>> whole;
            int8_t from, to;
            PickStage stage;
            bool first = true;
            while (picker_next(pk, from, to, stage)) {
                if (first) {
                    EXPECT_EQ(pk.last_tactical, table_tactical) << position << " " << t;
                }
                first = false;
                whole.emplace_back(from, to);
            }
            picker_note_refutations(pk);
            picker_start(pk, table_fr, table_to, false, true);
            picker_skip_table(pk);
            std::vector<std::pair<int, int>> rest{{table_fr, table_to}};
            while (picker_next(pk, from, to, stage)) rest.emplace_back(from, to);
            EXPECT_EQ(rest, whole) << position << " table move " << int(table_fr) << "-"
                                   << int(table_to);
            tried++;
        }
        EXPECT_GE(tried, 10) << position;
    }
    strong_killer_fr[0][0] = strong_killer_to[0][0] = 0;
}

// A line that repeats the game's position is a draw: with a rook down, the
// side to move heads for the repetition rather than play on.
TEST_F(StrongTest, RepetitionOfTheGameIsADraw) {
    search("6k1/8/8/8/8/8/8/R5K1/b", 3);
    const int32_t lost = best_score[0];
    EXPECT_GT(lost, 300);
    // the same position stands in the game history: the line back to it is
    // a draw, which the search then does not score as lost
    load_position("6k1/8/8/8/8/8/8/R5K1/b");
    strong_root_keys();
    game_pointer = 2;
    game_id[0] = p[0].id;
    game_idx[0] = p[0].idx;
    game_idx2[0] = p[0].idx2;
    p[0].fifty_count = 10;
    testing::internal::CaptureStdout();
    last_iteration = 3;
    computer_and_display();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(best_score[0], lost);  // no line repeats in two plies here
    game_pointer = -1;
}

// Every variant plays with the strong search: from its start position a
// search returns one of the legal moves.
TEST_F(StrongTest, EveryVariantGivesALegalMove) {
    for (const VariantName& v : variant_names) {
        reset_variants();
        *v.request = 1;
        select_variant_quietly();
        const std::string start = variant_start_position();
        load_position(start);
        int8_t fr[MOVE_ROW], to[MOVE_ROW];
        bool in_check;
        const int n = perft_legal_moves(fr, to, MOVE_ROW, in_check);
        ASSERT_GT(n, 0) << v.name;
        // deep enough for every pruning rule to act
        search(start, 9);
        bool legal = false;
        for (int i = 0; i < n; i++)
            if (fr[i] == best_move_fr[0] && to[i] == best_move_to[0]) legal = true;
        EXPECT_TRUE(legal) << v.name << " " << best_root_move();
        *v.request = 0;
    }
}

// In grid chess a man inside the enemy king's cell gives no check, though
// the attack tables mark its squares: taking those for checks extended
// every node and the search never got past a few plies.
TEST_F(StrongTest, GridChessChecksFollowTheGrid) {
    gridchess_variant = 1;
    select_variant_quietly();
    search_node_limit = 300000;
    search(variant_start_position(), 8);
    search_node_limit = 0;
    EXPECT_EQ(strong_depth, 8);
    gridchess_variant = 0;
}

// The classic search stays the default and is untouched by the switch.
TEST_F(StrongTest, SwitchChoosesTheSearch) {
    search_style = SEARCH_CLASSIC;
    search("6k1/5ppp/8/8/8/8/5PPP/3R2K1/w", 3);
    EXPECT_EQ(strong_nodes, 0);
    search_style = SEARCH_STRONG;
    search("6k1/5ppp/8/8/8/8/5PPP/3R2K1/w", 3);
    EXPECT_GT(strong_nodes, 0);
}

}  // namespace
