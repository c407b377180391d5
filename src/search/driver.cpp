// The search driver: computer_and_display.
//
// Iterative deepening from depth 1 to the brute-force depth. Each iteration
// walks the game tree with the explicit ply stack: take the next move of the
// current ply, make it, and by what make_move reports expand the new node,
// evaluate it as a leaf, or back its score up and take it back. A ply whose
// list is exhausted is scored (mate, stalemate or its minimax value), backed
// up, and the walk climbs one ply. Nothing here recurses or allocates.
#include "search/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "book/book.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/protocol.h"
#include "engine/uci.h"
#include "eval/eval.h"
#include "eval/patterns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/preeval.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/make_move.h"
#include "search/pv.h"
#include "search/search.h"
#include "search/unmake.h"
#include "settings/settings.h"
#include "strong/search.h"
#include "timecontrol/clock.h"

int32_t check_search = 0;
int32_t always = 1;
double easymove_factor = 0.5;
int32_t most_recent_best_score = 0;
int32_t extended_search_this_iteration = 0;
int32_t time_stop = 0;
uint8_t aspiration = ASPIRATION_ROOT_TESTS;
int32_t q_test = 0;
int32_t mate_ply = -1;
int32_t gem_check_search = 0, gem_full_evalu = 1;
double tv_movenodes_plyzero[MOVE_ROW];
double check_time_at_nodes = 10000;
char mark_nodesstop = ' ';
int32_t score_locked[MOVE_ROW];
int32_t it_out = 0, move_out = 0;
int32_t pv_on = 0;
uint8_t full_line = 0;
int32_t matelvl_score = NO_MATE_LEVEL;
int8_t matelvl_fr = 0, matelvl_to = 0;
int32_t nbm_iteration = 0;
int32_t undonr = 0;
double search_node_limit = 0;

// swhash of the caller, put back on every way out.
static int32_t gem_swhash = 1;

// ---- root services -------------------------------------------------------------

void nulstil() {
    for (int s = A1; s <= H8; s++) sq_avoid_check[s] = 0;
    for (int s = A1; s <= H8; s++) {
        attack_w_nul[s] = NO_WHITE_ATTACK;
        attack_b_nul[s] = NO_BLACK_ATTACK;
    }
    ply = 0;
    ply_1 = -1;
    mate_ply = -1;
    wh_bl = static_cast<int8_t>(-wh_bl);
    calculate_hashkey();
    wh_bl = static_cast<int8_t>(-wh_bl);
    p[0].idx = uli_idx;
    p[0].idx2 = uli_idx2;
    p[0].id = uli_id;
}

void initialize_best_score() {
    most_recent_best_score = best_score[0];
    const int32_t sign = wh_bl > 0 ? 1 : -1;  // White to move at the root: even plies White's
    for (int i = 0; i < MAXPLY; i++) {
        const int32_t worst = i % 2 == 0 ? i - MATE_SCORE : MATE_SCORE - i;
        start_best_score[i] = sign * worst;
    }
    best_score[0] = mms[0] = start_best_score[0];
}

// Drops the root moves the ordering pass marked as not to be searched (king
// moves into attack, castling through attack): they are not legal, and the
// root list must hold only legal moves.
static void drop_unsearchable_root_moves() {
    int n = 0;
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++) {
        if (std::abs(move_value[0][i]) == NOT_SEARCHED_VALUE) continue;
        move_fr[0][n] = move_fr[0][i];
        move_to[0][n] = move_to[0][i];
        move_value[0][n] = move_value[0][i];
        move_premat[0][n] = move_premat[0][i];
        n++;
    }
    move_fr[0][n] = END_OF_MOVES;
    mobilitet[0] = static_cast<int16_t>(n);
}

