// Board set-up shared by the test fixtures: the start-up state of the board
// and move-generation modules, and a position loaded at ply 0.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"

// Board, variants, attack tables and move lists as at start-up, with the
// direction table built.
inline void reset_board_modules() {
    reset_board();
    reset_variants();
    reset_attack();
    reset_movegen();
    build_tab_dir();
}

// Sets up the position at ply 0 with the direction table built.
inline void load_position(const std::string& position) {
    strlcpy(xxx, position.c_str());
    ASSERT_TRUE(make_array_ply_zero()) << position;
    build_tab_dir();
    ply = 0;
}
