// King shelter, piece proximity, cover, mobility, lines and rooks.
//
// Each white/black pair is one body templated on the side S (1 White, -1
// Black). Inside a body codes are read relative to the side (own men
// positive, enemy men negative), ranks are counted from the side's own home
// rank, "up" is toward the enemy, and every amount is added to the shared
// White-point-of-view accumulators multiplied by S. The few places where
// Black's rule is not the mirror of White's are written out with
// `if constexpr` and say why.
#include "eval/activity.h"

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "settings/settings.h"

int32_t wpin = 0;
int32_t wcover = 0;
int32_t mobility = 0;
int32_t mobility_free_sq = 0;
int32_t sum_centre = 0;
int32_t diff_mobility = 0;
int32_t gem_mobility = 0;
int32_t vrook = 0;

namespace {

constexpr int WHITE = 1;
constexpr int BLACK = -1;

// The code on `x`, the border for an index outside the board array: the
// border is two squares deep, enough for a knight's leap but not for the
// alfil's leap of 22 (shatranj bishop, knightalfil knight).
int code_at(int x) {
    return static_cast<unsigned>(x) < 120u ? sq[x] : BORDER;
}

// The code on `x` seen from side S: own men positive, enemy men negative;
// the border (1) and empty squares (-1) keep their codes.
template <int S>
int rel(int x) {
    int code = code_at(x);
    return (code == BORDER || code == EMPTY) ? code : code * S;
}

// The same for a square at most 21 indices from a board square (a step or a
// leap from a man, or the first square past the edge of a walk over empty
// squares): such an index always lies inside the board array.
template <int S>
int rel_near(int x) {
    int code = sq[x];
    return (code == BORDER || code == EMPTY) ? code : code * S;
}

// Offset of dr ranks toward the enemy and df files toward the h-file.
template <int S>
constexpr int off(int dr, int df) {
    return 10 * dr * S + df;
}

template <int S>
int rank_of(int x) {
    return S == WHITE ? tabrow[x] : 9 - tabrow[x];
}

template <int S>
bool own_defends(int x) {
    return S == WHITE ? attack_w_min[x] < 8 : attack_b_min[x] > -8;
}

template <int S>
bool enemy_attacks(int x) {
    return S == WHITE ? attack_b_min[x] > -8 : attack_w_min[x] < 8;
}

// Absolute code of the cheapest enemy (own) man reaching x; 8 when none.
template <int S>
int enemy_least(int x) {
    return S == WHITE ? -attack_b_min[x] : attack_w_min[x];
}

template <int S>
int own_least(int x) {
    return S == WHITE ? attack_w_min[x] : -attack_b_min[x];
}

// Knights and bishops are one class in the exchange tests of the lines.
constexpr int line_class(int code) {
    return code == KNIGHT ? BISHOP : code;
}

template <int S>
int8_t own_king() {
    return S == WHITE ? sqwk : sqbk;
}

template <int S>
int8_t enemy_king() {
    return S == WHITE ? sqbk : sqwk;
}

// ---- cover and mobility ----------------------------------------------------

template <int S>
void covered_and_uncovered(int8_t s) {
    int P = std::abs(sq[s]);
    bool defended = own_defends<S>(s);
    bool attacked = enemy_attacks<S>(s);
    if (defended && attacked) {
        wcover -= S * 6;
        int a = enemy_least<S>(s);
        if (a < P) wcover -= S * ((men_value[P] - men_value[a]) / 15);
    } else if (!defended) {
        wcover -= S * 9;
        if (attacked) wcover -= S * (men_value[P] / 15);
    }
}

// The least code a cheapest attacker may have when its class must be at
// least P: a knight is of the bishop's class, so for a bishop it is the
// knight's code. Worked out once per man, not per square of its walks.
constexpr int class_threshold(int P) {
    return P == BISHOP ? KNIGHT : P;
}

// A safe square for a man of side S whose class threshold is `threshold`,
// one it could also flee to: not attacked, or attacked only by men not
// cheaper than it and defended. w_min and b_min are the square's entries of
// attack_w_min and attack_b_min.
constexpr bool is_escape(int S, int threshold, int w_min, int b_min) {
    bool enemy_attacks = S == WHITE ? b_min > -8 : w_min < 8;
    int enemy_least = S == WHITE ? -b_min : w_min;
    bool own_defends = S == WHITE ? w_min < 8 : b_min > -8;
    return !enemy_attacks || (enemy_least >= threshold && own_defends);
}

// is_escape by side (0 White, 1 Black), threshold and the square's two
// attack entries, read by their low four bits: attack_b_min's -8..-2 as
// 8..14, attack_w_min's 2..8 as they are. A threshold above 8 acts as 8:
// no attacker is of a class above the king's and "none" reads as 8.
struct EscapeTable {
    uint8_t by_entries[2][9][256];
};
constexpr EscapeTable make_escape_table() {
    EscapeTable t{};
    for (int side = 0; side < 2; side++)
        for (int threshold = 0; threshold <= 8; threshold++)
            for (int b = 0; b < 16; b++)
                for (int w = 0; w < 16; w++)
                    t.by_entries[side][threshold][16 * b + w] =
                        is_escape(side == 0 ? WHITE : BLACK, threshold, w, b >= 8 ? b - 16 : b);
    return t;
}
constexpr EscapeTable escape_table = make_escape_table();

// is_escape on square x for a man of class P.
template <int S>
bool escape_square(int x, int P) {
    // Without short cuts: the three tests read squares already at hand, and
    // their outcome follows the board too loosely for a branch to guess it.
    return (!enemy_attacks<S>(x)) | ((enemy_least<S>(x) >= class_threshold(P)) & own_defends<S>(x));
}

// The row of escape_table for side S and a man of class P, for the walked
// squares of a line piece: one read per square in place of three tests.
template <int S>
const uint8_t* escape_row(int P) {
    int threshold = class_threshold(P);
    return escape_table.by_entries[S == WHITE ? 0 : 1][threshold < 8 ? threshold : 8];
}

// escape_square read from the row of escape_table for the man's class.
inline bool escape_in_row(const uint8_t* row, int x) {
    unsigned b = static_cast<uint8_t>(attack_b_min[x]), w = static_cast<uint8_t>(attack_w_min[x]);
    return row[(b << 4 & 0xf0u) | (w & 15u)];
}

template <int S>
void mobility_count(int8_t x, int8_t code) {
    mobility += S;
    mobility_free_sq += S * escape_square<S>(x, code);
}

// ---- lines of a line piece -------------------------------------------------

// The pin or x-ray on a second man of class v behind a front man: w per
// class step above the piece, and w + v more when nobody defends it.
template <int S>
void line_hit(int w, int v, int P, bool undefended) {
    if (v > P) wpin += S * (w * (v - P));
    if (undefended) wpin += S * (w + v);
}

// A line of class P whose first man (code f, own side positive) stands in
// front of an enemy piece of class v on t2: scores the hit and tells whether
// the line goes on past t2. `shut` is set where an enemy man at least as
// strong as the line piece stands in front.
template <int S>
__attribute__((always_inline)) inline bool front_hit(int f, int t2, int d, int P, int v,
                                                     bool undefended, bool& shut) {
    if (f < -1) {
        // An enemy man in front: the square behind it is the one counted.
        mobility_count<S>(static_cast<int8_t>(t2), static_cast<int8_t>(P));
        int front_class = line_class(-f);
        if (front_class >= P) {
            line_hit<S>(10, v, P, undefended);
            shut = true;
        } else {
            line_hit<S>(f == -PAWN ? 3 : 10, v, P, undefended);
        }
    } else if (f == PAWN) {
        if ((P == ROOK || P == QUEEN) && (d == 10 || d == -10)) return false;
        line_hit<S>(3, v, P, undefended);
    } else if (f == QUEEN) {
        return false;
    } else {
        int fc = line_class(f);
        if ((P == QUEEN && (fc == BISHOP || fc == ROOK)) || (P == ROOK && fc == ROOK)) return false;
        line_hit<S>(10, v, P, undefended);
    }
    return true;
}

// One direction d of the piece of class P on s; z is its safety state.
// Every walk starts on a board square and goes on only over empty board
// squares, so with a step of at most 21 (the border's depth plus a rank)
// each square read lies inside the board array: Wide is needed only for
// longer steps, whose reads must be tested.
template <int S, bool Wide, bool Bounded>
void line_direction(int8_t s, int d, int P, int limit, int& z) {
    auto at = [](int x) -> int { return Wide ? code_at(x) : sq[x]; };
    auto rel_at = [&at](int x) {
        int code = at(x);
        return (code == BORDER || code == EMPTY) ? code : code * S;
    };
    int t = s + d;
    for (int steps = 1; at(t) == EMPTY; steps++) {
        mobility_count<S>(static_cast<int8_t>(t), static_cast<int8_t>(P));
        if (z <= 1 && escape_square<S>(t, P)) z++;
        if (Bounded && steps == limit) return;
        t += d;
    }
    if (at(t) == BORDER) return;
    int front = t;
    int t2 = front + d;
    while (at(t2) == EMPTY) t2 += d;
    if (at(t2) == BORDER) return;
    int second = rel_at(t2);
    if (second > -KNIGHT) return;  // only enemy pieces behind count
    int v = line_class(-second);
    bool undefended = !enemy_attacks<S>(t2);

    bool shut = false;
    if (!front_hit<S>(rel_at(front), t2, d, P, v, undefended, shut)) return;
    if (shut) z = 99;
    // A king or queen further along the same line.
    int t3 = t2 + d;
    while (at(t3) == EMPTY) t3 += d;
    if (rel_at(t3) == -KING) wpin += S * 12;
    if (rel_at(t3) == -QUEEN) wpin += S * 6;
}

// ---- the board as a set of squares -------------------------------------------

// A set of board squares is a 64-bit word with a1 as bit 0, h1 as bit 7 and
// h8 as bit 63: a step to a higher index of the board array is a step to a
// higher bit.

// The eight steps of the orthodox line pieces; the first four go up.
constexpr int8_t line_steps[8] = {1, 9, 10, 11, -1, -9, -10, -11};

struct LineTables {
    uint64_t ray[8][64];  // by step and bit: the squares up to the edge
    int8_t bit[120];      // by board square
    int8_t square[64];    // by bit
};
constexpr LineTables make_line_tables() {
    LineTables t{};
    auto on_board = [](int x) { return x >= 21 && x <= 98 && x % 10 != 0 && x % 10 != 9; };
    for (int s = 21; s <= 98; s++) {
        if (!on_board(s)) continue;
        int b = 8 * (s / 10 - 2) + (s % 10 - 1);
        t.bit[s] = static_cast<int8_t>(b);
        t.square[b] = static_cast<int8_t>(s);
    }
    for (int s = 21; s <= 98; s++) {
        if (!on_board(s)) continue;
        for (int k = 0; k < 8; k++) {
            uint64_t ray = 0;
            for (int x = s + line_steps[k]; on_board(x); x += line_steps[k])
                ray |= uint64_t{1} << t.bit[x];
            t.ray[k][t.bit[s]] = ray;
        }
    }
    return t;
}
constexpr LineTables line_tables = make_line_tables();

// The squares not empty and those of each side's pieces (men other than
// pawns), taken by prepare_lines() for the walks that follow.
uint64_t occupied = 0, white_pieces = 0, black_pieces = 0;

// The eight bytes of the board array from p, the first in the lowest byte.
uint64_t load_row(const int8_t* p) {
    uint64_t x = 0;
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        std::memcpy(&x, p, 8);
    } else {
        for (int i = 0; i < 8; i++) x |= uint64_t{static_cast<uint8_t>(p[i])} << (8 * i);
    }
    return x;
}

