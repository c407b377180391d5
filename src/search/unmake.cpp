// Unmake and score backup: the upward half of the search walk.
//
// Alpha-beta without negation: every score is White's, White maximises and
// Black minimises, and the bounds are the values the nodes two plies up have
// already secured (best_score). mms is a node's plain minimax value.
#include "search/unmake.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "console/menus.h"
#include "engine/engine.h"
#include "engine/protocol.h"
#include "engine/uci.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/pv.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// Walks the search back up the ply stack: it takes a move back, picks the parent's next move and
// carries scores towards the root. undo_move works on the board and leaves the parent's
// move_pointer on its next move or on the end marker. minimax folds the node at ply into the node
// above and calls new_best_move when best_score improves there. evt_cut_off repeats cut_off while
// the last move refutes the one before it. Both minimax and cut_off find the moves in progress
// through move_pointer, so they must read them before undo_move advances it.
int8_t killhistoryfr[KILL_ROWS][KILL_COLS], killhistoryto[KILL_ROWS][KILL_COLS];
int8_t killhistory2fr[KILL_ROWS][KILL_COLS], killhistory2to[KILL_ROWS][KILL_COLS];
// Refutations by Black; the four tables above hold those by White. Rows and columns are the from
// and to of the refuted move, the entry is the move that refuted it.
int8_t bkillhistoryfr[KILL_ROWS][KILL_COLS], bkillhistoryto[KILL_ROWS][KILL_COLS];
int8_t bkillhistory2fr[KILL_ROWS][KILL_COLS], bkillhistory2to[KILL_ROWS][KILL_COLS];
// Hit counts of the two simple killers of a ply; they decide which slot a new killer replaces.
int32_t tv_s_kill1[MAXPLY], tv_s_kill2[MAXPLY];

static void trace_squares(const char* head, int8_t from, int8_t to, const char* tail,
                          int32_t value) {
    fprintf(fp, "%s%1c%1c%s%1c%1c,%d ", head, file_letter(from), rank_digit(from), tail,
            file_letter(to), rank_digit(to), value);
}

// ---- taking the move back ------------------------------------------------------

// Restores the board of `ply` from its move in progress and the saved
// moving and captured men. Material, keys, castling and en-passant state
// live in the ply records and need nothing.
static void restore_board() {
    const int8_t side = wh_bl;
    const int8_t from = move_fr[ply][move_pointer[ply]];
    int8_t to = move_to[ply][move_pointer[ply]];
    const int8_t piece = move_fr_before[ply];
    const int8_t captured = move_to_before[ply];
    if (to > H8) {
        int8_t step, man;
        if (!unpack_promotion(to, step, man)) {
            printf(" unpack-promotion....... ");
            shop();
            return;
        }
        // A promotion's list entry holds a code instead of a square, so the square is rebuilt from
        // the step. The promoted man leaves the piece list while sq[to] still names it, and the
        // saved pawn returns on its old square.
        to = static_cast<int8_t>(from + side * step);
        delete_pili(to, sq[to]);
        add_pili(from, piece);
    } else {
        change_pili(to, from, piece);
    }
    sq[from] = piece;
    sq[to] = captured;
    // Added only after the mover has left this square in the piece list; a quiet move saved no man
    // here.
    if (is_man(captured)) add_pili(to, captured);

    int8_t corner, castled;
    if (piece == side * KING && castling_rook_move(from, to, corner, castled)) {
        const int8_t rook_code = static_cast<int8_t>(side * ROOK);
        sq[corner] = rook_code;
        sq[castled] = EMPTY;
        change_castle_pili(castled, corner, rook_code);
    }
    const int distance = std::abs(to - from);
    // A pawn that left its file without a captured man on the target took en passant. The victim
    // stands one row behind the target: for White from s to s+11 it returns on s+1.
    if (piece == side * PAWN && distance != 10 && distance != 20 && captured == EMPTY) {
        const int8_t victim = static_cast<int8_t>(to - side * 10);
        const int8_t enemy_pawn = static_cast<int8_t>(-side * PAWN);
        sq[victim] = enemy_pawn;
        add_pili(victim, enemy_pawn);
    }
}

