// Start-up and the command loop: reading lines, dispatching their first
// word to console and protocol commands, and matching moves.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- constants -----------------------------------------------------------

constexpr int LINE_SIZE = 256;  // one read of at most 255 characters

// Play status of the loop.
constexpr uint8_t STATUS_PLAY = 0, STATUS_FORCE = 1, STATUS_SELFPLAY = 3, STATUS_EVERPLAY = 4;

// ---- state ---------------------------------------------------------------

extern uint8_t status;
extern int xboard;             // 1 once a front end has said "xboard"
extern int analyze_on;         // 1 in analysis mode
extern int gameplay;           // 1 while the loop runs a game
extern uint8_t gameplay_info;  // 1 extra game information, 255 in a series, 0 off
extern int info_out;           // screen-information level of the menus
extern FILE* gi;               // game-information trace "gameinfo.trc"
extern double startmovetime;   // when the side to move began to think (centiseconds)
extern int keyboard_stop;      // the search was stopped by waiting input
extern int show_pv;            // 1: the thinking line is posted ("post")
extern int evermoves_160;      // engine moves a selfplay/everplay game lasts
extern double w_ever, b_ever;  // everplay points
// 0, or the number of engine moves in series after which the series ends as
// if stopped by the key: hosts that must bound every run set it (the fuzz
// harness).
extern int32_t series_move_limit;

// A host that runs the command loop inside its own process (the fuzz
// harness) puts here a function that does not return (it jumps back to the
// host); nullptr: the program exits.
extern void (*quit_host)(int exit_status);

// ---- functions -----------------------------------------------------------

// Ends the program ("quit", "exit", the menus' quit key).
[[noreturn]] void quit_program(int exit_status);

// An empty board with the orthodox men's moves, orthodox chess selected and
// White's side word set, as at start-up.
void set_up_orthodox_board();

// The start-up once the settings are read and the table allocated: the
// orthodox board, the record opened, the first game set up, the banner, and
// the first position counted again in the settings' piece values.
void set_up_first_game();

// The command loop; returns only when standard input ends.
void play_a_game();

// Runs one input line's command (its first word is already in `xxx`).
// Exposed for the tests of the dispatch order.
enum class LineResult { NEXT_LINE, NEW_CYCLE, ENGINE_MOVE };
LineResult dispatch_line(const char* line);

// The one-ply search that lists the legal moves of the side to move in the
// root list, without a time level, the table or any output. `intern` holds
// the side to move negated, as between searches.
void dummy_search_pass();

// Restores the start-up values of the loop's state.
void reset_engine();
