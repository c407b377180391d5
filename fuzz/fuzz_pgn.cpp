// The PGN analysis: the input is the game file. An odd size turns the
// analysis's debug lines on.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_host_init();
    fuzz_write_file("games.pgn", data, size);
    fuzz_start_up();
    fuzz_feed_stdin(nullptr, 0);
    pgn_analyze_file("games.pgn", static_cast<int>(size & 1));
    fuzz_finish();
    return 0;
}
