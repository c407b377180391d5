// Hash keys and the transposition table.
//
// Every position carries three 32-bit keys: `idx` picks the slot of the
// table, `idx2` and `id` must match as well before a slot is believed to
// hold the same position. The root keys are computed in full; the move
// maker keeps them up to date move by move with the update functions below.
// The table has one entry per slot (no buckets, no second probe); every read
// and write goes through the single entry buffer `hash`. Beside the table
// lies the evaluation cache, indexed by the same slot number.
#pragma once

#include <cstdint>

#include "board/board.h"

// ---- constants -----------------------------------------------------------

constexpr int KEY_ROWS = 99;   // square numbers 0..98
constexpr int KEY_SLOTS = 13;  // key slot of a piece code; slot 12 unused

constexpr int32_t HASH_ENTRIES = 524288;  // slots of the table and of the evaluation cache
// The one storage block of the table and the evaluation cache.
constexpr unsigned long HASH_BLOCK_BYTES = 25165824;

constexpr int32_t NO_SCORE_TO_HASH = 31111;  // `scoretohash`: no score for the next store

// Fields of `fr` that are no square.
constexpr int8_t HASH_FR_UNUSED = 0;    // slot never used
constexpr int8_t HASH_NO_MOVE = 1;      // entry without a move
constexpr int8_t HASH_FR_MISMATCH = 3;  // buffer marked as not matching by a probe

// Key slot of a piece code: white 2..7 -> 6..11, black -2..-7 -> 5..0.
constexpr int key_slot(int8_t code) {
    return code > 0 ? code + 4 : code + 7;
}

// ---- types ---------------------------------------------------------------

struct HashEntry {
    uint32_t id;
    uint32_t idx;
    uint32_t idx2;
    int8_t fr;           // from-square of the best move, or one of the HASH_ marks
    int8_t to;           // to-square or promotion code; 1 = no move
    int32_t score;       // White's point of view
    int8_t score_final;  // kind of the score
    int8_t depth;        // hash depth when written
    int8_t ply;          // ply when written
    uint8_t mpc;         // low byte of the game move counter when written
};
static_assert(sizeof(HashEntry) == 24, "the table's entry count times 24 bytes is its size");

// ---- state ---------------------------------------------------------------

extern uint32_t randi_id[KEY_ROWS][KEY_SLOTS], randi_idx[KEY_ROWS][KEY_SLOTS],
    randi_idx2[KEY_ROWS][KEY_SLOTS];

// Result of calculate_hashkey.
extern uint32_t uli_idx, uli_idx2, uli_id;
// Working copies of idx, idx2 and id while a move is being made.
extern uint32_t uli_sletigenx, uli_sletigenx2, uli_sletigen;

// Slot count until start-up, the index mask (count - 1) from then on.
extern int32_t hash_maxindex;
extern HashEntry* compa;       // the table, inside the storage block
extern HashEntry hash;         // the entry buffer of every read and write
extern uint32_t uli_id_index;  // slot of the last probe or store

// Read cache of read_hash: the node count and ply of the last read.
// -777 (or any change) forces the next read; a write sets -666.
extern double read_hash_nodes;
extern int8_t read_hash_ply;

// Evaluation cache: score (22222 = empty) and the two keys, per slot.
extern int32_t* hashny;
extern uint32_t* hashnyid;
extern uint32_t* hashnyidx;
extern uint32_t hashnykey;  // slot of the last cache probe

// Smallest and largest hash depth seen; 127 and -127 at the start of a search.
extern int8_t hdepthmin, hdepthmax;

// Statistics, reset at the start of a search (see reset_hash_statistics).
extern double tv_hash_read, tv_hash_read_ok, tv_hash_nofinnal, tv_hash_read_ok_finnal;
extern double tv_nohashhit, hashHit4ply, hashHit4plyScore, hashHitSw10;
extern double tv_hash_skriv, tv_hash_ejskriv;
extern double tv_hash_used_elem;  // reset only by init_hash
extern double tv_hash_error;      // never reset

// ---- functions -----------------------------------------------------------

// One step of the Park-Miller minimal standard generator (16807 x seed mod
// 2^31 - 1, by Schrage's decomposition).
int32_t park_miller(int32_t seed);

// Fills the three key tables from `rnd_seed`, prints " <10m " for each key
// below ten million and the "maxil" line, and leaves `rnd_seed` advanced.
void generate_hashkeys();

