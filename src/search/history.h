// Best moves and repetition history: the root list's services and the game
// history of position keys.
#pragma once

#include <cstdint>

// ---- state ---------------------------------------------------------------

// 1 when the root's best move changed and `mainline` has not run since.
extern int32_t mainline_out_ply_zero;

// ---- functions -----------------------------------------------------------

// Index of the first root-list entry (from, to), or -1 (reported).
int32_t find_move_index(int8_t from, int8_t to);

// 1 when (from, to) cannot be a move of the man on `from` on this board.
int8_t hashmove_is_wrong(int8_t from, int8_t to);

// Brings the root's best move to the head of the root list.
void mainline();

// Appends the keys of p[0] to the game history (103 positions at most).
void store_hash_for_3xrepeat();
