// The strong search: iterative deepening, aspiration windows, a
// principal-variation search and quiescence.
#include "strong/search.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/protocol.h"
#include "engine/uci.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "eval/patterns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/see.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/pv.h"
#include "search/search.h"
#include "settings/settings.h"
#include "strong/knowledge.h"
#include "strong/make.h"
#include "strong/picker.h"
#include "strong/table.h"
#include "timecontrol/clock.h"

// clang-format off
static constexpr StrongParams DEFAULT_PARAMS = {
    25,      // aspiration
    1, 2,    // null move, its least depth
    1,       // late-move reductions
    1, 150,  // futility, margin
    1, 120,  // reverse futility, margin
    1,       // late-move pruning
    1,       // check extension
    1, 200,  // quiescence exchange pruning, delta margin
    1,       // internal iterative reduction
    1,       // exchange pruning of captures near the leaves
    1,       // table in quiescence
    300,     // razoring margin
    8,       // singular extension, its least depth
};
// clang-format on

StrongParams strong_params = DEFAULT_PARAMS;
double strong_nodes = 0;
int strong_depth = 0;
int8_t strong_pv_fr[MAXPLY], strong_pv_to[MAXPLY];
int strong_pv_length = 0;

// ---- search state -------------------------------------------------------------

static bool stopped;             // the search must end now
static double start_cs;          // clock at the start
static double optimum_cs;        // the time the move should take, -1 none
static double hard_cs;           // the time it may never pass, -1 none
static double next_poll_nodes;   // node count of the next look at clock and input
static int8_t root_fr, root_to;  // best root move so far
static int32_t root_score;
static int8_t root_list_fr[MOVE_ROW], root_list_to[MOVE_ROW];
static int root_list_count;
static int root_depth;                   // the iteration in progress
static int root_moves_searched;          // root moves begun in this iteration
static int8_t root_now_fr, root_now_to;  // the root move being searched

// Triangular principal-variation table.
static int8_t pv_fr[MAXPLY][MAXPLY], pv_to[MAXPLY][MAXPLY];
static int pv_len[MAXPLY];

static uint8_t lmr_table[64][64];

static constexpr int POLL_NODES = 1024;
static constexpr int LMP_MOVES[5] = {0, 8, 14, 22, 32};  // quiet moves kept at depth 1..4

static bool lmr_table_ready = false;  // (its small entries are 0: no marker there)

// Static evaluation of each ply's node on the current line (side to move
// there), NO_EVAL in check: a node whose value rose since the same side's
// last move is "improving", and is pruned and reduced less.
static constexpr int32_t NO_EVAL = -STRONG_INFINITE;
static int32_t line_eval[MAXPLY];

// The move a singular test leaves out at its ply (from 0: none).
static int8_t excluded_fr[MAXPLY], excluded_to[MAXPLY];

static void init_lmr_table() {
    lmr_table_ready = true;
    for (int d = 1; d < 64; d++)
        for (int m = 1; m < 64; m++)
            lmr_table[d][m] = static_cast<uint8_t>(0.6 + std::log(d) * std::log(m) / 2.2);
}

// ---- clock and input ------------------------------------------------------------

static void poll() {
    next_poll_nodes = strong_nodes + POLL_NODES;
    if (search_node_limit > 0 && strong_nodes >= search_node_limit) stopped = true;
    const double used = henttid() - start_cs;
    if (hard_cs >= 0 && used >= hard_cs) stopped = true;
    if (optimum_cs >= 0 && used >= 2.5 * optimum_cs) stopped = true;
    if (uci_search && uci_poll_search()) stopped = true;
    if (xboard != 0 && !uci_mode && dummy_search != 1 && analyze_on == 1) {
        // an analysis answers "." and ends on any other line, which the
        // command loop then answers (a move starts a new analysis)
        while (take_waiting_line("."))
            print_analysis_line(used, strong_nodes, root_depth,
                                root_list_count - root_moves_searched, root_list_count, root_now_fr,
                                root_now_to);
        // (input from a file is not live: it waits whenever it is not at its end)
        if (front_end_input() != FrontEndInput::NONE || bioskey() != 0) {
            stopped = true;
            keyboard_stop = 1;  // the analysis goes on once the line is answered
        }
    } else if (xboard != 0 && !uci_mode && dummy_search != 1) {
        const FrontEndInput waiting = front_end_input();
        if (waiting == FrontEndInput::QUIT && analyze_on == 0) quit_program(0);
        if (waiting == FrontEndInput::GONE ||
            (waiting == FrontEndInput::MOVE_NOW && analyze_on == 0))
            stopped = true;
    } else if (xboard == 0 && !uci_mode && dummy_search != 1 && root_depth >= 3) {
        // at the console the stop key ends the search from its third
        // iteration on, as it does the classic search's
        if (bioskey() != 0 && take_stop_key()) {
            stopped = true;
            keyboard_stop = 1;
        }
    }
}

// ---- node helpers ---------------------------------------------------------------

static bool white_to_move() {
    return wh_bl > 0;
}

// Whether the evaluation reads the position alone, not the move lists of
// the line (it counts their moves when the clock is short or a test mode
// asks): then this search caches evaluations, and a quiescence node lists
// only its captures and promotions.
static bool plain_eval;

