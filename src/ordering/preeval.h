// Move pre-evaluation, ordering values and move selection.
//
// After the full generation of a ply, make_move_array_extra gives every move
// a value in move_value (White's point of view: the search takes White's
// moves in descending, Black's in ascending order) and a material estimate
// in move_premat. It removes king moves into attack and castlings through
// attack, marks the moves a stand-pat node leaves out, and ranks the table
// move, killers, captures, checks, safe moves and threats. Until the table
// move is met in the list each move is tried on the board and the exchange
// evaluation measures the worst threat the mover would face after it.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int32_t NOT_SEARCHED_VALUE = 31987;  // x side: a move the search does not take
constexpr int32_t TABLE_MOVE_VALUE = 30002;    // x side: the move stored in the table

// ---- state ---------------------------------------------------------------

extern int8_t preval_to;       // target square of the opponent's last move
extern int32_t sel_move_mark;  // answer of the last sel_move
extern double tv_pre_va, tv_hash_pre_va_hit, tv_hashmovemissed;
extern int32_t tv_non_sel_move;  // moves sel_move left out at the node

// ---- functions -----------------------------------------------------------

// Values the move list of `ply` for the side `wh_bl`.
void make_move_array_extra();

// Bonus for recapturing on the square of the opponent's last move.
int32_t pre_val();

// Looking from b through a: 4, 5 or 6 when the first man behind a is a white
// bishop (diagonal), rook (straight) or queen, -1 when the next man behind
// that one is a black queen, rook or bishop acting along the same line, else
// 0. A knight's leap from b to a is walked as a step of 21, so only a queen
// is met. meet_b_qrb is the same for black (the negative code, or -1).
int8_t meet_w_qrb(int8_t a, int8_t b);
int8_t meet_b_qrb(int8_t a, int8_t b);

// Nonzero when the move is to be searched at a stand-pat node; the answer is
// kept in sel_move_mark.
int32_t sel_move(int8_t from, int8_t to);

// Restores the start-up values of this module's state.
void reset_preeval();
