// Pawn structure: per-pawn scores and the distant-passer bonus.
//
// One body scores a pawn of either colour. It works with ranks counted from
// the pawn's own side and with "own" and "enemy" men, attacks and kings, and
// adds every amount for the pawn's side; the result is turned to White's
// point of view at the end. Integer division truncates toward zero, so
// negating the finished sum equals negating every amount.
#include "eval/pawns.h"

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/attack.h"

int8_t wbauern[10], sbauern[10];
char pawnstatus[100];
int32_t first_pp_value = 0;
int32_t frei1 = -99, frei2 = 99;

namespace {

// Colour-dependent values of the side whose pawn is scored: S = 1 White,
// S = -1 Black.
template <int S>
struct PawnSide {
    static constexpr int forward = 10 * S;
    static constexpr const int32_t* blocked = S > 0 ? wblockedpawn : bblockedpawn;
    static constexpr const int32_t* centre = S > 0 ? wbauercentrum : sbauercentrum;

    // Men of the side, codes 2..7 seen from the side (enemy men negative).
    static int own_code(int8_t square) { return sq[square] * S; }
    // Cheapest attacker of `square` as a code 2..7, 8 when none.
    static int own_attack(int8_t square) {
        return S > 0 ? attack_w_min[square] : -attack_b_min[square];
    }
    static int enemy_attack(int8_t square) {
        return S > 0 ? -attack_b_min[square] : attack_w_min[square];
    }
    static bool own_defends(int8_t square) { return own_attack(square) < 8; }
    static bool enemy_attacks(int8_t square) { return enemy_attack(square) < 8; }
    static bool own_pawn_defends(int8_t square) { return own_attack(square) == PAWN; }
    static bool enemy_pawn_attacks(int8_t square) { return enemy_attack(square) == PAWN; }