// [ply]: the node's generation waits until the node needs it.
static bool generation_pending[MAXPLY];
// [ply]: the node's list holds only its captures and promotions, all that
// quiescence asks of a node not in check.
static bool tactical_list[MAXPLY];
// Generations so far, and the number of the node's own at each ply: the
// attack tables describe the node at `ply` while the two are equal.
static uint32_t generation_count;
static uint32_t generation_of[MAXPLY];

// Generates the node after a move; false when the move let the king be taken.
// `tactical`: a node not in check gets only its captures and promotions
// (with a plain evaluation).
static bool generate_node(bool& in_check, bool tactical = false) {
    generation_pending[ply] = false;
    generation_of[ply] = ++generation_count;
    // the check comes from the attack pass of the side that moved, which
    // follows every variant's rules (in grid chess nothing takes inside its
    // own cell, though the attack tables mark those squares)
    tactical = tactical && plain_eval;
    const int8_t check = generate_after_move(tactical);
    if (make2_move_status == 1) {
        make2_move_status = 0;
        return false;
    }
    in_check = check != 0;
    tactical_list[ply] = tactical && !in_check;
    king_in_check[ply] = in_check ? 1 : 0;
    ply_1 = static_cast<int8_t>(ply - 1);
    return true;
}

// A node made without its generation, with the check state it is known to
// have.
static void defer_generation(bool in_check) {
    generation_pending[ply] = true;
    king_in_check[ply] = in_check ? 1 : 0;
}

// Whether a child's generation has replaced the node's attack tables.
static bool tables_replaced() {
    return !generation_pending[ply] && generation_of[ply] != generation_count;
}

// A node searched again: it is generated again when its tables were
// replaced, for the picker values its captures and castlings by them.
static void prepare_research() {
    if (tables_replaced()) generation_pending[ply] = true;
}

// The generation of a deferred node; false when the position turns out to
// let the side to move take the king (only a false table match does that).
// `tactical`: quiescence's captures and promotions are enough.
static bool complete_generation(bool tactical = false) {
    if (!generation_pending[ply]) return true;
    bool in_check;
    return generate_node(in_check, tactical);
}

// Makes the move; false (and taken back) when it lets the own king be taken.
// A position the table holds was reached by a legal move before, and its
// entry tells the check: such a node is generated only when it needs its
// moves or its evaluation, so a table cut-off costs no generation. So is a
// position in the evaluation cache, which holds only legal positions not in
// check. The root's moves are always proven by the generator.
// `tactical`: the child is a quiescence node.
static bool make_legal(int8_t from, int8_t to, bool& in_check, bool tactical = false) {
    // the child's slot is on its way while the move is made (a promotion,
    // castling or capture en passant may ask for another slot)
    if (ply > 0 && to <= H8) strong_tt_prefetch(hashkey_idx_after(ply, from, to));
    strong_make(from, to);
    if (ply > 1) {
        const StrongEntry* e = strong_tt_probe();
        if (e != nullptr) {
            in_check = e->eval == EVAL_IN_CHECK;
            defer_generation(in_check);
            return true;
        }
        int32_t eval;
        if (plain_eval && strong_eval_probe(eval)) {
            in_check = false;
            defer_generation(false);
            return true;
        }
    }
    if (generate_node(in_check, tactical)) return true;
    strong_unmake();
    return false;
}

// Whether the node's evaluation depends on its position alone. After a
// check deep in the line the evaluation may halve its value for a run of
// checks, which the line decides: such a node does not use the cache.
static bool eval_of_position() {
    return plain_eval && (ply <= 4 || king_in_check[ply - 1] == 0);
}

// The evaluation keeps each side's queen list higher square first.
static void order_queens(int8_t* queens) {
    if (queens[1] > queens[0]) {
        const int8_t q = queens[0];
        queens[0] = queens[1];
        queens[1] = q;
    }
}

// The node's evaluation from the cache, without its generation. The queen
// lists are ordered as the evaluation would leave them, so that the later
// generations list the moves in the same order.
static bool cached_eval(int32_t& eval) {
    if (!eval_of_position() || !strong_eval_probe(eval)) return false;
    order_queens(piliwq);
    order_queens(pilibq);
    return true;
}

// Static evaluation for the side to move, of the generated node. Every
// call is a node of its own to the evaluation (its memo of the last node
// would answer a node at the last ply with its parent's value).
static int32_t evaluate() {
    tv_nodes = strong_nodes;
    tv_nodes_old = -1.0;
    const int32_t v = with_strong_knowledge(vurdering());
    const int32_t own = white_to_move() ? v : -v;
    if (eval_of_position()) strong_eval_store(own);
    return own;
}

// The score of a draw for the side to move (the engine's draw score is White's).
static int32_t draw_value() {
    return white_to_move() ? draw_score : -draw_score;
}

// The same position earlier in the line or in the game, within the
// moves since the last capture or pawn move.
static bool repetition() {
    const PlyRecord& r = p[ply];
    for (int k = ply - 2; k >= ply - r.fifty_count; k -= 2) {
        uint32_t id, idx, idx2;
        if (k >= 0) {
            if (k < ply - 1 && p[k + 1].nullmove_ply == 1) return false;
            id = p[k].id;
            idx = p[k].idx;
            idx2 = p[k].idx2;
        } else {
            const int g = game_pointer + k;
            if (g < 0) return false;
            id = game_id[g];
            idx = game_idx[g];
            idx2 = game_idx2[g];
        }
        if (id == r.id && idx == r.idx && idx2 == r.idx2) return true;
    }
    return false;
}

