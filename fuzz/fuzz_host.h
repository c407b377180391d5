// What every fuzz harness shares: a scratch working directory, every module
// back to its start-up values before each input (the start-up of the
// program run again), standard input fed from bytes, standard output
// thrown away, and searches bounded by a node limit so that one input runs
// in a fraction of a second.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "book/book.h"
#include "console/display.h"
#include "console/menus.h"
#include "console/testrun.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/protocol.h"
#include "engine/uci.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/preeval.h"
#include "ordering/see.h"
#include "pgnanalysis/pgnanalysis.h"
#include "record/pgn_record.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/unmake.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// Nodes one search may make under a harness.
constexpr double FUZZ_NODE_LIMIT = 500;

// Once per process: standard output to /dev/null, a table allocated.
// The engine's files go to the working directory: run the harnesses in a
// scratch directory (fuzz/run.sh does).
inline void fuzz_host_init() {
    static bool done = false;
    if (done) return;
    done = true;
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0) abort();
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
    setvbuf(stdout, nullptr, _IONBF, 0);
    allocate_hash();
    // A small table: clearing the full one for every input would take most
    // of the time.
    resize_hash(1);
}

// Writes `size` bytes to the file `name` in the working directory.
inline void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    if (f == nullptr) abort();
    if (size > 0 && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

// Standard input reads the given bytes and then ends.
inline void fuzz_feed_stdin(const uint8_t* data, size_t size) {
    fuzz_write_file("stdin.txt", data, size);
    int fd = open("stdin.txt", O_RDONLY);
    if (fd < 0) abort();
    dup2(fd, STDIN_FILENO);
    close(fd);
    reset_input();
    menu_input_ended = false;
}

// Every module as the program has it after its start-up, up to the command
// loop (the settings file of the working directory read, if there is one).
inline void fuzz_start_up() {
    reset_board();
    reset_variants();
    reset_attack();
    reset_movegen();
    reset_settings();
    reset_eval();
    reset_activity();
    reset_pawns();
    reset_see();
    reset_preeval();
    reset_hash();
    reset_hash_statistics();
    reset_killers();
    reset_search();
    reset_clock();
    reset_engine();
    reset_protocol();
    reset_uci();
    reset_testrun();
    reset_display();
    reset_pgnanalysis();
    reset_pgn_record();
    reset_book();
    if (pgn != nullptr) fclose(pgn);
    pgn = nullptr;
    save_games = 0;
    // The speed test's figures of a fast machine: the test itself takes a
    // tenth of a second, too long to run for every input.
    pctid = 0.05;
    speedfactor = static_cast<int32_t>(500 / pctid);

    ReadINIFile();
    apply_settings_quiet_depth();
    generate_hashkeys();
    set_up_first_game();
    search_node_limit = FUZZ_NODE_LIMIT;
    series_move_limit = 0;
}

// The end of one input: files the engine left open are closed.
inline void fuzz_finish() {
    if (fp != nullptr) fclose(fp);
    fp = nullptr;
    if (gi != nullptr) fclose(gi);
    gi = nullptr;
    if (pgn != nullptr) fclose(pgn);
    pgn = nullptr;
    save_games = 0;
    // games.pgn gathers every game; one input's games are not kept
    std::remove(PGN_FILE_NAME);
}

// The variants a harness may select by number (0: orthodox chess).
constexpr const char* FUZZ_VARIANTS[] = {
    nullptr,      "nightrider", "knightmate",    "chancellor",  "archbishop", "knightwazir",
    "knightferz", "knightthessik", "knightalfil", "extinct",    "gridchess",  "rooksquare",
    "shatranj",   "fischerandom", "nocastle",     "wildcastle",
};
constexpr int FUZZ_VARIANT_COUNT = sizeof FUZZ_VARIANTS / sizeof FUZZ_VARIANTS[0];

// Selects variant `index` (taken modulo the count) for the next position.
inline void fuzz_select_variant(unsigned index) {
    const char* name = FUZZ_VARIANTS[index % FUZZ_VARIANT_COUNT];
    if (name == nullptr) return;
    if (int* request = variant_request(name)) *request = 1;
    select_variant();
    is_castle_allowed();
    build_tab_dir();
}

// "quit" and the menus' quit key jump back here instead of ending the
// process.
inline jmp_buf fuzz_quit_jump;
[[noreturn]] inline void fuzz_quit(int) { longjmp(fuzz_quit_jump, 1); }
