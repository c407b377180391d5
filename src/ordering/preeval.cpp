// Move pre-evaluation, ordering values and move selection.
//
// Every amount is computed for the mover (positive = good for the side to
// move) and turned into White's point of view when it is written.
#include "ordering/preeval.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/see.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"

int8_t preval_to;
int32_t sel_move_mark;
double tv_pre_va, tv_hash_pre_va_hit, tv_hashmovemissed;
int32_t tv_non_sel_move;

namespace {

// What one pass works with, set up once per list.
struct Pass {
    bool killers;
    int8_t kill1_fr, kill1_to, kill2_fr, kill2_to;
    int32_t phase;       // material phase, 10 in the opening
    int32_t fc, fp, fx;  // centre, pawn-threat and capture factors
    bool trial;          // moves are tried on the board
    bool table_met;      // the table move has been met in the list
    int8_t escape_from;  // the man whose escape term is cached
    int32_t escape;
};
Pass pass;


// A tuning factor of magic_number base..base+19, else 7.
int32_t tuning(int32_t base) {
    int32_t t = magic - base;
    return t >= 0 && t <= 19 ? t : 7;
}

// The square a move lands on: a promotion code of side S decoded.
int8_t target_square(int8_t from, int8_t to, int side) {
    if (to <= 98) return to;
    int8_t step = 0, piece = 0;
    if (!unpack_promotion(to, step, piece)) return from;
    return static_cast<int8_t>(from + side * step);
}

// The answer of meet_qrb<S> once the walk has met the man c on t.
template <int S>
int8_t meet_from(int8_t c, int t, int d) {
    const bool slider = c == QUEEN * S || (c == ROOK * S && is_straight_step(d)) ||
                        (c == BISHOP * S && is_diagonal_step(d));
    if (!slider) return 0;
    t += d;
    while (sq[t] == EMPTY) t += d;
    const int8_t c2 = sq[t];
    if (c2 == -QUEEN * S || (c2 == -ROOK * S && is_straight_step(d)) ||
        (c2 == -BISHOP * S && is_diagonal_step(d)))
        return -1;
    return c;
}

template <int S>
int8_t meet_qrb(int8_t a, int8_t b) {
    const int d = tab_dir[b][a];
    if (d == 0) return 0;  // no line and no knight relation
    int t = a + d;
    while (sq[t] == EMPTY) t += d;
    return meet_from<S>(sq[t], t, d);
}

// meet_w_qrb and meet_b_qrb by one walk: the first man met has one colour,
// and only that colour's answer walks on.
void meet_both_qrb(int8_t a, int8_t b, int8_t& white, int8_t& black) {
    white = black = 0;
    const int d = tab_dir[b][a];
    if (d == 0) return;
    int t = a + d;
    while (sq[t] == EMPTY) t += d;
    const int8_t c = sq[t];
    if (c > 1)
        white = meet_from<1>(c, t, d);
    else if (c < -1)
        black = meet_from<-1>(c, t, d);
}

}  // namespace

int8_t meet_w_qrb(int8_t a, int8_t b) {
    return meet_qrb<1>(a, b);
}
int8_t meet_b_qrb(int8_t a, int8_t b) {
    return meet_qrb<-1>(a, b);
}

int32_t pre_val() {
    return magic >= 300 && magic <= 349 ? 10 * magic - 3000 : 100;
}

// ---- selection at a stand-pat node ---------------------------------------------

template <int S>
static int32_t select_move(int8_t from, int8_t to) {
    const bool pawn = sq[from] == PAWN * S;
    if (pawn && (S > 0 ? to >= 81 : to <= 38)) return 5;
    if (pawn && (S > 0 ? to >= 61 && to <= 78 : to >= 41 && to <= 58)) {
        bool free = true;
        for (int d : {9, 10, 11, 19, 20, 21})
            if (sq[to + S * d] == -PAWN * S) free = false;
        if (free && w_materiel[ply] + b_materiel[ply] - two_kings < 3500) return 4;
    }
    if (ply - first_sel_ply <= ant_sel_ply) {
        if (pawn) {
            const bool left = sq[to + 9 * S] * S < -2, right = sq[to + 11 * S] * S < -2;
            if (magic == 14 ? left || right : left && right) return magic == 14 ? 2 : 3;
        }
        const int8_t k = sq[to];
        if (k * S < -1) {
            const int32_t worth = men_value[std::abs(k)];
            const int32_t diff = w_materiel[ply] - b_materiel[ply];
            const bool in_reach =
                S > 0 ? best_score[ply] <= worth + diff + 74 : diff - worth - 74 <= best_score[ply];
            if (in_reach) return 20;
            if (trace_on()) {
                fprintf(fp, " %1c%1c", file_letter(from), rank_digit(from));
                fprintf(fp, "%1c%1c skippes", file_letter(to), rank_digit(to));
                fprintf(fp, "(men=%d score=%d ", worth, best_score[ply]);
                fprintf(fp, "w=%d b=%d ", w_materiel[ply], b_materiel[ply]);
                fprintf(fp, "mat=%d)", diff);
            }
        }
    }
    if (is_move_a_check(from, to)) return 50;
    tv_non_sel_move++;
    return 0;
}

