// Attack tables, the threat test, the pawn-protection test and the check test.
#include "movegen/attack.h"

#include "board/board.h"
#include "board/variants.h"

int8_t attack_w_min[ATTACK_SIZE], attack_b_min[ATTACK_SIZE];
int8_t attack_w_nul[ATTACK_SIZE], attack_b_nul[ATTACK_SIZE];
int8_t quiet;
int8_t swcheck;

void fill_attack_nul() {
    for (int s = 0; s < ATTACK_SIZE; s++) {
        bool reset_range = s >= 21 && s <= 99;
        attack_w_nul[s] = reset_range ? NO_WHITE_ATTACK : 0;
        attack_b_nul[s] = reset_range ? NO_BLACK_ATTACK : 0;
    }
}

void reset_attack() {
    fill_attack_nul();
    for (int s = 0; s < ATTACK_SIZE; s++) {
        attack_w_min[s] = attack_w_nul[s];
        attack_b_min[s] = attack_b_nul[s];
    }
    quiet = 0;
    swcheck = 0;
}

// The tables hold their empty images from start-up on.
static const bool attack_tables_filled = (reset_attack(), true);

// ---- threat test ----------------------------------------------------------

// S is the side that generates: it threatens the enemy man on s when that
// man is undefended or its cheapest attacker is worth less. A knight on a
// bishop is not counted.
template <int S>
static void attack_quiet(int8_t s) {
    if (quiet != 1) return;
    const int8_t man = static_cast<int8_t>(sq[s] * S);  // enemy men are negative here
    if (man >= -1) return;
    const int8_t own = static_cast<int8_t>((S > 0 ? attack_w_min[s] : attack_b_min[s]) * S);
    const int8_t defence = S > 0 ? attack_b_min[s] : attack_w_min[s];
    if (defence == -S * 8) {
        quiet = 0;
        return;
    }
    if (own < -man) {
        if (own == KNIGHT && man == -BISHOP) return;
        quiet = 0;
    }
}

// The threat test over a finished attack pass of S: the enemy men S attacks
// are judged as the pass judges them square by square, but with the final
// (cheapest) attacker, which gives the same answer.
template <int S>
static int8_t threats_in_tables() {
    const int8_t* own_table = S > 0 ? attack_w_min : attack_b_min;
    const int8_t* defence_table = S > 0 ? attack_b_min : attack_w_min;
    for (int s = A1; s <= H8; s++) {
        const int man = sq[s] * S;  // enemy men are negative here
        if (man >= -1) continue;
        const int own = own_table[s] * S;
        if (own == NO_WHITE_ATTACK) continue;
        if (defence_table[s] == -S * NO_WHITE_ATTACK) return 0;
        if (own < -man && !(own == KNIGHT && man == -BISHOP)) return 0;
    }
    return 1;
}

int8_t tables_quiet(int8_t side) {
    return side > 0 ? threats_in_tables<1>() : threats_in_tables<-1>();
}

void w_attack_quiet(int8_t s) {
    attack_quiet<1>(s);
}
void b_attack_quiet(int8_t s) {
    attack_quiet<-1>(s);
}

int pawncovered(int8_t square) {
    if (variant == 0) return 0;
    if (is_white_man(sq[square])) return sq[square - 9] == PAWN || sq[square - 11] == PAWN;
    return sq[square + 9] == -PAWN || sq[square + 11] == -PAWN;
}

// ---- check test -----------------------------------------------------------

static int abs8(int v) {
    return v < 0 ? -v : v;
}

// The live descriptor of a man of absolute code `kind` (none for pawns).
static const int8_t* descriptor_of(int kind) {
    switch (kind) {
        case KNIGHT:
            return knight;
        case BISHOP:
            return bishop;
        case ROOK:
            return rook;
        case QUEEN:
            return queen;
        case KING:
            return king;
        default:
            return nullptr;
    }
}

// True when a man of absolute code `kind` rides along step d.
static bool rides_along(int kind, int d) {
    const int8_t* desc = descriptor_of(kind);
    if (desc == nullptr || desc[0] != RIDER) return false;
    for (int k = 1; desc[k] != DESC_END; k++)
        if (desc[k] == d) return true;
    return false;
}

// The first square from `from` along d that is not empty.
static int first_man(int from, int d) {
    int s = from + d;
    while (sq[s] == EMPTY) s += d;
    return s;
}

