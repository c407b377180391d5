// Clocks, levels and the time allotted to a move, the time tests that stop a
// search, and the PC speed test.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- constants -----------------------------------------------------------

constexpr int32_t SPEED_TEST_SETUPS = 112000;  // position set-ups timed by the speed test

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
extern int32_t seconds_per_move;  // "st" level; 0 = not this level
extern int32_t Fischersecmove;    // increment level's seconds per move
extern int32_t max_time;          // the engine's remaining clock (centiseconds), from "time"
extern int32_t speedfactor;       // 500 / pctid; 0 until the speed test has run
extern int32_t tpct_it_zero;      // percentage used when iteration 1 began
extern int32_t pctmsf;            // the last percentage computed
extern double tv_nodesmsf;        // the node count it was computed at

// -- read by the game flow, the protocol and the displays --
extern double wtid, btid;                // seconds used by White and Black in this game
extern int32_t min_forxmoves;            // minutes of the moves-in-x-minutes level
extern int32_t moves_left;               // the other term of the allotment
extern int32_t more_time_first_move;     // 1 once the game's first search had its bonus
extern double spm1, spm2, spm3, spm4;    // the allotment after each stage
extern int32_t zq1, zq2, zq3, zq4, zq5;  // White's, Black's material, both kings, start, phase
extern double pctid;                     // seconds the speed test took

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

// ---- functions -----------------------------------------------------------

// Centiseconds since the process started, on a monotonic clock; also sets
// timeused and timeusedthismove.
double henttid();

// Charges `cs` centiseconds to the side `intern` (1 White, else Black). An
// interval below -1 or above an hour is charged as 30 seconds and marked.
void add_movetime(double cs);

// Texts into p99 for the caller to print or file: both sides' clocks with
// the marker string; the seconds this search has run.
void p99_seconds_used();
void p99_secsofar();
// p99_secsofar, then p99 to the search trace fp / the game information gi.
void writesecsofar();
void writesecsofar_gi();

// Percentage of the allotment used so far; read afresh from the clock only
// when the node count has grown since the last call.
int32_t timepctmovesofar();

// Clears every level variable and secprmove; a level is then set on top.
void clear_levels();

// The allotment, called once at every search set-up before timemovestart is
// taken. Under a time level it sets secprmove (spm1..spm4, zq1..zq5 record
// its stages), last_iteration 48 and check_search 0; without one it changes
// neither. It also starts the percentage of timepctmovesofar afresh.
void time_allotment();

// The longest this move may take in centiseconds so that the clock never
// runs out, or -1 when no time level is in force: under "st N" 95 % of N,
// under a clock level a third of max_time (plus 80 % of an increment, at
// most half of max_time), each less 10 cs. Both time tests stop on it in
// every iteration once the root has a score.
double hard_time_limit_cs();

// The root time test, before each root move while secprmove is above 0;
// past half the hard limit it begins no iteration. Returns 1 when the root
// move loop must stop; the driver then sets
// time_stop = 1, best_score[0] = most_recent_best_score and
// move_pointer[0] = mobilitet[0], and closes the root.
int root_time_stop();

// The in-tree time test, on every pass of the main loop at ply 1. Once the
// node count has passed check_time_at_nodes it moves that checkpoint on and
// tests the clock. Returns 1 when the root move in progress must be given
// up; the driver then sets best_score[0] = most_recent_best_score, takes
// the root move back with undo_move without backing its score up, and sets
// mark_nodesstop = '#' (time_stop stays 0: the root test ends the iteration).
int tree_time_stop();

// The hard stop anywhere in the tree: every few thousand nodes the clock is
// read, and 1 is returned once the move has used its hard limit (and the
// root has a score). The driver then abandons the line in progress and
// plays the best root move found.
int hard_time_stop();

// Times SPEED_TEST_SETUPS set-ups of the last position set up (gem_xxx) and
// sets pctid and speedfactor, with its lines printed. Call it right after a
// set-up: the board is left as that set-up made it, and xxx is kept.
void pc_speed_test();
// "PC-timetest" and "PC-speedfactor" lines; after a failed test the factor
// becomes 500 with the failure line.
void print_pc_speed();

// Restores the start-up values of the clocks and levels (for tests).
void reset_clock();