// Full keys of the position at `ply` into uli_idx, uli_idx2, uli_id. The
// side word is added when `wh_bl` is -1: callers invert `wh_bl` around the
// call, so a position's keys hold the side word exactly when White is to
// move.
void calculate_hashkey();

// Incremental updates of the working keys (uli_sletigenx, uli_sletigenx2,
// uli_sletigen), in the order the move maker applies them.
void hashkey_start_move(int8_t parent_ply);    // parent's keys with the side words applied
void hashkey_side();                           // the side-to-move words
void hashkey_man(int8_t square, int8_t code);  // a man enters or leaves `square`
void hashkey_move_man(int8_t from, int8_t to, int8_t code);
void hashkey_ep(int8_t ep_square);  // an en-passant square appears or goes
// The castling words of every flag that differs between two records.
void hashkey_castling(int8_t parent_ply, int8_t new_ply);
void hashkey_store(int8_t to_ply);  // working keys into the ply's record

// The slot word `idx` the move from `from` to `to` (board squares) leads
// to, for a plain move or capture; promotions, castling and en-passant
// are not counted. Only to fetch the slot ahead of time.
uint32_t hashkey_idx_after(int8_t parent_ply, int8_t from, int8_t to);

// Hash depth of the current node: iteration - 3 x ply + 70.
int8_t fnhashdepth();

// Asks the processor to fetch the table slot and the evaluation-cache slot
// of the key `idx` ahead of their first reads (no effect on any result).
// Always inlined: GCC 12 judges a function of prefetches alone to have no
// effect and drops its calls, prefetches and all.
__attribute__((always_inline)) inline void prefetch_hash_slot(uint32_t idx) {
    const uint32_t slot = idx & static_cast<uint32_t>(hash_maxindex);
#if defined(__GNUC__)
    if (compa != nullptr) {  // a 24-byte entry may cross into the next line
        __builtin_prefetch(&compa[slot]);
        __builtin_prefetch(reinterpret_cast<const char*>(&compa[slot]) + sizeof(HashEntry) - 1);
    }
    if (hashny != nullptr) {
        __builtin_prefetch(&hashny[slot]);
        __builtin_prefetch(&hashnyid[slot]);
        __builtin_prefetch(&hashnyidx[slot]);
    }
#else
    (void)slot;
#endif
}

// prefetch_hash_slot for the child the move from `from` to `to` of the
// side to move at `ply` leads to (plain moves and captures only).
__attribute__((always_inline)) inline void prefetch_child_slot(int8_t from, int8_t to) {
    if (from >= A1 && from <= H8 && to >= A1 && to <= H8)
        prefetch_hash_slot(hashkey_idx_after(ply, from, to));
}

// Copies slot `index` into `hash`, unless nothing (node count, ply) changed
// since the last read.
void read_hash(uint32_t index);
// Copies `hash` into slot `index`; refuses an index beyond the mask.
void write_hash(uint32_t index);
// Empties the table and the evaluation cache.
void init_hash();
// Trace line of the entry in `hash`.
void print_hash_read();

// Probe after a move has been made and its keys stored in p[ply]. `side` is
// the side to move at the new node (the mover's opponent): a stored move
// must start on one of its men. Sets `readsw` and may end the node with the
// stored score (`make_move_status` 3).
void probe_hash(int8_t side);
// Store of the node at `ply` before its move is taken back.
void store_hash();

// Leaf rule, at a node the search evaluates statically: with the table's
// scores in use and a probe that matched with a score, the entry may stand
// in for the evaluation. 0: evaluate as usual; 1: `score` is a stored static
// evaluation (plus3 is set); 2: `score` is a stored search score.
int8_t hash_leaf_rule(int32_t& score);

// Zeroes the per-search counters of the table.
void reset_hash_statistics();

// Start-up: obtains the storage block, prints the table size, generates the
// keys, runs the self-test (only with the table on) and empties the table.
void allocate_hash();
// Releases the storage block (at exit).
void release_hash();

// Replaces the storage block by one of `megabytes` MB, its slot count the
// largest power of two that fits, and empties the table; 24 MB gives the
// start-up block and mask. False, with the old table kept, when the block
// cannot be had. Only between searches.
bool resize_hash(int32_t megabytes);

// Restores the module's state to its values after start-up: counters and
// buffers cleared, the table and cache emptied when they exist. The key
// tables stay as generated.
void reset_hash();
