// Static exchange evaluation and the threat bookkeeping of move ordering.
//
// find_SEE_value answers how much the owner of a man expects to lose on its
// square when the opponent starts capturing there and both sides go on with
// their cheapest men while it pays. On top of it: the threat on every man of
// the side to move before a move (start_SEE), the threat after a trial move
// that move ordering plays on the board (new_SEE, w_worst_SEE), and the
// quiet-position test of the search. All amounts are non-negative losses.
#pragma once

#include <cstdint>

#include "movegen/attack.h"

// ---- constants -----------------------------------------------------------

constexpr int SEE_LISTS = 11;          // attacker lists: 0..3 straight, 4..7 diagonal, 9/10 knights
constexpr int SEE_LIST_SIZE = 11;      // entries per attacker list
constexpr int32_t SEE_THRESHOLD = 50;  // smaller threats count as none

// ---- state ---------------------------------------------------------------

extern int32_t start_SEE[120];       // threat on the man of the side to move before any move
extern int32_t new_SEE[120];         // threat on that man after the trial move
extern int32_t w_worst_SEE;          // largest new_SEE of the trial move (either colour)
extern int8_t sq_worst1, sq_worst2;  // squares of the two largest start threats
extern int32_t sq_worst_score1, sq_worst_score2;
extern int8_t sw_worst;  // 1 while one of the two worst squares is evaluated
// The trial move on the board: from, to (prefr 0 = none) and what stood on
// the to-square before it (-1 or the captured man).
extern int8_t prefr, preto, pretobefore;

// ---- functions -----------------------------------------------------------

// Line steps of the mailbox: straight (a rook's) or diagonal (a bishop's).
constexpr bool is_straight_step(int d) {
    return d == 1 || d == -1 || d == 10 || d == -10;
}
constexpr bool is_diagonal_step(int d) {
    return d == 9 || d == -9 || d == 11 || d == -11;
}

// Cheapest attacker of `square` (absolute code 2..7, 8 when none) among the
// men of the enemy of side S (1 White, -1 Black), and among S's own men.
template <int S>
int enemy_attacker(int8_t square) {
    return S > 0 ? -attack_b_min[square] : attack_w_min[square];
}
template <int S>
int own_attacker(int8_t square) {
    return S > 0 ? attack_w_min[square] : -attack_b_min[square];
}

// Expected loss of the owner of the man on `square`.
int32_t find_SEE_value(int8_t square);

// find_SEE_value in two steps, for a caller that may never need the answer:
// find_SEE_quick gives it where the attack tables (which must describe the
// board) or a kept answer tell it at once, else SEE_ON_BOARD; then
// find_SEE_full plays the exchange, which reads the board alone (standing
// as it did) and lies between 0 and the value of the man on `square`.
constexpr int32_t SEE_ON_BOARD = -1;
int32_t find_SEE_quick(int8_t square);
int32_t find_SEE_full(int8_t square);

// Start threat on a white / black man: writes start_SEE and keeps the two
// worst squares (the caller clears them first).
void w_find_start_SEE(int8_t square);
void b_find_start_SEE(int8_t square);

// Threat on a white / black man after the trial move: writes new_SEE and
// raises w_worst_SEE.
void w_find_SEE(int8_t square);
void b_find_SEE(int8_t square);
// The same without the test for the two worst squares, for a caller that
// leaves them out itself.
void w_find_SEE_rest(int8_t square);
void b_find_SEE_rest(int8_t square);

// Hanging test of one white / black man: may clear `quiet`.
void new_is_w_piece_quiet(int8_t square);
void new_is_b_piece_quiet(int8_t square);

// 1 when the side to move has no man hanging and no dangerous pawn advance
// of the opponent is pending; the answer is left in `quiet` as well.
int8_t quiet_position();

// The ordering pass of one node opens and closes a pass of the exchange
// evaluation. In between, the board changes only by one man moved from one
// square to another at a time (a trial), reported after the move by
// see_man_moved(from, to) and after its take-back by see_man_moved(0, 0).
// Within a pass find_SEE_value keeps its answer for the trial's target
// square (preto) until the board changes again.
void see_pass_open();
void see_pass_close();
void see_man_moved(int8_t from, int8_t to);

// Restores the start-up values of the threat state.
void reset_see();
