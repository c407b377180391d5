// The principal variation over the ply stack.
//
// Whenever a node takes a new best move (new_best_move and the mms-only
// form in unmake.cpp), its row becomes that move followed by the row of the
// node below, which is cleared each time a node is entered. Copies run over
// fixed rows; nothing is allocated, and nothing here changes what the
// search does.
#include "search/pv.h"

#include <cctype>
#include <cstdio>

#include "movegen/movegen.h"
#include "search/search.h"

int8_t pv_row_fr[MAXPLY][MAXPLY], pv_row_to[MAXPLY][MAXPLY];
int8_t pv_row_end[MAXPLY];
RootLine root_line;

void pv_take(int node_ply) {
    if (node_ply < 0 || node_ply + 1 >= MAXPLY) return;
    const int child = node_ply + 1;
    pv_row_fr[node_ply][node_ply] = move_fr[node_ply][move_pointer[node_ply]];
    pv_row_to[node_ply][node_ply] = move_to[node_ply][move_pointer[node_ply]];
    int end = pv_row_end[child];
    if (end < child || end > MAXPLY) end = child;  // a child never entered has no line
    for (int k = child; k < end; k++) {
        pv_row_fr[node_ply][k] = pv_row_fr[child][k];
        pv_row_to[node_ply][k] = pv_row_to[child][k];
    }
    pv_row_end[node_ply] = static_cast<int8_t>(end);
}

void pv_root_result(int32_t depth, int32_t score) {
    root_line.depth = depth;
    root_line.score = score;
    int n = pv_row_end[0];
    if (n < 0 || n > MAXPLY) n = 0;
    for (int k = 0; k < n; k++) {
        root_line.fr[k] = pv_row_fr[0][k];
        root_line.to[k] = pv_row_to[0][k];
    }
    root_line.length = static_cast<int8_t>(n);
}

void pv_root_single(int8_t from, int8_t to, int32_t depth, int32_t score) {
    root_line.depth = depth;
    root_line.score = score;
    root_line.fr[0] = from;
    root_line.to[0] = to;
    root_line.length = 1;
}

void pv_root_line(int32_t depth, int32_t score, const int8_t* from, const int8_t* to,
                  int length) {
    if (length < 0) length = 0;
    if (length > MAXPLY) length = MAXPLY;
    root_line.depth = depth;
    root_line.score = score;
    for (int k = 0; k < length; k++) {
        root_line.fr[k] = from[k];
        root_line.to[k] = to[k];
    }
    root_line.length = static_cast<int8_t>(length);
}

void pv_reset() {
    root_line.depth = 0;
    root_line.score = 0;
    root_line.length = 0;
    for (int k = 0; k < MAXPLY; k++) pv_row_end[k] = static_cast<int8_t>(k);
}

bool root_line_starts_with(int8_t from, int8_t to) {
    return root_line.length > 0 && root_line.fr[0] == from && root_line.to[0] == to;
}

size_t root_line_text(const RootLine& line, int8_t root_side, bool skip_first, char* text,
                      size_t size) {
    size_t used = 0;
    if (size > 0) text[0] = 0;
    int8_t side = root_side;
    for (int k = 0; k < line.length; k++, side = static_cast<int8_t>(-side)) {
        if (k == 0 && skip_first) continue;
        const int8_t from = line.fr[k];
        int8_t to = line.to[k];
        char promotion = 0;
        int8_t step, man;
        if (to > H8 && unpack_promotion(to, step, man)) {
            to = static_cast<int8_t>(from + side * step);
            promotion = static_cast<char>(tolower(static_cast<unsigned char>(men_letter[man])));
        }
        if (from < A1 || from > H8 || to < A1 || to > H8) break;  // no move of a board
        char move[8];
        int n = snprintf(move, sizeof move, "%s%c%c%c%c", used > 0 ? " " : "", file_letter(from),
                         rank_digit(from), file_letter(to), rank_digit(to));
        if (promotion != 0) move[n++] = promotion, move[n] = 0;
        if (used + static_cast<size_t>(n) + 1 > size) break;
        for (int i = 0; i < n; i++) text[used++] = move[i];
        text[used] = 0;
    }
    return used;
}