void gen_moves_ply_zero() {
    ply = 0;
    move_pointer[0] = 0;
    checking_direction1 = checking_direction2 = 0;
    wh_bl = static_cast<int8_t>(-wh_bl);
    gen_moves_mode = MODE_ATTACK;
    generate_moves();
    turn_sqavoid(1);
    wh_bl = static_cast<int8_t>(-wh_bl);
    if (sel_ply_now == 1) {
        happens[16] = 'F';
        sel_ply_now = 0;
    }
    make_move_array_basis();
    if (make2_move_status == 1) {
        // The side to move can take the enemy king: no game reaches such a
        // position, and a search of it would take a king off the board.
        // It has no move, like a mate.
        make2_move_status = 0;
        move_fr[0][0] = END_OF_MOVES;
        mobilitet[0] = realmoves[0] = 0;
    }
    make_move_array_extra();
    drop_unsearchable_root_moves();
    king_in_check[0] =
        wh_bl > 0 ? (attack_b_min[sqwk] >= -7 ? 1 : 0) : (attack_w_min[sqbk] <= 7 ? 1 : 0);
    sel_delay[0] = LMR[0] = 0;
    is_this_a_sel_ply[0] = 0;
}

static void swap_entries(int8_t p_, int a, int b) {
    int8_t f = move_fr[p_][a], t = move_to[p_][a];
    move_fr[p_][a] = move_fr[p_][b];
    move_to[p_][a] = move_to[p_][b];
    move_fr[p_][b] = f;
    move_to[p_][b] = t;
    int32_t v = move_value[p_][a], m = move_premat[p_][a];
    move_value[p_][a] = move_value[p_][b];
    move_premat[p_][a] = move_premat[p_][b];
    move_value[p_][b] = v;
    move_premat[p_][b] = m;
}

// Whether the root list holds the move. A search that is not iterative
// makes its root list anew for every iteration, and the new list need not
// hold the best move of the last one (a rook or bishop promotion the first
// list had): the lookup, whose failure stops for a key, is then not made.
static bool root_list_holds(int8_t from, int8_t to) {
    for (int k = 0; k < MOVE_ROW && move_fr[0][k] != END_OF_MOVES; k++)
        if (move_fr[0][k] == from && move_to[0][k] == to) return true;
    return false;
}

void get_next_good_move() {
    const int8_t pl = ply;
    const int m = move_pointer[pl];
    bool found_previous_best = false;
    // (1, 1 is no move: the search has not found one yet)
    if (pl == 0 && m == 0 && iteration > 1 && move_fr[0][0] != END_OF_MOVES &&
        best_move_fr[0] != 1 && root_list_holds(best_move_fr[0], best_move_to[0])) {
        const int32_t k = find_move_index(best_move_fr[0], best_move_to[0]);
        if (k >= 0) {
            swap_entries(0, static_cast<int>(k), 0);
            found_previous_best = true;
        }
    }
    if (!found_previous_best && move_fr[pl][m] != END_OF_MOVES) {
        int best = m;
        if (wh_bl > 0) {
            int32_t top = -MATE_SCORE;
            for (int i = m; move_fr[pl][i] != END_OF_MOVES; i++)
                if (move_value[pl][i] > top) {
                    top = move_value[pl][i];
                    best = i;
                }
        } else {
            int32_t top = MATE_SCORE;
            for (int i = m; move_fr[pl][i] != END_OF_MOVES; i++)
                if (move_value[pl][i] < top) {
                    top = move_value[pl][i];
                    best = i;
                }
        }
        if (best > m) swap_entries(pl, best, m);
    }
    if (std::abs(move_value[pl][m]) == NOT_SEARCHED_VALUE) move_pointer[pl] = mobilitet[pl];
}

// ---- set-up --------------------------------------------------------------------

// Each piece list into descending order of square (nine bubble passes; the
// empty entries stay at the end).
static void sort_piece_lists() {
    int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                         pilibp, pilibn, pilibb, pilibr, pilibq};
    for (int8_t* list : lists)
        for (int pass = 0; pass < 9; pass++)
            for (int i = 0; i < 9; i++)
                if (list[i] < list[i + 1]) {
                    int8_t t = list[i];
                    list[i] = list[i + 1];
                    list[i + 1] = t;
                }
}

static void reset_statistics() {
    tv_nodes = 0;
    std::memset(tv_depth, 0, sizeof tv_depth);
    tv_cutoff = tv_last_ply = tv_LMR = tv_delay1 = tv_delay2 = tv_fsp_1 = 0;
    tv_pseudo_moves = tv_error = tv_pat = tv_repeat = tv_gem_movenodes = 0;
    tv_nohashhit = hashHit4ply = hashHit4plyScore = hashHitSw10 = 0;
}

