// Starting a game and keeping the game record.
#include "engine/game.h"

#include "board/position.h"
#include "board/variants.h"
#include "search/hash.h"

int mpc;
int move_count;
int save_games;
FILE* pgn;
int rnd_seed = 1;

void new_game() {
    // The records of the game that ends and the clocks join here with the
    // game-flow and clock modules.
    init_hash();
    strlcpy(xxx, variant_start_position());
    make_array_ply_zero();
}

void turn_gamesaving_on() {
    save_games = 1;
    pgn = fopen("games.txt", "w");
    if (pgn == nullptr) {
        printf("\ncannot create games.txt\n");
        save_games = 0;
        return;
    }
    fprintf(pgn, "\n\n\n[Event \"x\"]\n");
}
