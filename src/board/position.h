// Position strings: the one text form through which every position enters.
//
// "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w" is the start position; a
// solution move may follow the side letter ("K2R4/8/k6q/8/8/8/8/8/w Rd8-d6!",
// "?" marks a move to avoid). FEN is accepted too, castling and en-passant
// fields included.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int XXX_SIZE = 324;
constexpr int GEM_XXX_SIZE = 256;
constexpr int POSITION_LAST_INDEX = 80;  // only characters 0..80 are read

// ---- state ---------------------------------------------------------------

extern char xxx[XXX_SIZE];          // input word / position string to set up
extern char gem_xxx[GEM_XXX_SIZE];  // the last position string set up
extern int8_t solution_fr, solution_to;
extern char solution_mark;  // '!' a move to find, '?' a move to avoid

// ---- functions -----------------------------------------------------------

// Sets up the position string in `xxx` as the root (ply 0). A string whose
// board field is malformed -- a rank of more than 8 squares, a character
// that is no man, digit, '/' or blank, a field that ends (or passes index
// 80) before the eighth rank, more than 10 men of one kind -- is rejected
// with a message: nothing changes, and the result is false.
bool make_array_ply_zero();

// Copies at most 255 characters and a terminating zero into the 256-byte
// buffer `dst`; returns the number of characters copied.
int strlcpy(char* dst, const char* src);
