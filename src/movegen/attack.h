// Attack tables, the threat test and the check test.
//
// attack_w_min[s] is the code of the cheapest white man reaching s (2 pawn ..
// 7 king, 8 none), attack_b_min[s] the same for black (-2 .. -7, -8 none).
// A side's table is rebuilt by each of its generations, so within the search
// both tables match the board at every node.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int ATTACK_SIZE = 128;
constexpr int8_t NO_WHITE_ATTACK = 8;
constexpr int8_t NO_BLACK_ATTACK = -8;

// ---- state ---------------------------------------------------------------

extern int8_t attack_w_min[ATTACK_SIZE], attack_b_min[ATTACK_SIZE];
// Initial images the generator resets the tables from: 8 / -8 on 21..99.
extern int8_t attack_w_nul[ATTACK_SIZE], attack_b_nul[ATTACK_SIZE];

// Set to 1 before a generation; the threat test clears it when the
// generating side attacks something it can win.
extern int8_t quiet;

// Cache of `zzis_move_a_check` for the current move: 0 unknown, 1 check,
// 2 no check.
extern int8_t swcheck;

// ---- functions -----------------------------------------------------------

// Fills the initial images (they also hold these values from start-up).
void fill_attack_nul();

// Threat tests run by the generation of white (black) after it wrote square s.
void w_attack_quiet(int8_t s);
void b_attack_quiet(int8_t s);

// The value `quiet` would have after an attack pass of `side` that starts
// with `quiet` at 1, read from the finished tables of both sides: 0 when
// side attacks an enemy man that is undefended or whose cheapest attacker
// is worth less (a knight on a bishop not counted), else 1.
int8_t tables_quiet(int8_t side);

// 1 when a fairy variant is in force and the man on `square` is defended by a
// pawn of its colour diagonally behind it, else 0.
int pawncovered(int8_t square);

// 1 when the move from `from` to `to` gives check to the enemy king. Works
// before the move is made and after it (then `from` is empty). A `to` above
// 98 (a promotion code) answers 0.
int is_move_a_check(int8_t from, int8_t to);

// `is_move_a_check`, cached in `swcheck` for the current move.
int zzis_move_a_check(int8_t from, int8_t to);

// Restores the start-up state of the tables, `quiet` and `swcheck`.
void reset_attack();
