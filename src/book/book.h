// The opening book: books in the Polyglot format (16-byte entries sorted by
// a 64-bit key of the position; move, weight and learn fields), read from
// the file on each probe so that nothing is kept in memory.
//
// At the root of a game's search the book is asked first; a move found
// there is chosen by the entries' weights with the engine's random seed and
// played without a search. Out of book the search takes over.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int BOOK_MOVES = 64;  // entries of one position used at most

// ---- types ---------------------------------------------------------------

struct BookEntry {
    uint16_t move;  // to file, to row, from file, from row, promotion: 3 bits each
    uint16_t weight;
};

// ---- state ---------------------------------------------------------------

// The book file and its switch are settings (book_file, use_book).
extern int book_move_played;  // 1: the last engine move came from the book

// ---- functions -----------------------------------------------------------

// The key of the position at ply 0.
uint64_t book_key();

// The entries of `key` in the book file, at most `size`; -1 when the file
// cannot be read or is no book.
int book_entries(const char* file, uint64_t key, BookEntry* entries, int size);

// The root's book move, legal in the position on the board, chosen by
// weight with `seed`; false when the book is off, the variant has no book,
// or the position is not in it.
bool book_root_move(int32_t seed, int8_t& from, int8_t& to);

// Whether the book has a move for this search (a game's search, the book
// on, the position in it); nothing changes.
bool book_may_answer();

// The search's root hook: when the book has a move for a game's search,
// it becomes the best move with score 0, "book" is reported, and true is
// returned (the search is not run).
bool book_move_for_search();

// Options of the front ends. xboard: "option Book File=NAME",
// "option Use Book=1"; UCI: "BookFile", "OwnBook". True when `name` is one
// of them.
bool book_option(const char* name, const char* value);
// An xboard "option NAME=VALUE" line's rest; true when it set a book option.
bool book_xboard_option(const char* args);
// The feature lines of the xboard options.
void print_book_features();

// Restores the start-up values.
void reset_book();
