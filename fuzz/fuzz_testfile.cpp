// The test-position file runner: the input is the position file; its first
// byte chooses the answers to the run's questions (which positions, the
// trace file, full information).
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_host_init();
    fuzz_write_file("fuzz.epd", data + 1, size - 1);
    fuzz_start_up();
    search_node_limit = 200;  // a file holds many positions
    const int choice = data[0];
    const int number = (choice & 3) == 3 ? -1 : choice & 3;  // all, 1, 2, all after the first
    char answers[128];
    snprintf(answers, sizeof answers, "fuzz.epd\n%d\n0\n%d\n%s1\n%d\n", number,
             (choice & 4) ? 1 : 0, (choice & 4) ? "1\n1\n" : "", (choice & 8) ? 1 : 0);
    fuzz_feed_stdin(reinterpret_cast<const uint8_t*>(answers), strlen(answers));
    gameplay = 1;  // the runner is reached from the menus of the command loop
    quit_host = fuzz_quit;
    if (setjmp(fuzz_quit_jump) == 0) run_test_file();
    quit_host = nullptr;
    fuzz_finish();
    return 0;
}