// Game ends decided by the move just made: a variant's win, or a draw by
// material. True with `score` (side to move) when the node ends.
static bool rule_end(int32_t& score) {
    const BoardUndo& u = strong_undo[ply];
    if (chess_variant == VARIANT_ROOKSQUARE) {
        const bool white_wins = is_white_man(sq[A8]) || is_white_man(sq[H8]);
        const bool black_wins = is_black_man(sq[A1]) || is_black_man(sq[H1]);
        if (white_wins || black_wins) {
            // the side that reached the corner has just moved
            score = -(STRONG_MATE - ply);
            return true;
        }
    }
    if (var_extinct != 0 && chess_variant == VARIANT_EXTINCT && is_man(u.captured) &&
        extinct_mate() != 0) {
        score = -(STRONG_MATE - ply);
        return true;
    }
    if (variant == 0 && is_man(u.captured) && dead_draw() == 1) {
        score = draw_value();
        return true;
    }
    return false;
}

// Null move only where passing cannot be the best move: not in extinction
// chess (every kind is a king there, and threats to the last man of a kind
// are all that counts), and only with a man beside the pawns (in shatranj a
// rook or more, as its minor men are too weak to hold off zugzwang).
static bool null_move_allowed() {
    if (chess_variant == VARIANT_EXTINCT) return false;
    const int32_t own = white_to_move() ? w_materiel[ply] : b_materiel[ply];
    const int pawns = white_to_move() ? piliwp[PILI_COUNT] : pilibp[PILI_COUNT];
    const int32_t pieces = own - men_value[KING] - pawns * men_value[PAWN];
    if (chess_variant == VARIANT_SHATRANJ) return pieces >= men_value[ROOK];
    return pieces > 0;
}

// Whether the live descriptor of `kind` rides along `step`.
static bool rides_along(const int8_t* descriptor, int step) {
    if (descriptor[0] != RIDER) return false;
    for (int i = 1; descriptor[i] != DESC_END; i++)
        if (descriptor[i] == step) return true;
    return false;
}

// A man leaving `from` (and not staying on the line) uncovers a rider of
// its side that then sees the enemy king.
static bool uncovers_check(int8_t from, int8_t to) {
    const int8_t king_square = wh_bl > 0 ? sqbk : sqwk;
    const int d = tab_dir[from][king_square];
    if (d == 0 || d == 21) return false;
    const int along = tab_dir[from][to];
    if (along == d || along == -d) return false;
    for (int s = from + d; s != king_square; s += d)
        if (sq[s] != EMPTY) return false;
    int s = from - d;
    while (sq[s] == EMPTY) s -= d;
    const int8_t man = sq[s];
    if (!is_man(man) || (man > 0) != (wh_bl > 0)) return false;
    const int kind = man > 0 ? man : -man;
    return (kind == QUEEN && rides_along(queen, -d)) || (kind == ROOK && rides_along(rook, -d)) ||
           (kind == BISHOP && rides_along(bishop, -d));
}

// Before the move is made: whether it may give check. Promotions,
// castlings and captures en passant count as checks, the rest is the check
// test of the move generator's tables and the uncovered line.
static bool may_give_check(int8_t from, int8_t to) {
    if (to > H8) return true;
    const int8_t man = sq[from];
    if (man == wh_bl * KING && (to - from == 2 || from - to == 2 || to - from == 3)) return true;
    if (man == wh_bl * PAWN && sq[to] == EMPTY && (to - from) % 10 != 0) return true;
    return is_move_a_check(from, to) != 0 || uncovers_check(from, to);
}

static void pv_start() {
    pv_len[ply] = 0;
}

static void pv_update(int8_t from, int8_t to) {
    pv_fr[ply][0] = from;
    pv_to[ply][0] = to;
    const int child = ply + 1 < MAXPLY ? pv_len[ply + 1] : 0;
    for (int k = 0; k < child && k + 1 < MAXPLY; k++) {
        pv_fr[ply][k + 1] = pv_fr[ply + 1][k];
        pv_to[ply][k + 1] = pv_to[ply + 1][k];
    }
    pv_len[ply] = child + 1 < MAXPLY ? child + 1 : MAXPLY - 1;
}

// ---- quiescence ---------------------------------------------------------------

// Outside the endings the evaluation nearly always stays within this of the
// material balance: in quiescence a balance that far above beta stands pat
// on it, and one that far below alpha stands in for the evaluation while
// the captures are tried. Either way the evaluation is not computed.
static constexpr int32_t LAZY_MARGIN = 200;

// The material balance for the side to move, where it bounds the evaluation:
// a plain evaluation with at least half the men of the start on the board.
static bool material_decides(int32_t& material) {
    if (!plain_eval || w_materiel[ply] + b_materiel[ply] - two_kings < startmateriel / 2)
        return false;
    material =
        white_to_move() ? w_materiel[ply] - b_materiel[ply] : b_materiel[ply] - w_materiel[ply];
    return true;
}

