// The search display and the diagnostic stop.
#include "console/display.h"

#include <cstdlib>

#include "board/position.h"
#include "console/menus.h"
#include "console/testrun.h"
#include "engine/engine.h"
#include "engine/version.h"
#include "engine/protocol.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/pv.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// -- read by move generation --

// -- read by the transposition table and move ordering --
FILE* fp = nullptr;
// Deepest ply that is traced: with 3, trace_on holds at plies 0 to 3 once fp is open. 0 switches
// tracing off, even at ply 0.
int32_t discztrace = 0;
int32_t printhash = 0;

// -- read by the search --
int32_t run_test = 0;
int32_t exitsolfound = 0;
int32_t printpreval = 0;
// Root score of the search before. make_display updates it only after printing, so the diagnostic
// block still shows the older value.
int32_t score_previous_move = 0;
double tv_allnodes = 0;

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

// -- read by the time control --
char p99[128];

int32_t qtrace = 0;
// At 1, print_line shows the node count and repeats the full line at every tenth call.
int32_t filztrace = 0;
// The move last printed at each ply, kept by print_line_entry so that print_line can leave out
// plies that have not changed.
int8_t prt_fr[MAXPLY], prt_to[MAXPLY];

bool trace_on() {
    return discztrace > 0 && discztrace >= ply && fp != nullptr;
}

// ---- squares, men and the board ----------------------------------------------

void p99_a1_h8(int8_t square) {
    // Taking off 10 makes the tens digit the rank: 55 becomes 45, giving 96 + 5 = 'e' and 48 + 4 =
    // '4'. The text stays in the shared buffer p99 until the next writer replaces it, so use it at
    // once.
    const int b = square - 10;
    p99[0] = static_cast<char>(96 + b % 10);
    p99[1] = static_cast<char>(48 + b / 10);
    p99[2] = 0;
}

void print_a1_h8(int8_t square) {
    p99_a1_h8(square);
    printf("%s", p99);
}

void print_kqrbnp(int8_t piece) {
    // Prints nothing under xboard. Elsewhere the sign is dropped, so both colours show the same
    // letter, unlike on the board of show_board.
    if (xboard) return;
    printf("%1c", men_letter[abs(piece)]);
}

static void print_flag(int8_t flag) {
    printf(flag != 0 ? "+   " : "-   ");
}

