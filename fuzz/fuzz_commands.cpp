// The command loop fed with arbitrary lines: console words, protocol
// commands, moves, positions, levels and menu answers, with the end of
// input wherever the input ends. "quit" returns here.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_host_init();
    fuzz_start_up();
    fuzz_feed_stdin(data, size);
    quit_host = fuzz_quit;
    if (setjmp(fuzz_quit_jump) == 0) play_a_game();
    quit_host = nullptr;
    fuzz_finish();
    return 0;
}
