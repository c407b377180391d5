// Test-position lines in standard EPD: the four position fields of FEN and
// operations ended by ';' ("bm Qg6; id \"WAC.001\";"). `bm` gives the moves
// to find, `am` the moves to avoid, `id` the position's name; the moves
// are SAN, resolved against the legal moves once the position is set up.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int EPD_MOVES = 8;  // moves of one bm or am operation used
constexpr int EPD_ID_SIZE = 64;
constexpr int EPD_TEXT_SIZE = 128;

// ---- types ---------------------------------------------------------------

struct EpdLine {
    char position[128];      // the four fields, with " 0 1" added
    char id[EPD_ID_SIZE];    // "" when the line has none
    char bm[EPD_TEXT_SIZE];  // the SAN words of bm, blank-separated
    char am[EPD_TEXT_SIZE];
};

// ---- functions -----------------------------------------------------------

// Whether the line is standard EPD (four position fields followed by at
// least one operation); fills `epd` when it is.
bool read_epd_line(const char* line, EpdLine& epd);

// The legal moves of the position on the board that the SAN words name;
// returns their number (words that name no legal move are left out).
int resolve_epd_moves(const char* words, int8_t* from, int8_t* to, int size);
