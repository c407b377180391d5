// Hash keys and the transposition table.
#include "search/hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "board/board.h"
#include "console/display.h"
#include "console/menus.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/search.h"
#include "settings/settings.h"

uint32_t randi_id[KEY_ROWS][KEY_SLOTS], randi_idx[KEY_ROWS][KEY_SLOTS],
    randi_idx2[KEY_ROWS][KEY_SLOTS];
uint32_t uli_idx, uli_idx2, uli_id;
uint32_t uli_sletigenx, uli_sletigenx2, uli_sletigen;

int32_t hash_maxindex = HASH_ENTRIES;
HashEntry* compa = nullptr;
HashEntry hash;
uint32_t uli_id_index;
double read_hash_nodes = -777;
int8_t read_hash_ply = 0;

int32_t* hashny = nullptr;
uint32_t* hashnyid = nullptr;
uint32_t* hashnyidx = nullptr;
uint32_t hashnykey;

int8_t hdepthmin = 127, hdepthmax = -127;

double tv_hash_read, tv_hash_read_ok, tv_hash_nofinnal, tv_hash_read_ok_finnal;
double tv_nohashhit, hashHit4ply, hashHit4plyScore, hashHitSw10;
double tv_hash_skriv, tv_hash_ejskriv;
double tv_hash_used_elem;
double tv_hash_error;

// The storage block: the table first, then the three cache arrays.
static void* hash_block = nullptr;
static_assert(HASH_ENTRIES * (sizeof(HashEntry) + 3 * sizeof(uint32_t)) <= HASH_BLOCK_BYTES,
              "the table and the evaluation cache fit in the storage block");

// ---- keys ------------------------------------------------------------------

// The three words of one key element: one each from randi_idx, randi_idx2
// and randi_id.
namespace {
struct KeyWords {
    uint32_t idx, idx2, id;
};
}  // namespace

static void xor_into(uint32_t& idx, uint32_t& idx2, uint32_t& id, const KeyWords& w) {
    idx ^= w.idx;
    idx2 ^= w.idx2;
    id ^= w.id;
}

// A man of `code` on `square`.
static KeyWords man_words(int8_t square, int8_t code) {
    const int k = key_slot(code);
    return {randi_idx[square][k], randi_idx2[square][k], randi_id[square][k]};
}

// The side-to-move, en-passant and castling words come from rows that no
// board square uses.
static KeyWords side_words() {
    return {randi_idx[7][0], randi_idx2[7][0], randi_id[0][0]};
}

// The en-passant word plus the square number (wrapping 32-bit addition).
static KeyWords ep_words(int8_t ep_square) {
    const uint32_t e = static_cast<uint32_t>(ep_square);
    return {randi_idx[0][1] + e, randi_idx2[0][1] + e, randi_id[0][1] + e};
}

// Castling flags in key order: white short, white long, black short, black
// long; flag f has its words at [f + 2][f + 2] of randi_idx and randi_idx2
// and at [0][f + 2] of randi_id.
static KeyWords castling_words(int f) {
    const int row = f + 2;
    return {randi_idx[row][row], randi_idx2[row][row], randi_id[0][row]};
}
static void castling_flags(const PlyRecord& r, int8_t flags[4]) {
    flags[0] = r.castle_w_short;
    flags[1] = r.castle_w_long;
    flags[2] = r.castle_b_short;
    flags[3] = r.castle_b_long;
}

int32_t park_miller(int32_t seed) {
    constexpr int32_t modulus = 2147483647, multiplier = 16807;
    constexpr int32_t quotient = 127773, remainder = 2836;  // modulus = multiplier x q + r
    int32_t hi = seed / quotient;
    int32_t lo = seed % quotient;
    int32_t next = multiplier * lo - remainder * hi;
    if (next < 0) next += modulus;
    return next;
}

// |r + n| of the 32-bit two's-complement sum, as an unsigned word.
static uint32_t abs_sum(int32_t r, int32_t n) {
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(n));
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

