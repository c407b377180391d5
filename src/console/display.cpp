// The search display and the diagnostic stop.
#include "console/display.h"

// -- read by move generation --

// -- read by the transposition table and move ordering --
FILE* fp = nullptr;
int32_t discztrace = 0;
int32_t printhash = 0;

// -- read by the search --
int32_t run_test = 0;
int32_t exitsolfound = 0;
int32_t printpreval = 0;
int32_t score_previous_move = 0;
double tv_allnodes = 0;

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

bool trace_on() {
    return discztrace > 0 && discztrace >= ply && fp != nullptr;
}
