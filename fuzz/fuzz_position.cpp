// Position strings and FEN as "setboard" and the test files give them: the
// first byte selects the variant, the rest is the string. A position the
// loader takes is then generated two plies deep and searched briefly.
#include "fuzz_host.h"
#include "movegen/perft.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_host_init();
    fuzz_start_up();
    fuzz_select_variant(data[0]);
    const size_t n = size - 1 < XXX_SIZE - 1 ? size - 1 : XXX_SIZE - 1;
    memcpy(xxx, data + 1, n);
    xxx[n] = 0;
    if (make_array_ply_zero()) {
        build_tab_dir();
        perft(2);
        strlcpy(xxx, gem_xxx);
        if (make_array_ply_zero()) {
            last_iteration = 3;
            computer_and_display();
        }
    }
    fuzz_finish();
    return 0;
}