// ---- the parent's next move ------------------------------------------------------

// Moves far below the node's best value are left out in the selective zone,
// unless they give check; the rest must fit the material margin.
template <int S>
static bool margin_take(int8_t from, int8_t to, int32_t bs, int w, int i) {
    const int32_t value = move_value[ply][i] * S;
    const bool in_play = S > 0 ? bs >= -29899 : bs <= 29899;
    const bool candidate = in_play && ((i > 12 - w && value < -75) || (i > 9 - w && value < -200) ||
                                       (i > 6 - w && value < -400));
    if (candidate) return zzis_move_a_check(from, to) != 0;
    if (to > H8) return true;
    const int32_t balance = (w_materiel[ply] - b_materiel[ply]) * S;
    const int8_t target = sq[to];
    const int32_t gain = is_man(target) ? men_value[target < 0 ? -target : target] : 0;
    // Material after the capture plus 75 must reach the node's best value. A side 300 down that
    // takes a man worth 300 reaches 75: enough against a best value of 60, while against 100 only
    // a check is taken.
    if (bs * S <= balance + gain + 75) return true;
    return zzis_move_a_check(from, to) != 0;
}

static bool value_take(int i) {
    if (magic == 11) return true;
    return wh_bl > 0 ? move_value[ply][i] >= -49 : move_value[ply][i] <= 49;
}

// 1 take, 0 skipped by the value test, -1 skipped as futile.
static int choose(int i) {
    const int8_t from = move_fr[ply][i], to = move_to[ply][i];
    const int k = ply - first_sel_ply;
    // The deeper the node lies in the selective zone, the earlier the limits start: 0 up to two
    // plies past first_sel_ply, 2 for three to five, 4 beyond.
    const int w = k > 5 ? 4 : k > 2 ? 2 : 0;
    swcheck = 0;
    const bool stand_pat = is_this_a_sel_ply[ply] == 1;
    // mms still at its starting size means that no value has come up yet. Outside selective
    // stand-pat nodes the move is then taken untested, so the futility tests cannot skip every
    // move and leave the node with that value.
    if (std::abs(mms[ply]) >= MATE_SCORE) {
        if (ply < first_sel_ply || !stand_pat) return 1;
        return value_take(i) ? 1 : 0;
    }
    if (stand_pat) {
        const int e = ant_sel_ply + first_sel_ply;
        // Far down, stand-pat nodes try only the head of the list. With ant_sel_ply 4 and
        // first_sel_ply 6, e is 10: from ply 12 moves after index 3 are skipped, from ply 16 those
        // after index 2.
        if (magic != 46 && ((ply > e + 1 && i > 3) || (ply > e + 5 && i > 2))) return -1;
        if (ply < first_sel_ply) return 1;
        return value_take(i) ? 1 : 0;
    }
    if (ply < first_sel_ply || king_in_check[ply] == 1) return 1;
    const int32_t bs = best_score[ply];
    const bool take =
        wh_bl > 0 ? margin_take<1>(from, to, bs, w, i) : margin_take<-1>(from, to, bs, w, i);
    return take ? 1 : -1;
}

// Stops on the first move that choose takes or on END_OF_MOVES. Verdicts 0 and -1 both skip the
// move and differ only in the trace.
static void next_move() {
    for (;;) {
        const int i = move_pointer[ply] + 1;
        move_pointer[ply] = static_cast<int16_t>(i);
        if (move_fr[ply][i] == END_OF_MOVES) return;
        const int verdict = choose(i);
        if (trace_on()) {
            const int8_t from = move_fr[ply][i], to = move_to[ply][i];
            const int32_t v = move_value[ply][i];
            if (verdict == 1) trace_squares(" OK=", from, to, "-", v);
            if (verdict == -1) trace_squares(" skipQ", from, to, "", v);
            if (verdict == 0) trace_squares(" ", from, to, "-", v);
        }
        if (verdict == 1) return;
    }
}