static int32_t quiescence(int32_t alpha, int32_t beta, bool in_check) {
    strong_nodes++;
    pv_start();
    if (strong_nodes >= next_poll_nodes) poll();
    if (stopped) return 0;
    if (ply >= STRONG_MAX_PLY) {
        if (!complete_generation()) return STRONG_MATE - ply;
        return in_check ? 0 : evaluate();
    }

    int8_t table_fr = 0, table_to = 0;
    int32_t stand = 0;
    bool have_eval = false;
    if (strong_params.qsearch_table) {
        const StrongEntry* e = strong_tt_probe();
        if (e != nullptr) {
            const int32_t s = strong_score_from_tt(e->score, ply);
            const uint8_t bound = e->bound & 3;
            if (bound == BOUND_EXACT || (bound == BOUND_LOWER && s >= beta) ||
                (bound == BOUND_UPPER && s <= alpha))
                return s;
            table_fr = e->from;
            table_to = e->to;
            stand = e->eval;
            have_eval = !in_check && e->eval != EVAL_UNKNOWN;
        }
    }
    // a stand-pat on the table's evaluation needs no generation
    const int32_t alpha_start = alpha;
    int32_t best = -STRONG_MATE + ply;
    int8_t best_fr = 0, best_to = 0;
    bool lazy = false;  // stand is the material balance, not the evaluation
    if (!in_check) {
        if (!have_eval && !cached_eval(stand)) {
            if (!complete_generation(true)) return STRONG_MATE - ply;
            int32_t material;
            if (material_decides(material)) {
                if (material - LAZY_MARGIN >= beta) {
                    if (strong_params.qsearch_table)
                        strong_tt_store(material, EVAL_UNKNOWN, 0, BOUND_LOWER, 0, 0);
                    return material;
                }
                // far below alpha the balance stands in for the evaluation,
                // in the captures' pruning and as the node's own value
                if (material + LAZY_MARGIN <= alpha) {
                    stand = material;
                    lazy = true;
                }
            }
            if (!lazy) stand = evaluate();
        }
        if (stand >= beta) {
            if (strong_params.qsearch_table && !have_eval)
                strong_tt_store(stand, stand, 0, BOUND_LOWER, 0, 0);
            return stand;
        }
        if (stand > alpha) alpha = stand;
        best = stand;
    }
    if (!complete_generation(true)) return STRONG_MATE - ply;
    Picker& pk = strong_pickers[ply];
    assert(!tables_replaced());  // the picker values moves by the node's tables
    picker_start(pk, table_fr, table_to, !in_check);
    int8_t from, to;
    PickStage stage;
    int legal = 0;
    while (picker_next(pk, from, to, stage)) {
        if (!in_check) {
            // Exchange pruning: a capture that loses material, or one that
            // cannot bring the score back to alpha, is not tried.
            if (strong_params.qsearch_see && stage == PickStage::BAD_CAPTURES) break;
            if (strong_params.delta_margin > 0 && stage == PickStage::GOOD_CAPTURES &&
                stand + pk.last_value + strong_params.delta_margin <= alpha)
                continue;
        }
        bool child_check;
        if (!make_legal(from, to, child_check, true)) continue;
        legal++;
        const int32_t score = -quiescence(-beta, -alpha, child_check);
        strong_unmake();
        if (stopped) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                best_fr = from;
                best_to = to;
                pv_update(from, to);
                if (score >= beta) break;
            }
        }
    }
    if (in_check && legal == 0) return -STRONG_MATE + ply;
    if (strong_params.qsearch_table) {
        const uint8_t bound = best >= beta                    ? BOUND_LOWER
                              : best > alpha_start && best_fr ? BOUND_EXACT
                                                              : BOUND_UPPER;
        const int32_t eval = in_check ? EVAL_IN_CHECK : lazy ? EVAL_UNKNOWN : stand;
        strong_tt_store(best, eval, 0, bound, best_fr, best_to);
    }
    return best;
}

// ---- the node -------------------------------------------------------------------

static bool has_legal_move() {
    Picker& pk = strong_pickers[ply];
    assert(!tables_replaced());  // the picker values moves by the node's tables
    picker_start(pk, 0, 0, false);
    int8_t from, to;
    PickStage stage;
    while (picker_next(pk, from, to, stage)) {
        bool check;
        if (!make_legal(from, to, check)) continue;
        strong_unmake();
        return true;
    }
    return false;
}

// Whether the table's move can be made here: an own man moves, onto a
// square of the board without an own man, or a pawn is promoted. (The
// table's keys confirm the position; this guards the board against a
// false match.)
static bool own_list_move(int8_t from, int8_t to) {
    const int8_t man = sq[from];
    if (!is_man(man) || (man > 0) != white_to_move()) return false;
    if (to > H8) return man == wh_bl * PAWN;
    const int8_t target = sq[to];
    return target == EMPTY || (is_man(target) && (target > 0) != white_to_move());
}

