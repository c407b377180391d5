// The strong search's move picker.
#include "strong/picker.h"

#include <cstdlib>
#include <cstring>

#include "board/variants.h"
#include "movegen/attack.h"
#include "ordering/see.h"
#include "strong/make.h"

Picker strong_pickers[MAXPLY];
int32_t strong_history[2][120][120];
int8_t strong_killer_fr[MAXPLY][2], strong_killer_to[MAXPLY][2];
int8_t strong_counter_fr[16][120], strong_counter_to[16][120];

static constexpr int32_t HISTORY_MAX = 16384;

static int32_t value_of(int8_t code) {
    return men_value[code > 0 ? code : -code];
}

// The real to-square of a list move and its promotion piece (0 none).
static int8_t real_target(int8_t from, int8_t to, int8_t& promoted) {
    promoted = 0;
    int8_t direction, man;
    if (!unpack_promotion(to, direction, man)) return to;
    promoted = man;
    return static_cast<int8_t>(from + (sq[from] > 0 ? 1 : -1) * direction);
}

static bool is_castling(int8_t from, int8_t to) {
    int8_t rook_from, rook_to;
    return sq[from] == wh_bl * KING && castling_rook_move(from, to, rook_from, rook_to);
}

static bool attacked_by_other_side(int s) {
    return wh_bl > 0 ? attack_b_min[s] != NO_BLACK_ATTACK : attack_w_min[s] != NO_WHITE_ATTACK;
}

// A castling whose king stands on, passes or lands on an attacked square.
static bool castling_through_attack(int8_t from, int8_t to) {
    const int step = to > from ? 1 : -1;
    for (int s = from;; s += step) {
        if (attacked_by_other_side(s)) return true;
        if (s == to) return false;
    }
}

// Exchange value of the list move for the side to move, or, with `pending`
// set, the bound it cannot exceed: the exchange then waits to be played on
// the board until the picker needs its value (it needs the board only, not
// the attack tables, which a child's generation replaces meanwhile).
static int32_t exchange_value_or_bound(int8_t from, int8_t to, bool& pending) {
    pending = false;
    int8_t promoted;
    const int8_t target = real_target(from, to, promoted);
    const int8_t mover = sq[from];
    int32_t victim = 0;
    if (is_man(sq[target]))
        victim = value_of(sq[target]);
    else if (std::abs(mover) == PAWN && std::abs(target - from) != 10 &&
             std::abs(target - from) != 20)
        victim = men_value[PAWN];  // en passant
    const int32_t gain = promoted != 0 ? men_value[promoted] - men_value[PAWN] : 0;
    const int32_t standing = promoted != 0 ? men_value[promoted] : value_of(mover);
    if (!attacked_by_other_side(target)) return victim + gain;
    // The cheapest capturer: the exchange evaluation plays the whole
    // sequence on that square.
    const int cheapest = wh_bl > 0 ? attack_w_min[target] : -attack_b_min[target];
    if (promoted == 0 && is_man(sq[target]) && cheapest == std::abs(mover) &&
        std::abs(mover) != KING) {
        const int32_t quick = find_SEE_quick(target);
        if (quick != SEE_ON_BOARD) return quick;
        pending = true;
        return victim;
    }
    return victim + gain - standing;
}

int32_t exchange_value(int8_t from, int8_t to) {
    bool pending;
    const int32_t v = exchange_value_or_bound(from, to, pending);
    return pending ? find_SEE_full(to) : v;
}

// A move onto a board square (not a promotion) takes a man, or is a
// pawn's diagonal step onto an empty square, which takes en passant.
static bool takes(int8_t mover, int8_t from, int8_t to) {
    return is_man(sq[to]) || ((mover == PAWN || mover == -PAWN) && (to - from) % 10 != 0);
}

bool is_tactical_move(int8_t from, int8_t to) {
    return to > H8 || takes(sq[from], from, to);
}

void picker_note_refutations(Picker& pk) {
    for (int k = 0; k < 2; k++) {
        pk.killer_fr[k] = strong_killer_fr[ply][k];
        pk.killer_to[k] = strong_killer_to[ply][k];
    }
    pk.counter_fr = pk.counter_to = 0;
    const BoardUndo& last = strong_undo[ply];
    if (ply > 0 && last.from != 0) {
        const int8_t moved = sq[last.to];
        pk.counter_fr = strong_counter_fr[moved + 8][last.to];
        pk.counter_to = strong_counter_to[moved + 8][last.to];
    }
}