// Leaves the node at ply for its parent. The order matters: the hash store runs while ply still
// names the finished node, restore_board needs the parent's ply and side, and next_move comes last
// because it moves the pointer restore_board reads and tests moves on the restored board.
void undo_move() {
    tv_nodes_old = 0;
    readsw = 66;
    if (trace_on()) fprintf(fp, "\nUP(%d)", ply);
    if (make2_move_status != 1) store_hash();
    scoretohash = NO_SCORE_TO_HASH;
    if (ply == 0) {
        printf("\n UNDO-MOVE nodes=%.0f ", tv_nodes);
        printf("pl##08##");
        print_line(); press_any_key_to_continue();
        happens[0] = 'U';
        return;
    }
    ply--;
    ply_1--;
    // The depth limits may have changed below the parent, so its own saved ones come back into
    // force.
    first_sel_ply = gem_first_sel_ply[ply];
    last_ply = gem_last_ply[ply];
    wh_bl = static_cast<int8_t>(-wh_bl);
    make_move_status = 0;
    make2_move_status = 0;
    restore_board();
    next_move();
}

// ---- backup ------------------------------------------------------------------

static void set_root_value_from_ply2() {
    if (ply == 2) move_value[0][move_pointer[0]] = mms[2];
}

// Backs up two values side by side, mms and best_score, with strict comparisons, so an equal later
// move does not replace the earlier one. Example with a Black parent at best_score 20 and mms 80:
// a child with 35 in both lowers mms to 35 and becomes the best move through
// new_best_move_only_mms, while best_score stays 20.
void minimax() {
    const int8_t up = static_cast<int8_t>(ply - 1);
    if (wh_bl > 0) {  // the parent is Black's
        if (mms[ply] < mms[up]) {
            mms[up] = mms[ply];
            set_root_value_from_ply2();
            if (best_score[ply] > best_score[up]) new_best_move_only_mms();
        }
        if (best_score[ply] < best_score[up]) new_best_move();
    } else {
        if (mms[ply] > mms[up]) {
            mms[up] = mms[ply];
            set_root_value_from_ply2();
            if (best_score[ply] < best_score[up]) new_best_move_only_mms();
        }
        if (best_score[ply] > best_score[up]) new_best_move();
    }
    if (ply == 2) {
        // score lock of a root move (magic_number 21), when a value comes
        // up to the root move's node
        const int k = move_pointer[0];
        // A lock set by one value acts on the next one and is then released: a best_score[1] of
        // -40 becomes 0, one of 35 stays. The mark tested below may just have been copied up by
        // new_best_move.
        if (score_locked[k] == 1) {
            if (best_score[1] < 1) best_score[1] = 0;
            score_locked[k] = 0;
        } else if (magic == 21 && sel_search_score[1] != SEL_SEARCH_MARK) {
            score_locked[k] = 1;
        }
    }
}

void new_best_move_only_mms() {
    const int8_t up = static_cast<int8_t>(ply - 1);
    // At the root, best move and line change only through new_best_move, together with the score.
    if (ply > 1) {
        best_move_fr[up] = move_fr[up][move_pointer[up]];
        best_move_to[up] = move_to[up][move_pointer[up]];
        pv_take(up);
    }
    set_root_value_from_ply2();
    if (trace_on()) fprintf(fp, " (NBM-mms(%d))", mms[ply]);
}

// The square a list move of `side` goes to (a promotion code decoded).
static int8_t real_square(int8_t from, int8_t to, int8_t side) {
    int8_t step, man;
    if (to <= H8 || !unpack_promotion(to, step, man)) return to;
    return static_cast<int8_t>(from + side * step);
}

static void print_square(int8_t s) {
    printf("%1c%1c", file_letter(s), rank_digit(s));
}

