// The search driver: iterative deepening and the one loop that walks the
// tree over the ply stack.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/movegen.h"

// ---- constants -----------------------------------------------------------

constexpr int8_t ASPIRATION_ROOT_TESTS = 2;  // `aspiration`: the root time test may run

// ---- state ---------------------------------------------------------------

extern int32_t check_search;            // set by the menus and the protocol; kept over an iteration
extern int32_t always;                  // effective always-cut value of this search
extern double easymove_factor;          // how clearly one root move stands out
extern int32_t most_recent_best_score;  // the root score at the last change
extern int32_t extended_search_this_iteration;  // 0, or the root move that dropped the score
extern int32_t time_stop;                       // 1: stopped by a time test
extern uint8_t aspiration;                      // 2: the root time test may run
extern int32_t q_test;                          // 1: a test position's solution is confirmed
extern int32_t mate_ply;  // -1, or one more than the iteration of the engine's first mate
extern int32_t gem_check_search, gem_full_evalu;
extern double tv_movenodes_plyzero[MOVE_ROW];  // nodes spent on each root move
extern double check_time_at_nodes;             // node count of the next in-tree time test
extern char mark_nodesstop;                    // ' ', '#' after an in-tree time stop
extern int32_t score_locked[MOVE_ROW];         // root-move score locks (magic_number 21)
extern int32_t it_out, move_out;               // iteration and root move about to be searched
extern int32_t pv_on;                          // 1 until the iteration's thinking line is out
extern uint8_t full_line;                      // 1: show the next search line in full
extern int32_t matelvl_score;                  // 30888, or the mate found at a mate level
extern int8_t matelvl_fr, matelvl_to;
extern int32_t nbm_iteration;  // iteration of the last new best root move
extern int32_t undonr;         // call site of the last undo_move (diagnosis only)
// 0, or the node count at which a search ends like at the hard time limit.
// Hosts that must bound every search set it:
// the fuzz harnesses and the soak runs.
extern double search_node_limit;

// The levels and search settings that a search of its own (the command
// loop's dummy search, a test position's) changes and then puts back.
struct SearchSettings {
    int32_t check_search, mate_search, iterativ, info_out, mateinx, swhash, sel_delay0;
    int32_t gameinxmin, moves_inxmin, min_forxmoves, Fischerstartmin, Fischersecmove;
    int32_t seconds_per_move;
    double secprmove;
    int8_t last_iteration, ant_sel_ply;
};

// ---- functions -----------------------------------------------------------

SearchSettings save_search_settings();
void restore_search_settings(const SearchSettings& s);

// Computes the engine's move for the position on the board: best_move_fr[0],
// best_move_to[0] and the root score best_score[0].
void computer_and_display();

// Resets the search state for a new search and computes the root keys.
void nulstil();

// Start scores of plies 0..48 and the root's bounds.
void initialize_best_score();

// Generates, pre-evaluates and orders the root moves.
void gen_moves_ply_zero();

// Brings the next move of the current ply to move_pointer[ply].
void get_next_good_move();

// Whether a root move has been searched to its end in this search (the
// root score is no longer the start value): a stop now has a move to play.
bool root_has_score();

// Restores the start-up values of the search state (for tests).
void reset_search();
