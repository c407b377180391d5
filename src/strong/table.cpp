// The strong search's transposition table.
#include "strong/table.h"

#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "strong/search.h"

static constexpr uint32_t TT_ENTRIES = 1u << STRONG_TT_BITS;
static StrongEntry tt[TT_ENTRIES];
static uint8_t tt_age = 0;
static uint8_t tt_variant = 0;  // the variant the entries were searched under

// The variant in force, 0 for orthodox chess.
static uint8_t variant_in_force() {
    return variant != 0 ? chess_variant : 0;
}

static StrongEntry& slot_of_ply() {
    return tt[p[ply].idx & (TT_ENTRIES - 1)];
}

const StrongEntry* strong_tt_probe() {
    const StrongEntry& e = slot_of_ply();
    if ((e.bound & 3) == BOUND_NONE || e.key1 != p[ply].idx2 || e.key2 != p[ply].id) return nullptr;
    return &e;
}

void strong_tt_store(int32_t score, int32_t eval, int depth, uint8_t bound, int8_t from,
                     int8_t to) {
    StrongEntry& e = slot_of_ply();
    const bool same = e.key1 == p[ply].idx2 && e.key2 == p[ply].id;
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
    e.key1 = p[ply].idx2;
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

void strong_tt_new_search() {
    if (variant_in_force() != tt_variant) strong_tt_clear();
    tt_age = static_cast<uint8_t>((tt_age + 1) & 63);
}

void strong_tt_clear() {
    std::memset(tt, 0, sizeof tt);
    tt_age = 0;
    tt_variant = variant_in_force();
}

// ---- evaluation cache ----------------------------------------------------

// One slot per position by the first key word's low bits, confirmed by
// the second key word and the upper half of the third. The value is kept
// with its sign bit flipped, so that a slot of zeros is an empty one and the
// cache is emptied by filling it with zeros.
struct EvalSlot {
    uint32_t key2;
    uint16_t key3;
    uint16_t flipped;  // the evaluation ^ 0x8000; 0 (EVAL_IN_CHECK): empty
};
static_assert(sizeof(EvalSlot) == 8, "eight slots to a cache line");

static constexpr int EVAL_CACHE_BITS = 18;
static constexpr uint32_t EVAL_SLOTS = 1u << EVAL_CACHE_BITS;
static EvalSlot eval_cache[EVAL_SLOTS];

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
    if (e.flipped == 0 || e.key2 != p[ply].idx2 ||
        e.key3 != static_cast<uint16_t>(p[ply].id >> 16))
        return false;
    eval = static_cast<int16_t>(e.flipped ^ SIGN_BIT);
    return true;
}

void strong_eval_store(int32_t eval) {
    if (eval <= EVAL_IN_CHECK || eval > INT16_MAX) return;
    EvalSlot& e = eval_slot_of_ply();
    e.key2 = p[ply].idx2;
    e.key3 = static_cast<uint16_t>(p[ply].id >> 16);
    e.flipped = static_cast<uint16_t>(static_cast<uint16_t>(eval) ^ SIGN_BIT);
}

void strong_eval_clear() {
    std::memset(eval_cache, 0, sizeof eval_cache);
}
