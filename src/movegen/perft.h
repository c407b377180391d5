// Move-path enumeration ("perft") with the engine's own generator.
//
// A move is legal when the reply generation cannot take the mover's king;
// castling is legal when the king's square, the squares it passes and its
// target are not attacked. Every promotion piece is counted, also where the
// generator stores only the queen and the knight promotion.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- types ---------------------------------------------------------------

// What a move changed on the board, for its take-back.
struct BoardUndo {
    int8_t from, to;   // real squares; from 0 for a null move
    int8_t piece;      // the man that moved
    int8_t captured;   // what stood on `to` (-1 when empty)
    int8_t promoted;   // the new man's code, 0 for no promotion
    int8_t ep_victim;  // square of a pawn taken en passant, else 0
    int8_t rook_from, rook_to;
};

// ---- functions -----------------------------------------------------------

// Clears in `r` the castling rights that a move from `from` to `to` of the
// man `piece` takes away (also the strong search's make uses it).
void clear_castle_flags(PlyRecord& r, int from, int to, int8_t piece);

// Takes back the board part of a move (men, piece lists, the rook of
// castling), then the ply and the side to move.
void take_back_board_move(const BoardUndo& u);

// Makes the list move (from, to) at the next ply: board, piece lists, king
// squares, castling flags, en-passant square, promotion, en passant and the
// rook of castling. `wh_bl` becomes the other side.
void perft_make(int8_t from, int8_t to);
// Takes back the move last made with `perft_make`.
void perft_unmake();

// Legal move sequences of `depth` plies from the position at `ply`.
uint64_t perft(int depth);

// Like `perft`, and prints every root move with its count ("e2e4: 20").
uint64_t perft_divide(int depth);

// The legal moves of the position at `ply` by these rules, as list entries
// (from, to square or promotion code, every promotion piece listed), at
// most `size` of them. Returns their number, or -1 when the side to move
// can take the enemy king (no position of a game). `in_check` tells whether
// the side to move is in check.
int perft_legal_moves(int8_t* from, int8_t* to, int size, bool& in_check);