int32_t sel_move(int8_t from, int8_t to) {
    sel_move_mark = wh_bl > 0 ? select_move<1>(from, to) : select_move<-1>(from, to);
    return sel_move_mark;
}

// ---- threat terms ------------------------------------------------------------------

// Escape term of the man on `from`, computed for its first move and reused
// for its other moves (the moves of one man are consecutive in the list).
template <int S>
static int32_t escape_term(int8_t from, int32_t worth) {
    if (from == pass.escape_from) return pass.escape;
    pass.escape_from = from;
    pass.escape = 0;
    const int b = enemy_attacker<S>(from);
    if (b == 8) return 0;
    const int d = own_attacker<S>(from);
    int32_t e = 20 - b;
    if (d < 8) {
        if (men_value[b] < men_value[d] + worth) e += find_SEE_value(from);
    } else {
        e += worth;
    }
    pass.escape = e;
    return e;
}

// Destination term: the exchange on the target with the man put there.
template <int S>
static int32_t destination_term(int8_t from, int8_t target, int8_t man, int32_t& premat) {
    const int b = enemy_attacker<S>(target);
    if (b == 8) return 0;
    const int8_t before = sq[target];
    sq[target] = man;
    sq[from] = EMPTY;
    see_man_moved(from, target);
    const int32_t loss = find_SEE_value(target);
    sq[from] = man;
    sq[target] = before;
    see_man_moved(0, 0);
    premat = -loss;
    return b - 20 - loss;
}

// A discovered enemy slider standing in for the cheapest attacker of the
// moved man (q: meet_qrb of the enemy): its code 4..6, 1 when an own slider
// stands behind it, else 0.
static int discovered_attacker(int8_t q) {
    if (q == -1) return 1;
    return std::abs(q);
}
// An own slider behind the from-square now defending the moved man (q:
// meet_qrb of the side): 4..6, else 0.
static int discovered_defender(int8_t q) {
    return q == -1 ? 0 : std::abs(q);
}

// Threat on the man that has just arrived on `to` (the trial is on the board).
template <int S>
static int32_t moved_man_threat(int8_t from, int8_t to, int8_t man) {
    if (man == KING * S) return 0;
    int b = enemy_attacker<S>(to), d = own_attacker<S>(to);
    const bool look_att = b == 8 || b > 3, look_def = d >= 4;
    int8_t white = 0, black = 0;
    if (look_att && look_def) meet_both_qrb(from, to, white, black);
    if (look_att) {
        const int8_t m = look_def ? (S > 0 ? black : white)
                                  : (S > 0 ? meet_b_qrb(from, to) : meet_w_qrb(from, to));
        const int q = discovered_attacker(m);
        if (q != 0 && q < b) b = q;
    }
    if (look_def) {
        const int8_t m = look_att ? (S > 0 ? white : black)
                                  : (S > 0 ? meet_w_qrb(from, to) : meet_b_qrb(from, to));
        const int q = discovered_defender(m);
        if (q != 0 && q < d) d = q;
    }
    if (b == 8) return 0;
    const int m = std::abs(man);
    if (d < 8 && m != d && men_value[m] + men_value[d] <= men_value[b]) return 0;
    const int32_t loss = find_SEE_value(to);
    return loss < SEE_THRESHOLD ? 0 : loss;
}

