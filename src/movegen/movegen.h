// Move generation: the per-ply move lists and the pseudo-legal generator.
//
// The generator walks the piece lists of the side to move (pawns, rooks,
// bishops, knights, king, queens) and each man's descriptor. In the same pass
// it fills that side's attack table, records checks (attack pass, mode 1) or
// notices that the enemy king can be taken (full generation, mode 2), and
// drops cheaply recognised illegal moves: evasions of a check, double check,
// king steps onto pawn-guarded squares and the variant restrictions. What is
// left is settled by the search, which refuses a move that lets the king be
// taken, and by the ordering pass, which removes castling through attack.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- constants -----------------------------------------------------------

// A side has at most 16 men (the loader refuses more); no man of any variant
// reaches more than 27 squares (the queen; chancellor 22, archbishop 21), a
// king 8 and two castlings, a pawn 3 squares with 4 promotions each. So no
// position the loader accepts has more pseudo-legal moves than 15 * 27 + 10.
constexpr int MAX_MEN_PER_SIDE = 16;
constexpr int MAX_PLY_MOVES = (MAX_MEN_PER_SIDE - 1) * 27 + 10;  // moves a ply can hold
constexpr int MOVE_ROW = MAX_PLY_MOVES + 1;  // entries per ply and list: moves and end marker
constexpr int8_t END_OF_MOVES = 111;

// Promotion codes: base + 0 queen, + 1 rook, + 2 bishop, + 3 knight.
constexpr int8_t PROMO_DIAG9 = 111;     // pawn step 9
constexpr int8_t PROMO_STRAIGHT = 116;  // pawn step 10
constexpr int8_t PROMO_DIAG11 = 121;    // pawn step 11

constexpr int8_t MODE_ATTACK = 1;  // `gen_moves_mode`: attack table and checks only
constexpr int8_t MODE_FULL = 2;    // `gen_moves_mode`: moves stored as well

constexpr int16_t REALMOVES_KING_CAPTURE = 999;  // `realmoves` when the king can be taken

// ---- state ---------------------------------------------------------------

// Per-ply move lists: moves 0..n-1, `move_fr`[ply][n] = 111 ends the list.
// A `move_to` above 98 is a promotion code.
extern int8_t move_fr[MAXPLY][MOVE_ROW], move_to[MAXPLY][MOVE_ROW];
extern int32_t move_value[MAXPLY][MOVE_ROW], move_premat[MAXPLY][MOVE_ROW];
extern int16_t move_pointer[MAXPLY];  // next move the search takes
extern int16_t mobilitet[MAXPLY];     // moves generated
extern int16_t realmoves[MAXPLY];     // moves generated; 999 when the king can be taken

extern int8_t gen_moves_mode;       // MODE_ATTACK or MODE_FULL
extern int16_t move_point;          // moves stored so far in this ply's list
extern int8_t* sq_idx;              // piece-list entry of the man being generated
extern int8_t* sq_idx2;             // square last examined along the man's step
extern int8_t only_kingmoves_from;  // double check: the king's square, else 0
extern int8_t make2_move_status;    // 1 when the side to move can take the enemy king

// Checks found by the attack pass: steps from the checking man towards the
// king (0 = none), the first checker's square and the king it checks.
extern int8_t checking_direction1, checking_direction2;
extern int8_t sq_checking_man, sq_checked_king;
// 1 on the squares that resolve a single check: the checker's square and
// the squares between it and the king. All 0 between plies.
extern int8_t sq_avoid_check[100];

// ---- functions -----------------------------------------------------------

// Generates for `wh_bl` into ply `ply` in mode `gen_moves_mode`.
void generate_moves();

// All moves of the man on `from` along one descriptor; `sq_idx` is set first.
void generate_moves_2(const int8_t* descriptor, int8_t from);

// All moves of the pawn on `from`.
void generate_pawn_moves(int8_t from);

// Stores one pawn move, or its promotion codes on base `promotion_base`.
void pawnmove_into_array(int8_t from, int8_t to, int8_t promotion_base);

// For a promotion code: the pawn's step (9, 10, 11) and the new man's code
// (6 queen, 5 rook, 4 bishop, 3 knight; always 6 in shatranj). Codes 115,
// 120 and anything outside 111..124 leave both untouched and return false.
bool unpack_promotion(int8_t code, int8_t& direction, int8_t& piece);

// Full generation of the ply: the list, its end marker, `mobilitet`,
// `realmoves` and `move_pointer`; clears the check-line marks.
void make_move_array_basis();

// The generation at a node as it follows a move: the attack pass of the side
// that has just moved records its checks, then the full generation of the
// side to move is filtered by them. Returns 1 when the side to move is in
// check. With `tactical` a side not in check gets only its captures and
// promotions in the list (its attack table is complete all the same).
int8_t generate_after_move(bool tactical = false);

// The rook's move (corner to castled square) of a castling king move from
// `from` to `to` (real squares), or false when the move is no castling.
bool castling_rook_move(int8_t from, int8_t to, int8_t& rook_from, int8_t& rook_to);

// Writes `value` into `sq_avoid_check` along the current single check line,
// from the checking man up to (not including) the king.
void turn_sqavoid(int8_t value);

// Restores the start-up state of the lists and the generator.
void reset_movegen();
