// Thessik: start-up in its fixed order, then the command loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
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

    set_up_first_game();
    play_a_game();

    if (save_games == 1) {
        new_game();
        fclose(pgn);
    }
    return 1;
}
