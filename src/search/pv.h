// The principal variation: the line the search expects from each node,
// kept as a triangular array over the ply stack, and the line of the root
// move the search would play with the depth and score it was searched to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"

// ---- types ---------------------------------------------------------------

// A line from the root, in the move lists' form (a promotion as its code).
struct RootLine {
    int32_t depth;  // the iteration that searched the first move to its end; 0 none
    int32_t score;  // its score, White's view
    int8_t length;
    int8_t fr[MAXPLY], to[MAXPLY];
};

// ---- state ---------------------------------------------------------------

// Row n: the best line found so far from the node at ply n, its moves at
// pv_row_fr[n][n] .. pv_row_fr[n][pv_row_end[n] - 1].
extern int8_t pv_row_fr[MAXPLY][MAXPLY], pv_row_to[MAXPLY][MAXPLY];
extern int8_t pv_row_end[MAXPLY];
// The root's line as the last new best root move left it.
extern RootLine root_line;

// ---- functions -----------------------------------------------------------

// The node at `node_ply` is entered: no line below it yet.
inline void pv_clear(int node_ply) {
    if (node_ply < MAXPLY) pv_row_end[node_ply] = static_cast<int8_t>(node_ply);
}

// The move in progress at `node_ply` has become the node's best move: the
// node's line is that move followed by the line of the node it leads to.
void pv_take(int node_ply);

// A new best root move: the root's line becomes the result, with `depth`
// and the root score `score`.
void pv_root_result(int32_t depth, int32_t score);

// The result is the single move (from, to) with `score`, as when a move
// other than the searched line's is played.
void pv_root_single(int8_t from, int8_t to, int32_t depth, int32_t score);

// The result is the line of `length` moves (from[k], to[k]) with `depth`
// and `score`, as a search of its own leaves it.
void pv_root_line(int32_t depth, int32_t score, const int8_t* from, const int8_t* to, int length);

// No result yet (a new search).
void pv_reset();

// The line's moves in coordinate notation ("e2e4 e7e8q"), blank-separated,
// the side to move at the root being `root_side`; the first move is
// skipped when `skip_first` (a caller that writes it its own way). Returns
// the length of the text.
size_t root_line_text(const RootLine& line, int8_t root_side, bool skip_first, char* text,
                      size_t size);

// True when the result's first move is (from, to).
bool root_line_starts_with(int8_t from, int8_t to);
