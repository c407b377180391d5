// Node decisions and depth control: what a node decides right after the
// move that reached it, before and after its replies are generated.
#pragma once

#include <cstdint>

// ---- functions -----------------------------------------------------------

// End tests (draws, variant wins, repetition, table cut-off) of the node at
// `ply`, reached by a move that captured `captured` (-1 none). Returns true
// when the node is finished (make_move_status 3).
bool node_end_tests(int8_t captured);

// Extension credits for the move just made (after the end tests).
void node_move_credits(int8_t to, int8_t captured);

// After the replies of a legal move: stand-pat with its cut-off, then
// ordering and the depth control of extensions and reductions.
void node_stand_pat_and_depth(int8_t from, int8_t captured);
