// The search display and the diagnostic stop.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"

// ---- state ---------------------------------------------------------------
// Declarations are kept in sections by the module that reads them first, so
// that work on several modules can proceed side by side.

// -- read by move generation --

// -- read by the transposition table and move ordering --
extern FILE* fp;            // the search trace "thessik.trc" while a trace is written
extern int32_t discztrace;  // trace depth: plies up to it are traced; 0 = no trace
extern int32_t printhash;   // 1: the trace shows table reads and writes

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

// ---- functions -----------------------------------------------------------

// True while the search trace is written for the current ply.
bool trace_on();