// The line of a new best root move: a thinking line under a front end,
// the console's own line otherwise.
static void report_new_best_move() {
    mainline_out_ply_zero = 1;
    if (uci_search) {
        uci_info_line();
        return;
    }
    if (xboard) {
        if (show_pv || analyze_on) post_thinking_line();  // an analysis always shows its lines
        return;
    }
    const int32_t s = intern == -1 ? -best_score[0] : best_score[0];
    const double used = henttid() - timemovestart;
    if (info_out == 0)
        printf("\n%d %d %d %d ", iteration, s, static_cast<int>(used), static_cast<int>(tv_nodes));
    // the protocol's announcement form of the move replaces these squares
    // once the display and protocol modules exist
    print_square(best_move_fr[0]);
    // The search stands at ply 1 here, so the root's side comes from the sign of its start score;
    // a promotion code needs it to find its square.
    const int8_t root_side = start_best_score[0] < 0 ? 1 : -1;
    print_square(real_square(best_move_fr[0], best_move_to[0], root_side));
    mainline_out_ply_zero = 1;
    printf(" %d", s);
    printf(" %d/%d", searched_to_move, mobilitet[0]);
    if (extended_search_this_iteration > 0)
        printf(" Extended search at move %d! ", extended_search_this_iteration);
    printf(" happens= %s", happens);
    printf(" easyfac=%.2f", easymove_factor);
    printf(" mat=%d/10", (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10));
    printf(" sel=%d,%d", ant_sel_ply, gem_last_ply[0] - gem_first_sel_ply[0]);
    printf(" hash=%d", swhash);
    printf(" hashHit4ply=%.0f/%.0f(score)/%.0f(sw10)", hashHit4ply, hashHit4plyScore, hashHitSw10);
    print_vurdering(best_score[0]);
    if (info_out > 0) printf(" NBM ");
    if (info_out == 2) show_delvurderinger();
    printf(" n=%.0f", tv_nodes);
    printf(" time=%.2f", used / 100);
    // Time is in hundredths of a second: 5000 nodes in 50 give 10000 a second.
    if (used > 0) printf(" N/S=%.0f", tv_nodes * 100 / used);
}

// A new best root move: values of the earlier root moves, the drop of the
// score, the mate note and the reports.
static void new_best_root_move() {
    if (find_move_index(best_move_fr[0], best_move_to[0]) == -1) {
        printf("pl##09##");
        print_line(); press_any_key_to_continue();
        printf("\n dum-eq-minus-one nodes=%.0f ", tv_nodes);
        happens[0] = '=';
    }
    const int m = move_pointer[0];
    move_value[0][m] = best_score[1];
    if (m >= 2) {
        // Half the change since the last best score is passed on to the earlier root moves: from
        // 20 to 50 adds 15 to each. It must be computed before most_recent_best_score is
        // overwritten below.
        const int32_t raise = (best_score[1] - most_recent_best_score) / 2;
        for (int j = 0; j < m; j++) move_value[0][j] += raise;
        if (info_out > 0) printf(" adjust previous moves:%d ", raise);
    }
    const bool white_root = start_best_score[0] < 0;
    const bool dropped = white_root ? best_score[0] < score_previous_move - 14
                                    : best_score[0] > score_previous_move + 14;
    // Counts root moves from 1, with 0 for no drop. After a previous score of 30, White's 15 is a
    // drop and 16 is not.
    extended_search_this_iteration = dropped ? m + 1 : 0;
    aspiration = ASPIRATION_ROOT_TESTS;
    most_recent_best_score = best_score[0];
    const bool engine_mates =
        intern == 1 ? best_score[0] > MATE_BOUND : best_score[0] < -MATE_BOUND;
    if (mate_ply == -1 && engine_mates && mateinx == 0) mate_ply = iteration + 1;

    if (gameplay == 1 && dummy_search != 1 && status != STATUS_EVERPLAY && gi != nullptr) {
        fprintf(gi, "best move so far: %1c%1c%1c%1c   score: %d", file_letter(best_move_fr[0]),
                rank_digit(best_move_fr[0]), file_letter(best_move_to[0]),
                rank_digit(best_move_to[0]), best_score[0]);
    }
    if (trace_on())
        fprintf(fp, "best move so far: %1c%1c%1c%1c   score: %d", file_letter(best_move_fr[0]),
                rank_digit(best_move_fr[0]), file_letter(best_move_to[0]),
                rank_digit(best_move_to[0]), best_score[0]);
    nbm_iteration = iteration;
    // Copied before the report, so root_line is already current there, and before the mate
    // adjustment below, so it keeps the true score.
    pv_root_result(iteration, best_score[0]);
    if (dummy_search != 1) report_new_best_move();

    const bool level_mate = intern == 1 ? best_score[0] >= 29901 : best_score[0] <= -29901;
    if (mateinx > 0 && level_mate) {
        matelvl_score = best_score[0];
        // One point towards zero lets another root move with the same mate score pass the strict
        // test in minimax: after 29950 the bar is 29949. matelvl_score keeps the unchanged value.
        best_score[0] += best_score[0] > 0 ? -1 : 1;
        matelvl_fr = best_move_fr[0];
        matelvl_to = best_move_to[0];
    }
}

