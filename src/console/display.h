// The search display and the diagnostic stop: squares and men as text, the
// board, the line the search is examining, the end-of-search display and
// the announced move.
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

// -- read by the search --
extern int32_t run_test;             // 1 while the test runner searches a position
extern int32_t exitsolfound;         // 1: a found "!" solution ends the search
extern int32_t printpreval;          // 1: the trace shows each move's pre-value
extern int32_t score_previous_move;  // root score of the last displayed search
extern double tv_allnodes;           // nodes of all searches of the process

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

// -- read by the time control --
extern char p99[128];  // formatted texts before they are printed

// -- the display's own state --
extern int32_t qtrace;       // trace threshold of the test tools; 0 in the menus
extern int32_t filztrace;    // 1: the search line shows node counts, full lines every 10
extern int8_t prt_fr[MAXPLY], prt_to[MAXPLY];  // move last shown per ply by print_line

// ---- functions -----------------------------------------------------------

// True while the search trace is written for the current ply.
bool trace_on();

// The square as "a1".."h8" into p99; print_a1_h8 prints it.
void p99_a1_h8(int8_t square);
void print_a1_h8(int8_t square);
// The man's letter (men_letter at the absolute code); nothing under xboard.
void print_kqrbnp(int8_t piece);

// The castling rights, side to move, king squares and the board of the
// current ply; only " show_board " under xboard.
void show_board();
// The moves of the line being searched, ply by ply, with their values.
void print_line();
// The diagnostic stop: the search line, the board and the node count, then
// a wait for a key. The caller goes on afterwards.
void shop();

// ---- the end of a search --------------------------------------------------

extern int noprint;                 // 1: the end-of-search display prints nothing
extern double maxmovetime;          // the longest thinking time of a move (centiseconds)
extern double tv_sessionmovetime;   // thinking time of all moves (centiseconds)
extern double tv_sessionmoves;      // searches displayed

// The end-of-search display: the move's statistics, the announcement and
// thinking line (print_move), and the root score kept for the next search.
void make_display();
// The engine's move and its thinking line.
void print_move();

// Restores the start-up values of the display's state.
void reset_display();
