// Making a move: one ply down, with every incremental update, the table
// probe, the node decisions, the check test and the replies.
#pragma once

#include <cstdint>

// ---- functions -----------------------------------------------------------

// Plays the list move (from, to) at the next ply. `real` is 1 for a move of
// the game (board, keys and probe only). The caller reads make_move_status,
// make2_move_status, best_score[ply] and the new node's move list.
void make_move(int8_t from, int8_t to, int8_t real);
