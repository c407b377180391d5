// Game flow outside the search: starting games and the game record.
#pragma once

#include <cstdio>

// ---- state ---------------------------------------------------------------

extern int mpc;         // half-moves played in the current game
extern int move_count;  // moves announced by the engine in the game
extern int save_games;  // 1 while the game record is open
extern FILE* pgn;       // the game record "games.txt"
extern int rnd_seed;    // seed of the engine's random numbers; 1 at start-up

// ---- functions -----------------------------------------------------------

// Sets up the start position of the game in force.
void new_game();

// Opens (replacing) the game record "games.txt".
void turn_gamesaving_on();
