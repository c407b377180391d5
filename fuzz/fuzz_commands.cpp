// The command loop fed with arbitrary lines: console words, protocol
// commands, moves, positions, levels and menu answers, with the end of
// input wherever the input ends. "quit" returns here.
//
// Series and games run long: a series ends by its own rules (selfplay after
// 160 moves, e16, e60, a key, the end of input); only everplay, which plays
// game after game while other lines wait, is cut after 300 engine
// moves (two selfplay series). Each search is bounded by a node limit
// instead.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_host_init();
    fuzz_start_up();
    search_node_limit = 100;
    series_move_limit = 300;
    fuzz_feed_stdin(data, size);
    quit_host = fuzz_quit;
    if (setjmp(fuzz_quit_jump) == 0) play_a_game();
    quit_host = nullptr;
    fuzz_finish();
    return 0;
}