// The worst threat on the side's men after the trial; returns the last group
// scanned (1, 21, 31, .. 71). After the queens each kind is scanned only while
// the worst threat is below its value, tested kind by kind: in the variants
// the values need not fall from rook to pawn.
template <int S>
static int worst_threat_scan() {
    void (*find)(int8_t) = S > 0 ? w_find_SEE : b_find_SEE;
    auto own_man = [](int8_t s) { return s != 0 && sq[s] * S > 1; };
    w_worst_SEE = 0;
    int y = 0;
    for (int8_t worst : {sq_worst1, sq_worst2}) {
        if (!own_man(worst)) continue;
        sw_worst = 1;
        find(worst);
        sw_worst = 0;
        y = worst == sq_worst1 ? 1 : 21;
        if (w_worst_SEE > 250) return y;
    }
    // The worst squares, treated above, are left out here. They are read
    // once: the scan does not change them.
    void (*rest)(int8_t) = S > 0 ? w_find_SEE_rest : b_find_SEE_rest;
    const int8_t worst1 = sq_worst1, worst2 = sq_worst2;
    const int8_t kinds[5] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
    for (int k = 0; k < 5; k++) {
        if (k > 0 && w_worst_SEE >= men_value[kinds[k]]) continue;
        const int8_t* list = pili_for(static_cast<int8_t>(kinds[k] * S));
        for (int i = 0; list[i] != 0; i++) {
            const int8_t s = list[i];
            if ((s == worst1) | (s == worst2)) continue;
            rest(s);
        }
        y = 31 + 10 * k;
    }
    return y;
}

// The entry that holds the man of `code` on `square`: its piece-list entry,
// or the king's square; nullptr when the list does not hold it.
static int8_t* man_entry(int8_t square, int8_t code) {
    if (code == KING) return &sqwk;
    if (code == -KING) return &sqbk;
    int8_t* list = pili_for(code);
    const int count = list[PILI_COUNT] < PILI_MAX_MEN ? list[PILI_COUNT] : PILI_MAX_MEN;
    for (int i = 0; i < count; i++)
        if (list[i] == square) return &list[i];
    return nullptr;
}

// The trial: the move is played, the moved man's threat and the worst threat
// on the side's men are measured, and the move is taken back.
template <int S>
static int32_t trial_term(int8_t from, int8_t target, int8_t man, bool promotion, int32_t v,
                          int32_t& premat) {
    const int b = enemy_attacker<S>(target);
    if (b != 8) v += b - 20;
    pretobefore = sq[target];
    sq[target] = man;  // a promotion is tried as the pawn's move
    sq[from] = EMPTY;
    see_man_moved(from, target);
    // The man's entry is found once for the move and its take-back; a list
    // that does not hold it is left to change_pili, which reports it.
    int8_t* const entry = man_entry(from, man);
    if (entry != nullptr)
        *entry = target;
    else
        change_pili(from, target, man);
    prefr = from;
    preto = target;

    start_SEE[target] = moved_man_threat<S>(from, target, man);
    const int y = worst_threat_scan<S>();

    if (entry != nullptr)
        *entry = from;
    else
        change_pili(target, from, man);
    sq[from] = man;
    sq[target] = pretobefore;
    see_man_moved(0, 0);
    if (!promotion) {
        v -= w_worst_SEE;
        premat = -w_worst_SEE;
    } else {
        premat = 0;
    }
    if (S < 0 && trace_on()) {
        if (from == 92 && target == 72)
            fprintf(fp, " pre_value:%d w_worst_SEE:%d", S * v, w_worst_SEE);
        if (w_worst_SEE == 310 && tv_nodes < 55) fprintf(fp, " worst310 y:%d ", y);
    }
    return v;
}

// ---- value of one move -------------------------------------------------------------

template <int S>
static bool attacked_by_enemy(int8_t s) {
    return enemy_attacker<S>(s) != 8;
}

