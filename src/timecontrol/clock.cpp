// Clocks, levels and the time allotted to a move.
#include "timecontrol/clock.h"

// -- read by move generation --

// -- read by the transposition table and move ordering --

// -- read by the evaluation --
int32_t gameinxmin = 0;
double time_left = 0;
double gameinxlimit1 = 0, gameinxlimit2 = 0;

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