// A depth ply within the rows the per-ply arrays and start scores cover.
static int8_t clamp_ply(int v) {
    return static_cast<int8_t>(v < 1 ? 1 : v > MAX_LEAF_PLY + 1 ? MAX_LEAF_PLY + 1 : v);
}

// Every search of an everplay series starts with the score of its games so far.
static void print_everplay_score() {
    if (status == STATUS_EVERPLAY)
        printf("\nEverplay score - white: %5.2f  black: %5.2f  (white %3.2f%%)", w_ever, b_ever,
               100 * w_ever / (w_ever + b_ever + 0.0001));
}

// Returns false when the search ends before its first iteration.
static bool set_up_search() {
    gem_swhash = swhash;
    if (experiment_quiet == 0) quiet_depth = 0;
    nulstil();
    matelvl_score = NO_MATE_LEVEL;
    reset_hash_statistics();
    sort_piece_lists();

    check_time_at_nodes = 10000;
    mark_nodesstop = ' ';
    black_8 = count_black_8_row();
    // under a time level: secprmove, last_iteration 48 and check_search 0
    time_allotment();
    keyboard_stop = time_stop = 0;
    print_everplay_score();

    for (int i = 0; i < START_SCORE_PLIES; i++) {
        simple_kill1_to[i] = simple_kill2_to[i] = 99;
        simple_kill1_fr[i] = simple_kill2_fr[i] = 0;
        tv_s_kill1[i] = tv_s_kill2[i] = 0;
    }
    std::memset(score_locked, 0, sizeof score_locked);
    gem_sel_vurd[0] = NO_SEL_VALUE;
    always = always_cut == 2 ? (analyze_on == 1 || last_iteration <= 3 ? 1 : 0) : always_cut;
    hdepthmin = 127;
    hdepthmax = -127;
    timemovestart = henttid();
    reset_statistics();
    gem_full_evalu = full_evalu;
    iteration = 1;
    sel_ply_now = 0;
    // A root move from the previous search must not be taken for this one's.
    best_move_fr[0] = best_move_to[0] = 1;
    pv_reset();
    // The root list is valued before an iteration sets the depth plies; the
    // ordering pass values nothing at a ply that is already the leaf.
    first_sel_ply = 1;
    last_ply = clamp_ply(1 + ant_sel_ply);

    // The first iteration runs without the table when there is time for it;
    // iteration 1 regenerates the root and restores swhash (its start),
    // while full_evalu stays 0 until iteration 1 ends.
    if (mate_search != 0 && iterativ == 1 && secprmove > 3.0) {
        swhash = 0;
        full_evalu = 0;
        sel_ply_now = 1;
        gen_moves_ply_zero();
        if (move_fr[0][0] == END_OF_MOVES) {
            full_evalu = gem_full_evalu;
            swhash = gem_swhash;
        }
    }
    initialize_best_score();
    q_test = 0;
    if (iterativ != 1 && secprmove == 0) iteration = last_iteration;
    return last_iteration >= 1;
}

// ---- iterations ----------------------------------------------------------------

static double easy_move_factor(int n) {
    if (n == 1) return 0.5;
    if (mobilitet[0] < 2 || std::abs(most_recent_best_score) > 22222) return 0.5;
    double sum = 0;
    for (int k = 0; k < mobilitet[0] && move_fr[0][k] != END_OF_MOVES; k++) {
        const int32_t d = std::abs(move_value[0][k] - most_recent_best_score);
        if (d > 75)
            sum += d + 100 < 500 ? d + 100 : 500;
        else if (d > 25)
            sum += d + 50;
        else
            sum += d;
    }
    const double f = sum / (100.0 * mobilitet[0]);
    if (n == 2) return (f + 1) / 3;
    if (n == 3) return (f + 0.5) * 0.5;
    return f;
}

