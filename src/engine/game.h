// Game flow outside the search: committing moves, starting games, the game
// record and the moves of the game for take-backs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"

// ---- constants -----------------------------------------------------------

constexpr int GAME_MOVES = 1024;  // half-moves of one game kept for take-backs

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

// The game's moves start afresh from the position just set up.
void start_game_moves();

// Writes the engine's move to the record.
void record_engine_move();