void generate_hashkeys() {
    int64_t maxil = 0;
    for (int s = 0; s < KEY_ROWS; s++) {
        for (int k = 0; k < KEY_SLOTS; k++) {
            int32_t n = 15 * (13 * s + k + 1);
            int32_t r[6];
            for (int i = 0; i < 6; i++) {
                rnd_seed = park_miller(rnd_seed);
                r[i] = rnd_seed;
            }
            randi_id[s][k] = abs_sum(r[0], n) + abs_sum(r[1], n);
            randi_idx[s][k] = abs_sum(r[2], n) + abs_sum(r[3], n);
            randi_idx2[s][k] = abs_sum(r[4], n) + abs_sum(r[5], n);
            const uint32_t words[3] = {randi_id[s][k], randi_idx[s][k], randi_idx2[s][k]};
            for (uint32_t word : words)
                if (word <= 9999999u) printf(" <10m ");
            int64_t first = static_cast<int64_t>(r[0]) + n;
            if (first > maxil) maxil = first;
        }
    }
    printf("\n maxil=%12u ", static_cast<unsigned>(maxil));
    rnd_seed = park_miller(rnd_seed);
}

void calculate_hashkey() {
    uint32_t idx = 0, idx2 = 0, id = 0;
    for (int8_t s = 21; s <= 98; s++)
        if (is_man(sq[s])) xor_into(idx, idx2, id, man_words(s, sq[s]));
    if (wh_bl == -1) xor_into(idx, idx2, id, side_words());
    const PlyRecord& r = p[ply];
    if (r.ep_square != 0) xor_into(idx, idx2, id, ep_words(r.ep_square));
    int8_t flags[4];
    castling_flags(r, flags);
    for (int f = 0; f < 4; f++)
        if (flags[f] == 0) xor_into(idx, idx2, id, castling_words(f));
    uli_idx = idx;
    uli_idx2 = idx2;
    uli_id = id;
}

// ---- incremental update ------------------------------------------------------

static void xor_working(const KeyWords& w) {
    xor_into(uli_sletigenx, uli_sletigenx2, uli_sletigen, w);
}

void hashkey_start_move(int8_t parent_ply) {
    uli_sletigenx = p[parent_ply].idx;
    uli_sletigenx2 = p[parent_ply].idx2;
    uli_sletigen = p[parent_ply].id;
    hashkey_side();
}

void hashkey_side() {
    xor_working(side_words());
}

uint32_t hashkey_idx_after(int8_t parent_ply, int8_t from, int8_t to) {
    uint32_t idx = p[parent_ply].idx ^ side_words().idx;
    const int8_t piece = sq[from], target = sq[to];
    if (is_man(piece)) idx ^= man_words(from, piece).idx ^ man_words(to, piece).idx;
    if (is_man(target)) idx ^= man_words(to, target).idx;
    return idx;
}

void hashkey_man(int8_t square, int8_t code) {
    xor_working(man_words(square, code));
}

void hashkey_move_man(int8_t from, int8_t to, int8_t code) {
    hashkey_man(from, code);
    hashkey_man(to, code);
}

void hashkey_ep(int8_t ep_square) {
    xor_working(ep_words(ep_square));
}

void hashkey_castling(int8_t parent_ply, int8_t new_ply) {
    int8_t before[4], after[4];
    castling_flags(p[parent_ply], before);
    castling_flags(p[new_ply], after);
    for (int f = 0; f < 4; f++)
        if (before[f] != after[f]) xor_working(castling_words(f));
}

void hashkey_store(int8_t to_ply) {
    p[to_ply].idx = uli_sletigenx;
    p[to_ply].idx2 = uli_sletigenx2;
    p[to_ply].id = uli_sletigen;
}

// ---- table -----------------------------------------------------------------

int8_t fnhashdepth() {
    int8_t d = static_cast<int8_t>(iteration - 3 * ply + 70);
    if (d < hdepthmin) hdepthmin = d;
    if (d > hdepthmax) hdepthmax = d;
    // Far down a deep iteration the byte would wrap into small positive
    // depths; such nodes get the lowest depth instead.
    if (ply > 30 && static_cast<uint8_t>(d) <= 19) {
        happens[0] = 'D';
        return -127;
    }
    return d;
}

void read_hash(uint32_t index) {
    if (read_hash_nodes == tv_nodes && read_hash_ply == ply) return;
    read_hash_nodes = tv_nodes;
    read_hash_ply = ply;
    hash = compa[index];
}

void write_hash(uint32_t index) {
    if (swhash <= 0) return;
    if (index > static_cast<uint32_t>(hash_maxindex)) {
        tv_hash_error++;
        happens[0] = '#';
        return;
    }
    compa[index] = hash;
    read_hash_nodes = -666;
}