static void announce_depth(int n) {
    if (discztrace > 0 && fp != nullptr)
        fprintf(fp, "\n%8.2f sec.   \nSearch to depth %d", (henttid() - timemovestart) / 100, n);
    if (gameplay == 1 && dummy_search != 1 && status != STATUS_EVERPLAY && gi != nullptr)
        fprintf(gi, "\n%8.2f sec.   \nSearch to depth %d", (henttid() - timemovestart) / 100, n);
    if ((gameplay == 1 && gameplay_info == 1 && dummy_search != 1) || run_test == 1)
        printf("\n\n Search to depth %d", n);
    if (info_out > 0) {
        printf("\n\n Search to depth %d", n);
        printf("\n    plus a %d ply extended selektive search", ant_sel_ply);
        if (it4_qdyn < 80) printf(" (plus dynamic quiet move extension)");
    }
}

enum class Start { RUN, FINISH, FINISH_QUIET };

static Start start_iteration() {
    const int n = iteration;
    const bool engine_mates =
        intern == 1 ? best_score[0] > MATE_BOUND : best_score[0] < -MATE_BOUND;
    if (engine_mates && mate_ply < n) return Start::FINISH;
    if (keyboard_stop || time_stop || q_test) return Start::FINISH;
    easymove_factor = easy_move_factor(n);
    for (int k = 0; k < MOVE_ROW; k++) tv_movenodes_plyzero[k] = 0;
    extended_search_this_iteration = 0;
    if (n == 1 || iterativ != 1) {
        sel_ply_now = 0;
        swhash = gem_swhash;
        gen_moves_ply_zero();
    }
    if (move_fr[0][0] == END_OF_MOVES) {
        iteration = static_cast<int8_t>(last_iteration + 1);
        return Start::FINISH_QUIET;
    }
    if (n >= 3 && move_fr[0][1] == END_OF_MOVES) {
        // One legal move needs no deeper search. A search that starts at
        // its last depth (not iterative) has no best move yet: it plays
        // the move at an even score.
        if (best_move_fr[0] == 1) {
            best_move_fr[0] = move_fr[0][0];
            best_move_to[0] = move_to[0][0];
            most_recent_best_score = 0;
            best_score[0] = 0;
        }
        return Start::FINISH;
    }
    initialize_best_score();
    pv_on = 1;
    full_line = 1;
    gem_check_search = check_search;
    if (n == 1) tpct_it_zero = timepctmovesofar();

    qdynamic = n == 1 ? it4_qdyn + 16 : n == 2 ? it4_qdyn + 8 : it4_qdyn;
    // A threshold of 0 or less would let every credit extend without end.
    if (qdynamic < 1) qdynamic = 1;
    first_sel_ply = clamp_ply(n);
    check_search = gem_check_search;
    int leaf = n + ant_sel_ply;
    materiel_10_0 = (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10);
    if (materiel_10_0 < 4)
        leaf += 2;
    else if (materiel_10_0 < 6)
        leaf += 1;
    last_ply = clamp_ply(leaf);
    if (first_sel_ply > last_ply) first_sel_ply = last_ply;
    gem_first_sel_ply[0] = first_sel_ply;
    gem_last_ply[0] = last_ply;
    move_pointer[0] = 0;

    if (mobilitet[0] > 2) {
        for (int k = 0; k < mobilitet[0]; k++) {
            move_pointer[0] = static_cast<int16_t>(k);
            get_next_good_move();
        }
        move_pointer[0] = 0;
    }
    announce_depth(n);
    if (dummy_search != 1 && show_pv && wh_bl == intern) {
        henttid();
        // a front end reads a line of numbers as thinking output: its own
        // lines come with each new best move
        if (!xboard) printf("\n%d %d %f %f ", n, 0, timeusedthismove, tv_nodes);
        pv_on = 0;
    }
    return Start::RUN;
}

// ---- the walk ------------------------------------------------------------------

// Ends the iteration at the root; returns true when the search goes on with
// the next one.
static bool end_of_iteration() {
    check_search = gem_check_search;
    full_evalu = gem_full_evalu;
    if (uci_search && !time_stop && !keyboard_stop) uci_info_line();
    if (run_test == 1 && iteration > 3 && exitsolfound == 1 && solution_mark == '!' &&
        solution_to != 0 && best_move_fr[0] == solution_fr && best_move_to[0] == solution_to)
        q_test = 1;
    iteration++;
    return iteration <= last_iteration;
}