// The node's list after its table move was tried first: the node is
// generated and its list taken as they would have been before that move,
// with the men's lists in the order they had then (a capture made and
// taken back reorders them, and the generation lists the moves in their
// order); then the lists are left as the move's search left them, as they
// would be after it. False when the position lets the king be taken.
static bool list_after_table_move(Picker& pk, const ManLists& lists_before, int8_t table_fr,
                                  int8_t table_to) {
    ManLists lists_after;
    save_man_lists(lists_after);
    restore_man_lists(lists_before);
    if (!complete_generation()) return false;
    picker_start(pk, table_fr, table_to, false, true);
    picker_skip_table(pk);
    restore_man_lists(lists_after);
    return true;
}

// The alpha-beta search of the node at `ply`, generated already; `depth`
// in plies, scores for the side to move.
static int32_t search_node(int32_t alpha, int32_t beta, int depth, bool in_check, bool null_ok) {
    const bool pv_node = beta - alpha > 1;
    const bool root = ply == 0;
    pv_start();

    // draws and game ends
    if (!root) {
        int32_t end_score;
        if (rule_end(end_score)) return end_score;
        if (repetition()) return draw_value();
        if (p[ply].fifty_count >= 100) {
            if (!in_check) return draw_value();
            if (!complete_generation()) return STRONG_MATE - ply;
            if (has_legal_move()) return draw_value();
        }
        if (ply >= STRONG_MAX_PLY) {
            if (!complete_generation()) return STRONG_MATE - ply;
            return in_check ? 0 : evaluate();
        }

        // mate-distance pruning
        if (alpha < -STRONG_MATE + ply) alpha = -STRONG_MATE + ply;
        if (beta > STRONG_MATE - ply - 1) beta = STRONG_MATE - ply - 1;
        if (alpha >= beta) return alpha;
    }

    // check extension
    if (in_check && strong_params.check_extension) depth++;
    if (depth <= 0) return quiescence(alpha, beta, in_check);

    strong_nodes++;
    if (strong_nodes >= next_poll_nodes) poll();
    if (stopped) return 0;

    // table
    int8_t table_fr = 0, table_to = 0;
    int32_t eval = 0;
    bool have_eval = false;
    // a singular test searches this node without its table move: the
    // table's entry belongs to the whole node, so it neither reads nor writes it
    const bool excluding = excluded_fr[ply] != 0;
    int32_t tt_score = 0;
    int tt_depth = -1;
    uint8_t tt_bound = BOUND_NONE;
    const StrongEntry* e = excluding ? nullptr : strong_tt_probe();
    if (e != nullptr) {
        table_fr = e->from;
        table_to = e->to;
        const int32_t s = strong_score_from_tt(e->score, ply);
        const uint8_t bound = e->bound & 3;
        tt_score = s;
        tt_depth = e->depth;
        tt_bound = bound;
        if (!pv_node && e->depth >= depth &&
            (bound == BOUND_EXACT || (bound == BOUND_LOWER && s >= beta) ||
             (bound == BOUND_UPPER && s <= alpha)))
            return s;
        if (!in_check && e->eval != EVAL_UNKNOWN) {
            eval = e->eval;
            have_eval = true;
        }
    }
    // the generation waits while the table's evaluation can still cut the
    // node off (reverse futility, null move)
    if (excluding) {
        eval = line_eval[ply];
        have_eval = true;
    }
    if (!in_check && !have_eval && !cached_eval(eval)) {
        if (!complete_generation()) return STRONG_MATE - ply;
        eval = evaluate();
    }
    line_eval[ply] = in_check ? NO_EVAL : eval;
    // improving: above the side's eval two plies up (four when that node
    // was in check); with no earlier eval on the line it counts as improving
    bool improving = false;
    if (!in_check) {
        const int32_t before = ply >= 2 && line_eval[ply - 2] != NO_EVAL ? line_eval[ply - 2]
                               : ply >= 4                                ? line_eval[ply - 4]
                                                                         : NO_EVAL;
        improving = before == NO_EVAL || eval > before;
    }

    // Internal iterative reduction: without a table move the node is
    // probably new to the search, and a shallower look orders it first
    if (strong_params.iir && depth >= 4 && table_fr == 0 && !excluding) depth--;

    if (!pv_node && !in_check && !excluding) {
        // Reverse futility: far above beta with little depth left
        if (strong_params.reverse_futility && depth <= 6 &&
            eval - strong_params.rfp_margin * (depth - (improving ? 1 : 0)) >= beta &&
            eval < STRONG_MATE_BOUND)
            return eval;

        // Razoring: far below alpha near the leaves, quiescence decides
        if (strong_params.razor_margin > 0 && depth <= 2 &&
            eval + strong_params.razor_margin * depth < alpha) {
            const int32_t score = quiescence(alpha, alpha + 1, false);
            if (stopped) return 0;
            if (score <= alpha) return score;
        }

        // Null move pruning
        if (strong_params.null_move && null_ok && depth >= strong_params.null_min_depth &&
            eval >= beta && null_move_allowed()) {
            // the further above beta, the larger the reduction
            const int32_t above = (eval - beta) / 200;
            const int R = 3 + depth / 6 + (above < 3 ? above : 3);
            // the side that passes gives no check, or this node could not be
            // legal: the child is generated only when it needs it
            strong_make_null();
            defer_generation(false);
            const int32_t score = -search_node(-beta, -beta + 1, depth - 1 - R, false, false);
            strong_unmake_null();
            if (stopped) return 0;
            if (score >= beta) return score >= STRONG_MATE_BOUND ? beta : score;
        }
    }

    const int32_t alpha_start = alpha;
    int32_t best = -STRONG_INFINITE;
    int8_t best_fr = 0, best_to = 0;
    int8_t quiet_fr[MOVE_ROW], quiet_to[MOVE_ROW];
    int quiets = 0, legal = 0;

    // A node still waiting for its generation (its table entry told the
    // check and the evaluation) tries the table move before it is
    // generated: a cut-off by that move then costs no generation, and the
    // child's own generation tells whether the move was legal. (Not where
    // a singular test may need the node's moves first.)
    Picker& pk = strong_pickers[ply];
    int table_first = 0;  // 1: the table move comes first; 2: it came, the list is due
    ManLists lists_before;
    if (generation_pending[ply] && table_fr != 0 && !excluding &&
        (strong_params.singular_depth == 0 || depth < strong_params.singular_depth) &&
        own_list_move(table_fr, table_to)) {
        table_first = 1;
        save_man_lists(lists_before);
        picker_note_refutations(pk);
    } else if (!complete_generation()) {
        return STRONG_MATE - ply;
    }

    // Singular extension: when every other move falls well short of the
    // table move's score, that move is searched a ply deeper; when even
    // the others reach beta, the node is cut (several moves refute it)
    bool singular = false;
    if (strong_params.singular_depth > 0 && !root && !excluding && !in_check &&
        depth >= strong_params.singular_depth && table_fr != 0 && tt_depth >= depth - 3 &&
        (tt_bound & BOUND_LOWER) != 0 && tt_score > -STRONG_MATE_BOUND &&
        tt_score < STRONG_MATE_BOUND && ply < 2 * root_depth) {
        const int32_t singular_beta = tt_score - 2 * depth;
        excluded_fr[ply] = table_fr;
        excluded_to[ply] = table_to;
        const int32_t score =
            search_node(singular_beta - 1, singular_beta, (depth - 1) / 2, false, false);
        excluded_fr[ply] = excluded_to[ply] = 0;
        if (stopped) return 0;
        if (score < singular_beta)
            singular = true;
        else if (singular_beta >= beta)
            return singular_beta;
    }

    if (table_first == 0) {
        // a null move, a razoring look or a singular test may have left a
        // child's attack tables, and the razoring look only the captures
        if (tables_replaced() || tactical_list[ply]) {
            bool check;
            generate_node(check);
        }
        assert(!tables_replaced());  // the picker values moves by the node's tables
        picker_start(pk, table_fr, table_to, false);
    }
    int8_t from, to;
    PickStage stage;
    for (;;) {
        bool quiet_move;
        if (table_first == 1) {
            table_first = 2;
            from = table_fr;
            to = table_to;
            stage = PickStage::TABLE;
            quiet_move = !is_tactical_move(from, to);
        } else {
            if (table_first == 2) {
                table_first = 0;
                if (!list_after_table_move(pk, lists_before, table_fr, table_to))
                    return STRONG_MATE - ply;
            }
            if (!picker_next(pk, from, to, stage)) break;
            quiet_move = !pk.last_tactical;
        }
        if (excluding && from == excluded_fr[ply] && to == excluded_to[ply]) continue;
        // Pruning near the leaves, decided before the move is made: late
        // quiet moves and quiet moves that cannot lift the score to alpha
        // are left out, unless they may give check.
        const bool prunable =
            !root && !in_check && quiet_move && best > -STRONG_MATE_BOUND && legal > 0;
        if (prunable && depth <= 4 &&
            ((strong_params.late_move_pruning &&
              quiets >= (improving ? LMP_MOVES[depth] : LMP_MOVES[depth] * 2 / 3)) ||
             (strong_params.futility && depth <= 3 &&
              eval + strong_params.futility_margin * (depth + 1) <= alpha)) &&
            !may_give_check(from, to))
            continue;

        // Exchange pruning: near the leaves a capture that loses much
        // material is left out
        if (strong_params.see_pruning && !root && !in_check && stage == PickStage::BAD_CAPTURES &&
            depth <= 3 && best > -STRONG_MATE_BOUND && pk.last_value < -100 * depth)
            continue;

        // at depth 1 every child is a quiescence node (one in check is
        // generated in full all the same)
        bool gives_check;
        if (!make_legal(from, to, gives_check, depth == 1)) continue;
        legal++;
        if (root) {
            root_moves_searched = legal;
            root_now_fr = from;
            root_now_to = to;
        }

        if (quiet_move && quiets < MOVE_ROW) {
            quiet_fr[quiets] = from;
            quiet_to[quiets] = to;
            quiets++;
        }

        int32_t score;
        if (legal == 1) {
            const int extension = singular && from == table_fr && to == table_to ? 1 : 0;
            score = -search_node(-beta, -alpha, depth - 1 + extension, gives_check, true);
        } else {
            // Late move reductions: quiet moves late in the order first
            // get a shallower look
            int reduction = 0;
            if (strong_params.lmr && depth >= 3 && quiet_move && !gives_check && !in_check) {
                reduction = lmr_table[depth < 63 ? depth : 63][legal < 63 ? legal : 63];
                if (pv_node) reduction--;
                if (!improving) reduction++;
                if (stage != PickStage::QUIETS) reduction--;
                // the move is on the board: the mover is the side not to move
                const int32_t h = strong_history[wh_bl > 0 ? 1 : 0][from][to];
                reduction -= h / 5000;
                if (reduction < 0) reduction = 0;
                if (reduction > depth - 2) reduction = depth - 2;
            }
            score = -search_node(-alpha - 1, -alpha, depth - 1 - reduction, gives_check, true);
            if (reduction > 0 && score > alpha) {
                prepare_research();
                score = -search_node(-alpha - 1, -alpha, depth - 1, gives_check, true);
            }
            if (pv_node && score > alpha && score < beta) {
                prepare_research();
                score = -search_node(-beta, -alpha, depth - 1, gives_check, true);
            }
        }
        strong_unmake();
        if (stopped) return 0;

        if (score > best) {
            best = score;
            if (score > alpha) {
                best_fr = from;
                best_to = to;
                alpha = score;
                pv_update(from, to);
                if (root) {
                    root_fr = from;
                    root_to = to;
                    root_score = score;
                }
                if (score >= beta) {
                    if (quiet_move) picker_reward(from, to, depth, quiet_fr, quiet_to, quiets);
                    break;
                }
            }
        }
    }

    // without its table move a singular test may find no move at all
    if (legal == 0) return excluding ? alpha : in_check ? -STRONG_MATE + ply : draw_value();
    if (best == -STRONG_INFINITE) best = alpha;  // every move was pruned

    const uint8_t bound = best >= beta         ? BOUND_LOWER
                          : best > alpha_start ? BOUND_EXACT
                                               : BOUND_UPPER;
    if (!excluding)
        strong_tt_store(best, in_check ? EVAL_IN_CHECK : eval, depth, bound, best_fr, best_to);
    return best;
}