// The bytes of a row of eight whose high bit is set, as the low eight bits:
// one product gathers the eight high bits into the top byte (the high bit
// of byte i lands on bit 56 + i, every other partial product below bit 56
// or past bit 63).
uint64_t gather(uint64_t high_bits) {
    return (high_bits * 0x0002040810204081ull) >> 56;
}

// The bit of the set nearest to the piece along a ray going up (the lowest)
// or down (the highest). An empty set gives h8's (a1's) bit: no ray going up
// (down) goes on from there, and that square is the ray's last when it is
// on the ray, so the rays of the bit and of the piece still differ by the
// squares up to the first man.
template <bool Up>
int nearest_bit(uint64_t set) {
    // 63 ^ c is 63 - c for a count c of 0..63, and reads as one bit scan.
    return Up ? __builtin_ctzll(set | uint64_t{1} << 63) : 63 ^ __builtin_clzll(set | 1);
}

// The square of the set's bit nearest to the piece; 0, a border square, for
// an empty set.
template <bool Up>
int nearest(uint64_t set) {
    return line_tables.square[nearest_bit<Up>(set)] & -static_cast<int>(set != 0);
}

// ---- lines of the orthodox line pieces -----------------------------------------

// The rest of a ray with an enemy piece on t2 behind the first man met: as
// in line_direction. `behind` is the set of the men past t2.
template <int S, bool Up>
void line_behind(int front, int t2, uint64_t behind, int d, int P, bool& shut) {
    int v = line_class(-S * sq[t2]);
    bool undefended = !enemy_attacks<S>(t2);
    if (!front_hit<S>(rel<S>(front), t2, d, P, v, undefended, shut)) return;
    // A king or queen further along the same line.
    int c3 = rel<S>(nearest<Up>(behind));
    if (c3 == -KING) wpin += S * 12;
    if (c3 == -QUEEN) wpin += S * 6;
}

