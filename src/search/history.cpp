// Best moves and repetition history: finding a move in the root list, the
// plausibility test of a move from the table, bringing the root's best move
// to the head of the root list, and the game history of position keys.
#include "search/history.h"

#include "engine/engine.h"

#include <cstdio>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/unmake.h"
#include "settings/settings.h"

int32_t mainline_out_ply_zero = 0;

// Entries 0..102 are in use; entry 103 is never written.
constexpr int32_t GAME_HISTORY_LAST = 102;
static_assert(GAME_HISTORY_LAST < GAME_HISTORY_SIZE, "the newest entry fits the history");

// ---- the root list -----------------------------------------------------------

int32_t find_move_index(int8_t from, int8_t to) {
    // Entries past the end marker are left over from an earlier list.
    for (int32_t i = 0; i < MOVE_ROW && move_fr[0][i] != END_OF_MOVES; i++)
        if (move_fr[0][i] == from && move_to[0][i] == to) return i;
    printf("\nLooooooooooop! find-move-index %d %d \n\n", from, to);
    shop();
    happens[1] = '!';
    return -1;
}

// ---- plausibility of a move ------------------------------------------------------

// The square a to-field stands for: itself for a board square, the pawn's
// real target for a promotion code (the step taken forward for the colour
// of the man on `from`). False when the field names no square.
static bool target_square(int8_t from, int8_t to, int8_t& target) {
    if (to >= A1 && to <= H8) {
        target = to;
        return true;
    }
    int8_t step = 0, piece = 0;
    if (!unpack_promotion(to, step, piece) || !is_man(sq[from])) return false;
    const int side = sq[from] > 0 ? 1 : -1;
    target = static_cast<int8_t>(from + side * step);
    return true;
}

// A pawn of `side` moving along the queen-line step d; one body for both
// colours, as the rules mirror exactly.
static bool pawn_move_is_wrong(int side, int8_t from, int8_t to, int8_t d) {
    const int forward = d * side;
    if (forward != 9 && forward != 10 && forward != 11) return true;
    if (from < 31 || from > 88) return true;
    if (forward != 10) return from + d != to;  // a capture step, whatever stands there
    if (sq[from + d] != EMPTY) return true;
    if (to - from == d) return false;
    if (to - from != 2 * d) return true;
    const bool home = side > 0 ? from <= 38 : from >= 81;
    return !(sq[to] == EMPTY && home);
}

int8_t hashmove_is_wrong(int8_t from, int8_t to_field) {
    int8_t to = 0;
    if (from < A1 || from > H8 || !target_square(from, to_field, to)) return 1;
    const int8_t piece = sq[from], target = sq[to];
    const int8_t d = tab_dir[from][to];
    const int kind = piece < 0 ? -piece : piece;

    // own man on the target
    if (is_white_man(piece) && is_white_man(target)) return 1;
    if (is_black_man(piece) && is_black_man(target)) return 1;
    // no line and no leap
    if (d == 0) return 1;
    if (d == 21) return kind == KNIGHT ? 0 : 1;
    // a king steps once; castling is no move of this test
    if (kind == KING) return from + d == to ? 0 : 1;
    if (kind == ROOK && (d == 9 || d == -9 || d == 11 || d == -11)) return 1;
    if (kind == BISHOP && (d == 1 || d == -1 || d == 10 || d == -10)) return 1;
    if (piece == PAWN) return pawn_move_is_wrong(1, from, to, d) ? 1 : 0;
    if (piece == -PAWN) return pawn_move_is_wrong(-1, from, to, d) ? 1 : 0;

    // anything else on a queen line: the path up to the target must be free
    for (int s = from + d;; s += d) {
        if (s == to) return 0;
        if (sq[s] != EMPTY) return 1;
    }
}

// ---- the root's best move ----------------------------------------------------------

static void swap_root_entries(int32_t a, int32_t b) {
    const int8_t fr = move_fr[0][a], to = move_to[0][a];
    const int32_t value = move_value[0][a], premat = move_premat[0][a];
    move_fr[0][a] = move_fr[0][b];
    move_to[0][a] = move_to[0][b];
    move_value[0][a] = move_value[0][b];
    move_premat[0][a] = move_premat[0][b];
    move_fr[0][b] = fr;
    move_to[0][b] = to;
    move_value[0][b] = value;
    move_premat[0][b] = premat;
}

void mainline() {
    if (!xboard) printf(" mainline=");  // a front end reads protocol lines only
    if (trace_on()) fprintf(fp, " mainline");
    const int16_t pointer = move_pointer[0];
    move_pointer[0] = 0;

    if (best_move_fr[0] == END_OF_MOVES) {
        // No best move: take the whole line back without storing it.
        happens[4] = '4';
        const int32_t table = swhash;
        swhash = 0;
        while (ply > 0) undo_move();
        swhash = table;
    } else {
        const int32_t k = find_move_index(best_move_fr[0], best_move_to[0]);
        if (k > 0) swap_root_entries(k, 0);
        // The root's value, best score and minimax value stay as they are.
        // The best move is wrong when the root list does not hold it. (The
        // table's plausibility test is no judge here: it takes no castling
        // and knows no fairy leaps, such as the shatranj alfil's.)
        if (k < 0) {
            happens[5] = '5';
            printf("wrong mainline-move: %d %d ", best_move_fr[0], best_move_to[0]);
            happens[0] = 'M';
        }
    }

    if (trace_on()) fprintf(fp, " mainlineExit");
    // A best move that changed during the iteration leaves the root's
    // pointer where the search was.
    if (mainline_out_ply_zero == 1) {
        move_pointer[0] = pointer;
        mainline_out_ply_zero = 0;
    }
}

// ---- game history ------------------------------------------------------------------

void store_hash_for_3xrepeat() {
    if (game_pointer < GAME_HISTORY_LAST) {
        game_pointer++;
    } else {
        // Full: the oldest position is forgotten.
        for (int32_t i = 1; i <= game_pointer; i++) {
            game_id[i - 1] = game_id[i];
            game_idx[i - 1] = game_idx[i];
            game_idx2[i - 1] = game_idx2[i];
        }
        game_pointer = GAME_HISTORY_LAST;
    }
    game_id[game_pointer] = p[0].id;
    game_idx[game_pointer] = p[0].idx;
    game_idx2[game_pointer] = p[0].idx2;
}
