// The PGN record "games.pgn": every game appended when it ends, with its
// tags, its moves in SAN and the engine's score and depth per move.
//
// Moves are noted just before they are played, while the position before
// them is on the board; a move that does not continue the noted game (a
// position loaded in the menus, a take-back) is matched against the
// positions of the game, so the record always replays from its start.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int PGN_GAME_MOVES = 1024;  // half-moves of one recorded game
inline constexpr char PGN_FILE_NAME[] = "games.pgn";

// ---- state ---------------------------------------------------------------

extern int pgn_games_written;  // games appended by this process

// ---- functions -----------------------------------------------------------

// Notes the move (from, to) of the root list, about to be played. An
// engine move carries the search's score and depth; `book` marks a move
// taken from the opening book.
void pgn_note_opponent_move(int8_t from, int8_t to);
void pgn_note_engine_move(int8_t from, int8_t to, bool book);

// The result a front end reports ("1-0", "0-1", "1/2-1/2", "*") and its
// reason; it is written instead of the one the position shows.
void pgn_note_result(const char* result, const char* reason);
// Reads the rest of a "result" command line: `1-0 {White mates}`.
void pgn_note_result_line(const char* args);

// The front end's "level MPS BASE INC" (BASE in minutes or minutes:seconds),
// read after the level is set: the time-control tag keeps its seconds.
void pgn_note_level(const char* args);

// The opponent's name, from the front end.
void pgn_note_opponent_name(const char* name);

// Appends the noted game to games.pgn if it has moves, with the result the
// front end gave or, failing that, the one of the position on the board.
void pgn_finish_game();

// Restores the start-up values.
void reset_pgn_record();
