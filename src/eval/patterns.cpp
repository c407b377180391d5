// Opening and development patterns.
//
// Every rule is written once, for White, on named squares; the same body
// read with ranks turned (rank r becomes 9 - r) and colours swapped gives
// Black's rules, whose values count negatively.
#include "eval/patterns.h"

#include <cstdlib>

#include "board/board.h"
#include "board/variants.h"

namespace {

// The board seen from side S (1 White, -1 Black): squares by file and rank
// counted from the side's back rank, codes positive for the side's men.
template <int S>
struct PatternSide {
    static int8_t at(int file, int rank) { return square_of(file, S > 0 ? rank : 9 - rank); }
    // Code of the man on the square, positive for side S.
    static int man(int file, int rank) { return sq[at(file, rank)] * S; }
    static bool has(int file, int rank, int code) { return man(file, rank) == code; }
    static bool empty(int file, int rank) { return sq[at(file, rank)] == EMPTY; }
    static bool any_pawn(int file, int rank) { return std::abs(sq[at(file, rank)]) == PAWN; }
    // Enemy rook, queen or king.
    static bool enemy_heavy(int file, int rank) {
        int c = man(file, rank);
        return c == -ROOK || c == -QUEEN || c == -KING;
    }
    static int rank_of(int8_t square) { return S > 0 ? tabrow[square] : 9 - tabrow[square]; }