// Does the man described by `desc` on `to` reach `target`?
static bool descriptor_reaches(const int8_t* desc, int to, int target) {
    for (int k = 1; desc[k] != DESC_END; k++) {
        int d = desc[k];
        if (desc[0] == RIDER ? first_man(to, d) == target : to + d == target) return true;
    }
    return false;
}

// The nightrider on `to` looks along the knight steps that point towards
// the king.
static int nightrider_check(int to, int target) {
    for (int k = 1; knight[k] != DESC_END; k++) {
        int d = knight[k];
        if ((target > to && d < 0) || (target < to && d > 0)) continue;
        if (first_man(to, d) == target) return 1;
    }
    return 0;
}

// The variants whose men other than the nightrider move differently from
// the orthodox men: their direct checks follow the live descriptors.
static bool descriptors_changed() {
    if (variant == 0) return false;
    switch (chess_variant) {
        case VARIANT_KNIGHTMATE:
        case VARIANT_CHANCELLOR:
        case VARIANT_ARCHBISHOP:
        case VARIANT_KNIGHTWAZIR:
        case VARIANT_KNIGHTFERZ:
        case VARIANT_KNIGHTTHESSIK:
        case VARIANT_KNIGHTALFIL:
        case VARIANT_SHATRANJ:
            return true;
        default:
            return false;
    }
}

// A man of `side` leaving `from` uncovers a queen, rook or bishop of its own
// side that rides onto the enemy king on `target`.
static int discovered_check(int from, int to, int target, int side) {
    int q = tab_dir[from][target];
    if (q == 0 || q == 21) return 0;
    if (abs8(q) == abs8(tab_dir[from][to])) return 0;
    if (side > 0 ? attack_w_min[from] == NO_WHITE_ATTACK : attack_b_min[from] == NO_BLACK_ATTACK)
        return 0;
    if (first_man(from, q) != target) return 0;
    int behind = sq[first_man(from, -q)] * side;
    if (behind != QUEEN && behind != ROOK && behind != BISHOP) return 0;
    return rides_along(behind, q) ? 1 : 0;
}

// Direct check in the variants with changed descriptors.
static int fairy_direct_check(int kind, int to, int target) {
    if (descriptor_reaches(descriptor_of(kind), to, target)) return 1;
    bool compound = kind == QUEEN &&
                    (chess_variant == VARIANT_CHANCELLOR || chess_variant == VARIANT_ARCHBISHOP);
    return compound && descriptor_reaches(knight, to, target);
}

int is_move_a_check(int8_t from, int8_t to) {
    if (to > 98) return 0;
    int8_t mover = sq[from] == EMPTY ? sq[to] : sq[from];
    if (!is_man(mover)) return 0;
    const int side = mover > 0 ? 1 : -1;
    const int kind = mover * side;
    const int target = side > 0 ? sqbk : sqwk;
    if (kind == KING || target == 0) return 0;

    const int r = tab_dir[to][target];
    // Off every line and leap of the king only a nightrider can check.
    if (r == 0 && (kind != KNIGHT || knight[0] != RIDER)) return 0;
    // In grid chess nothing takes inside its own cell: a man that lands in
    // the king's cell gives no direct check.
    const bool in_king_cell =
        variant != 0 && chess_variant == VARIANT_GRIDCHESS && grid[to] == grid[target];
    if (kind == PAWN) {
        if (r == 0 || in_king_cell) return 0;
        return side > 0 ? (target == to + 9 || target == to + 11)
                        : (target == to - 9 || target == to - 11);
    }
    if (descriptors_changed()) {
        if (r == 0) return 0;
        if (fairy_direct_check(kind, to, target)) return 1;
        // Leapers and compounds need not ride the line they land on: any
        // man leaving `from` may uncover a rider of its side behind it.
        return discovered_check(from, to, target, side);
    }
    if (r == 0) return kind == KNIGHT && knight[0] == RIDER ? nightrider_check(to, target) : 0;
    if (kind == KNIGHT) return r == 21;
    if (r == 21) return 0;
    const bool diagonal = abs8(r) == 9 || abs8(r) == 11;
    if (kind == ROOK && diagonal) return 0;
    if (kind == BISHOP && !diagonal) return 0;
    if (!in_king_cell && first_man(to, r) == target) return 1;
    return discovered_check(from, to, target, side);
}

int zzis_move_a_check(int8_t from, int8_t to) {
    if (swcheck == 1) return 1;
    if (swcheck == 2) return 0;
    int answer = is_move_a_check(from, to);
    swcheck = answer ? 1 : 2;
    return answer;
}