    static const int8_t* own_files() { return S > 0 ? wbauern : sbauern; }
    static const int8_t* enemy_files() { return S > 0 ? sbauern : wbauern; }
    static int8_t own_king() { return S > 0 ? sqwk : sqbk; }
    static int8_t enemy_king() { return S > 0 ? sqbk : sqwk; }
    // Rank 1..8 of a square counted from the side's own back rank.
    static int rank_of(int8_t square) { return S > 0 ? tabrow[square] : 9 - tabrow[square]; }
};

int piece_count(const int8_t* list) {
    return list[PILI_COUNT];
}

// Neither side has a knight, bishop, rook or queen.
bool only_kings_and_pawns() {
    return piece_count(piliwn) + piece_count(piliwb) + piece_count(piliwr) + piece_count(piliwq) +
               piece_count(pilibn) + piece_count(pilibb) + piece_count(pilibr) +
               piece_count(pilibq) ==
           0;
}

// The centre term m * centre[k] / 3 of each side by material phase m (0..10)
// and square, read in place of a multiplication and a division per pawn.
constexpr int PHASES = 11;
struct CentreThirds {
    int8_t by_phase[2][PHASES][99];
};
constexpr CentreThirds make_centre_thirds() {
    CentreThirds t{};
    for (int m = 0; m < PHASES; m++)
        for (int k = 0; k < 99; k++) {
            t.by_phase[0][m][k] = static_cast<int8_t>(m * wbauercentrum[k] / 3);
            t.by_phase[1][m][k] = static_cast<int8_t>(m * sbauercentrum[k] / 3);
        }
    return t;
}
constexpr CentreThirds centre_thirds = make_centre_thirds();

// The centre terms of side S at phase m, or null for a phase outside the
// table (then the term is worked out).
template <int S>
const int8_t* centre_row(int m) {
    if (static_cast<unsigned>(m) >= static_cast<unsigned>(PHASES)) return nullptr;
    return centre_thirds.by_phase[S > 0 ? 0 : 1][m];
}

// The files (as bits 1..8) on which a pawn of side S storms a king castled
// on the other wing: the a- to c-files when the enemy king stands there and
// the own king on the f- to h-files, and the other way round. Worked out
// once per side, not per pawn.
template <int S>
unsigned storm_files() {
    int own_king_file = tablin[PawnSide<S>::own_king()];
    int enemy_king_file = tablin[PawnSide<S>::enemy_king()];
    unsigned files = 0;
    if (enemy_king_file <= 3 && own_king_file >= 6) files |= 0x00eu;  // a..c
    if (enemy_king_file >= 6 && own_king_file <= 3) files |= 0x1c0u;  // f..h
    return files;
}

// The part of a pawn's score that every pawn receives: blockade, storm,
// centre, rank-5 advance, the safety of its square and pawn attacks.
// `storm` is storm_files<S>().
template <int S>
int32_t pawn_basics(int8_t k, int r, int f, int m, const int8_t* centre, unsigned storm) {
    using Side = PawnSide<S>;
    int32_t s = 0;
    int8_t ahead = static_cast<int8_t>(k + Side::forward);

    // blocked on its first ranks
    if (r <= 3 && sq[ahead] != EMPTY) {
        int front = Side::own_code(ahead);
        if (front == -PAWN) {
            s -= Side::blocked[k] * m / 4;
        } else if (front >= KNIGHT && front <= KING) {
            s -= m * Side::blocked[k] / 8;
        } else {
            s -= m * Side::blocked[k] * 3 / 16;
        }
    }

    // pawn storm against a king castled on the other wing
    if ((storm >> f) & 1) s += (r - 3) * 16 * m / 10;

    s += centre != nullptr ? centre[k] : m * Side::centre[k] / 3;

    if (r == 5 && m > 3) {
        int8_t behind = static_cast<int8_t>(k - Side::forward);
        if (!(Side::own_code(static_cast<int8_t>(behind + 1)) == PAWN &&
              Side::own_code(static_cast<int8_t>(behind - 1)) == PAWN))
            s += 15 - 5 * m;
    }

    // safety of its square
    bool attacked = Side::enemy_attacks(k);
    if (Side::own_defends(k))
        s -= attacked ? r : 0;
    else
        s -= attacked ? 2 * (3 + r) : 3 + r;

    // attacked by an enemy pawn
    if (r <= 5 && Side::enemy_pawn_attacks(k) && (r != 5 || Side::enemy_pawn_attacks(ahead))) {
        int t = Side::own_pawn_defends(k) ? 10 : 20;
        if (Side::own_code(static_cast<int8_t>(ahead - 1)) == PAWN ||
            Side::own_code(static_cast<int8_t>(ahead + 1)) == PAWN)
            s -= t + r;
        else
            s -= t * r / 5;
    }
    return s;
}

// Isolated and doubled pawns.
template <int S>
int32_t isolated_doubled(int8_t k, int f) {
    const int8_t* own = PawnSide<S>::own_files();
    int n = own[f];
    int32_t s = 0;
    if (own[f - 1] == 0 && own[f + 1] == 0) {
        pawnstatus[k] = PAWN_ISOLATED;
        s += -20 / n;
        if (n > 1) {
            s -= 3;
            s += -15 / n;
        }
    } else if (n > 1) {
        s += -15 / n;
    }
    return s;
}

// No enemy pawn attacks the pawn's square or any square in front of it up to
// the sixth rank (the enemy pawns of its own file are tested before).
template <int S>
bool is_passed(int8_t k, int r) {
    for (int i = r; i <= 6; i++)
        if (PawnSide<S>::enemy_pawn_attacks(
                static_cast<int8_t>(k + (i - r) * PawnSide<S>::forward)))
            return false;
    return true;
}

// Rank bonus of a passed pawn on the fifth, sixth or seventh rank.
template <int S>
int32_t passed_rank_bonus(int8_t k, int r) {
    using Side = PawnSide<S>;
    int8_t k1 = static_cast<int8_t>(k + Side::forward);
    int8_t k2 = static_cast<int8_t>(k + 2 * Side::forward);
    bool k1_free = sq[k1] == EMPTY && !Side::enemy_attacks(k1);
    if (r == 5) return 80;
    if (r == 6) {
        int32_t s = 120;
        if (k1_free) s = (sq[k2] == EMPTY && !Side::enemy_attacks(k2)) ? 176 : 148;
        if (Side::own_defends(k1)) s += Side::own_defends(k2) ? 40 : 20;
        return s;
    }
    if (r == 7) {
        int32_t s = k1_free ? 210 : 120;
        if (Side::own_defends(k1)) s += 50;
        return s;
    }
    return 0;
}

// The extra score of a passed pawn.
template <int S>
int32_t passed_pawn(int8_t k, int r, int f, int m) {
    using Side = PawnSide<S>;
    int g = 10 - m;
    int32_t s = 0;
    if (f > frei1) frei1 = f;
    if (f < frei2) frei2 = f;
    pawnstatus[k] = PAWN_PASSED;
    s += first_pp_value;

    // rule of the square: the enemy king cannot catch the pawn
    if (only_kings_and_pawns()) {
        int dp = 8 - r;
        int8_t promotion = square_of(f, S > 0 ? 8 : 1);
        int dk = square_distance(Side::enemy_king(), promotion);
        if (dp < dk - (wh_bl == -S ? 1 : 0)) s += 200 + 80 * r;
    }
    first_pp_value = first_pp_value / 3;

    s += r * 45 * g / 10;
    s += passed_rank_bonus<S>(k, r);

    int8_t k1 = static_cast<int8_t>(k + Side::forward);
    if (r >= 4 && (Side::own_code(static_cast<int8_t>(k1 - 1)) == BISHOP ||
                   Side::own_code(static_cast<int8_t>(k1 + 1)) == BISHOP))
        s += 30;
    if (Side::own_pawn_defends(k) || Side::own_pawn_defends(k1)) s += r * 5 * g / 10;

    // king distances in the endgame
    if (m <= 5) {
        int h = r * g;
        int8_t own_king = Side::own_king(), enemy_king = Side::enemy_king();
        s -= std::abs(f - tablin[own_king]) * h / 10;
        s -= std::abs(r + 1 - Side::rank_of(own_king)) * h / 10;
        s += std::abs(f - tablin[enemy_king]) * h / 10;
        s += std::abs(r + 2 - Side::rank_of(enemy_king)) * h / 10;
    }

    if (Side::own_code(k1) <= -PAWN && !Side::own_pawn_defends(k1)) s -= g * r * 20 / 10;
    return s;
}

// Score of one pawn of side S on square k, its rank r counted from its own
// side, as the amount for that side (positive good for it).
// `centre` is centre_row<S>(materiel_10_0), `storm` storm_files<S>().
template <int S>
int32_t pawn_score(int8_t k, int r, int f, const int8_t* centre, unsigned storm) {
    using Side = PawnSide<S>;
    int m = materiel_10_0;
    pawnstatus[k] = PAWN_NORMAL;
    int32_t s = pawn_basics<S>(k, r, f, m, centre, storm);
    s += isolated_doubled<S>(k, f);

    // weak and backward
    int8_t k1 = static_cast<int8_t>(k + Side::forward);
    int8_t k2 = static_cast<int8_t>(k + 2 * Side::forward);
    int8_t kb = static_cast<int8_t>(k - Side::forward);
    bool enemy_on_file = Side::enemy_files()[f] > 0;
    if (!Side::own_pawn_defends(k) && !Side::own_pawn_defends(k1) && !Side::own_pawn_defends(kb) &&
        (r > 2 || !Side::own_pawn_defends(k2))) {
        pawnstatus[k] = PAWN_WEAK;
        if (Side::enemy_pawn_attacks(k1) ||
            (Side::enemy_pawn_attacks(k2) && !Side::own_pawn_defends(k2))) {
            if (enemy_on_file) return s - 25;
            s -= 35;
        } else {
            s -= 10;
        }
    }

    if (enemy_on_file || !is_passed<S>(k, r)) return s;
    return s + passed_pawn<S>(k, r, f, m);
}

void count_files(const int8_t* list, int8_t* files) {
    for (int i = 0; list[i] != 0; i++) files[tablin[list[i]]]++;
}

// The pawns of one side in list order, with that side's passed-pawn values
// and files started afresh.
template <int S>
int32_t side_pawns(const int8_t* pawns, const int8_t* queens) {
    first_pp_value = piece_count(queens) > 0 ? 80 : 40;
    frei1 = -99;
    frei2 = 99;
    int32_t P = 0;
    const int8_t* centre = centre_row<S>(materiel_10_0);
    unsigned storm = storm_files<S>();
    for (int i = 0; pawns[i] != 0; i++) {
        int8_t k = pawns[i];
        P += pawn_score<S>(k, PawnSide<S>::rank_of(k), tablin[k], centre, storm);
    }
    return S * P;
}

}  // namespace