// Ray K of the line piece of class P on bit b, read from the square sets:
// the empty squares up to the first man are added to `walked` (the caller
// counts them); only a line with an enemy piece behind the first man goes
// on, and `shut` is set where line_direction sets z to 99.
template <int S, int K>
__attribute__((always_inline)) inline void line_ray(int b, int P, uint64_t& walked, bool& shut) {
    constexpr int d = line_steps[K];
    constexpr bool up = d > 0;
    const uint64_t* rays = line_tables.ray[K];
    uint64_t men = rays[b] & occupied;
    int first = nearest_bit<up>(men);
    walked |= (rays[b] ^ rays[first]) & ~occupied;
    uint64_t rest = men & rays[first];
    // only an enemy piece (not a pawn) as the second man counts
    uint64_t enemy = S == WHITE ? black_pieces : white_pieces;
    int second = nearest_bit<up>(rest);
    if ((((rest & enemy) >> second) & 1) == 0) return;
    line_behind<S, up>(line_tables.square[first], line_tables.square[second],
                       rest & rays[second], d, P, shut);
}

// The walked squares: mobility and safe squares, and z.
template <int S>
__attribute__((always_inline)) inline void count_walked(uint64_t walked, int P, bool shut, int& z) {
    int safe = 0, n = 0;
    const uint8_t* row = escape_row<S>(P);
    for (uint64_t m = walked; m != 0; m &= m - 1) {
        safe += escape_in_row(row, line_tables.square[static_cast<unsigned>(__builtin_ctzll(m))]);
        n++;
    }
    mobility += S * n;
    mobility_free_sq += S * safe;
    // Only z's values 0 and 1 score, and once an enemy man of the piece's
    // class in front has lifted it to 99 it stays there: the safe squares of
    // all rays can be counted together.
    if (shut) z = 99;
    if (z <= 1) z = z + safe < 2 ? z + safe : 2;
}

