// thessik-bench: the search's signature.
//
// Searches a fixed set of positions at a fixed depth with the built-in
// settings and a cleared table, one line per position, and last
//   bench: NODES nodes TIME ms NPS nps
// NODES depends only on what the search does: it is the same on every run
// and machine, and a change of it marks a change of the search.
//
// Usage: thessik-bench [--search classic|strong] [DEPTH]
// DEPTH is the brute-force depth of the classic search (default 5) or the
// iteration depth of the strong search (default 9); each search has its
// own signature.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "movegen/attack.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/unmake.h"
#include "settings/settings.h"
#include "strong/search.h"

// Openings, middlegames, endgames and some of the engine's own test positions.
static const char* const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R/b",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R/b",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR/w",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R/w",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/R3K2R/w",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1/w",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8/w",
    "1K1k4/1P6/8/8/8/8/r7/2R5/w",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1/w",
    "k7/8/1K1P4/8/8/8/8/8/w",
    "k7/8/1K6/3P4/8/8/8/8/w",
    "Q7/8/8/8/4B3/2K5/b7/k7/w",
    "1R6/2p5/p1K5/k7/8/1P6/2P5/8/w",
    "3B1rk1/1B2bNpp/1pP2p2/pp5n/5n1r/RQP3Pq/R4P1P/6K1/w",
};

// Start-up of the engine without the settings file and the command loop.
static void start_engine() {
    set_up_orthodox_board();
    build_tab_dir();
    apply_settings_piece_values();
}

int main(int argc, char** argv) {
    bool strong = false;
    int arg = 1;
    if (argc > 2 && strcmp(argv[1], "--search") == 0) {
        strong = strcmp(argv[2], "strong") == 0;
        if (!strong && strcmp(argv[2], "classic") != 0) arg = argc;  // unknown search: usage
        arg += 2;
    }
    const int depth = argc > arg ? std::atoi(argv[arg]) : strong ? 9 : 5;
    if (depth < 1 || depth > 20 || argc > arg + 1) {
        fprintf(stderr, "usage: thessik-bench [--search classic|strong] [DEPTH 1..20]\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    // The engine's own reports go to /dev/null; the bench lines to the
    // original standard output.
    const int out = dup(STDOUT_FILENO);
    FILE* bench_out = fdopen(out, "w");
    if (freopen("/dev/null", "w", stdout) == nullptr || bench_out == nullptr) return 1;
    // Nor does it read input: a stop key waiting there would cut its
    // searches short and change the count.
    if (freopen("/dev/null", "r", stdin) == nullptr) return 1;

    allocate_hash();
    start_engine();
    if (strong) search_style = SEARCH_STRONG;

    double total_nodes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const char* position : bench_positions) {
        init_hash();
        reset_killers();
        if (strong) reset_strong();
        strlcpy(xxx, position);
        if (!make_array_ply_zero()) {
            fprintf(bench_out, "%s: rejected\n", position);
            continue;
        }
        last_iteration = static_cast<int8_t>(depth);
        computer_and_display();
        total_nodes += tv_nodes;
        fprintf(bench_out, "%-64s ", position);
        fflush(bench_out);
        fflush(stdout);
        // the move through the bench's own stream
        char move[8];
        snprintf(move, sizeof move, "%c%c%c%c", file_letter(best_move_fr[0]),
                 rank_digit(best_move_fr[0]), file_letter(best_move_to[0]),
                 rank_digit(best_move_to[0]));
        if (best_move_to[0] > H8) {
            const int8_t side = sq[best_move_fr[0]] > 0 ? 1 : -1;
            const int8_t code = best_move_to[0];
            const int step = 9 + (code - 111) / 5;
            const int8_t to = static_cast<int8_t>(best_move_fr[0] + side * step);
            snprintf(move, sizeof move, "%c%c%c%c%c", file_letter(best_move_fr[0]),
                     rank_digit(best_move_fr[0]), file_letter(to), rank_digit(to),
                     "qrbn"[(code - 111) % 5 < 4 ? (code - 111) % 5 : 0]);
        }
        fprintf(bench_out, "%-6s %7d %12.0f\n", move, best_score[0], tv_nodes);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    const double nps = ms > 0 ? total_nodes * 1000.0 / static_cast<double>(ms) : 0;
    fprintf(bench_out, "bench: %.0f nodes %lld ms %.0f nps\n", total_nodes, ms, nps);
    fclose(bench_out);
    release_hash();
    return 0;
}
