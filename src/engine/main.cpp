// Thessik: start-up in its fixed order, then the command loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/version.h"
#include "search/hash.h"
#include "settings/settings.h"

static void print_usage() {
    printf("Usage: thessik [--help | --version]\n"
           "\n"
           "A chess engine for the text console, xboard/WinBoard (protocol 2) and UCI\n"
           "front ends. Started without arguments it reads commands on standard input:\n"
           "moves such as e2e4, \"help\" for the menus, \"xboard\" or \"uci\" from a\n"
           "front end, \"quit\" to end.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Files in the working directory:\n"
           "  thessik.ini                settings, read at start-up (if present)\n"
           "  games.txt                  the moves of every game (replaced at start-up)\n"
           "  games.pgn                  every game in PGN (appended after each game)\n"
           "  gameinfo.trc               game information trace (replaced at start-up)\n"
           "  thessik.trc                search trace of analysis and traced test runs\n"
           "  *.epd                      test-position files named in the menus\n"
           "  ThessikListPgnAnalyze.txt  report of the PGN game analysis\n"
           "\n"
           "See thessik(6) and the README for the console, the settings and front ends.\n");
}

int main(int argc, char** argv) {
    // Front ends pass no arguments; the two conventional options print and exit.
    if (argc > 1) {
        if (strcmp(argv[1], "--version") == 0 || strcmp(argv[1], "-V") == 0) {
            printf("thessik %s  %s\n", THESSIK_VERSION, THESSIK_DATE);
            return 0;
        }
        if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
            print_usage();
            return 0;
        }
        fprintf(stderr, "thessik: unknown option %s (try --help)\n", argv[1]);
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    // a front end reads protocol lines only: the start-up texts wait for its first word
    hold_start_up_output();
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
