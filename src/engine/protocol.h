// The engine protocol: the xboard commands, the move text read and written,
// the move announcement with its draw offers and resignation, the thinking
// line and the ICS relay lines.
#pragma once

#include <cstdint>

// ---- state ---------------------------------------------------------------

extern int icc;                // 1: ICS mode, the relay lines are written
extern int32_t max_moves;      // moves per time control of "level"
extern int32_t inc_time;       // increment of "level"
extern int32_t max_depth;      // depth of "sd"
extern int use_setboard;       // 1 while "setboard" builds its game
extern int32_t my_best_score;  // the last root score from the engine's side
extern int32_t resigncounter;  // consecutive announcements with a hopeless score
extern int opponent_computer;  // 1 after "computer": the opponent is an engine

// ---- functions -----------------------------------------------------------

// Feature lines of "protover".
void print_features();
// "option NAME=VALUE" from the front end (the search to play with).
void command_option(const char* args);
// The option lines of the search and evaluation settings.
void print_spin_features();
// "memory N": the table resized to N megabytes, as UCI's Hash does it.
void command_memory(const char* args);

// The level and clock commands; `args` is the rest of the line.
void command_sd(const char* args);
void command_st(const char* args);
void command_level(const char* args);
void command_time(const char* args);

// "told": the kibitz relay lines.
void command_told(const char* args);
// "ics": the relay lines on or off.
void command_ics(const char* args);
// "draw": true when the offer is accepted; a declined offer prints its lines.
bool command_draw();
// "setboard": sets up the position and a new game from it.
void command_setboard(const char* args);
// "edit": the position set up square by square, until ".".
void command_edit();
// "analyze": analysis mode, at a level of its own, until "exit" puts the
// playing level back. Each cycle of the command loop then analyses the
// position on the board (analysis_search) until input arrives.
void command_analyze();
void leave_analysis();
// One analysis of the position on the board; true when input ended it.
bool analysis_search();
// The status line "." asks for during an analysis: time, nodes, depth,
// root moves left and in all, the root move being searched.
void print_analysis_status();
// The same line from given figures (a search that keeps its own root list):
// the time in centiseconds, the root move in the engine's coding.
void print_analysis_line(double used_cs, double nodes, int depth, int left, int total, int8_t from,
                         int8_t to);
// "variant NAME": the variant of this and every following game, chosen
// as its settings key chooses it; a name xboard does not know gets the lines
// that tell xboard its board and pieces. False for a name not announced.
bool command_variant(const char* args);

// The protocol's result line ("1-0 {White mates}") of the game that has
// ended on the board; nothing when the board shows no end.
void print_result_line();

// Reads a move text ("e2e4", "e7e8n") against the root list of the current
// position: the list entry's from-square and to-field, or false when it is
// no legal move. `shaped` tells whether the word looked like a move at all.
// The text is rewritten for the records (a promotion ends in its letter).
bool read_move_text(char* text, int8_t& from, int8_t& to, bool& shaped);

// The root's best move as squares, with the promotion letter (a blank for
// none).
void best_move_squares(int8_t& from, int8_t& to, char& promotion);

// Writes the root's best move as the protocol and console show it.
void print_best_move_ply_zero();

// The announcement of the engine's move (draw offer, resignation, "move "),
// then the thinking line; returns false when the engine resigned instead.
bool announce_move();
void print_thinking_line();
// The thinking line a front end reads: depth, score from the engine's side,
// centiseconds, nodes and the principal variation, of the root's line so
// far (`intern` the side to move at the root).
void post_thinking_line();
// The ICS relay line of the thinking line (with "ics" on).
void print_thinking_kibitz();

// The settings' variant requests, piece values and letters, saved before
// the first game; and the variant of the next game set up (for "new"): the
// one "variant" chose last, else the settings'.
void save_variant_settings();
void select_settings_variant();

// my_best_score from the last search.
void compute_my_best_score();

// Restores the start-up values.
void reset_protocol();
