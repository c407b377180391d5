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

// -- read by the search --
extern double secprmove;          // seconds allotted to the move; 0 = no time level
extern int32_t moves_inxmin;      // moves in x minutes; 0 = not this level
extern int32_t Fischerstartmin;   // increment level's base minutes; 0 = not this level
extern int32_t mateinx;           // mate-in-n level; 0 = none
extern double timeused;           // the last clock reading (centiseconds)
extern double timemovestart;      // the clock when the current search began
extern double timeusedthismove;   // timeused - timemovestart
extern double tv_henttid;         // clock readings

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

// ---- functions -----------------------------------------------------------

// Centiseconds since the process started, on a monotonic clock; also sets
// timeused and timeusedthismove.
double henttid();