    static const int8_t* queens() { return S > 0 ? piliwq : pilibq; }
    static const int8_t* rooks() { return S > 0 ? piliwr : pilibr; }
    static const int8_t* knights() { return S > 0 ? piliwn : pilibn; }
    static int8_t enemy_king() { return S > 0 ? sqbk : sqwk; }
    static int8_t castle_short() { return S > 0 ? p[ply].castle_w_short : p[ply].castle_b_short; }
    static int8_t castle_long() { return S > 0 ? p[ply].castle_w_long : p[ply].castle_b_long; }
};

// Files by letter, for the readability of the rules.
constexpr int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8;

// Rules 1-23: queen out early, knights on the rim, men at home, pawn moves,
// fianchettos and blocked centre pawns.
template <int S>
int32_t development_rules() {
    using W = PatternSide<S>;
    constexpr int P = PAWN, N = KNIGHT, B = BISHOP;
    int32_t s = 0;
    // The queen list holds its higher square first (the evaluation sorts it).
    const int8_t* q = W::queens();
    if (q[PILI_COUNT] > 0 && (W::rank_of(q[0]) <= 3 || q[0] == W::at(a, 4))) s += 32;
    if (W::has(a, 3, N) || W::has(h, 3, N) || W::has(a, 4, N) || W::has(h, 4, N)) s -= 60;
    if (!W::has(g, 1, N)) s += 33;
    if (!W::has(b, 1, N)) s += 23;
    if (!W::has(f, 1, B)) s += 17;
    if (!W::has(c, 1, B)) s += 14;
    if (!W::has(e, 2, P)) s += 10;
    if (!W::has(d, 2, P)) s += 10;
    if (!W::has(c, 2, P)) s += 5;
    if (W::has(a, 2, P)) s += 10;
    if (W::has(h, 2, P)) s += 10;
    if (W::has(g, 4, P)) s -= 18;
    if (W::has(h, 4, P)) s -= 18;
    if (W::has(b, 4, P)) s -= 18;
    if (W::has(a, 4, P)) s -= 18;
    if (W::has(f, 3, P)) s -= 18;
    if (W::has(c, 3, P)) s -= 18;
    if (W::has(d, 3, P)) s -= 9;
    if (W::has(e, 3, P)) s -= 9;
    if (W::has(f, 4, P)) s += 18;
    if (W::has(e, 3, P) && W::has(c, 1, B) && W::has(b, 2, P)) s -= 15;
    if (W::has(d, 3, P) && W::has(f, 1, B) && W::has(g, 2, P)) s -= 15;
    if (W::has(g, 2, B) && W::has(g, 3, P)) s += 8;
    if (W::has(b, 2, B) && W::has(b, 3, P)) s += 5;
    if (W::has(f, 1, B) && W::has(g, 2, P) && !W::empty(e, 2)) s -= 30;
    if (W::has(c, 1, B) && W::has(b, 2, P) && !W::empty(d, 2)) s -= 20;
    if (W::has(e, 2, P) && !W::empty(e, 3)) s -= 25;
    if (W::has(d, 2, P) && !W::empty(d, 3)) s -= 25;
    if (W::has(c, 2, P) && !W::empty(c, 3) && W::has(d, 4, P) && W::has(d, 5, -P)) s -= 11;
    return s;
}

// Rules 24-42: rooks and king, centre pawns, knights at home, bishops
// against pawn chains.
template <int S>
int32_t placement_rules() {
    using W = PatternSide<S>;
    constexpr int P = PAWN, N = KNIGHT, B = BISHOP, R = ROOK, K = KING;
    int32_t s = 0;
    const int8_t* r = W::rooks();
    for (int i = 0; i < 2; i++)
        if (r[i] != 0 && W::rank_of(r[i]) >= 3) s -= 20;
    if (W::has(h, 1, K) && W::has(f, 2, P) && (W::has(g, 2, P) || W::has(g, 3, P))) s -= 22;
    if (W::has(a, 1, K) && W::has(c, 2, P) && (W::has(b, 2, P) || W::has(b, 3, P))) s -= 22;
    if ((W::has(f, 1, K) || W::has(g, 1, K)) && W::has(h, 1, R)) s -= 32;
    if (!W::has(e, 2, P) && !W::has(e, 3, P)) s += 12;
    if (!W::has(d, 2, P) && !W::has(d, 3, P)) s += 12;
    const int8_t* n = W::knights();
    for (int i = 0; i < 2; i++)
        if (n[i] != 0 && W::rank_of(n[i]) <= 3) s += 2;
    if (W::has(e, 4, P) && W::has(d, 4, P)) s += 14;
    if (W::has(d, 4, P) && W::has(c, 4, P)) s += 8;
    if (W::has(e, 3, P) && (W::has(d, 2, B) || W::has(c, 1, B))) s -= 4;
    if (W::any_pawn(d, 5) && (W::has(c, 4, B) || W::has(b, 3, B))) s -= 2;
    if (W::any_pawn(e, 5) && (W::has(f, 4, B) || W::has(g, 3, B))) s -= 2;
    if (W::has(b, 2, B) && (W::has(c, 3, P) || W::any_pawn(d, 4))) s -= 4;
    if (W::has(g, 2, B) && (W::has(f, 3, P) || W::any_pawn(e, 4))) s -= 4;
    if (W::has(b, 1, N) && W::has(c, 3, P)) s -= 4;
    if (W::has(g, 1, N) && W::has(f, 3, P)) s -= 4;
    if (W::has(a, 1, R) && !W::empty(b, 1) && (W::has(a, 2, P) || W::has(a, 3, P))) s -= 4;
    if (W::has(h, 1, R) && !W::empty(g, 1) && (W::has(h, 2, P) || W::has(h, 3, P))) s -= 4;
    if (W::has(e, 1, K) && W::has(h, 4, P)) s -= 4;
    if (W::has(e, 1, K) && W::has(a, 4, P)) s -= 4;
    return s;
}

// Rules 43-48: bishops pinning and aiming at the king's side, and pawn
// moves in front of a king that may still castle short.
template <int S>
int32_t pin_and_castle_rules() {
    using W = PatternSide<S>;
    constexpr int P = PAWN, N = KNIGHT, B = BISHOP;
    int32_t s = 0;
    if (W::has(b, 5, B) && W::has(b, 7, -P) && W::has(c, 7, -P) && W::has(d, 7, -P))
        s -= W::has(c, 6, -N) ? 2 : 4;
    if ((W::has(c, 4, B) || W::has(b, 3, B) || W::has(a, 2, B)) && !W::has(e, 6, -P) &&
        tablin[W::enemy_king()] >= e && !W::any_pawn(d, 5) && !W::any_pawn(c, 4))
        s += 12;
    if ((W::has(g, 5, B) || W::has(h, 4, B)) && W::has(f, 6, -N) &&
        (W::enemy_heavy(e, 7) || (W::empty(e, 7) && W::enemy_heavy(d, 8))))
        s += 12;
    if ((W::has(b, 5, B) || W::has(a, 4, B)) && W::has(c, 6, -N) &&
        (W::enemy_heavy(d, 7) || (W::empty(d, 7) && W::enemy_heavy(e, 8))))
        s += 12;
    if (W::castle_short() == 1 && !W::has(f, 2, P)) {
        bool held = W::has(h, 2, P) && ((W::has(f, 3, P) && W::has(e, 4, P)) ||
                                        (W::has(f, 4, P) && (W::has(e, 3, P) || W::has(e, 5, P))));
        s -= held ? 6 : 16;
    }
    if (W::castle_short() == 1 && !W::has(g, 2, P) && !W::has(g, 3, P)) {
        bool long_ready = W::castle_long() == 1 && (W::has(b, 2, P) || W::has(b, 3, P)) &&
                          (W::has(c, 2, P) || W::has(c, 3, P));
        s -= long_ready ? 12 : 24;
    }
    return s;
}

template <int S>
int32_t side_patterns() {
    return development_rules<S>() + placement_rules<S>() + pin_and_castle_rules<S>();
}

}  // namespace

int32_t count_black_8_row() {
    int32_t n = 0;
    // the back rank may be shuffled: count the pieces wherever they stand
    if (chess_variant == VARIANT_FISCHERANDOM || chess_variant == VARIANT_NOCASTLE ||
        chess_variant == VARIANT_WILDCASTLE) {
        for (int8_t s = A8; s <= H8; s++)
            if (sq[s] <= -KNIGHT && sq[s] >= -QUEEN) n++;
        return n;
    }
    if (sq[A8] == -ROOK) n++;
    if (sq[H8] == -ROOK) n++;
    if (sq[square_of(2, 8)] == -KNIGHT) n++;
    if (sq[square_of(7, 8)] == -KNIGHT) n++;
    if (sq[square_of(3, 8)] == -BISHOP) n++;
    if (sq[square_of(6, 8)] == -BISHOP) n++;
    if (sq[square_of(4, 8)] == -QUEEN) n++;
    if (sq[E8] == -KING) n++;
    return n;
}

// Out of line on purpose (see king_shelter).
__attribute__((noinline)) int32_t opening_pattern_sum() {
    return side_patterns<1>() - side_patterns<-1>();
}