template <int S, int... K>
void orthodox_lines(int8_t s, int P, int& z) {
    int b = line_tables.bit[s];
    uint64_t walked = 0;
    bool shut = false;
    (line_ray<S, K>(b, P, walked, shut), ...);
    count_walked<S>(walked, P, shut, z);
}

// A bishop's centre term (2 * centrum - 20) / 3 by square.
struct BishopCentre {
    int8_t by_square[99];
};
constexpr BishopCentre make_bishop_centre() {
    BishopCentre t{};
    for (int s = 0; s < 99; s++) t.by_square[s] = static_cast<int8_t>((2 * centrum[s] - 20) / 3);
    return t;
}
constexpr BishopCentre bishop_centre = make_bishop_centre();

template <int S>
void check_directions(const int8_t* descriptor, LineRays rays, int8_t s) {
    int P = line_class(std::abs(sq[s]));
    gem_mobility = mobility;
    if (P == BISHOP) sum_centre += S * bishop_centre.by_square[s];
    int z = 99;
    if (enemy_attacks<S>(s) && (!own_defends<S>(s) || enemy_least<S>(s) < class_threshold(P)))
        z = 0;
    if (rays == RAYS_DIAGONAL) {
        orthodox_lines<S, 1, 3, 5, 7>(s, P, z);
    } else if (rays == RAYS_STRAIGHT) {
        orthodox_lines<S, 0, 2, 4, 6>(s, P, z);
    } else if (rays == RAYS_ALL) {
        orthodox_lines<S, 0, 1, 2, 3, 4, 5, 6, 7>(s, P, z);
    } else if (descriptor[0] == 7) {
        // A rider's walk of one-square steps meets the border within seven
        // squares: it needs no count of its steps.
        for (int i = 1; descriptor[i] != 111; i++) {
            int d = descriptor[i];
            if (d >= -11 && d <= 11)
                line_direction<S, false, false>(s, d, P, 7, z);
            else
                line_direction<S, true, true>(s, d, P, 7, z);
        }
    } else {
        for (int i = 1; descriptor[i] != 111; i++) {
            int d = descriptor[i];
            if (d >= -21 && d <= 21)
                line_direction<S, false, true>(s, d, P, 1, z);
            else
                line_direction<S, true, true>(s, d, P, 1, z);
        }
    }
    if (z == 1) wpin -= S * 50;
    if (z == 0) wpin -= S * 150;
    diff_mobility = S * (mobility - gem_mobility);
    if (diff_mobility <= 1) mobility += S * (2 * diff_mobility - 4);
}

// ---- knights ---------------------------------------------------------------

