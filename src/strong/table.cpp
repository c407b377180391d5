// The strong search's transposition table.
#include "strong/table.h"

#include <cstddef>
#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "strong/search.h"

static constexpr uint32_t TT_ENTRIES = 1u << STRONG_TT_BITS;
static StrongEntry tt[TT_ENTRIES];
static uint8_t tt_age = 0;
static uint8_t tt_variant = 0;  // the variant the entries were searched under

// Emptying the table or the cache changes the word its first key word is
// stored mixed with, in place of filling 16 MB (and 2 MB) with zeros: an
// entry stored before no longer matches any position (barring a chance
// equal to a false match of the full keys). The table's age goes on
// counting across a clear, so that such an entry is also of an older
// search to the replacement, as an empty slot is; before an age could come
// round again to one of an entry stored before a clear, the table is
// filled with zeros after all.
static uint32_t salt_of(uint32_t clears) {
    return clears * 0x9E3779B9u;
}
// The first clear writes each page of the table once (and the cache's):
// a slot read before it is ever written costs the system a second page
// fault (the page of zeros first, then the page of its own).
static uint32_t tt_clears = 0, tt_salt = 0;
static int searches_since_zeroed = 0;  // new searches since the table was last zeroed
static bool cleared_since_zeroed = false;

static uint32_t tt_key1() {
    return p[ply].idx2 ^ tt_salt;
}

// The variant in force, 0 for orthodox chess.
static uint8_t variant_in_force() {
    return variant != 0 ? chess_variant : 0;
}

static StrongEntry& slot_of_ply() {
    return tt[p[ply].idx & (TT_ENTRIES - 1)];
}

const StrongEntry* strong_tt_probe() {
    const StrongEntry& e = slot_of_ply();
    if ((e.bound & 3) == BOUND_NONE || e.key1 != tt_key1() || e.key2 != p[ply].id) return nullptr;
    return &e;
}

void strong_tt_store(int32_t score, int32_t eval, int depth, uint8_t bound, int8_t from,
                     int8_t to) {
    StrongEntry& e = slot_of_ply();
    const uint32_t key1 = tt_key1();
    const bool same = e.key1 == key1 && e.key2 == p[ply].id;
    // Replace an entry of an older search, a shallower one, or the same
    // position; an exact score always goes in.
    const bool older = (e.bound >> 2) != tt_age;
    if (same) {
        // a shallower look (quiescence) keeps the deeper result
        if (bound != BOUND_EXACT && depth < e.depth - 1) return;
    } else if (!older && bound != BOUND_EXACT && depth < e.depth - 2) {
        return;
    }
    if (from == 0 && same) {
        from = e.from;
        to = e.to;
    }
    e.key1 = key1;
    e.key2 = p[ply].id;
    e.score = static_cast<int16_t>(strong_score_to_tt(score, ply));
    e.eval = static_cast<int16_t>(eval);
    e.from = from;
    e.to = to;
    e.depth = static_cast<int8_t>(depth < 0 ? 0 : depth > 120 ? 120 : depth);
    e.bound = static_cast<uint8_t>(bound | (tt_age << 2));
}

int32_t strong_score_to_tt(int32_t score, int at_ply) {
    if (score > STRONG_MATE_BOUND) return score + at_ply;
    if (score < -STRONG_MATE_BOUND) return score - at_ply;
    return score;
}

int32_t strong_score_from_tt(int32_t score, int at_ply) {
    if (score > STRONG_MATE_BOUND) return score - at_ply;
    if (score < -STRONG_MATE_BOUND) return score + at_ply;
    return score;
}

// Writes a zero into every page of the block (a write alone: reading the
// byte first would cost the fault of the page of zeros). The block's
// entries are being cleared, so what the zero overwrites does not count.
static void touch_pages(void* block, size_t bytes) {
    volatile unsigned char* const b = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < bytes; i += 4096) b[i] = 0;
}

static void zero_table() {
    std::memset(tt, 0, sizeof tt);
    searches_since_zeroed = 0;
    cleared_since_zeroed = false;
}

void strong_tt_new_search() {
    if (variant_in_force() != tt_variant) strong_tt_clear();
    // the ages of 64 searches in a row are all different
    if (cleared_since_zeroed && searches_since_zeroed >= 63) zero_table();
    searches_since_zeroed++;
    tt_age = static_cast<uint8_t>((tt_age + 1) & 63);
}

void strong_tt_clear() {
    if (tt_clears == 0) touch_pages(tt, sizeof tt);
    tt_salt = salt_of(++tt_clears);
    cleared_since_zeroed = true;
    tt_variant = variant_in_force();
}

// ---- evaluation cache ----------------------------------------------------

// One slot per position by the first key word's low bits, confirmed by
// the second key word (mixed with the word of the last clear) and the upper
// half of the third. The value is kept with its sign bit flipped, so that a
// slot of zeros is an empty one.
struct EvalSlot {
    uint32_t key2;
    uint16_t key3;
    uint16_t flipped;  // the evaluation ^ 0x8000; 0 (EVAL_IN_CHECK): empty
};
static_assert(sizeof(EvalSlot) == 8, "eight slots to a cache line");

static constexpr int EVAL_CACHE_BITS = 18;
static constexpr uint32_t EVAL_SLOTS = 1u << EVAL_CACHE_BITS;
static EvalSlot eval_cache[EVAL_SLOTS];
static uint32_t eval_clears = 0, eval_salt = 0;  // as the table's

static uint32_t eval_key2() {
    return p[ply].idx2 ^ eval_salt;
}

void strong_tt_prefetch(uint32_t idx) {
    __builtin_prefetch(&tt[idx & (TT_ENTRIES - 1)]);
    __builtin_prefetch(&eval_cache[idx & (EVAL_SLOTS - 1)]);
}

static EvalSlot& eval_slot_of_ply() {
    return eval_cache[p[ply].idx & (EVAL_SLOTS - 1)];
}

static constexpr uint16_t SIGN_BIT = 0x8000;

bool strong_eval_probe(int32_t& eval) {
    const EvalSlot& e = eval_slot_of_ply();
    if (e.flipped == 0 || e.key2 != eval_key2() || e.key3 != static_cast<uint16_t>(p[ply].id >> 16))
        return false;
    eval = static_cast<int16_t>(e.flipped ^ SIGN_BIT);
    return true;
}

void strong_eval_store(int32_t eval) {
    if (eval <= EVAL_IN_CHECK || eval > INT16_MAX) return;
    EvalSlot& e = eval_slot_of_ply();
    e.key2 = eval_key2();
    e.key3 = static_cast<uint16_t>(p[ply].id >> 16);
    e.flipped = static_cast<uint16_t>(static_cast<uint16_t>(eval) ^ SIGN_BIT);
}

void strong_eval_clear() {
    if (eval_clears == 0) touch_pages(eval_cache, sizeof eval_cache);
    eval_salt = salt_of(++eval_clears);
}