void picker_start(Picker& pk, int8_t table_fr, int8_t table_to, bool captures_only,
                  bool refutations_noted) {
    pk.count = pk.tactical_count = pk.quiet_count = pk.pending_count = 0;
    const int8_t* const fr_row = move_fr[ply];
    const int8_t* const to_row = move_to[ply];
    const int8_t own_king = static_cast<int8_t>(wh_bl * KING);
    // In orthodox chess a king step onto a square the other side attacks
    // is illegal: it is dropped while the attack tables describe the node,
    // in place of being made and generated only to find that out. (In the
    // variants the tables may mark squares nothing can take, or the king
    // may walk into attack.) A capture is left to the making: taken back, it
    // leaves the men of the captured kind listed in another order, which the
    // later generations list their moves by.
    const bool orthodox = variant == 0;
    for (int i = 0; fr_row[i] != END_OF_MOVES; i++) {
        const int8_t f = fr_row[i], t = to_row[i];
        const int8_t mover = sq[f];
        bool tactical, capture;
        int8_t promoted = 0;
        if (t <= H8) {
            if (mover == own_king && orthodox && sq[t] == EMPTY && attacked_by_other_side(t))
                continue;
            capture = takes(mover, f, t);
            tactical = capture;
            if (!tactical) {
                if (captures_only) continue;
                if (mover == own_king && is_castling(f, t) && castling_through_attack(f, t))
                    continue;
            }
        } else {
            const int8_t target = real_target(f, t, promoted);
            capture = is_man(sq[target]) || (target - f) % 10 != 0;
            tactical = true;
        }
        const int n = pk.count++;
        if (tactical)
            pk.tactical_index[pk.tactical_count++] = static_cast<int16_t>(n);
        else
            pk.quiet_index[pk.quiet_count++] = static_cast<int16_t>(n);
        pk.fr[n] = f;
        pk.to[n] = t;
        pk.tactical[n] = tactical;
        pk.taken[n] = false;
        pk.see_pending[n] = false;
        // under-promotions that capture nothing come with the losing captures
        if (!tactical)
            pk.value[n] = 0;
        else if (promoted != 0 && promoted != QUEEN && !capture)
            pk.value[n] = -1;
        else {
            pk.value[n] = exchange_value_or_bound(f, t, pk.see_pending[n]);
            pk.pending_count += pk.see_pending[n];
        }
    }
    pk.captures_only = captures_only;
    pk.stage = PickStage::TABLE;
    pk.table_fr = table_fr;
    pk.table_to = table_to;
    if (!refutations_noted) picker_note_refutations(pk);
}

// Plays the waiting exchange of move i: its value in place of the bound.
static void resolve(Picker& pk, int i) {
    pk.value[i] = find_SEE_full(pk.to[i]);
    pk.see_pending[i] = false;
    pk.pending_count--;
}

static bool take(Picker& pk, int i, int8_t& from, int8_t& to) {
    if (pk.see_pending[i]) resolve(pk, i);
    pk.taken[i] = true;
    pk.last_value = pk.value[i];
    pk.last_tactical = pk.tactical[i];
    from = pk.fr[i];
    to = pk.to[i];
    return true;
}

static int find_move(const Picker& pk, int8_t f, int8_t t) {
    if (f == 0) return -1;
    for (int i = 0; i < pk.count; i++)
        if (pk.fr[i] == f && pk.to[i] == t) return i;
    return -1;
}

// Takes the quiet move (f, t) when it is in the list and not yet taken.
static bool take_quiet(Picker& pk, int8_t f, int8_t t, int8_t& from, int8_t& to) {
    const int i = find_move(pk, f, t);
    if (i < 0 || pk.taken[i] || pk.tactical[i]) return false;
    return take(pk, i, from, to);
}

// The untaken capture or promotion with the highest value, the first in
// the list among equal values, among the good ones (value >= 0) or the bad
// ones, or -1. A waiting exchange is never bad; it is played only when its
// bound could win the pick.
static int best_tactical(Picker& pk, bool good) {
    int best = -1;
    for (int k = 0; k < pk.tactical_count; k++) {
        const int i = pk.tactical_index[k];
        if (pk.taken[i] || pk.see_pending[i] || (pk.value[i] >= 0) != good) continue;
        if (best < 0 || pk.value[i] > pk.value[best]) best = i;
    }
    if (!good || pk.pending_count == 0) return best;
    for (int k = 0; k < pk.tactical_count; k++) {
        const int i = pk.tactical_index[k];
        if (pk.taken[i] || !pk.see_pending[i]) continue;
        if (best >= 0 &&
            (pk.value[i] < pk.value[best] || (pk.value[i] == pk.value[best] && i > best)))
            continue;
        resolve(pk, i);
        if (best < 0 || pk.value[i] > pk.value[best] || (pk.value[i] == pk.value[best] && i < best))
            best = i;
    }
    return best;
}

