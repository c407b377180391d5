// Opening and development patterns: a fixed catalogue of rules on named
// squares (men still at home, early pawn moves, blocked centre pawns,
// fianchettos, pins, lost castling rights, misplaced queens and rooks),
// each applied to White and, mirrored with the value negated, to Black.
#pragma once

#include <cstdint>

// ---- functions -----------------------------------------------------------

// Black men on their home squares: rooks a8/h8, knights b8/g8, bishops
// c8/f8, queen d8, king e8 (0..8). Where the back rank may be shuffled
// (Fischer random, nocastle, wildcastle) it is the number of black rooks,
// knights, bishops and queens anywhere on rank 8.
int32_t count_black_8_row();

// Sum of the opening patterns of the position at `ply`, White's point of
// view. Reads the board, the piece lists, the king squares and the castling
// flags of p[ply].
int32_t opening_pattern_sum();
