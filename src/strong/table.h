// The strong search's transposition table.
//
// One entry per slot, picked by the position's first key word and confirmed
// by the two others. An entry holds the best move, the score with its bound
// (exact, at least, at most), the depth searched and the static evaluation.
// Mate scores are stored as distances from the entry's own position, so
// that a mate found along one path is scored right along another.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int STRONG_TT_BITS = 20;  // 2^20 entries of 16 bytes
constexpr uint8_t BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3;
// Stored in place of the evaluation when the side to move is in check, so
// that an entry also tells whether its position is in check.
constexpr int16_t EVAL_IN_CHECK = INT16_MIN;
// Stored in place of the evaluation when the node's value came from its
// material alone (a position not in check whose evaluation was not needed).
constexpr int16_t EVAL_UNKNOWN = INT16_MIN + 1;

// ---- types ---------------------------------------------------------------

struct StrongEntry {
    uint32_t key1, key2;  // the position's second (mixed, see table.cpp) and third key words
    int16_t score;        // from the side to move, mates by distance from here
    int16_t eval;         // static evaluation, side to move, or EVAL_IN_CHECK
    int8_t from, to;      // best move, from 0 for none
    int8_t depth;
    uint8_t bound;  // BOUND_ in the low two bits, the search's age above
};
static_assert(sizeof(StrongEntry) == 16, "four entries to a cache line");

// ---- functions -----------------------------------------------------------

// The entry of the position at `ply`, or nullptr when the table has none.
const StrongEntry* strong_tt_probe();
// Asks the memory for the table slot and the evaluation cache slot of slot
// word `idx` ahead of their probes.
void strong_tt_prefetch(uint32_t idx);
// Stores the node at `ply`; `score` is from the side to move, as the
// search sees it at that ply.
void strong_tt_store(int32_t score, int32_t eval, int depth, uint8_t bound, int8_t from, int8_t to);

// Mate scores to and from the table's distance from the entry.
int32_t strong_score_to_tt(int32_t score, int at_ply);
int32_t strong_score_from_tt(int32_t score, int at_ply);

// A new search: older entries give way first. A search under another
// variant than the table's entries empties the table: its rules decide
// which positions are legal and in check, which the entries record.
void strong_tt_new_search();
// Empties the table.
void strong_tt_clear();

// ---- evaluation cache ----------------------------------------------------
//
// The static evaluation of positions evaluated earlier in the search, by
// the position's keys: a node cut off on its evaluation stores no table
// entry, and is met again in the next iteration or by a transposition.

// The cached evaluation of the position at `ply` (side to move) into
// `eval`; false when the cache has none.
bool strong_eval_probe(int32_t& eval);
// Keeps the evaluation of the position at `ply` (one that fits the cache).
void strong_eval_store(int32_t eval);
// Empties the cache: each search starts on an empty one, as the
// evaluation reads a few things of the root and the game.
void strong_eval_clear();