// The quiet moves not taken yet, sorted once when their stage begins:
// highest value first, in list order among equal values (the order in
// which repeated picks of the best would take them).
static void order_quiets(Picker& pk) {
    int n = 0;
    for (int k = 0; k < pk.quiet_count; k++) {
        const int16_t i = pk.quiet_index[k];
        if (pk.taken[i]) continue;
        const int32_t v = pk.value[i];
        int j = n++;
        for (; j > 0 && pk.value[pk.quiet_order[j - 1]] < v; j--)
            pk.quiet_order[j] = pk.quiet_order[j - 1];
        pk.quiet_order[j] = i;
    }
    pk.quiet_order_count = n;
    pk.quiet_order_next = 0;
}

// The history of every quiet move, read when the quiet stages begin.
static void value_quiets(Picker& pk) {
    const int side = wh_bl > 0 ? 0 : 1;
    for (int k = 0; k < pk.quiet_count; k++) {
        const int i = pk.quiet_index[k];
        pk.value[i] = strong_history[side][pk.fr[i]][pk.to[i]];
    }
}

void picker_skip_table(Picker& pk) {
    pk.stage = PickStage::GOOD_CAPTURES;
    const int i = find_move(pk, pk.table_fr, pk.table_to);
    int8_t from, to;
    if (i >= 0) take(pk, i, from, to);
}

bool picker_next(Picker& pk, int8_t& from, int8_t& to, PickStage& stage) {
    for (;;) {
        stage = pk.stage;
        switch (pk.stage) {
            case PickStage::TABLE: {
                pk.stage = PickStage::GOOD_CAPTURES;
                const int i = find_move(pk, pk.table_fr, pk.table_to);
                if (i >= 0) return take(pk, i, from, to);
                break;
            }
            case PickStage::GOOD_CAPTURES: {
                const int i = best_tactical(pk, true);
                if (i < 0) {
                    pk.stage = pk.captures_only ? PickStage::BAD_CAPTURES : PickStage::KILLER1;
                    break;
                }
                return take(pk, i, from, to);
            }
            case PickStage::KILLER1:
                pk.stage = PickStage::KILLER2;
                if (take_quiet(pk, pk.killer_fr[0], pk.killer_to[0], from, to)) return true;
                break;
            case PickStage::KILLER2:
                pk.stage = PickStage::COUNTER;
                if (take_quiet(pk, pk.killer_fr[1], pk.killer_to[1], from, to)) return true;
                break;
            case PickStage::COUNTER: {
                pk.stage = PickStage::QUIETS;
                value_quiets(pk);
                const bool counter = take_quiet(pk, pk.counter_fr, pk.counter_to, from, to);
                order_quiets(pk);  // the moves left after the counter-move
                if (counter) return true;
                break;
            }
            case PickStage::QUIETS: {
                const int i = pk.quiet_order_next < pk.quiet_order_count
                                  ? pk.quiet_order[pk.quiet_order_next++]
                                  : -1;
                if (i < 0) {
                    pk.stage = PickStage::BAD_CAPTURES;
                    break;
                }
                return take(pk, i, from, to);
            }
            case PickStage::BAD_CAPTURES: {
                const int i = best_tactical(pk, false);
                if (i < 0) {
                    pk.stage = PickStage::DONE;
                    break;
                }
                return take(pk, i, from, to);
            }
            case PickStage::DONE:
                return false;
        }
    }
}

static void age_history(int32_t& h, int32_t bonus) {
    // the entry moves towards the bound by the share of the bonus still open
    h += bonus - h * std::abs(bonus) / HISTORY_MAX;
}

void picker_reward(int8_t from, int8_t to, int depth, const int8_t* tried_fr,
                   const int8_t* tried_to, int tried) {
    const int side = wh_bl > 0 ? 0 : 1;
    const int32_t bonus = depth * depth > 400 ? 400 * 4 : depth * depth * 4;
    age_history(strong_history[side][from][to], bonus);
    for (int k = 0; k < tried; k++)
        if (tried_fr[k] != from || tried_to[k] != to)
            age_history(strong_history[side][tried_fr[k]][tried_to[k]], -bonus);
    if (strong_killer_fr[ply][0] != from || strong_killer_to[ply][0] != to) {
        strong_killer_fr[ply][1] = strong_killer_fr[ply][0];
        strong_killer_to[ply][1] = strong_killer_to[ply][0];
        strong_killer_fr[ply][0] = from;
        strong_killer_to[ply][0] = to;
    }
    const BoardUndo& last = strong_undo[ply];
    if (ply > 0 && last.from != 0) {
        const int8_t moved = sq[last.to];
        strong_counter_fr[moved + 8][last.to] = from;
        strong_counter_to[moved + 8][last.to] = to;
    }
}

void reset_picker() {
    std::memset(strong_history, 0, sizeof strong_history);
    std::memset(strong_killer_fr, 0, sizeof strong_killer_fr);
    std::memset(strong_killer_to, 0, sizeof strong_killer_to);
    std::memset(strong_counter_fr, 0, sizeof strong_counter_fr);
    std::memset(strong_counter_to, 0, sizeof strong_counter_to);
}
