// Search driver state: iterative deepening over the ply stack.
#include "search/search.h"

// -- read by move generation --
double tv_pat = 0;
int32_t best_score[MAXPLY];
int32_t draw_score = 0;

// -- read by the transposition table and move ordering --

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