void init_hash() {
    tv_hash_used_elem = 0;
    // The bounds and the switch are read once: the stores could otherwise
    // change them, for all the compiler knows, and each slot would wait.
    const int32_t last = hash_maxindex;
    const bool table_on = swhash > 0;
    for (int32_t slot = 0; slot <= last; slot++) hashny[slot] = EMPTY_EVAL_SLOT;
    if (table_on)
        for (int32_t slot = 0; slot <= last; slot++)
            compa[slot] = HashEntry{0, static_cast<uint32_t>(slot), 0, 0, 0, 0, 0, -99, -99, 0};
    read_hash_nodes = -666;
}

// The move and the fields of `hash`, after the slot number.
static void print_hash_fields() {
    fprintf(fp, " %1c%1c", file_letter(hash.fr), rank_digit(hash.fr));
    fprintf(fp, "%1c%1c", file_letter(hash.to), rank_digit(hash.to));
    fprintf(fp, " %d %d %d %d %d)", hash.score, hash.mpc, hash.depth, hash.ply, hash.score_final);
}

void print_hash_read() {
    if (fp == nullptr) return;
    fprintf(fp, " (H-read: %12d m=", static_cast<int>(uli_id_index));
    print_hash_fields();
}

static bool early_hit() {
    return ply >= 1 && ply <= 4 && iteration >= 1 && iteration <= 4;
}

void probe_hash(int8_t side) {
    readsw = 0;
    if (swhash <= 0) {
        hash.fr = 0;
        hash.score_final = 0;
        return;
    }
    const PlyRecord& r = p[ply];
    uli_id_index = r.idx & static_cast<uint32_t>(hash_maxindex);
    read_hash_nodes = -777;
    happens[1] = '1';
    read_hash(uli_id_index);
    tv_hash_read++;
    if (trace_on() && printhash == 1) print_hash_read();

    bool match = hash.id == r.id && hash.idx == r.idx && hash.idx2 == r.idx2;
    if (match && hash.fr > 20) {
        // The stored move must start on a man of the side to move and be a
        // move that man can make on this board.
        int8_t man = sq[hash.fr];
        if (side > 0 ? !is_white_man(man) : !is_black_man(man)) match = false;
        if (match && hashmove_is_wrong(hash.fr, hash.to)) match = false;
    }
    if (!match) hash.fr = HASH_FR_MISMATCH;
    if (!match || hash.score_final <= 0) {
        hash.score_final = 0;
        if (ply >= 2 && ply < iteration - 1) {
            tv_nohashhit++;
            if (trace_on()) fprintf(fp, " NoHashHit %12d ", static_cast<int>(uli_id_index));
        }
        return;  // a match of kind 0 or less serves for its move only
    }

    tv_hash_read_ok++;
    if (early_hit()) hashHit4ply++;
    sel_delay[ply] += 4;
    bool mate = hash.score > 29900 || hash.score < -29900;
    if (swhash > 77 && hash.score_final >= 1 && hash.score_final <= 9 &&
        (mate || hash.depth >= fnhashdepth())) {
        tv_hash_nofinnal++;
        if (early_hit()) hashHit4plyScore++;
        readsw = 2;
        make_move_status = 3;
        best_score[ply] = hash.score;
        scoretohash = hash.score;
        if (ply == 2) move_value[0][move_pointer[0]] = mms[2];
    } else {
        readsw = 1;
    }
}

// Score and kind of the node at `ply` for the store.
static int32_t store_score(int8_t& kind) {
    int32_t score;
    if (scoretohash != NO_SCORE_TO_HASH) {
        score = scoretohash;
        kind = 1;
    } else if (mms[ply] > 30000 || mms[ply] < -30000) {
        score = best_score[ply];
        kind = 2;
    } else {
        score = mms[ply];
        kind = -99;
    }
    if (plus3) {
        kind = static_cast<int8_t>(kind + 3);
        plus3 = 0;
    }
    if (is_this_a_sel_ply[ply] == 1) kind = static_cast<int8_t>(kind + 10);
    if (kind == 5) happens[0] = '5';
    if (kind == 17) happens[0] = '7';
    return score;
}

// The move to store, or false when the from-square is no square.
static bool store_move(int8_t& fr, int8_t& to) {
    if (fr == 0) fr = HASH_NO_MOVE;
    if (to == 0) to = HASH_NO_MOVE;
    if (fr != HASH_NO_MOVE && (fr < 21 || fr > 98)) return false;
    // A node without a best move keeps the move the slot already holds.
    if (fr == HASH_NO_MOVE) fr = hash.fr > 20 ? hash.fr : HASH_NO_MOVE;
    if (to <= 20) to = hash.to > 20 ? hash.to : HASH_NO_MOVE;
    return true;
}

