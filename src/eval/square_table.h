// Helpers for the evaluation's tables indexed by board square.
#pragma once

#include <cstdint>

// True when `black` is `white` with the ranks turned (rank r of one is
// rank 9 - r of the other), on every board square a1..h8.
constexpr bool is_rank_mirror(const int32_t (&white)[99], const int32_t (&black)[99]) {
    for (int s = 21; s <= 98; s++) {
        int file = s % 10;
        if (file == 0 || file == 9) continue;
        int mirrored = 10 * (11 - s / 10) + file;
        if (black[s] != white[mirrored]) return false;
    }
    return true;
}
