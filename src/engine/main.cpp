// Thessik: start-up in its fixed order, then the command loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/version.h"
#include "movegen/attack.h"
#include "search/hash.h"
#include "settings/settings.h"

int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    signal(SIGINT, catch_sigint);
    // A front end that has closed our output is seen as a failed write (the
    // input layer then reads the input as ended), not as a fatal signal.
    signal(SIGPIPE, SIG_IGN);

    ReadINIFile();
    apply_settings_quiet_depth();
    allocate_hash();
    atexit(release_hash);  // "exit"/"quit" end the process from the loop

    intern = 1;
    reset_board();
    reset_attack();
    install_orthodox_descriptors();
    chess_variant = VARIANT_ORTHODOX;
    variant = 0;
    is_castle_allowed();

    status = STATUS_PLAY;
    two_kings = 2 * men_value[KING];

    if (save_games == 0) turn_gamesaving_on();
    new_game();

    build_tab_dir();
    filztrace = 0;

    printf("\nThessik %s  %s  %s\n", THESSIK_VERSION, THESSIK_DATE, THESSIK_AUTHOR);

    apply_settings_piece_values();
    // The first game was set up with the compiled-in values: count its root
    // material again in the values now in force.
    strlcpy(xxx, gem_xxx);
    make_array_ply_zero();
    start_game_moves();

    play_a_game();

    if (save_games == 1) {
        new_game();
        fclose(pgn);
    }
    return 1;
}