static void skip_store() {
    if (trace_on()) fprintf(fp, " NoWrite");
    tv_hash_ejskriv++;
    scoretohash = NO_SCORE_TO_HASH;
}

void store_hash() {
    if (make2_move_status == 1) return;
    int8_t kind = 0;
    int32_t score = store_score(kind);
    if (swhash <= 0) {
        scoretohash = NO_SCORE_TO_HASH;
        return;
    }
    int8_t fr = best_move_fr[ply], to = best_move_to[ply];
    const PlyRecord& r = p[ply];
    happens[1] = '1';
    if (hash.idx != r.idx || hash.idx2 != r.idx2) {
        read_hash(r.idx & static_cast<uint32_t>(hash_maxindex));
        if (trace_on() && printhash == 1) print_hash_read();
    }

    // replacement: a deeper entry of this game move stays
    int8_t depth = fnhashdepth();
    if (hash.fr != HASH_FR_UNUSED && hash.mpc >= mpc && hash.depth > depth) return skip_store();
    if (hash.fr == HASH_FR_UNUSED) tv_hash_used_elem++;
    if (!store_move(fr, to)) return skip_store();
    uint8_t game_move = static_cast<uint8_t>(mpc);
    if (score == hash.score && fr == hash.fr && depth == hash.depth && game_move == hash.mpc &&
        kind == hash.score_final && ply == hash.ply && to == hash.to)
        return skip_store();

    hash.fr = fr;
    hash.to = to;
    hash.score = score;
    hash.score_final = kind;
    hash.depth = depth;
    hash.mpc = game_move;
    hash.ply = ply;
    hash.id = r.id;
    hash.idx = r.idx;
    hash.idx2 = r.idx2;
    uli_id_index = r.idx & static_cast<uint32_t>(hash_maxindex);
    if (trace_on() && printhash == 1) {
        fprintf(fp, " (H-write: %12d m=", static_cast<int>(uli_id_index));
        print_hash_fields();
    }
    write_hash(uli_id_index);
    tv_hash_skriv++;
    scoretohash = NO_SCORE_TO_HASH;
}

int8_t hash_leaf_rule(int32_t& score) {
    if (swhash < 10 || readsw != 1) return 0;
    if (hash.score_final == 4 || hash.score_final == 14) {
        score = hash.score;
        plus3 = 3;
        return 1;
    }
    if (hash.score_final == 11) return 0;
    score = hash.score;
    if (early_hit()) hashHitSw10++;
    return 2;
}

void reset_hash_statistics() {
    tv_hash_read = tv_hash_read_ok = tv_hash_nofinnal = tv_hash_read_ok_finnal = 0;
    tv_nohashhit = hashHit4ply = hashHit4plyScore = hashHitSw10 = 0;
    tv_hash_skriv = tv_hash_ejskriv = 0;
}

// ---- start-up ----------------------------------------------------------------

// Writes patterned entries at both ends of the table and reads them back.
static void self_test_hash() {
    auto pattern = [](int32_t i) {
        return HashEntry{static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i),
                         static_cast<uint32_t>(i + 2), static_cast<int8_t>(i % 13),
                         static_cast<int8_t>(i % 17),  i % 22222,
                         static_cast<int8_t>(i & 1),   static_cast<int8_t>(i % 12),
                         static_cast<int8_t>(i % 61),  static_cast<uint8_t>(i % 53)};
    };
    auto same = [](const HashEntry& a, const HashEntry& b) {
        return a.id == b.id && a.idx == b.idx && a.idx2 == b.idx2 && a.fr == b.fr && a.to == b.to &&
               a.score == b.score && a.score_final == b.score_final && a.depth == b.depth &&
               a.ply == b.ply && a.mpc == b.mpc;
    };
    const bool high_range = hash_maxindex > 100;
    for (int32_t i = 0; i <= 98; i++) {
        hash = pattern(i);
        write_hash(static_cast<uint32_t>(i));
    }
    if (high_range)
        for (int32_t i = hash_maxindex - 100; i <= hash_maxindex - 1; i++) {
            hash = pattern(i);
            write_hash(static_cast<uint32_t>(i));
        }
    for (int32_t i = 0; i <= 98; i++) {
        read_hash_nodes = -777;
        read_hash(static_cast<uint32_t>(i));
        if (!same(hash, pattern(i))) printf("Error hash1 ");
        if (!same(hash, pattern(i))) press_any_key_to_continue();
    }
    if (high_range)
        for (int32_t i = hash_maxindex - 100; i <= hash_maxindex - 1; i++) {
            read_hash_nodes = -777;
            read_hash(static_cast<uint32_t>(i));
            if (!same(hash, pattern(i))) printf("Error hash2 ");
        }
    printf("\n End of check-hashtables\n");
}