// The stored entry of an exhausted node is marked (magic_number 32).
static void mark_exhausted_entry() {
    read_hash_nodes = -777;
    read_hash(p[ply].idx & static_cast<uint32_t>(hash_maxindex));
    if (hash.score_final == 1 && hash.id == p[ply].id && hash.idx == p[ply].idx &&
        hash.idx2 == p[ply].idx2) {
        hash.score_final = 78;
        write_hash(p[ply].idx & static_cast<uint32_t>(hash_maxindex));
        happens[1] = '1';
    }
}

static bool exhausted() {
    return move_fr[ply][move_pointer[ply]] == END_OF_MOVES || move_pointer[ply] >= mobilitet[ply];
}

enum class Walk { ON, NEXT_ITERATION, FINISH };

// Scores and closes exhausted plies, climbing as long as they close.
static Walk end_of_node() {
    while (exhausted()) {
        if (trace_on()) fprintf(fp, " while");
        if (ply == 0) return end_of_iteration() ? Walk::NEXT_ITERATION : Walk::FINISH;
        if (realmoves[ply] == 0) {
            if (king_in_check[ply] == 1) {
                mms[ply] = best_score[ply];
                if (trace_on()) fprintf(fp, " v=mate!");
                if (ply == 2) {
                    move_value[0][move_pointer[0]] = mms[2];
                    if (bishoppair == 26) printf(" mms[2]&mate2=%d ", mms[2]);
                }
            } else {
                tv_pat++;
                best_score[ply] = mms[ply] = draw_score;
                if (ply == 1) {
                    move_value[0][move_pointer[0]] = draw_score;
                    if (bishoppair == 26) printf(" mv[0]&stalemate2=%d ", draw_score);
                }
                if (trace_on()) fprintf(fp, " v=stalemate2");
            }
        }
        if (magic == 32) mark_exhausted_entry();
        scoretohash = mms[ply];
        if (trace_on() && move_fr[ply][move_pointer[ply]] == END_OF_MOVES)
            fprintf(fp, " movepointer=stop,sth=%d", scoretohash);
        minimax();
        if (ply > 1) evt_cut_off();
        undonr = 1;
        undo_move();
    }
    return Walk::ON;
}

// Takes an illegal move back; at the root it leaves the list for good.
static void refuse_illegal_move() {
    if (trace_on()) fprintf(fp, " pseudomove2");
    undonr = 4;
    undo_move();
    realmoves[ply]--;
    if (trace_on()) fprintf(fp, " UP#4");
    if (ply != 0) return;
    // undo_move has moved the pointer past the illegal entry; the entries
    // behind it, the end marker included, close the gap
    const int m = --move_pointer[0];
    for (int k = m; k + 1 < MOVE_ROW; k++) {
        move_fr[0][k] = move_fr[0][k + 1];
        move_to[0][k] = move_to[0][k + 1];
        move_value[0][k] = move_value[0][k + 1];
        move_premat[0][k] = move_premat[0][k + 1];
        if (move_fr[0][k] == END_OF_MOVES) break;
    }
}

// Both the new node and its parent are given up when the window left for
// the new node has narrowed to 5 points: they are stored with the average.
static bool narrow_window() {
    const int8_t q = ply;
    if (q < 2) return false;
    const int32_t a = best_score[q - 2], b = best_score[q - 1];
    if (std::abs(a - b) > 5 || std::abs(b) > 29899) return false;
    const int32_t v = (a + b) / 2;
    if (trace_on()) fprintf(fp, " ScAgree2=%d,%d", a, b);
    plus3 = 0;
    scoretohash = v;
    mms[q - 1] = v;
    undonr = 5;
    undo_move();
    scoretohash = v;
    mms[q - 2] = v;
    undonr = 6;
    undo_move();
    return true;
}

static void evaluate_leaf() {
    if (ply > last_ply) happens[0] = 'L';
    int32_t v = 0;
    int8_t rule = 0;
    if (swhash >= 10 && readsw == 1) rule = hash_leaf_rule(v);
    if (rule == 0) {
        v = vurdering2();
        plus3 = 3;
    }
    best_score[ply] = v;
    scoretohash = v;
    mms[ply] = v;
    if (ply == 1) {
        move_value[0][move_pointer[0]] = v;
        if (bishoppair == 26) printf(" mms[1]&movevalue[0](vurd)=%d ", v);
    }
    if (trace_on()) {
        fprintf(fp, " v=%d", v);
        if (rule == 1 && (hash.score_final == 4 || hash.score_final == 14)) {
            const int32_t fresh = vurdering2();
            if (fresh != v)
                fprintf(fp, " lastply-final%d and vurd %d %d ", hash.score_final, v, fresh);
        }
    }
    minimax();
    if (ply > 1) evt_cut_off();
    undonr = 3;
    undo_move();
}

