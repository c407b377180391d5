// The settings file: the input is "thessik.ini", read at start-up; the
// start position is then searched briefly under the values it gave.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_host_init();
    fuzz_write_file("thessik.ini", data, size);
    fuzz_start_up();
    remove("thessik.ini");
    // Without iterations the first root move is searched to the full depth
    // before the node limit can end the search: the depth is kept low.
    if (last_iteration > 4) last_iteration = 4;
    computer_and_display();
    fuzz_finish();
    return 0;
}