// ---- the root -------------------------------------------------------------------

// The legal moves of the root, kept for the engine's root list.
static void list_root_moves() {
    Picker& pk = strong_pickers[0];
    assert(!tables_replaced());  // the picker values moves by the node's tables
    picker_start(pk, 0, 0, false);
    root_list_count = 0;
    for (int i = 0; i < pk.count; i++) {
        bool check;
        if (!make_legal(pk.fr[i], pk.to[i], check)) continue;
        strong_unmake();
        root_list_fr[root_list_count] = pk.fr[i];
        root_list_to[root_list_count] = pk.to[i];
        root_list_count++;
    }
}

static void publish_root_list() {
    for (int i = 0; i < root_list_count; i++) {
        move_fr[0][i] = root_list_fr[i];
        move_to[0][i] = root_list_to[i];
    }
    move_fr[0][root_list_count] = END_OF_MOVES;
    mobilitet[0] = realmoves[0] = static_cast<int8_t>(root_list_count);
    move_pointer[0] = 0;
}

// The root position set up for the generator, the keys and the evaluation.
static bool set_up_root(bool& in_check) {
    for (int s = A1; s <= H8; s++) {
        sq_avoid_check[s] = 0;
        attack_w_nul[s] = NO_WHITE_ATTACK;
        attack_b_nul[s] = NO_BLACK_ATTACK;
    }
    ply = 0;
    ply_1 = -1;
    make2_move_status = 0;
    prefr = 0;  // no trial move of the classic ordering stands on the board
    strong_root_keys();
    strong_undo[0] = BoardUndo{0, 0, 0, EMPTY, 0, 0, 0, 0};
    // what the evaluation reads of the search: full evaluation at every
    // ply, the side to move at the root, the opening's home men
    first_sel_ply = 100;
    start_best_score[0] = wh_bl > 0 ? -MATE_SCORE : MATE_SCORE;
    black_8 = count_black_8_row();
    random_move = 0;
    return generate_node(in_check);
}