bool root_has_score() {
    return most_recent_best_score != MATE_SCORE && most_recent_best_score != -MATE_SCORE;
}

// The first root move after which the side to move cannot take the king,
// made and taken back as the search does; -1 when there is none. The root
// list can still hold a king step into attack (in grid chess the attack
// table leaves those to the search), which a search that ends before it
// looked at the move must not play.
static int first_legal_root_move() {
    for (int k = 0; k < mobilitet[0] && move_fr[0][k] != END_OF_MOVES; k++) {
        move_pointer[0] = static_cast<int16_t>(k);
        make_move(move_fr[0][k], move_to[0][k], 0);
        const bool illegal = make2_move_status == 1;
        undonr = 10;
        undo_move();
        if (!illegal) return k;
    }
    return -1;
}

// The first legal root move becomes the best move; without one the root
// list is emptied (no move to play or to look up: the game is over).
// False when there is none.
static bool best_move_first_legal() {
    const int k = first_legal_root_move();
    if (k < 0) {
        move_fr[0][0] = best_move_fr[0] = best_move_to[0] = END_OF_MOVES;
        mobilitet[0] = realmoves[0] = 0;
        return false;
    }
    best_move_fr[0] = move_fr[0][k];
    best_move_to[0] = move_to[0][k];
    return true;
}

// A search that ends before any root move has its score (one that starts at
// its last depth and is stopped at once) plays the first legal root move at
// an even score.
static void best_move_if_unscored() {
    if (root_has_score() || move_fr[0][0] == END_OF_MOVES) return;
    if (best_move_first_legal()) {
        most_recent_best_score = 0;
        pv_root_single(best_move_fr[0], best_move_to[0], 0, 0);  // no depth, no score
    }
}

// The hard time limit is reached: every move on the stack is taken back
// (nothing half-searched goes into the table) and the root is closed with
// the best move found so far. Before any root move has its score (a search
// without iterations whose first move takes longer than the limit) that is
// the first legal root move, at an even score; without one the root list
// is emptied, and the game is over.
static Walk abandon_search() {
    const int32_t keep_swhash = swhash;
    swhash = 0;
    while (ply > 0) {
        undonr = 10;
        undo_move();
    }
    swhash = keep_swhash;
    time_stop = 1;
    best_move_if_unscored();
    best_score[0] = most_recent_best_score;
    move_pointer[0] = mobilitet[0];
    mark_nodesstop = '#';
    return end_of_node();
}

static bool node_limit_reached() {
    return search_node_limit > 0 && tv_nodes >= search_node_limit;
}

// Nodes between two looks at the input under xboard, as for the hard stop.
static constexpr double FRONT_END_POLL_NODES = 2048;
static double front_end_poll_at_nodes = 0;

// Under xboard the search looks at the input every few thousand nodes:
// "quit" ends the program, "?" plays the best move so far, and when the
// front end has gone (the input has ended or standard output has failed)
// the search stops and the command loop then ends. Other lines wait for the
// loop; in analysis mode every line but "." ends the search.
static bool front_end_stop() {
    if (xboard == 0 || uci_mode || dummy_search == 1) return false;
    if (tv_nodes < front_end_poll_at_nodes &&
        front_end_poll_at_nodes - tv_nodes <= FRONT_END_POLL_NODES)
        return false;
    front_end_poll_at_nodes = tv_nodes + FRONT_END_POLL_NODES;
    if (analyze_on == 1) {
        // "." is answered in the search; any other line ends the analysis,
        // so that the command loop answers it (a move starts a new one)
        while (take_waiting_line(".")) print_analysis_status();
        return front_end_input() != FrontEndInput::NONE;
    }
    const FrontEndInput waiting = front_end_input();
    if (waiting == FrontEndInput::QUIT && analyze_on == 0) quit_program(0);
    const bool stop =
        waiting == FrontEndInput::GONE || (waiting == FrontEndInput::MOVE_NOW && analyze_on == 0);
    // without a root score there is no move to play yet
    return stop && root_has_score();
}