int32_t distant_passer_bonus() {
    if (frei1 <= 0) return 0;
    int d = std::abs(frei1 - frei2);
    if (d <= 1) return 0;
    int32_t bonus = (d + 1) * 45;
    if (only_kings_and_pawns()) bonus += d == 2 ? 300 : 800;
    return bonus;
}

int32_t wbauerbewertung(int8_t square, int rank, int file) {
    return pawn_score<1>(square, rank, file, centre_row<1>(materiel_10_0), storm_files<1>());
}

int32_t sbauerbewertung(int8_t square, int rank, int file) {
    return -pawn_score<-1>(square, 9 - rank, file, centre_row<-1>(materiel_10_0),
                           storm_files<-1>());
}

// Out of line on purpose (see king_shelter).
__attribute__((noinline)) int32_t pawn_structure() {
    std::memset(wbauern, 0, sizeof wbauern);
    std::memset(sbauern, 0, sizeof sbauern);
    count_files(piliwp, wbauern);
    count_files(pilibp, sbauern);

    // each bonus reads the passed-pawn files of the side just scored
    int32_t P = side_pawns<1>(piliwp, piliwq);
    P += distant_passer_bonus();
    P += side_pawns<-1>(pilibp, pilibq);
    P -= distant_passer_bonus();
    return P;
}

void reset_pawns() {
    std::memset(wbauern, 0, sizeof wbauern);
    std::memset(sbauern, 0, sizeof sbauern);
    std::memset(pawnstatus, 0, sizeof pawnstatus);
    first_pp_value = 0;
    frei1 = -99;
    frei2 = 99;
}
