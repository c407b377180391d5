// Clocks, levels and the time allotted to a move.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- state ---------------------------------------------------------------
// Declarations are kept in sections by the module that reads them first, so
// that work on several modules can proceed side by side.

// -- read by move generation --

// -- read by the transposition table and move ordering --

// -- read by the evaluation --
extern int32_t gameinxmin;                   // game in x minutes; 0 = not this level
extern double time_left;                     // seconds, a term of the allotment
extern double gameinxlimit1, gameinxlimit2;  // seconds: clock short, clock very short

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
