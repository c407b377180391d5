// Engine state for the search's tests: every module as at start-up, the
// table allocated once per process, and a helper that searches a position.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/position.h"
#include "engine/game.h"
#include "eval_position.h"
#include "ordering/preeval.h"
#include "ordering/see.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/unmake.h"
#include "timecontrol/clock.h"

inline void ensure_search_table() {
    if (compa != nullptr) return;
    rnd_seed = 1;
    testing::internal::CaptureStdout();
    allocate_hash();
    testing::internal::GetCapturedStdout();
}

// Start-up state of every module the search reads, with an empty table.
inline void reset_search_modules() {
    reset_eval_modules();
    reset_see();
    reset_preeval();
    ensure_search_table();
    reset_hash();
    reset_search();
    reset_clock();  // no time level left by another test: the depth decides
    two_kings = 2 * men_value[KING];
    mpc = 0;
}

// Searches `position` to the brute-force depth `depth` (selective depth as
// set); returns what the search printed.
inline std::string search_position(const std::string& position, int depth) {
    testing::internal::CaptureStdout();
    strlcpy(xxx, position.c_str());
    bool loaded = make_array_ply_zero();
    last_iteration = static_cast<int8_t>(depth);
    if (loaded) computer_and_display();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded) << position;
    return printed;
}

// The root's best move as "e2e4".
inline std::string best_root_move() {
    std::string s;
    for (int8_t square : {best_move_fr[0], best_move_to[0]}) {
        s += file_letter(square);
        s += rank_digit(square);
    }
    return s;
}