// True when an enemy pawn attacks s or a square above it up to rank 6.
template <int S>
bool outpost_attacked(int8_t s) {
    for (int x = s; rank_of<S>(x) <= 6; x += off<S>(1, 0))
        if (enemy_least<S>(x) == PAWN) return true;
    return false;
}

template <int S>
void check_knight(int8_t s) {
    const int32_t* n_sq = S == WHITE ? w_n_sq : b_n_sq;
    int32_t m = materiel_10_0;
    gem_mobility = mobility;
    sum_centre += S * (m * n_sq[s] / 8);
    if (n_sq[s] >= 8 && !outpost_attacked<S>(s)) {
        int32_t t = n_sq[s];
        if (own_least<S>(s) == PAWN)
            t += 12;
        else if (own_defends<S>(s))
            t += 6;
        if (!enemy_attacks<S>(s)) t += 6;
        if (rel_near<S>(s + off<S>(1, 0)) == -PAWN) t += 3;
        sum_centre += S * (t * m / 8);
    }
    int z = 99;
    if (enemy_attacks<S>(s) && (!own_defends<S>(s) || enemy_least<S>(s) == PAWN)) z = 0;
    for (int i = 1; knight[i] != 111; i++) {
        int x = s + knight[i];
        int code = code_at(x);
        // An empty square or an enemy man is reached; it is counted without
        // a branch (the knight's own square stands in for one not reached,
        // which may lie outside the attack tables, and counts nothing).
        bool reached = S == WHITE ? code < 0 : (code == EMPTY) | (code > BORDER);
        int at = reached ? x : s;
        mobility += S * reached;
        mobility_free_sq += S * (reached & escape_square<S>(at, KNIGHT));
        // z counts safe squares up from 0 and only its values 0 and 1 score,
        // so above 1 it needs no update (an enemy piece would lift it to 99).
        if (z <= 1 && reached) {
            int c = rel<S>(x);
            if (c == EMPTY &&
                (!enemy_attacks<S>(x) || (enemy_least<S>(x) != PAWN && own_defends<S>(x))))
                z++;
            else if (c < -PAWN)
                z = 99;
        }
    }
    if (z == 1) wpin -= S * 50;
    if (z == 0) wpin -= S * 150;
    diff_mobility = S * (mobility - gem_mobility);
    if (diff_mobility <= 1) mobility += S * (3 * diff_mobility - 6);
}

// ---- king shelter ----------------------------------------------------------

// The shelter of side S's king, from its own point of view.
template <int S>
int32_t shelter() {
    int k = own_king<S>();
    int f = tablin[k];
    int r = rank_of<S>(k);
    int32_t s = 0;
    auto own_man = [](int x) { return rel<S>(x) > 1; };
    auto own_pawn = [](int x) { return rel<S>(x) == PAWN; };
    auto empty = [](int x) { return sq[x] == EMPTY; };

    // men around and in front of the king
    if (own_man(k + off<S>(1, 1))) s += 8;
    int c = rel<S>(k + off<S>(1, 0));
    if (c == -PAWN || c > 1) s += 18;
    if (own_man(k + off<S>(1, -1))) s += 8;
    if (own_pawn(k + 1)) s += 8;
    if (own_pawn(k - 1)) s += 8;
    int n = f >= 5 ? k - 1 : k + 1;
    if (own_man(n)) s += 4;
    if constexpr (S == WHITE) {
        if (r <= 2 && own_man(n + off<S>(1, 0))) s += 4;
    } else {
        // Black's square in front of the neighbour counts on every rank.
        if (own_man(n + off<S>(1, 0))) s += 4;
    }

    // home squares and castling rights
    if (r == 1) {
        if (f == 2 || f == 7) s += 8;
        if (f == 3) s += 6;
        if (f == 5) {
            int short_right = S == WHITE ? p[ply].castle_w_short : p[ply].castle_b_short;
            int long_right = S == WHITE ? p[ply].castle_w_long : p[ply].castle_b_long;
            if (short_right == 1) s += (empty(k + 1) && empty(k + 2)) ? 18 : 8;
            if (long_right == 1) s += (empty(k - 1) && empty(k - 2) && empty(k - 3)) ? 14 : 6;
            if (short_right != 1 && long_right != 1) s -= 10;
        }
    }

    // pawns of the wing the king stands on
    if (r <= 2 && (f <= 3 || f >= 6)) {
        int first = f <= 3 ? 1 : 6;
        for (int file = first; file < first + 3; file++) {
            int home = square_of(file, S == WHITE ? 2 : 7);
            if (own_pawn(home) || own_pawn(home + off<S>(1, 0))) s += 10;
        }
    }

    // empty squares next to the king that the enemy controls
    const int around[5] = {k - 1, k + 1, k + off<S>(1, -1), k + off<S>(1, 0), k + off<S>(1, 1)};
    for (int x : around)
        if (empty(x) && enemy_attacks<S>(x)) s -= 3;
    return s;
}

