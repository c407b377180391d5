// Positions for the evaluation tests: set up with both attack tables filled
// as the search leaves them, and the colour flip of a FEN.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "board_position.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "settings/settings.h"

// Restores the start-up state of every module the evaluation reads.
inline void reset_eval_modules() {
    reset_board_modules();
    reset_settings();
    reset_eval();
    reset_activity();
}

// Fills both attack tables at ply 0 as the search does after a move: the
// attack pass of the side that moved, then the full generation of the side
// to move. Returns 1 when the side to move is in check.
inline int8_t fill_attack_tables() {
    ply = 0;
    ply_1 = -1;
    make2_move_status = 0;
    int8_t in_check = generate_after_move();
    EXPECT_EQ(make2_move_status, 0) << "the side to move can take the king";
    return in_check;
}

inline void load_with_attacks(const std::string& position) {
    load_position(position);
    fill_attack_tables();
}

// The colour-flipped FEN: ranks mirrored, colours, side to move, castling
// rights and the en-passant square swapped.
inline std::string flip_fen(const std::string& fen) {
    std::string fields[6];
    int n = 0;
    for (char ch : fen) {
        if (ch == ' ') {
            if (++n == 6) break;
        } else {
            fields[n] += ch;
        }
    }
    auto swap_case = [](char ch) {
        return std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch))
                                                            : char(std::toupper(ch));
    };
    std::string ranks[8], board;
    int r = 0;
    for (char ch : fields[0]) {
        if (ch == '/')
            r++;
        else
            ranks[r] += swap_case(ch);
    }
    for (int i = 7; i >= 0; i--) board += ranks[i] + (i > 0 ? "/" : "");
    std::string castle;
    for (char want : std::string("KQkq"))
        for (char ch : fields[2])
            if (swap_case(ch) == want) castle += want;
    std::string ep = fields[3].size() == 2 ? fields[3] : "-";
    if (ep.size() == 2) ep[1] = char('9' - ep[1] + '0');
    return board + " " + (fields[1] == "w" ? "b" : "w") + " " + (castle.empty() ? "-" : castle) +
           " " + ep + " 0 1";
}
