// Search driver state: iterative deepening over the ply stack.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- state ---------------------------------------------------------------
// Declarations are kept in sections by the module that reads them first, so
// that work on several modules can proceed side by side.

// -- read by move generation --
extern double tv_pat;                  // stalemates met in this search
extern int32_t best_score[MAXPLY];     // the node's value so far, White's view
extern int32_t draw_score;             // the score of a draw, White's view

// -- read by the transposition table and move ordering --

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
