// Game flow outside the search: committing moves, starting games, the game
// record and the moves of the game for take-backs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"

// ---- constants -----------------------------------------------------------

// Half-moves of one game kept for take-backs and for replaying the game:
// more than any game under the seventy-five-move rule can have. A longer
// game is still followed move by move; only its take-backs are refused.
constexpr int GAME_MOVES = 1 << 15;

// ---- state ---------------------------------------------------------------

extern int mpc;         // half-moves played in the current game
extern int move_count;  // moves announced by the engine in the game
extern int save_games;  // 1 while the game record is open
extern FILE* pgn;       // the game record "games.txt"
extern int rnd_seed;    // seed of the engine's random numbers; 1 at start-up

// The game's start position and its moves as the move lists store them.
extern char game_start[GEM_XXX_SIZE];
extern int8_t game_move_fr[GAME_MOVES], game_move_to[GAME_MOVES];
extern int game_moves;
extern int game_moves_dropped;  // half-moves played after the record was full
// 1 while the game's position was set up by a command ("setboard", "edit",
// a UCI "position") and no move has been played from it.
extern int set_up_position;

// ---- functions -----------------------------------------------------------

// Ends the current game for the records and sets up the next one.
void new_game();

// Opens (replacing) the game record "games.txt".
void turn_gamesaving_on();

// Commits the move that make_move has just made at ply 1 as the new root.
void make_real_move();

// Plays a move of the root list as a move of the game: made at ply 1,
// committed and remembered for take-backs.
void play_game_move(int8_t from, int8_t to);

// Takes back the last `count` half-moves: the game is set up again from its
// start position and replayed. False when the game has fewer moves.
bool take_back(int count);

// Sets the game up again from its start position and all its moves (after
// a position that was refused had replaced it). False when the record has
// lost moves and the game cannot be replayed.
bool replay_game();

// The game's moves start afresh from the position just set up (its
// fifty-move count is kept for replays).
void start_game_moves();

// Writes the engine's move, or the opponent's move as typed, to the record
// and flushes it, so that a killed engine leaves its game behind.
void record_engine_move();
void record_opponent_move(const char* text);

// Whether the side to move at the root (ply 0) has a legal move by the perft
// rules: 1 or 0; -1 when the side not to move is in check (no position of
// a game). `in_check`: the side to move is in check. The root list is
// overwritten: a dummy search lists it again.
int root_legal_moves(bool& in_check);

// For a position just set up whose game is already over (mate, stalemate,
// or an end the engine recognises): prints its result line ("1-0 {White
// mates}"), once after the set-up and again when `repeat`. True when the
// game is over.
bool report_set_up_result(bool repeat);