// ---- piece proximity -------------------------------------------------------

// The board array renumbered with 16 squares to a row, where the difference
// of two board squares tells their rank and file distances apart; and, by
// that difference, 8 less the sum of the two distances.
struct ClosenessTables {
    uint8_t index[120];
    int8_t by_difference[256];
};
constexpr ClosenessTables make_closeness_tables() {
    ClosenessTables t{};
    for (int s = 0; s < 120; s++) t.index[s] = static_cast<uint8_t>(16 * (s / 10) + s % 10);
    for (int dr = -7; dr <= 7; dr++)
        for (int df = -7; df <= 7; df++)
            t.by_difference[128 + 16 * dr + df] =
                static_cast<int8_t>(8 - ((dr < 0 ? -dr : dr) + (df < 0 ? -df : df)));
    return t;
}
constexpr ClosenessTables closeness_tables = make_closeness_tables();

int32_t closeness(int a, int b) {
    const ClosenessTables& t = closeness_tables;
    return t.by_difference[128 + t.index[a] - t.index[b]];
}

template <int S>
int32_t proximity() {
    const int8_t* queens = S == WHITE ? piliwq : pilibq;
    const int8_t* bishops = S == WHITE ? piliwb : pilibb;
    const int8_t* rooks = S == WHITE ? piliwr : pilibr;
    const int8_t* knights = S == WHITE ? piliwn : pilibn;
    int k = enemy_king<S>();
    int32_t x = 0;
    if (queens[0] != 0) x += 3 * closeness(queens[0], k);
    for (int i = 0; i < 2 && bishops[i] != 0; i++) x += closeness(bishops[i], k);
    for (int i = 0; i < 2 && rooks[i] != 0; i++) x += 2 * closeness(rooks[i], k);
    if (nightrider_variant == 0)
        for (int i = 0; i < 2 && knights[i] != 0; i++) x += 4 * closeness(knights[i], k);
    return x;
}

// ---- rooks -----------------------------------------------------------------

struct RookWalk {
    int8_t s;    // the rook
    int r, f;    // its rank (from its own side) and file
    int m, g;    // material phase and 10 - phase
    int pawns;   // enemy pawn count
    int B;       // own heavy men on the file behind the pass
    int cnt, F;  // men met and own heavy men in front, of the current pass
    int opens;   // open squares found so far
    int32_t a;   // the rook's term, from its own side
    bool first;  // the first pass (toward the enemy)
};

template <int S>
bool enemy_king_home() {
    return rank_of<S>(enemy_king<S>()) == 8;
}

// An empty square or enemy man on ranks 6..8 the rook can use.
template <int S>
bool open_square(int x, const RookWalk& w) {
    if (!enemy_attacks<S>(x)) return true;
    int a = enemy_least<S>(x);
    if ((a == KING || a == QUEEN) && (own_defends<S>(x) || w.B > 0)) return true;
    int d = own_least<S>(x);
    return a == ROOK && (d == PAWN || d == KNIGHT || d == BISHOP || w.B > 0);
}

template <int S>
void count_open_square(int x, int c, RookWalk& w) {
    int xr = rank_of<S>(x);
    if (xr < 6 || w.cnt != 0 || w.F != 0 || !(c == EMPTY || c < -1)) return;
    if (!open_square<S>(x, w)) return;
    bool king_home = enemy_king_home<S>();
    int t = 8;
    if (xr == 7) t = king_home ? 23 : 18;
    if (xr == 8 && king_home) t = 13;
    if (c < -1) t += 4;
    w.opens++;
    w.a += (t + w.pawns) * w.m / (w.opens * 10);
}

int pawn_divisor(int k) {
    return k == 1 ? 30 : 10 * k + 10;
}

// How far the own pawn on x can advance before an enemy pawn controls the
// square: the stop square y, the steps e and the men j passed.
template <int S>
void own_pawn_advance(int x, RookWalk& w) {
    int e = 0, j = 0;
    for (int y = x + off<S>(1, 0);; y += off<S>(1, 0)) {
        e++;
        int c = rel_near<S>(y);
        if (c == BORDER || c == PAWN || c == -PAWN) return;
        if (enemy_least<S>(y) == PAWN) {
            bool left = rel_near<S>(y + off<S>(1, -1)) == -PAWN;
            bool right = rel_near<S>(y + off<S>(1, 1)) == -PAWN;
            if (own_least<S>(y) != PAWN && left && right) return;
            w.a += 15 - e - 4 * j;
            if (left && sq[y - 1] != EMPTY) w.a += 2;
            if (right && sq[y + 1] != EMPTY) w.a += 2;
            return;
        }
        if (c != EMPTY) j++;
    }
}

