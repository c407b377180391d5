// thessik-perft DEPTH 'POSITION' [--divide] [--variant NAME]
//
// Counts the legal move sequences of DEPTH plies from POSITION (any position
// string the engine accepts, FEN included; "start" is the start position of
// the variant) with the engine's own generator, and prints "nodes N" last.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

static int usage() {
    printf("usage: thessik-perft DEPTH 'POSITION' [--divide] [--variant NAME]\n");
    printf("variants:");
    for (const VariantName& v : variant_names) printf(" %s", v.name);
    printf("\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const int depth = std::atoi(argv[1]);
    const char* position = argv[2];
    bool divide = false;
    const char* variant_name = nullptr;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--divide") == 0)
            divide = true;
        else if (std::strcmp(argv[i], "--variant") == 0 && i + 1 < argc)
            variant_name = argv[++i];
        else
            return usage();
    }
    if (depth < 0 || depth > MAXPLY - 2) {
        printf("depth must lie within 0..%d\n", MAXPLY - 2);
        return 2;
    }

    reset_board();
    reset_variants();
    reset_attack();
    reset_movegen();
    if (variant_name != nullptr) {
        int* request = variant_request(variant_name);
        if (request == nullptr) return usage();
        *request = 1;
        select_variant();
        printf("\n");
    }
    build_tab_dir();

    if (std::strcmp(position, "start") == 0) position = variant_start_position();
    std::snprintf(xxx, sizeof xxx, "%s", position);
    if (!make_array_ply_zero()) return 1;
    ply = 0;

    auto start = std::chrono::steady_clock::now();
    uint64_t nodes = divide ? perft_divide(depth) : perft(depth);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("time %.3f s, %.0f nodes per second\n", seconds, seconds > 0 ? nodes / seconds : 0.0);
    printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
    return 0;
}