// One pass of the main loop on the current ply.
static Walk step() {
    if (hard_time_stop() || node_limit_reached()) return abandon_search();
    if (front_end_stop()) {
        keyboard_stop = 1;
        return abandon_search();
    }
    // A UCI "stop" (or the end of a movetime or node limit) ends the search
    // like the hard time limit.
    if (uci_search && uci_poll_search()) {
        keyboard_stop = 1;
        return abandon_search();
    }
    if (ply == 1 && secprmove > 0 && tree_time_stop()) {
        // the root move in progress is given up without its score
        best_score[0] = most_recent_best_score;
        undonr = 9;
        undo_move();
        mark_nodesstop = '#';
    }
    get_next_good_move();
    if (exhausted()) return end_of_node();

    if (ply == 0) {
        it_out = iteration;
        move_out = move_pointer[0];
        if (mainline_out_ply_zero == 1) {
            mainline();
            mainline_out_ply_zero = 0;
        }
        // In analysis mode any waiting input ends the search, so that the
        // front end's commands are answered; a front end's "." is answered
        // here and the analysis goes on.
        if (iteration >= 3 && !uci_mode && analyze_on == 1 && xboard)
            while (take_waiting_line(".")) print_analysis_status();
        if (iteration >= 3 && !uci_mode && bioskey() != 0 && (analyze_on == 1 || take_stop_key())) {
            keyboard_stop = 1;
            best_move_if_unscored();
            best_score[0] = most_recent_best_score;
            move_pointer[0] = mobilitet[0];
            return end_of_node();
        }
        if (secprmove > 0 && root_time_stop()) {
            time_stop = 1;
            best_move_if_unscored();
            best_score[0] = most_recent_best_score;
            move_pointer[0] = mobilitet[0];
            return end_of_node();
        }
    }

    const int m = move_pointer[ply];
    pv_clear(ply + 1);
    make_move(move_fr[ply][m], move_to[ply][m], 0);

    if (make2_move_status == 1) {
        refuse_illegal_move();
    } else if (make_move_status == 3) {
        minimax();
        if (ply > 1) evt_cut_off();
        undonr = 2;
        undo_move();
        if (trace_on()) fprintf(fp, " UP#3");
    } else if (make_move_status == 2) {
        if (bishoppair == 29) minimax();
        undonr = 8;
        undo_move();
    } else if (ply < last_ply) {
        narrow_window();
    } else {
        evaluate_leaf();
    }
    return Walk::ON;
}

// ---- the search ----------------------------------------------------------------

// A best move that lets the king be taken is never played. A search can end
// before it refuted such a move: a non-iterative search regenerates the
// root list with every iteration, its unrefuted king steps included (in
// grid chess the attack table leaves them to the search), and a time stop
// at the root then keeps one. The first legal root move is played instead;
// without one the root list is emptied, and the game is over.
static void keep_legal_best_move() {
    // An iterative search that ran its iterations has refuted every root
    // move in its first one and dropped it from the list.
    if (ply != 0 || (iterativ == 1 && time_stop == 0 && keyboard_stop == 0)) return;
    int best = -1;
    for (int k = 0; k < mobilitet[0] && move_fr[0][k] != END_OF_MOVES; k++)
        if (move_fr[0][k] == best_move_fr[0] && move_to[0][k] == best_move_to[0]) best = k;
    if (best < 0) return;
    // the test move counts in no statistics
    const double nodes = tv_nodes, nodes_at_1 = tv_depth[1];
    const int16_t pointer = move_pointer[0];
    const int32_t keep_swhash = swhash;
    swhash = 0;
    move_pointer[0] = static_cast<int16_t>(best);
    make_move(move_fr[0][best], move_to[0][best], 0);
    const bool illegal = make2_move_status == 1;
    undonr = 10;
    undo_move();
    if (illegal) best_move_first_legal();
    move_pointer[0] = pointer;
    swhash = keep_swhash;
    tv_nodes = nodes;
    tv_depth[1] = nodes_at_1;
}