// Positional terms: centre, check, king, development, pawn, queen, recapture.
template <int S>
static int32_t placement_terms(int8_t from, int8_t target, int8_t man, bool castling) {
    constexpr int home = S > 0 ? E1 : E8;
    int32_t v = (centrum[target] - centrum[from]) * pass.fc / 7;
    if (is_this_a_sel_ply[ply] == 1) {
        if (sel_move_mark == 50) v += 750;
    } else if (is_move_a_check(from, target)) {
        v += ply >= first_sel_ply ? 350 : 250;
    }
    if (man == KING * S) {
        v -= pass.phase;
        if (pass.phase > 5 && S * (target - from) >= 6) v += -15 - pass.phase;
        if (castling) v += 30;
    }
    const bool home_rank = S > 0 ? from <= 28 : from > 90;
    const bool leaves = S > 0 ? target >= 29 : target < 91;
    if (pass.phase > 7 && home_rank && leaves) v += 10;
    if (man == PAWN * S) {
        for (int d : {9, 11}) {
            const int8_t c = sq[target + S * d];
            if (c * S < -2) v += std::abs(c) * 4 * pass.fp / 49;
        }
        const int rank = tabrow[target];
        if (S > 0 && target > 68) {
            v += 70 + rank;
            if (rank == 6 &&
                (sq[target + 9] == -PAWN || sq[target + 10] == -PAWN || sq[target + 11] == -PAWN))
                v -= 30;
        }
        // Black's advance counts 75 - rank, which is not the mirror of
        // White's 70 + rank: the two sides differ here on purpose.
        if (S < 0 && target < 51) {
            v += 75 - rank;
            if (rank == 3 &&
                (sq[target - 9] == PAWN || sq[target - 10] == PAWN || sq[target - 11] == PAWN))
                v -= 30;
        }
    }
    if (man == QUEEN * S) {
        const bool king_hits = S > 0 ? attack_b_min[target] == -KING : attack_w_min[target] == KING;
        const bool cheap_cover = S > 0 ? attack_w_min[target] <= 5 : attack_b_min[target] >= -5;
        if (king_hits && cheap_cover) v += 200;
    }
    if (target == preval_to) v += pre_val();
    if (man == KING * S && pass.phase > 6 && target != home + 2 && target != home - 2 &&
        target != home - 3)
        v -= 15;
    return v;
}

// Material won by a capture on `target`, added to the value and to `premat`.
template <int S>
static int32_t capture_term(int8_t target, int8_t man, int32_t& premat) {
    const int8_t k = sq[target];
    if (k * S >= -1) return 0;
    const int ak = std::abs(k);
    int32_t v = men_value[ak] + ak * pass.fx / 7;
    premat += men_value[ak];
    if (man == PAWN * S && ak == PAWN) {
        // the men the captured pawn attacked are freed
        const int8_t a = sq[target - 9 * S], b = sq[target - 11 * S];
        const int8_t c = S > 0 ? (a > b ? a : b) : (a < b ? a : b);
        const int ac = c * S;
        if (ac >= KNIGHT && ac <= QUEEN) v += 300 + men_value[ac] / 2;
    }
    return v;
}

template <int S>
static void value_move(int i) {
    constexpr int home = S > 0 ? E1 : E8;
    const int8_t from = move_fr[ply][i], to = move_to[ply][i];
    int32_t& value = move_value[ply][i];
    int32_t& premat_out = move_premat[ply][i];
    premat_out = 0;
    const int8_t man = sq[from];
    const bool promotion = to > 98;
    const int8_t target = target_square(from, to, S);
    const bool king_move = man == KING * S;
    const bool wild_castling = chess_variant == VARIANT_WILDCASTLE && from == home - 1 &&
                               to == home + 2;  // d1-g1 (d8-g8)
    const bool castling =
        king_move && ((from == home && (to == home + 2 || to == home - 2)) || wild_castling);

    // king into attack, castling through attack
    if (king_move) {
        // In grid chess a man in the target's own cell cannot take there:
        // the table does not tell, so a king step is left to the test of
        // the reply generation.
        const bool grid_rule = variant != 0 && chess_variant == VARIANT_GRIDCHESS;
        bool removed = !(grid_rule && !castling) && attacked_by_enemy<S>(target);
        if (castling) {
            const int step = to > from ? 1 : -1;
            for (int s = from; s != to + step; s += step)
                if (attacked_by_enemy<S>(static_cast<int8_t>(s))) removed = true;
        }
        if (removed) {
            realmoves[ply]--;
            value = -S * NOT_SEARCHED_VALUE;
            return;
        }
    }
    // stand-pat node: only the selected moves
    if (sel_ply_now == 1 && !promotion && !(any_sel_moves[0] && sel_move(from, to) != 0)) {
        value = -S * NOT_SEARCHED_VALUE;
        return;
    }
    // the table move
    if (from == hash.fr && to == hash.to && magic != 10) {
        value = S * TABLE_MOVE_VALUE;
        tv_hash_pre_va_hit++;
        if (ply == 1 && info_out > 0) printf("hash-pre-hit=");
        pass.table_met = true;
        if (bishoppair != 23) pass.trial = false;
        return;
    }

    int32_t v = 0, premat = 0;
    int32_t worth = men_value[std::abs(man)];
    if (promotion) {
        int8_t step = 0, piece = 0;
        unpack_promotion(to, step, piece);
        v = piece == QUEEN ? 100 : piece == KNIGHT ? 90 : 50;
        if (!attacked_by_enemy<S>(target)) v += 500;
        worth = 300;
    }
    v += placement_terms<S>(from, target, man, castling);

    // threats
    const bool trace_b6 = S < 0 && from == 92 && to == 72 && trace_on();
    if (trace_b6) fprintf(fp, " pre_valuebp12:%d oldnew:%d", S * v, pass.trial ? 1 : 0);
    if (pass.trial) {
        v = trial_term<S>(from, target, man, promotion, v, premat);
    } else if (!king_move) {
        if (ply <= first_sel_ply + ant_sel_ply) v += escape_term<S>(from, worth);
        v += destination_term<S>(from, target, man, premat);
    }

    v += capture_term<S>(target, man, premat);
    if (pass.killers) {
        if (from == pass.kill1_fr && to == pass.kill1_to)
            v += 60;
        else if (from == pass.kill2_fr && to == pass.kill2_to)
            v += 40;
    }
    if (bishoppair == 21) v = 0;
    value = S * v;
    premat_out = S * premat;
}