static void print_thinking(int depth, int32_t score) {
    const double used = henttid() - start_cs;
    if (uci_search) {
        best_score[0] = wh_bl > 0 ? score : -score;
        best_move_fr[0] = root_fr;
        best_move_to[0] = root_to;
        tv_nodes = strong_nodes;
        pv_root_line(depth, best_score[0], strong_pv_fr, strong_pv_to, strong_pv_length);
        uci_info_line();
        return;
    }
    // an analysis always shows its lines
    if (xboard == 0 || (show_pv == 0 && analyze_on == 0) || dummy_search == 1) return;
    printf("%d %d %.0f %.0f", depth, score, used, strong_nodes);
    for (int k = 0; k < strong_pv_length; k++) {
        const int8_t f = strong_pv_fr[k], t = strong_pv_to[k];
        int8_t direction, man;
        if (unpack_promotion(t, direction, man)) {
            // the side of the move's man alternates along the line
            const int side = (k % 2 == 0) == (wh_bl > 0) ? 1 : -1;
            const int8_t real = static_cast<int8_t>(f + side * direction);
            printf(" %c%c%c%c%c", file_letter(f), rank_digit(f), file_letter(real),
                   rank_digit(real), "  nbrq"[man]);
        } else {
            printf(" %c%c%c%c", file_letter(f), rank_digit(f), file_letter(t), rank_digit(t));
        }
    }
    printf("\n");
    fflush(stdout);
}