// A zeroed storage block of `bytes`, aligned to 2 MB so that the kernel can
// back it with huge pages: the search reads the table at random slots, and
// with 4 KB pages nearly every probe would also miss the address cache.
static void* allocate_block(unsigned long bytes) {
    constexpr unsigned long huge = 2097152;
    const unsigned long rounded = (bytes + huge - 1) / huge * huge;
    void* block = aligned_alloc(huge, rounded);
    if (block == nullptr) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    memset(block, 0, rounded);
    return block;
}

// The table and the three cache arrays of `slots` entries each, one after
// the other in the storage block.
static void place_hash_arrays(int32_t slots) {
    char* base = static_cast<char*>(hash_block);
    compa = reinterpret_cast<HashEntry*>(base);
    base += slots * sizeof(HashEntry);
    hashny = reinterpret_cast<int32_t*>(base);
    base += slots * sizeof(int32_t);
    hashnyid = reinterpret_cast<uint32_t*>(base);
    base += slots * sizeof(uint32_t);
    hashnyidx = reinterpret_cast<uint32_t*>(base);
}

void allocate_hash() {
    hash_maxindex = HASH_ENTRIES;
    if (swhash > 0) {
        printf("hash_maxindex*sizeof(hash) = %lu bytes\n",
               static_cast<unsigned long>(hash_maxindex) * sizeof(HashEntry));
        printf("allocated %lu bytes for hashtables\n", HASH_BLOCK_BYTES);
    }
    if (hash_block == nullptr) {
        // Zeroed, so that every slot reads as never used even while the
        // table is off and init_hash leaves the entries alone.
        hash_block = allocate_block(HASH_BLOCK_BYTES);
        if (hash_block == nullptr) {
            printf("\ncannot allocate %lu bytes for hashtables\n", HASH_BLOCK_BYTES);
            exit(1);
        }
        place_hash_arrays(HASH_ENTRIES);
    }
    hash_maxindex--;
    printf("\n hash_maxindex=%12d ", hash_maxindex);
    generate_hashkeys();
    if (swhash > 0) self_test_hash();
    init_hash();
}

// Bytes of one slot: a table entry and the three cache words.
static constexpr unsigned long SLOT_BYTES = sizeof(HashEntry) + 3 * sizeof(uint32_t);
static constexpr unsigned long MEGABYTE = 1048576;
static_assert(HASH_BLOCK_BYTES == 24 * MEGABYTE, "the start-up block is 24 MB");

bool resize_hash(int32_t megabytes) {
    if (megabytes < 1) return false;
    const unsigned long bytes = static_cast<unsigned long>(megabytes) * MEGABYTE;
    unsigned long slots = 1;
    while (slots * 2 * SLOT_BYTES <= bytes && slots * 2 <= 0x40000000ul) slots *= 2;
    void* block = allocate_block(bytes);
    if (block == nullptr) return false;
    free(hash_block);
    hash_block = block;
    place_hash_arrays(static_cast<int32_t>(slots));
    hash_maxindex = static_cast<int32_t>(slots) - 1;
    init_hash();
    return true;
}

void release_hash() {
    free(hash_block);
    hash_block = nullptr;
    compa = nullptr;
    hashny = nullptr;
    hashnyid = hashnyidx = nullptr;
    hash_maxindex = HASH_ENTRIES;
}

void reset_hash() {
    uli_idx = uli_idx2 = uli_id = 0;
    uli_sletigenx = uli_sletigenx2 = uli_sletigen = 0;
    hash = HashEntry{};
    uli_id_index = 0;
    read_hash_nodes = -777;
    read_hash_ply = 0;
    hashnykey = 0;
    hdepthmin = 127;
    hdepthmax = -127;
    reset_hash_statistics();
    tv_hash_error = 0;
    if (compa != nullptr) init_hash();
}