void new_best_move() {
    const int8_t up = static_cast<int8_t>(ply - 1);
    // A real move value replaces the saved stand-pat value; if it stayed, cut_off would write it
    // back over best_score.
    gem_sel_vurd[up] = NO_SEL_VALUE;
    best_score[up] = best_score[ply];
    set_root_value_from_ply2();
    if (trace_on()) fprintf(fp, " NBM(%d)", best_score[ply]);
    best_move_fr[up] = move_fr[up][move_pointer[up]];
    best_move_to[up] = move_to[up][move_pointer[up]];
    pv_take(up);
    sel_search_score[up] = sel_search_score[ply];
    // Comes last because the root's work reads the best score, best move and line set above.
    if (ply == 1) new_best_root_move();
}

// ---- cut-offs ------------------------------------------------------------------

void evt_cut_off() {
    if (trace_on()) fprintf(fp, " Ecut");
    // The bound lies two plies up, so plies 0 and 1 cannot cut. Equality is enough: with White to
    // move and 40 secured two plies up, 40 cuts and 41 does not. Each cut climbs one ply, and the
    // test is repeated there with the sides exchanged.
    while (ply >= 2) {
        const bool refuted = wh_bl > 0 ? best_score[ply] <= best_score[ply - 2]
                                       : best_score[ply] >= best_score[ply - 2];
        if (!refuted) return;
        if (trace_on()) fprintf(fp, "! %d %d", best_score[ply], best_score[ply - 2]);
        const int8_t before = ply;
        cut_off();
        // cut_off can decline and leave ply as it was; without this return the same test would
        // repeat forever.
        if (ply == before) return;
    }
}

// The history killers of the side that refuted: the first pair moves to the
// second unless it already holds the refutation.
static void remember_refutation(int8_t (*first_fr)[KILL_COLS], int8_t (*first_to)[KILL_COLS],
                                int8_t (*second_fr)[KILL_COLS], int8_t (*second_to)[KILL_COLS],
                                int8_t refuted_fr, int8_t refuted_to, int8_t fr, int8_t to) {
    int8_t& f1 = first_fr[refuted_fr][refuted_to];
    int8_t& t1 = first_to[refuted_fr][refuted_to];
    if (f1 == fr && t1 == to) return;
    second_fr[refuted_fr][refuted_to] = f1;
    second_to[refuted_fr][refuted_to] = t1;
    f1 = fr;
    t1 = to;
}

static void swap_killers(int8_t k) {
    int8_t f = simple_kill1_fr[k], t = simple_kill1_to[k];
    simple_kill1_fr[k] = simple_kill2_fr[k];
    simple_kill1_to[k] = simple_kill2_to[k];
    simple_kill2_fr[k] = f;
    simple_kill2_to[k] = t;
    int32_t s = tv_s_kill1[k];
    tv_s_kill1[k] = tv_s_kill2[k];
    tv_s_kill2[k] = s;
}

