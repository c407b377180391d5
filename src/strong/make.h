// Making and taking back moves for the strong search.
//
// A move is played on the shared board (squares, piece lists, king squares),
// and the new ply's record gets its castling rights, en-passant square,
// fifty-move count, material and the position keys, so that the generator,
// the evaluation and the repetition test see the position as they expect.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/perft.h"

// ---- state ---------------------------------------------------------------

// [ply]: the move that led to the position at that ply.
extern BoardUndo strong_undo[];

// ---- functions -----------------------------------------------------------

// Plays the list move (from, to square or promotion code) at the next ply.
void strong_make(int8_t from, int8_t to);
// Takes back the move last made with strong_make.
void strong_unmake();

// Passes the move to the other side (en-passant right gone).
void strong_make_null();
void strong_unmake_null();

// The order of the men in each piece list (a capture made and taken back
// leaves the captured kind's list in another order, which the generation
// lists the moves by).
struct ManLists {
    int8_t list[10][PILI_SIZE];
};
void save_man_lists(ManLists& lists);
void restore_man_lists(const ManLists& lists);

// Root keys of the position at ply 0 into p[0], and its fitted sums.
void strong_root_keys();

// The fitted tables' sums (White's minus Black's, middlegame and ending) of
// the position at `ply`, which the moves made here keep up to date from the
// root's; false where the board at `ply` was set up or changed otherwise.
bool strong_fitted_sums(int32_t& middlegame, int32_t& ending);