// The men between the rook and the pawn that ends its pass: cnt, and the
// own rooks and queens in front (F, less 4 when it holds a queen's 5).
int men_before_pawn(const RookWalk& w) {
    int q = w.F >= 5 ? w.F - 4 : w.F;
    return w.cnt + q;
}

template <int S>
void own_pawn_ends(int x, RookWalk& w) {
    int k = men_before_pawn(w);
    int pr = rank_of<S>(x);
    if (pawnstatus[x] == PAWN_PASSED) {
        w.a += 5 * pr * w.g / pawn_divisor(k) + 20 + (w.first ? 5 : -5);
        return;
    }
    if (pawnstatus[x] == PAWN_WEAK) w.a += 3;
    if constexpr (S == WHITE) {
        if (w.first) w.a += 2 * std::abs(pr - w.r) - 6 - k;
    } else {
        // Not the mirror of White's rule: in the distance term k keeps the
        // sign it has in White's score, and a free square in front of the
        // pawn (two from its home rank 7) is worth 7 - |4 - f| - k to Black.
        if (w.first) w.a -= 6 - 2 * std::abs(pr - w.r) - k;
        int front = x + off<S>(1, 0);
        if (sq[front] == EMPTY && (tabrow[x] != 7 || sq[front + off<S>(1, 0)] == EMPTY))
            w.a -= k - (7 - std::abs(4 - w.f));
    }
    own_pawn_advance<S>(x, w);
}

template <int S>
void enemy_pawn_ends(int x, RookWalk& w) {
    int k = men_before_pawn(w);
    int pr = rank_of<S>(x);
    if (pawnstatus[x] == PAWN_PASSED) {
        w.a += (45 - 5 * pr) * w.g / pawn_divisor(k) + 20 - (w.first ? 5 : -5);
        return;
    }
    if (pawnstatus[x] == PAWN_ISOLATED || pawnstatus[x] == PAWN_WEAK) w.a += 3;
    if (w.first) w.a += 3 * (pr - k);
    if (!enemy_attacks<S>(x))
        w.a += 6 - k;
    else if (enemy_least<S>(x) != PAWN)
        w.a += 3 - k;
}

// One pass along the file in direction dir; true when it reached the edge.
template <int S>
bool rook_pass(int dir, RookWalk& w) {
    w.cnt = 0;
    w.F = 0;
    for (int x = w.s + dir;; x += dir) {
        int c = rel_near<S>(x);
        if (c == BORDER) return true;
        count_open_square<S>(x, c, w);
        if (c == EMPTY) continue;
        if (c == QUEEN || c == ROOK) {
            if (w.cnt == 0)
                w.F += c == QUEEN ? 5 : 1;
            else
                w.cnt++;
        } else if (c == KNIGHT || c == BISHOP || c == KING) {
            w.cnt++;
        } else if (c == PAWN) {
            own_pawn_ends<S>(x, w);
            return false;
        } else if (c == -PAWN) {
            enemy_pawn_ends<S>(x, w);
            return false;
        } else {
            if (c == -QUEEN || c == -KING) w.a += 8;
            if ((c == -KNIGHT || c == -BISHOP) && w.cnt == 0 && w.F == 0 &&
                enemy_least<S>(x) != PAWN)
                w.a += 5;
            w.cnt++;
        }
    }
}

void open_file_bonus(RookWalk& w) {
    w.a += (50 - 4 * w.cnt) * w.m / 10;
    if (w.B > 0) w.a += w.B <= 5 ? 3 : (w.B == 6 ? 8 : 6);
}