// One iteration at `depth` with an aspiration window around the last score.
static int32_t search_root(int depth, int32_t last, bool in_check) {
    int32_t window = strong_params.aspiration;
    int32_t alpha = -STRONG_INFINITE, beta = STRONG_INFINITE;
    if (window > 0 && depth >= 5 && last > -STRONG_MATE_BOUND && last < STRONG_MATE_BOUND) {
        alpha = last - window;
        beta = last + window;
    }
    for (;;) {
        bool check;
        generate_node(check);
        const int32_t score = search_node(alpha, beta, depth, in_check, false);
        if (stopped) return score;
        if (score <= alpha && alpha > -STRONG_INFINITE) {
            beta = (alpha + beta) / 2;
            alpha = window > 400 ? -STRONG_INFINITE : score - window;
        } else if (score >= beta && beta < STRONG_INFINITE) {
            beta = window > 400 ? STRONG_INFINITE : score + window;
        } else {
            return score;
        }
        window *= 2;
    }
}

void strong_search() {
    if (!lmr_table_ready) init_lmr_table();
    time_allotment();
    plain_eval =
        !(gameinxmin > 0 && time_left <= gameinxlimit1) && bishoppair != 8 && bishoppair != 9;
    strong_eval_clear();
    start_cs = timemovestart = henttid();
    optimum_cs = secprmove > 0 ? secprmove * 100 / 1.7 : -1;
    hard_cs = hard_time_limit_cs();
    stopped = false;
    keyboard_stop = 0;
    strong_nodes = 0;
    next_poll_nodes = POLL_NODES;
    strong_depth = 0;
    strong_pv_length = 0;
    most_recent_best_score = 0;  // a stop from the front end finds a move to play
    strong_tt_new_search();
    std::memset(strong_killer_fr, 0, sizeof strong_killer_fr);
    std::memset(strong_killer_to, 0, sizeof strong_killer_to);

    best_move_fr[0] = best_move_to[0] = 1;
    best_score[0] = 0;
    bool in_check = false;
    if (!set_up_root(in_check)) {
        root_list_count = 0;
        publish_root_list();
        return;
    }
    list_root_moves();
    if (root_list_count == 0) {
        best_score[0] = in_check ? (wh_bl > 0 ? -MATE_SCORE : MATE_SCORE) : draw_score;
        publish_root_list();
        return;
    }
    root_fr = root_now_fr = root_list_fr[0];
    root_to = root_now_to = root_list_to[0];
    root_score = 0;

    int depth_limit = last_iteration < 1 ? 1 : last_iteration;
    if (depth_limit > STRONG_MAX_DEPTH) depth_limit = STRONG_MAX_DEPTH;
    int32_t last = 0;
    int steady = 0;  // iterations in a row that kept the best move
    for (int depth = 1; depth <= depth_limit; depth++) {
        root_depth = depth;
        root_moves_searched = 0;
        const int8_t last_fr = root_fr, last_to = root_to;
        const int32_t score = search_root(depth, last, in_check);
        if (stopped) break;
        const int32_t fall = last - score;
        last = score;
        root_score = score;
        strong_depth = depth;
        strong_pv_length = pv_len[0];
        for (int k = 0; k < strong_pv_length; k++) {
            strong_pv_fr[k] = pv_fr[0][k];
            strong_pv_to[k] = pv_to[0][k];
        }
        if (strong_pv_length > 0) {
            root_fr = strong_pv_fr[0];
            root_to = strong_pv_to[0];
        }
        print_thinking(depth, score);
        steady = depth > 1 && root_fr == last_fr && root_to == last_to ? steady + 1 : 0;
        // a mate found needs no deeper look; one legal move no look at all
        if (score > STRONG_MATE_BOUND && STRONG_MATE - score <= depth) break;
        if (score < -STRONG_MATE_BOUND && STRONG_MATE + score <= depth) break;
        const double used = henttid() - start_cs;
        // a best move that changed lately or a falling score earns more
        // time for the next iteration, a long-kept one less
        double share = steady == 0 ? 0.9 : steady == 1 ? 0.7 : steady < 4 ? 0.6 : 0.45;
        if (depth >= 5 && fall > 30) share *= 1.4;
        if (optimum_cs >= 0 && (root_list_count == 1 || used >= share * optimum_cs)) break;
        if (hard_cs >= 0 && used >= hard_cs / 2) break;
    }

    ply = 0;
    best_move_fr[0] = root_fr;
    best_move_to[0] = root_to;
    best_score[0] = wh_bl > 0 ? root_score : -root_score;
    most_recent_best_score = best_score[0];
    it_out = strong_depth > 0 ? strong_depth : 1;
    tv_nodes = strong_nodes;
    // the line reported with the move: no depth or score before an iteration ended
    if (strong_depth > 0)
        pv_root_line(strong_depth, best_score[0], strong_pv_fr, strong_pv_to, strong_pv_length);
    else
        pv_root_single(root_fr, root_to, 0, 0);
    publish_root_list();
}

void reset_strong() {
    strong_params = DEFAULT_PARAMS;
    strong_tt_clear();
    reset_picker();
    strong_nodes = 0;
    strong_depth = 0;
    strong_pv_length = 0;
}
