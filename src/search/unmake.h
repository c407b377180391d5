// Unmake and score backup: one ply up, the table store, the choice of the
// parent's next move, minimax backup, cut-offs and the killer tables.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- constants -----------------------------------------------------------

constexpr int KILL_ROWS = 120;  // from-squares
constexpr int KILL_COLS = 125;  // to-fields: squares and the promotion codes up to 124

// ---- state ---------------------------------------------------------------

// For each move of Black (row from, column to): White's latest refutation
// and the one before; the b- tables the same for Black's refutations.
extern int8_t killhistoryfr[KILL_ROWS][KILL_COLS], killhistoryto[KILL_ROWS][KILL_COLS];
extern int8_t killhistory2fr[KILL_ROWS][KILL_COLS], killhistory2to[KILL_ROWS][KILL_COLS];
extern int8_t bkillhistoryfr[KILL_ROWS][KILL_COLS], bkillhistoryto[KILL_ROWS][KILL_COLS];
extern int8_t bkillhistory2fr[KILL_ROWS][KILL_COLS], bkillhistory2to[KILL_ROWS][KILL_COLS];
extern int32_t tv_s_kill1[MAXPLY], tv_s_kill2[MAXPLY];  // scores of the two simple killers

// ---- functions -----------------------------------------------------------

// Takes back the move at move_pointer[ply - 1], stores the node in the table
// and advances the parent's pointer to its next move worth searching.
void undo_move();

// Passes the finished child's values (at `ply`) to its parent.
void minimax();
void new_best_move();
void new_best_move_only_mms();

// After minimax, from ply 2 on: cut-offs as long as they cascade upward.
void evt_cut_off();
void cut_off();

// Empties the killer tables (start-up state).
void reset_killers();