static void finish(bool display) {
    keep_legal_best_move();
    // without a legal root move there is nothing to show, as for a root
    // without moves
    if (display && move_fr[0][0] != END_OF_MOVES) make_display();
    if (gameinxmin > 0 || moves_inxmin > 0 || Fischerstartmin > 0) secprmove = 0;
    swhash = gem_swhash;
    full_evalu = gem_full_evalu;
    tv_allnodes += tv_nodes;
}

void computer_and_display() {
    book_move_played = 0;
    // A game's search, by either search, asks the opening book first.
    const bool book_asked = book_may_answer();
    if (book_asked && set_up_search() && book_move_for_search()) return finish(true);
    // The strong search, when chosen, plays and analyses; the command loop's
    // one-ply listing stays with this search.
    if (search_style == SEARCH_STRONG && dummy_search != 1) {
        gem_swhash = swhash;
        gem_full_evalu = full_evalu;
        if (!book_asked) print_everplay_score();  // the book's set-up printed it
        strong_search();
        // A root without a legal move (mate, stalemate) has no move to show:
        // the display's main line would look for one that is not there.
        return finish(move_fr[0][0] != END_OF_MOVES);
    }
    if (!set_up_search()) return finish(true);
    for (;;) {
        const Start start = start_iteration();
        if (start == Start::FINISH) return finish(true);
        if (start == Start::FINISH_QUIET) return finish(false);
        Walk walk = Walk::ON;
        while (walk == Walk::ON) walk = step();
        if (walk == Walk::FINISH) return finish(true);
    }
}

SearchSettings save_search_settings() {
    SearchSettings s;
    s.check_search = check_search;
    s.mate_search = mate_search;
    s.iterativ = iterativ;
    s.info_out = info_out;
    s.mateinx = mateinx;
    s.swhash = swhash;
    s.sel_delay0 = sel_delay[0];
    s.gameinxmin = gameinxmin;
    s.moves_inxmin = moves_inxmin;
    s.min_forxmoves = min_forxmoves;
    s.Fischerstartmin = Fischerstartmin;
    s.Fischersecmove = Fischersecmove;
    s.seconds_per_move = seconds_per_move;
    s.secprmove = secprmove;
    s.last_iteration = last_iteration;
    s.ant_sel_ply = ant_sel_ply;
    return s;
}

void restore_search_settings(const SearchSettings& s) {
    check_search = s.check_search;
    mate_search = s.mate_search;
    iterativ = s.iterativ;
    info_out = s.info_out;
    mateinx = s.mateinx;
    swhash = s.swhash;
    sel_delay[0] = s.sel_delay0;
    gameinxmin = s.gameinxmin;
    moves_inxmin = s.moves_inxmin;
    min_forxmoves = s.min_forxmoves;
    Fischerstartmin = s.Fischerstartmin;
    Fischersecmove = s.Fischersecmove;
    seconds_per_move = s.seconds_per_move;
    secprmove = s.secprmove;
    last_iteration = s.last_iteration;
    ant_sel_ply = s.ant_sel_ply;
}

void reset_search() {
    search_node_limit = 0;
    sel_ply_now = 0;
    check_search = 0;
    always = 1;
    easymove_factor = 0.5;
    most_recent_best_score = 0;
    extended_search_this_iteration = 0;
    time_stop = keyboard_stop = 0;
    aspiration = ASPIRATION_ROOT_TESTS;
    q_test = 0;
    mate_ply = -1;
    matelvl_score = NO_MATE_LEVEL;
    mainline_out_ply_zero = 0;
    iteration = 0;
    ply = 0;
    ply_1 = -1;
    make_move_status = 0;
    make2_move_status = 0;
    first_sel_ply = last_ply = 0;
    for (int i = 0; i < MAXPLY; i++) {
        best_score[i] = mms[i] = 0;
        sel_delay[i] = LMR[i] = 0;
        is_this_a_sel_ply[i] = 0;
        sel_search_score[i] = 0;
        king_in_check[i] = 0;
    }
    reset_killers();
    reset_statistics();
    game_pointer = -1;
    draw_score = 0;
    dummy_search = 0;
}
