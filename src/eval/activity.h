// King shelter, piece proximity, covered and hanging men, mobility, centre
// control, pins and discovered attacks along lines, knight outposts and the
// placement of rooks. Every amount is from White's point of view: the black
// functions add the mirrored amounts with the opposite sign.
#pragma once

#include <cstdint>

#include "eval/square_table.h"

// ---- constants -----------------------------------------------------------

// clang-format off
// Centre table by square (rank 8 at the top).
inline constexpr int32_t centrum[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  0,  4,  8, 12, 12,  8,  4,  0, 0,   // rank 1
    0,  4,  8, 12, 16, 16, 12,  8,  4, 0,   // rank 2
    0,  8, 12, 16, 20, 20, 16, 12,  8, 0,   // rank 3
    0, 12, 16, 20, 24, 24, 20, 16, 12, 0,   // rank 4
    0, 12, 16, 20, 24, 24, 20, 16, 12, 0,   // rank 5
    0,  8, 12, 16, 20, 20, 16, 12,  8, 0,   // rank 6
    0,  4,  8, 12, 16, 16, 12,  8,  4, 0,   // rank 7
    0,  0,  4,  8, 12, 12,  8,  4,  0,      // rank 8
};

// The king's centre table holds the same values.
inline constexpr const int32_t (&king_centrum)[99] = centrum;

// Placement of a white knight; b_n_sq is its mirror image.
inline constexpr int32_t w_n_sq[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, -6, -4, -2,  0,  0, -2, -4, -6, 0,   // rank 1
    0, -3,  1,  2,  4,  4,  2,  1, -3, 0,   // rank 2
    0, -5,  3,  5,  7,  7,  5,  3, -5, 0,   // rank 3
    0, -7,  5,  8, 11, 11,  8,  5, -7, 0,   // rank 4
    0, -4,  4, 10, 12, 12, 10,  4, -4, 0,   // rank 5
    0, -1,  8, 14, 16, 16, 14,  8, -1, 0,   // rank 6
    0, -4,  2,  5,  7,  7,  5,  2, -4, 0,   // rank 7
    0, -9, -4, -1,  1,  1, -1, -4, -9,      // rank 8
};
inline constexpr int32_t b_n_sq[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, -9, -4, -1,  1,  1, -1, -4, -9, 0,   // rank 1
    0, -4,  2,  5,  7,  7,  5,  2, -4, 0,   // rank 2
    0, -1,  8, 14, 16, 16, 14,  8, -1, 0,   // rank 3
    0, -4,  4, 10, 12, 12, 10,  4, -4, 0,   // rank 4
    0, -7,  5,  8, 11, 11,  8,  5, -7, 0,   // rank 5
    0, -5,  3,  5,  7,  7,  5,  3, -5, 0,   // rank 6
    0, -3,  1,  2,  4,  4,  2,  1, -3, 0,   // rank 7
    0, -6, -4, -2,  0,  0, -2, -4, -6,      // rank 8
};
// clang-format on
static_assert(is_rank_mirror(w_n_sq, b_n_sq));
static_assert(is_rank_mirror(centrum, centrum));

// ---- state ---------------------------------------------------------------

extern int32_t wpin;              // pins, x-rays and trapped pieces
extern int32_t wcover;            // defended and hanging men
extern int32_t mobility;          // reachable squares
extern int32_t mobility_free_sq;  // reachable squares that are safe
extern int32_t sum_centre;        // centre control
extern int32_t diff_mobility;     // mobility steps of the last piece visited
extern int32_t gem_mobility;      // mobility before that piece
extern int32_t vrook;             // the rook term

// ---- functions -----------------------------------------------------------

void w_covered_and_uncovered_pieces(int8_t square);
void b_covered_and_uncovered_pieces(int8_t square);
// Lines of the line piece on `square` along the directions of `descriptor`.
void w_check_directions(const int8_t* descriptor, int8_t square);
void b_check_directions(const int8_t* descriptor, int8_t square);

// The orthodox bishop's, rook's or queen's directions, which the lines read
// from sets of squares; other descriptors are walked square by square.
enum LineRays : uint8_t { RAYS_OTHER, RAYS_DIAGONAL, RAYS_STRAIGHT, RAYS_ALL };
LineRays line_rays(const int8_t* descriptor);
// Takes the board's occupied squares for the w_lines/b_lines calls that
// follow while the board stays as it is.
void prepare_lines();
// w_check_directions and b_check_directions on the squares taken by the last
// prepare_lines(), with `rays` = line_rays(descriptor).
void w_lines(const int8_t* descriptor, LineRays rays, int8_t square);
void b_lines(const int8_t* descriptor, LineRays rays, int8_t square);
// Counts one reachable square `x` for a man of `code`.
void w_mobility(int8_t x, int8_t code);
void b_mobility(int8_t x, int8_t code);
void w_check_knight(int8_t square);
void b_check_knight(int8_t square);
// Adds the term of the rook on `square` to `vrook`.
void vrook_value(int8_t square);
void vrookblack_value(int8_t square);

// Sets wkingsaf and bkingsaf for the position at `ply`.
void king_shelter();
// The proximity sum of the first men of each kind to the enemy king.
int32_t piece_proximity();

// Restores the start-up values of the accumulators.
void reset_activity();