// The letter of a man on the board: the pawn takes the letter at index 0,
// Black's men are lower case.
static char board_letter(int8_t code) {
    const int kind = abs(code);
    char letter = men_letter[kind == PAWN ? 0 : kind];
    // Only capitals A to Z are lowered; a variant letter outside that range looks the same for
    // both colours.
    if (code < 0 && letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    return letter;
}

void show_board() {
    printf(" show_board ");
    if (xboard) return;
    // Castling rights and the en-passant square come from the record of the current ply, not of
    // the root, to match the men now on sq.
    const PlyRecord& r = p[ply];
    printf("\n white 0-0 & 0-0-0: ");
    print_flag(r.castle_w_short);
    print_flag(r.castle_w_long);
    printf("   black 0-0 & 0-0-0: ");
    print_flag(r.castle_b_short);
    print_flag(r.castle_b_long);
    printf(" e.p. : ");
    if (r.ep_square == 0)
        printf(" no");
    else
        print_a1_h8(r.ep_square);
    printf(wh_bl == 1 ? "\n     white to move " : "\n     black to move ");
    printf("   K");
    print_a1_h8(sqwk);
    printf(" K");
    print_a1_h8(sqbk);
    for (int rank = 8; rank >= 1; rank--) {
        // An empty string padded to 29 columns indents each rank.
        printf("\n%29s", "");
        for (int file = 1; file <= 8; file++) {
            const int8_t code = sq[square_of(file, rank)];
            char c;
            if (is_man(code))
                c = board_letter(code);
            else
                c = (file + rank) % 2 == 0 ? '*' : ' ';  // a1 is dark
            printf(" %c", c);
        }
    }
    printf("\n ply=%d first_sel_ply=%d last_ply=%d sel_ply_now=%d", ply, first_sel_ply, last_ply,
           sel_ply_now);
}

// ---- the search line --------------------------------------------------------------

// The square a list entry moves to: a promotion code becomes the square
// the pawn of `side` steps onto.
static int8_t target_square(int8_t from, int8_t to, int side) {
    int8_t step, man;
    // The step counts forward for the mover: with step 10 a white pawn on e7 (85) reaches 95 (e8),
    // and a black one on e2 (35) reaches 25 (e1).
    if (to > H8 && unpack_promotion(to, step, man)) return static_cast<int8_t>(from + side * step);
    return to;
}

static void print_list_move(int j, int index) {
    // The sign of the man moving at ply j gives the side, which target_square needs to turn a
    // promotion step the right way.
    const int side = move_fr_before[j] > 0 ? 1 : -1;
    const int8_t from = move_fr[j][index];
    print_a1_h8(from);
    print_a1_h8(target_square(from, move_to[j][index], side));
    printf(",%d ", move_value[j][index]);
}

// One full entry of print_line: the move in progress at ply j.
static void print_line_entry(int j) {
    const int m = move_pointer[j];
    const int8_t from = move_fr[j][m], to = move_to[j][m];
    const int8_t piece = move_fr_before[j];
    const int side = piece > 0 ? 1 : -1;
    const bool selective = is_this_a_sel_ply[j] != 0;
    const bool after_first_sel = j == first_sel_ply + 1;
    printf("\n");
    // Precision 0 prints a zero as blanks, so a ply that is not selective leaves this column
    // empty, and ply 0 likewise shows no number below.
    printf(" %1.0d ", is_this_a_sel_ply[j]);
    // Capital S marks a selective ply and small s the first ply after first_sel_ply; '$' means
    // both hold.
    printf("%c", selective ? (after_first_sel ? '$' : 'S') : (after_first_sel ? 's' : ' '));
    printf(" %2.0d ", j);
    printf(" sd=%3.0d/%2.0d ", sel_delay[j], qdynamic);
    print_kqrbnp(piece);
    print_a1_h8(from);
    if (!xboard) printf("%c", move_to_before[j] == EMPTY ? '-' : 'x');
    print_a1_h8(target_square(from, to, side));
    int8_t step, man;
    const bool special = move_value[j][m] > 30000 || move_value[j][m] < -30000;
    // The reply's check flag lies one ply deeper, so the bound keeps the read inside the array at
    // the last ply.
    const bool check = j + 1 < MAXPLY && king_in_check[j + 1] != 0;
    // The promoted man's letter takes the place of the check and special marks, so a promotion
    // that gives check shows no '+'.
    if (to > H8 && unpack_promotion(to, step, man))
        printf("%c", men_letter[man]);
    else if (check)
        printf("%c", special ? '$' : '+');
    else
        printf("%c", special ? 's' : ' ');
    printf("(%2.0d/%2.0d) ", m + 1, mobilitet[j]);
    printf(" mv=%6.0d", move_value[j][m]);
    printf(" pmat=%6.0d", move_premat[j][m]);
    printf(" sc=%6.0d ", best_score[j]);
    printf(move_value[j][0] > 30000 || move_value[j][0] < -30000 ? "H " : "  ");
    // For comparison, the first two list entries are shown too, as far as they come before the
    // current move: none at m = 0, one at m = 1, both from m = 2.
    if (m > 0) print_list_move(j, 0);
    if (m > 1) print_list_move(j, 1);
    prt_fr[j] = from;
    prt_to[j] = to;
}

void print_line() {
    printf("\n ply=%d ", ply);
    if (filztrace == 1)
        printf("%6.0f ", tv_nodes);
    else if (info_out > 0)
        printf("\n");
    for (int j = 0; j < ply && j < MAXPLY; j++) {
        const int m = move_pointer[j];
        // If only ply 2 has changed since the last call, plies 0 and 1 are left as blanks and ply
        // 2 is printed in full. Ply ply_1 is always printed, and full_line at 1 forces every ply.
        if (full_line == 1 || move_fr[j][m] != prt_fr[j] || move_to[j][m] != prt_to[j] ||
            j == ply_1)
            print_line_entry(j);
        else
            printf("        ");
    }
    printf("\n (best-score(%d)=%d)\n ", ply, best_score[ply]);
    // full_line climbs from 1 to 10 and then returns to 1, so one call prints in full and the next
    // nine only the changes. Without filztrace it is left alone.
    if (filztrace == 1 && ++full_line > 10) full_line = 1;
    print_vurdering(best_score[ply]);
    // The digits form a column ruler above the solution text.
    if (run_test == 1 && magic != 13) {
        printf("\n12345678901234567890123456789012345678901234567890");
        printf("\n%s", solution_xxx);
    }
}

// Prints the line, the board and the node count, then waits for a key; the search state is only
// read, apart from the print memory of print_line.
void shop() {
    printf("pl##01##");
    print_line();
    show_board();
    printf("\n nodes=%.0f (Shop)", tv_nodes);
    press_any_key_to_continue();
}

// ---- the end of a search --------------------------------------------------

int noprint = 0;
double maxmovetime = 0;
double tv_sessionmovetime = 0;
double tv_sessionmoves = 0;

void print_move() {
    const bool selfplay = status == STATUS_SELFPLAY;
    // A front end reads the thinking line before the move it belongs to; an
    // analysis shows its line and plays nothing.
    const bool front_end = xboard != 0 && !selfplay;
    // an analysis always shows its lines
    if (front_end && (show_pv || analyze_on) && intern == wh_bl) post_thinking_line();
    if (selfplay) {
        printf("  ");
        print_best_move_ply_zero();
    } else if (!(front_end && analyze_on)) {
        // A resignation ends the output here: the draw check, the trace notes and the thinking
        // line below are all skipped.
        if (!announce_move()) return;  // the engine resigned instead
        printf("\n");
    }
    if (experiment_quiet != 0 && !selfplay) printf("\n  sel.depth=%d", ant_sel_ply + 2);
    game_evt_draw();
    if (discztrace > 0 && fp != nullptr) {
        // The time text is read from p99, which printing a square also overwrites, so nothing may
        // come between these two calls.
        p99_secsofar();
        fprintf(fp, "%scalculation of move ended\n\n\n", p99);
    }
    if (gameplay == 1 && dummy_search != 1 && status != STATUS_EVERPLAY && gi != nullptr) {
        p99_secsofar();
        fprintf(gi, "%scalculation of move ended\n\n", p99);
    }
    // Thinking output follows only if the side to move is the one held in intern; the trace notes
    // above are written either way.
    if (intern != wh_bl) return;
    if (!front_end) {
        print_thinking_line();
        return;
    }
    print_thinking_kibitz();
    if (swhash > 0 && bishoppair != 18) mainline();  // as the console's line does, without its text
}

// The diagnostic block after a search (magic_number 1): every line starts
// with the iteration of the last new best move and the engine's score.
static void line_head(const char* tail) {
    // The newline comes first, so each call closes the line before it and the caller's text
    // continues on the new one. 3, 4 and 5 are fixed filler columns.
    printf("\n%d  %d  %d  %d  %d  %s ", nbm_iteration, my_best_score, 3, 4, 5, tail);
}

static void diagnostic_block(double used) {
    line_head(" ");
    if (happens[0] != '.') printf(" OBS OBS OBS OBS: ");
    printf("( happens= %s", happens);
    line_head(" ");
    printf("   PC-speedfactor (ca. 500 on authors PC in 2008): %d ", speedfactor);
    line_head(" ");
    printf("(seconds_per_move %d * %.1f %.1f %.1f %.1f final secprmove %.2f - max_time=%d "
           "time_left=%.0f moves_left=%d bm=%d wm=%d 2k=%d sm=%d ml=%d)",
           seconds_per_move, spm1, spm2, spm3, spm4, secprmove, max_time, time_left, moves_left,
           zq2, zq1, zq3, zq4, zq5);
    line_head(" ");
    // The search keeps no null-move or missed-table-move counts: they show 0.
    printf("(nodes=%.0f LMR=%.0f Extension full=%.0f sel=%.0f fsp-1=%.0f nullmoves=%.0f nodes in "
           "nulllines=%.0f  pseudomoves: %8.0f  HmoveMissed: %8.0f  Henttid: %8.0f",
           tv_nodes, tv_LMR, tv_delay1, tv_delay2, tv_fsp_1, 0.0, 0.0, tv_pseudo_moves, 0.0,
           tv_henttid);
    line_head(" ");
    // The difference is the successful reads less the pre-va hits and the reads counted as
    // nofinal.
    printf("(hash-diff???: read-ok minus pre-va-hit minus - cut-off=%.0f NoHashHit=%.0f",
           tv_hash_read_ok - hashHit4plyScore - tv_hash_nofinnal, tv_nohashhit);
    line_head(" ");
    printf("(hash: write=%.0f nowrite=%.0f pre-va=%.0f pre-va-hit=%.0f", tv_hash_skriv,
           tv_hash_ejskriv, hashHit4ply, hashHit4plyScore);
    line_head(" ");
    printf("(hash: error=%.0f nofinal(cut-off!)=%.0f read=%.0f read_ok=%.0f "
           "read_ok_final(same position met again)=%.0f",
           tv_hash_error, tv_hash_nofinnal, tv_hash_read, tv_hash_read_ok, tv_hash_read_ok_finnal);
    line_head(" ");
    const double slots = HASH_ENTRIES;
    printf("(hash-elementer: max=%d used=%.0f used-pct=%.1f - VERSION %s Date %s", HASH_ENTRIES,
           tv_hash_used_elem, tv_hash_used_elem * 100 / slots, THESSIK_VERSION, THESSIK_DATE);
    line_head(" (");
    for (int d = 1; d <= 24; d++) printf(" %d:%.0f", d, tv_depth[d]);
    line_head(" ");
    printf("(score previous move: %d  searched to %d/%d    hdepth(%d,%d) ", score_previous_move,
           searched_to_move, mobilitet[0], hdepthmin, hdepthmax);
    if (extended_search_this_iteration != 0)
        printf(" Extended the search at move %d!", extended_search_this_iteration);
    printf("\ninfo depth %d score cp %d time %d nodes %d", it_out, my_best_score,
           static_cast<int>(used), static_cast<int>(tv_nodes));
    // The factor 100 turns nodes per unit of `used` into nodes per second: 50000 nodes in 250
    // units give 20000.
    if (used > 0) printf(" nps %.0f", tv_nodes * 100 / used);
    printf(" pv ");
    print_best_move_ply_zero();
    mainline();
}

// Closes a search: it books the time, lets a mate-level result replace the root move, prints, and
// then stores the score for the next call. The replacement must come before print_move, which
// reports the root's best move and line.
void make_display() {
    double used = henttid() - timemovestart;
    // At least one unit is booked, so a search too short to measure still counts in the session's
    // time.
    if (used < 1) used = 1;
    if (used > maxmovetime) maxmovetime = used;
    tv_sessionmovetime += used;
    tv_sessionmoves++;
    if (matelvl_score != NO_MATE_LEVEL) {
        // Score and move are replaced together, so that what is announced and what is remembered
        // belong to the same result. If the root line starts with another move, it is cut to the
        // mate move alone at the old depth.
        best_score[0] = matelvl_score;
        best_move_fr[0] = matelvl_fr;
        best_move_to[0] = matelvl_to;
        // the line reported is the mate's
        if (root_line_starts_with(matelvl_fr, matelvl_to))
            root_line.score = matelvl_score;
        else
            pv_root_single(matelvl_fr, matelvl_to, root_line.depth, matelvl_score);
    }
    // noprint silences the output only; the session totals above and the score below are kept up
    // regardless.
    if (noprint == 0) {
        if (status == STATUS_SELFPLAY) {
            print_move();
        } else {
            if (gameplay != 1) {
                printf("\nnodes: %8.0f;  ", tv_nodes);
                printf("     of these pseudomoves: %8.0f", tv_pseudo_moves);
                printf("\nnodes at last ply: %8.0f", tv_last_ply);
                printf("       cut-off's: %8.0f;  ", tv_cutoff);
                // Without any cut-off the divisor is 1, and the node count itself is shown.
                printf("\n %8.1f nodes/cut-off.", tv_nodes / (tv_cutoff > 0 ? tv_cutoff : 1));
                printf("   repeat:%5.0f", tv_repeat);
                if (tv_error > 0 && run_test != 1) printf("\n %8.0f errors...", tv_error);
            }
            print_move();
            // under a front end the block is left out: its lines are no protocol
            if (magic == 1 && !xboard) diagnostic_block(used);
        }
    }
    score_previous_move = best_score[0];
    if (noprint == 0 && status != STATUS_SELFPLAY) check_test_solution();
}

// Clears switches and session totals. The trace file fp is neither closed nor forgotten, and
// prt_fr and prt_to keep their last moves.
void reset_display() {
    discztrace = printhash = 0;
    run_test = exitsolfound = printpreval = 0;
    score_previous_move = 0;
    tv_allnodes = 0;
    qtrace = filztrace = 0;
    noprint = 0;
    maxmovetime = tv_sessionmovetime = tv_sessionmoves = 0;
}
