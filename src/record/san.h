// Standard algebraic notation of the moves of the position on the board,
// and the position written as FEN, for the game records and the test files.
//
// The legal moves are listed with the perft rules' generator; the state the
// generator uses (move lists, attack tables, piece-list order) is saved
// before and put back after, so a caller between searches sees no change.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int SAN_SIZE = 12;    // "Qh4xe1+" and longer fairy forms, with the zero
constexpr int SAN_MOVES = 256;  // legal moves of one position listed at most
constexpr int FEN_SIZE = 100;   // a FEN with its counts, with the zero

// ---- types ---------------------------------------------------------------

// The legal moves of a position as list entries (to may be a promotion
// code) with their SAN, check and mate marks included.
struct SanList {
    int count;
    bool in_check;  // the side to move is in check
    int8_t from[SAN_MOVES], to[SAN_MOVES];
    char san[SAN_MOVES][SAN_SIZE];
};

// ---- functions -----------------------------------------------------------

// Lists the legal moves of the position at `ply`. False when the side to
// move could take the enemy king (no position of a game).
bool list_san_moves(SanList& list);

// The SAN of list entry (from, to) into `out`; false when it is not legal.
bool move_to_san(int8_t from, int8_t to, char out[SAN_SIZE]);

// Resolves a SAN text ("Nf3", "exd5", "e8=Q+", "O-O", "Rad1!") against the
// legal moves: check marks, annotation marks and a missing "x" or "=" are
// tolerated. False when no legal move, or more than one, matches.
bool san_to_move(const char* text, int8_t& from, int8_t& to);

// The board and the side to move of the position at `ply` (the first two
// FEN fields): what the game records compare positions by.
void position_key(char out[FEN_SIZE]);
// The same for the position after the legal move (from, to).
void key_after_move(int8_t from, int8_t to, char out[FEN_SIZE]);

// The position at `ply` as FEN; with `counts` the half-move clock and the
// move number `move_number` are added.
void position_fen(char out[FEN_SIZE], bool counts, int move_number);
