// Search driver state: iterative deepening over the ply stack.
#include "search/search.h"

// -- read by move generation --
double tv_pat = 0;
int32_t best_score[MAXPLY];
int32_t draw_score = 0;

// -- read by the transposition table and move ordering --
int8_t make_move_status = 0;
int8_t readsw = 0;
int32_t scoretohash = 31111;
int8_t plus3 = 0;
int32_t mms[MAXPLY];
int8_t best_move_fr[MAXPLY], best_move_to[MAXPLY];
int8_t is_this_a_sel_ply[MAXPLY];
int32_t sel_delay[MAXPLY];
int8_t last_ply = 0;
int8_t sel_ply_now = 0;
int8_t any_sel_moves[MAXPLY];
int8_t simple_kill1_fr[MAXPLY], simple_kill1_to[MAXPLY];
int8_t simple_kill2_fr[MAXPLY], simple_kill2_to[MAXPLY];
int8_t move_fr_before[MAXPLY];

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

// -- the search's own ply stack (make, node decisions, backup, driver) --
int32_t qdynamic = 90;
int32_t LMR[MAXPLY];
int8_t gem_first_sel_ply[MAXPLY], gem_last_ply[MAXPLY];
int32_t gem_sel_vurd[MAXPLY];
int32_t sel_search_score[MAXPLY];
double tv_depth[TV_DEPTH_ROWS];
int32_t searched_to_move = 0;
double tv_cutoff, tv_last_ply, tv_LMR, tv_delay1, tv_delay2, tv_fsp_1, tv_pseudo_moves, tv_error,
    tv_repeat, tv_gem_movenodes;