// The two killer moves of the refuting side's ply.
static void update_simple_killers(int8_t k, int8_t fr, int8_t to) {
    bool second = false;
    if (fr == simple_kill1_fr[k] && to == simple_kill1_to[k]) {
        tv_s_kill1[k]++;
    } else if (fr == simple_kill2_fr[k] && to == simple_kill2_to[k]) {
        tv_s_kill2[k]++;
        tv_s_kill1[k]--;
        second = true;
    } else if (tv_s_kill1[k] <= tv_s_kill2[k]) {
        simple_kill1_fr[k] = fr;
        simple_kill1_to[k] = to;
        tv_s_kill1[k] = 0;
        tv_s_kill2[k] = 1;
    } else {
        simple_kill2_fr[k] = fr;
        simple_kill2_to[k] = to;
        tv_s_kill2[k] = 0;
        tv_s_kill1[k] = 1;
        second = true;
    }
    if (second && s_kill <= 2 && tv_s_kill1[k] < tv_s_kill2[k]) swap_killers(k);
}

void cut_off() {
    const int8_t up = static_cast<int8_t>(ply - 1), up2 = static_cast<int8_t>(ply - 2);
    if (ply == 2 && info_out > 0) {
        print_vurdering(mms[2]);
        printf(" (%d CUT!) ", mms[2]);
    }
    // The stand-pat value saved for this node takes effect before its score is stored and backed
    // up.
    if (gem_sel_vurd[ply] != NO_SEL_VALUE) best_score[ply] = gem_sel_vurd[ply];
    tv_cutoff++;

    // Both moves are read before undo_move, which advances the pointer at up.
    const int8_t fr = move_fr[up][move_pointer[up]], to = move_to[up][move_pointer[up]];
    const int8_t rfr = move_fr[up2][move_pointer[up2]], rto = move_to[up2][move_pointer[up2]];
    if (wh_bl < 0)  // White refuted
        remember_refutation(killhistoryfr, killhistoryto, killhistory2fr, killhistory2to, rfr, rto,
                            fr, to);
    else
        remember_refutation(bkillhistoryfr, bkillhistoryto, bkillhistory2fr, bkillhistory2to, rfr,
                            rto, fr, to);
    const int8_t refuter = static_cast<int8_t>(-wh_bl);
    // A reply landing on the square just moved to captures that very man. It answers only this
    // move, so it stays out of the killers of the ply.
    if (real_square(fr, to, refuter) != real_square(rfr, rto, wh_bl))
        update_simple_killers(up, fr, to);

    // no cut at ply 2 in the early iterations
    if (ply == 2 && iteration != last_iteration &&
        ((iteration == 1 && magic == 3) || (iteration == 2 && always != 1))) {
        if (info_out > 0) printf(" no-cut ");
        return;
    }
    if (make2_move_status != 1) {
        undonr = 7;
        undo_move();
        // ply is now the refuting side's node, so this folds its value into the node whose move
        // was refuted.
        minimax();
    }
}

// The simple killer moves themselves stay, but with both counts at 0 the first new one goes into
// slot one.
void reset_killers() {
    std::memset(killhistoryfr, 0, sizeof killhistoryfr);
    std::memset(killhistoryto, 0, sizeof killhistoryto);
    std::memset(killhistory2fr, 0, sizeof killhistory2fr);
    std::memset(killhistory2to, 0, sizeof killhistory2to);
    std::memset(bkillhistoryfr, 0, sizeof bkillhistoryfr);
    std::memset(bkillhistoryto, 0, sizeof bkillhistoryto);
    std::memset(bkillhistory2fr, 0, sizeof bkillhistory2fr);
    std::memset(bkillhistory2to, 0, sizeof bkillhistory2to);
    std::memset(tv_s_kill1, 0, sizeof tv_s_kill1);
    std::memset(tv_s_kill2, 0, sizeof tv_s_kill2);
}