template <int S>
void rook_term(int8_t s) {
    RookWalk w{};
    w.s = s;
    w.r = rank_of<S>(s);
    w.f = tablin[s];
    w.m = materiel_10_0;
    w.g = 10 - w.m;
    w.pawns = (S == WHITE ? pilibp : piliwp)[PILI_COUNT];
    int up = off<S>(1, 0);

    // placement
    w.a = -10;
    if (w.m > 3) w.a += 7 - std::abs(4 - w.f);
    if (w.r == 7) {
        w.a += (w.pawns + 55) * (w.m + 3) / 20;
        if (enemy_king_home<S>()) w.a += 10;
    } else if (w.r == 6 || w.r == 8) {
        w.a += (w.pawns + 35) * (w.m - 5 + w.r) / 20;
    }

    // own rooks and queens behind the rook
    bool clean = false;
    for (int x = s - up;; x -= up) {
        int c = rel_near<S>(x);
        if (c == BORDER) {
            clean = true;
            break;
        }
        if (c == EMPTY) continue;
        if (c == ROOK)
            w.B += 1;
        else if (c == QUEEN)
            w.B += 5;
        else
            break;
    }

    // the passes toward the enemy and back
    w.first = true;
    bool up_edge = rook_pass<S>(up, w);
    if (clean && up_edge) {
        open_file_bonus(w);
    } else {
        w.B = w.F;
        w.first = false;
        bool down_edge = rook_pass<S>(-up, w);
        if (up_edge && down_edge) open_file_bonus(w);
    }
    vrook += S * w.a;
}

}  // namespace

void w_covered_and_uncovered_pieces(int8_t square) {
    covered_and_uncovered<WHITE>(square);
}
void b_covered_and_uncovered_pieces(int8_t square) {
    covered_and_uncovered<BLACK>(square);
}
LineRays line_rays(const int8_t* descriptor) {
    auto is = [descriptor](const int8_t* form, size_t size) {
        return std::memcmp(descriptor, form, size) == 0;
    };
    if (is(nc_bishop, sizeof nc_bishop)) return RAYS_DIAGONAL;
    if (is(nc_rook, sizeof nc_rook)) return RAYS_STRAIGHT;
    if (is(nc_queen, sizeof nc_queen)) return RAYS_ALL;
    return RAYS_OTHER;
}
void prepare_lines() {
    // A board square holds a white man as a byte 2..7 (pawn 2), a black man
    // as 0xf9..0xfe (pawn 0xfe) and an empty square as 0xff. Each byte's
    // low seven bits plus a constant carry into its high bit exactly when
    // they reach a bound, and never into the next byte.
    constexpr uint64_t lows = 0x7f7f7f7f7f7f7f7full, highs = 0x8080808080808080ull;
    constexpr uint64_t ones = 0x0101010101010101ull;
    uint64_t men = 0, white = 0, black = 0;
    for (int r = 0; r < 8; r++) {
        uint64_t row = load_row(sq + 21 + 10 * r);
        uint64_t low = row & lows;
        uint64_t not_empty = ~((low + ones) & row) & highs;   // not 0xff
        uint64_t white_piece = ~row & (low + 0x7d * ones) & highs;  // 3..7
        uint64_t black_piece = row & ~(low + 2 * ones) & highs;  // up to 0xfd
        men |= gather(not_empty) << (8 * r);
        white |= gather(white_piece) << (8 * r);
        black |= gather(black_piece) << (8 * r);
    }
    occupied = men;
    white_pieces = white;
    black_pieces = black;
}
void w_lines(const int8_t* descriptor, LineRays rays, int8_t square) {
    check_directions<WHITE>(descriptor, rays, square);
}
void b_lines(const int8_t* descriptor, LineRays rays, int8_t square) {
    check_directions<BLACK>(descriptor, rays, square);
}
void w_check_directions(const int8_t* descriptor, int8_t square) {
    prepare_lines();
    check_directions<WHITE>(descriptor, line_rays(descriptor), square);
}
void b_check_directions(const int8_t* descriptor, int8_t square) {
    prepare_lines();
    check_directions<BLACK>(descriptor, line_rays(descriptor), square);
}
void w_mobility(int8_t x, int8_t code) {
    mobility_count<WHITE>(x, code);
}
void b_mobility(int8_t x, int8_t code) {
    mobility_count<BLACK>(x, code);
}
void w_check_knight(int8_t square) {
    check_knight<WHITE>(square);
}
void b_check_knight(int8_t square) {
    check_knight<BLACK>(square);
}
void vrook_value(int8_t square) {
    rook_term<WHITE>(square);
}
void vrookblack_value(int8_t square) {
    rook_term<BLACK>(square);
}

// Kept out of line, as are the pawn stage and the opening patterns: inlined
// into the evaluation they made the compiler leave other hot helpers there
// out of line, at a cost in instructions.
__attribute__((noinline)) void king_shelter() {
    wkingsaf = shelter<WHITE>();
    bkingsaf = -shelter<BLACK>();
}

int32_t piece_proximity() {
    return proximity<WHITE>() - proximity<BLACK>();
}

void reset_activity() {
    wpin = wcover = mobility = mobility_free_sq = sum_centre = 0;
    diff_mobility = gem_mobility = vrook = 0;
}
