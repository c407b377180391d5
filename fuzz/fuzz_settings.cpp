// The settings file together with searches: the input is "thessik.ini",
// read at start-up; then positions are searched under the values it gave
// (the start position, a middlegame, one with a single legal move, a
// variant's start when the file chose one). Every search must end and play
// a legal move: a search without one aborts, so that the input is kept.
#include "fuzz_host.h"
#include "movegen/perft.h"

static const char* const FUZZ_SETTINGS_POSITIONS[] = {
    nullptr,  // the start position of the game set up
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "7K/8/6k1/8/8/8/8/r7 w - - 0 1",
};

static void search_and_check() {
    int8_t from[MOVE_ROW], to[MOVE_ROW];
    bool in_check = false;
    const int n = perft_legal_moves(from, to, MOVE_ROW, in_check);
    computer_and_display();
    if (n <= 0) return;  // mate, stalemate or no position of a game
    for (int i = 0; i < n; i++)
        if (from[i] == best_move_fr[0] && to[i] == best_move_to[0]) return;
    abort();  // no legal move played
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_host_init();
    fuzz_write_file("thessik.ini", data, size);
    fuzz_start_up();
    remove("thessik.ini");
    apply_settings_piece_values();
    // A deep fixed depth is a legal setting but no input for a fuzzer: the
    // node limit ends every search, deeper depths only take longer.
    if (last_iteration > 5) last_iteration = 5;
    search_node_limit = 1500;
    for (const char* position : FUZZ_SETTINGS_POSITIONS) {
        if (position != nullptr) {
            strlcpy(xxx, position);
            if (!make_array_ply_zero()) continue;  // not a position of this variant
        }
        search_and_check();
    }
    fuzz_finish();
    return 0;
}
