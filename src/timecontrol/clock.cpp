// Clocks, levels and the time allotted to a move.
#include "timecontrol/clock.h"

// -- read by move generation --

// -- read by the transposition table and move ordering --

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