template <int S>
static void value_moves() {
    // set-up for the side to move
    pass.killers = s_kill != 0;
    pass.kill1_fr = simple_kill1_fr[ply];
    pass.kill1_to = simple_kill1_to[ply];
    pass.kill2_fr = simple_kill2_fr[ply];
    pass.kill2_to = simple_kill2_to[ply];
    pass.phase = (w_materiel[ply] + b_materiel[ply] - two_kings) / (startmateriel / 10);
    pass.fc = tuning(400);
    pass.fp = tuning(420);
    pass.fx = tuning(440);

    sq_worst1 = sq_worst2 = 0;
    sq_worst_score1 = sq_worst_score2 = 0;
    see_pass_open();
    void (*start)(int8_t) = S > 0 ? w_find_start_SEE : b_find_start_SEE;
    for (int8_t kind : {QUEEN, ROOK, BISHOP, KNIGHT, PAWN}) {
        const int8_t* list = pili_for(static_cast<int8_t>(kind * S));
        for (int i = 0; list[i] != 0; i++) start(list[i]);
    }

    preval_to = 0;
    if (ply > 0) {
        const int8_t up = static_cast<int8_t>(ply - 1);
        const int m = move_pointer[up];
        preval_to = target_square(move_fr[up][m], move_to[up][m], -S);
    }
    pass.trial = true;
    pass.table_met = false;
    pass.escape_from = 0;

    for (int i = 0; i < MOVE_ROW && move_fr[ply][i] != END_OF_MOVES; i++) value_move<S>(i);
    see_pass_close();

    // end of the pass
    if (!pass.table_met && hash.fr >= 21 && sel_ply_now != 1) {
        tv_hashmovemissed++;
        if (trace_on()) fprintf(fp, " HashmoveMissed");
    }
    prefr = 0;
}

void make_move_array_extra() {
    const int32_t beyond = ply - (ant_sel_ply + first_sel_ply);
    if (beyond > 0) sel_delay[ply] -= 4 * beyond;
    if (last_ply <= ply) return;  // the moves of a horizon node are not ordered
    if (sel_ply_now != 1 && hash.score_final > 10) {
        // a table move from a stand-pat search far from the root's score
        const bool far =
            wh_bl > 0 ? hash.score + 100 < best_score[0] : hash.score > best_score[0] + 100;
        if (far) {
            hash.fr = 0;
            if (trace_on()) fprintf(fp, " skip-hash-move");
        }
    }
    if (make2_move_status == 1) return;
    tv_pre_va++;
    if (wh_bl > 0)
        value_moves<1>();
    else
        value_moves<-1>();
}

void reset_preeval() {
    preval_to = 0;
    sel_move_mark = 0;
    tv_pre_va = tv_hash_pre_va_hit = tv_hashmovemissed = 0;
    tv_non_sel_move = 0;
    pass = Pass{};
}
