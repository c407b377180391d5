// The search's shared state: the ply stack that move generation, the
// evaluation, the table and move ordering read.
//
// The search is one loop over an explicit ply stack, no recursion. Start
// reading at driver.cpp (computer_and_display and its main loop); then
// make_move.cpp (one ply down), node.cpp (what the new node decides),
// unmake.cpp (one ply up, score backup, killers) and history.cpp (best
// moves, the root list's services and the game history).
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- state ---------------------------------------------------------------
// Declarations are kept in sections by the module that reads them first, so
// that work on several modules can proceed side by side.

// -- read by move generation --
extern double tv_pat;               // stalemates met in this search
extern int32_t best_score[MAXPLY];  // the node's value so far, White's view
extern int32_t draw_score;          // the score of a draw, White's view

// -- read by the transposition table and move ordering --
extern int8_t make_move_status;  // 0 expand, 2 cut by static value, 3 finished
extern int8_t readsw;            // result of the table probe
extern int32_t scoretohash;      // score of the next table store; 31111 none
extern int8_t plus3;             // 3 when the node's score is a static evaluation
extern int32_t mms[MAXPLY];      // the node's plain minimax value so far
extern int8_t best_move_fr[MAXPLY], best_move_to[MAXPLY];  // best move of the node; 1, 1 none
extern int8_t is_this_a_sel_ply[MAXPLY];                   // 1 when the node was a stand-pat node
extern int32_t sel_delay[MAXPLY];                          // extension credit
extern int8_t last_ply;                                    // leaf ply of the current line
extern int8_t sel_ply_now;                                 // 1 while a stand-pat node is expanded
extern int8_t any_sel_moves[MAXPLY];  // [0]: set by the move maker, read by move selection
// The two killer moves of the side to move at each ply.
extern int8_t simple_kill1_fr[MAXPLY], simple_kill1_to[MAXPLY];
extern int8_t simple_kill2_fr[MAXPLY], simple_kill2_to[MAXPLY];
extern int8_t move_fr_before[MAXPLY];  // the man that moved in the move made from that ply

// -- read by the evaluation --
extern double tv_nodes;  // nodes made in this search
extern int8_t ply_1;     // always ply - 1
extern int8_t iteration;
extern int8_t first_sel_ply;              // first selective ply of the current line
extern int8_t king_in_check[MAXPLY];      // 1: the side to move at that ply is in check
extern int32_t start_best_score[MAXPLY];  // [0]: -30000 White to move at the root, 30000 Black
extern int32_t random_move;               // random offset, redrawn for every root move
extern int32_t black_8;                   // black men on their home squares at the root
extern int32_t dummy_search;              // 1 during the command loop's one-ply search
extern int8_t move_to_before[MAXPLY];     // code captured by the move made from that ply
// Game history for repetitions: key words of the game's positions, oldest
// first; game_pointer is the newest entry, -1 when empty.
constexpr int GAME_HISTORY_SIZE = 104;
extern uint32_t game_id[GAME_HISTORY_SIZE], game_idx[GAME_HISTORY_SIZE],
    game_idx2[GAME_HISTORY_SIZE];
extern int32_t game_pointer;

// -- the search's own ply stack (make, node decisions, backup, driver) --
constexpr int TV_DEPTH_ROWS = 25;      // nodes per ply; deeper plies count in row 24
constexpr int START_SCORE_PLIES = 49;  // start scores and killers: plies 0..48
constexpr int8_t MAX_LEAF_PLY = 47;    // the extensions stop raising the leaf ply above this
constexpr int32_t MATE_SCORE = 30000;
constexpr int32_t MATE_BOUND = 29900;     // a score beyond it is a mate score
constexpr int32_t NODE_START = 30077;     // + ply: a node's starting minimax value
constexpr int32_t NO_SEL_VALUE = 30111;   // `gem_sel_vurd`: no saved stand-pat value
constexpr int32_t NO_MATE_LEVEL = 30888;  // `matelvl_score`: no mate-level result
// `sel_search_score` of a stand-pat node at first_sel_ply
constexpr int32_t SEL_SEARCH_MARK = 23456;

extern int32_t qdynamic;     // extension threshold of the iteration
extern int32_t LMR[MAXPLY];  // reduction credit
extern int8_t gem_first_sel_ply[MAXPLY], gem_last_ply[MAXPLY];  // in force below the node
extern int32_t gem_sel_vurd[MAXPLY];                            // saved stand-pat value; 30111 none
extern int32_t sel_search_score[MAXPLY];  // 23456 marks a stand-pat node at first_sel_ply
extern double tv_depth[TV_DEPTH_ROWS];    // nodes per ply
extern int32_t searched_to_move;          // root moves begun in this iteration

// Statistics of the search, zeroed at its start.
extern double tv_cutoff, tv_last_ply, tv_LMR, tv_delay1, tv_delay2, tv_fsp_1, tv_pseudo_moves,
    tv_error, tv_repeat, tv_gem_movenodes;

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --
