// Search driver state: iterative deepening over the ply stack.
#include "search/search.h"

// -- read by move generation --
double tv_pat = 0;
int32_t best_score[MAXPLY];
int32_t draw_score = 0;

// -- read by the transposition table and move ordering --

// -- read by the evaluation --
double tv_nodes = 0;
int8_t ply_1 = -1;
int8_t iteration = 0;
int8_t first_sel_ply = 0;
int8_t king_in_check[MAXPLY];
int32_t start_best_score[MAXPLY];
int32_t random_move = 0;
int32_t black_8 = 0;
int32_t dummy_search = 0;
int8_t move_to_before[MAXPLY];
uint32_t game_id[GAME_HISTORY_SIZE], game_idx[GAME_HISTORY_SIZE], game_idx2[GAME_HISTORY_SIZE];
int32_t game_pointer = -1;


// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
