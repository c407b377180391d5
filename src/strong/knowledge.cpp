// Knowledge of the strong search on top of the shared evaluation.
//
// In the middlegame the shared evaluation weighs threatened men lightly and
// only the first two of each kind: here every man attacked by a cheaper one,
// or attacked and undefended, costs its side.
//
// The shared evaluation pays a centralised king only while some pieces are
// left (phase 2..5) and scores passed pawns mostly by rank. In the games of
// the strong search the endings were lost by kings that stood far from the
// pawns and by passed pawns the far king could no longer catch, so these
// terms add, growing as the pieces come off:
// - king activity: the king near the pawns, and in the centre once the
//   shared centralisation has stopped (phase 0..1);
// - passed pawns: by rank, with the kings' distances to the square in front
//   and a bonus for a free path;
// - endings the leading side can hardly win without pawns, scaled down.
//
// On top of these, values fitted to the results of the strong search's
// games correct what the hand-set terms misjudge: each man by its square,
// and passed pawns by rank.
#include "strong/knowledge.h"

#include <cstdlib>

#include "board/board.h"
#include "board/variants.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "search/search.h"
#include "strong/make.h"

namespace {

// Non-pawn material of both sides at which the ending weight reaches 0
// (two queens and two rooks on the board: still a middlegame).
constexpr int32_t ENDING_MATERIAL = 3200;
constexpr int32_t ENDING_FULL = 16;  // the weight with only kings and pawns

// A passed pawn's weight by rank counted from its own side: nothing before
// the third rank, then growing faster than the rank.
constexpr int32_t passer_rank_weight[9] = {0, 0, 0, 2, 6, 12, 20, 30, 0};

int capped(int d, int cap) {
    return d < cap ? d : cap;
}

int count_of(const int8_t* list) {
    return list[PILI_COUNT];
}

// Variants whose king and pawns move and promote as in orthodox chess, so
// that a king's distance is its number of moves and a passed pawn queens:
// orthodox chess, its castling variants and the ones that only change the
// pieces. Knightmate's royal man is a knight, extinction's king is no royal
// piece, grid chess forbids moves within a cell, a shatranj pawn becomes a
// weak ferz, the corner variant is won by a rook and pawns freeze men: the
// terms are left off there.
bool kings_and_pawns_orthodox() {
    switch (chess_variant) {
        case VARIANT_ORTHODOX:
        case VARIANT_CHANCELLOR:
        case VARIANT_ARCHBISHOP:
        case VARIANT_NIGHTRIDER:
        case VARIANT_KNIGHTWAZIR:
        case VARIANT_KNIGHTFERZ:
        case VARIANT_KNIGHTTHESSIK:
        case VARIANT_KNIGHTALFIL:
        case VARIANT_FISCHERANDOM:
        case VARIANT_NOCASTLE:
        case VARIANT_WILDCASTLE:
            return var_extinct == 0;
        default:
            return false;
    }
}

// The material cases of the draw scaling hold for the orthodox men only.
bool orthodox_men() {
    return chess_variant == VARIANT_ORTHODOX || chess_variant == VARIANT_FISCHERANDOM ||
           chess_variant == VARIANT_NOCASTLE || chess_variant == VARIANT_WILDCASTLE;
}

// Colour-dependent reads for the side S (1 White, -1 Black).
template <int S>
struct Side {
    static const int8_t* own_pawns() { return S > 0 ? piliwp : pilibp; }
    static const int8_t* enemy_pawns() { return S > 0 ? pilibp : piliwp; }
    static int8_t own_king() { return S > 0 ? sqwk : sqbk; }
    static int8_t enemy_king() { return S > 0 ? sqbk : sqwk; }
    // Rank 1..8 counted from the side's own back rank.
    static int rank_of(int8_t square) { return S > 0 ? tabrow[square] : 9 - tabrow[square]; }
};

// No enemy pawn stands ahead of the pawn on its own or a neighbouring file.
template <int S>
bool is_passed(int8_t pawn) {
    const int f = tablin[pawn], r = Side<S>::rank_of(pawn);
    const int8_t* enemy = Side<S>::enemy_pawns();
    for (int i = 0; enemy[i] != 0; i++)
        if (std::abs(tablin[enemy[i]] - f) <= 1 && Side<S>::rank_of(enemy[i]) > r) return false;
    return true;
}

// The passed pawns of side S, as the amount for that side at full weight.
template <int S>
int32_t passers() {
    const int8_t* pawns = Side<S>::own_pawns();
    int32_t s = 0;
    for (int i = 0; pawns[i] != 0; i++) {
        const int8_t k = pawns[i];
        const int32_t w = passer_rank_weight[Side<S>::rank_of(k)];
        if (w == 0 || !is_passed<S>(k)) continue;
        const int8_t front = static_cast<int8_t>(k + 10 * S);
        // the enemy king must reach the square in front, the own king escorts
        const int de = capped(square_distance(Side<S>::enemy_king(), front), 5);
        const int dm = capped(square_distance(Side<S>::own_king(), front), 5);
        s += w * (4 * de - 2 * dm) / 4;
        // a free path: nothing stands on the squares up to the promotion
        int8_t x = front;
        while (sq[x] == EMPTY) x = static_cast<int8_t>(x + 10 * S);
        if (x != front) s += w / 2;
        if (sq[x] == BORDER) s += w / 2;
    }
    return s;
}

// The king of side S near the pawns of both sides (and in the centre once
// the shared evaluation no longer pays for it), as the amount for that side
// at full weight.
template <int S>
int32_t king_activity(bool centre) {
    const int8_t k = Side<S>::own_king();
    int32_t s = centre ? 4 * centrum[k] : 0;
    int n = 0, sum = 0;
    for (int i = 0; piliwp[i] != 0; i++, n++) sum += square_distance(k, piliwp[i]);
    for (int i = 0; pilibp[i] != 0; i++, n++) sum += square_distance(k, pilibp[i]);
    if (n > 0) s -= 8 * sum / n;
    return s;
}

// Without pawns the leading side needs a rook's worth of extra material to
// win, as a rule; with less (a rook against a minor piece, two minor pieces
// against one, a rook against pawns) the score shrinks toward the draw.
int32_t scaled_for_draw(int32_t v) {
    const int32_t lead = w_materiel[ply] - b_materiel[ply];
    const bool white_leads = v > draw_score;
    const int leader_pawns = white_leads ? count_of(piliwp) : count_of(pilibp);
    const int32_t leader_extra = white_leads ? lead : -lead;
    if (leader_pawns != 0 || leader_extra >= men_value[ROOK] - men_value[PAWN]) return v;
    return draw_score + (v - draw_score) / 4;
}

// ---- middlegame ------------------------------------------------------------

// The men of side S that the enemy attacks with a cheaper man, or attacks
// while nobody defends them, as the amount against that side. The shared
// evaluation counts such men for the first two of each kind and weighs them
// lightly; a threatened man costs a tempo or more, and two cost a man.
template <int S>
int32_t threats() {
    const int8_t* lists[4] = {S > 0 ? piliwn : pilibn, S > 0 ? piliwb : pilibb,
                              S > 0 ? piliwr : pilibr, S > 0 ? piliwq : pilibq};
    int32_t sum = 0;
    for (const int8_t* list : lists) {
        for (int i = 0; list[i] != 0; i++) {
            const int8_t s = list[i];
            const int by = S > 0 ? -attack_b_min[s] : attack_w_min[s];
            if (by >= 8) continue;  // not attacked
            const int man = S > 0 ? sq[s] : -sq[s];
            if (men_value[by] < men_value[man]) {
                const int32_t t = (men_value[man] - men_value[by]) / 10;
                sum += t < 50 ? t : 50;
            }
            const bool defended = S > 0 ? attack_w_min[s] < 8 : attack_b_min[s] > -8;
            if (!defended) sum += 15;
        }
    }
    return sum;
}

// The material of both sides' men other than pawns and kings: the measure
// of the game's phase for the fitted values and the ending knowledge.
int32_t piece_material() {
    const int32_t pawns = (count_of(piliwp) + count_of(pilibp)) * men_value[PAWN];
    return w_materiel[ply] + b_materiel[ply] - two_kings - pawns;
}

// ---- fitted values -----------------------------------------------------------

// Corrections to the shared evaluation by man and square, and for passed pawns
// by rank, fitted to the results of about 1.1 million quiet positions of the
// strong search's games (tools/thessik-tune.cpp): a middlegame and an ending
// table per man, each entry the man's own correction plus its square's.
// Squares count from the man's own back rank, files mirrored (a..d as h..e):
// index rank * 4 + file. Middlegame and ending are blended by the non-pawn
// material on the board.
// clang-format off
constexpr int16_t square_middlegame[6][32] = {
    {   // pawn
           0,    0,    0,    0,
          29,   43,   44,   51,
          37,   44,   49,   56,
          22,   39,   38,   41,
          28,   56,   35,   42,
          43,   75,   37,   18,
          77,   54,   28,   32,
           0,    0,    0,    0,
    },
    {   // knight
          53,   56,   76,   68,
          58,   74,   50,   74,
          44,   85,   79,   77,
          84,   61,   74,   45,
          93,   76,   90,   55,
          48,   76,   91,   77,
          37,   79,   94,   74,
          42,   70,   64,   74,
    },
    {   // bishop
          60,   64,   64,   31,
          60,   80,   84,   70,
          60,   76,   84,   66,
          76,   53,   63,   90,
          75,   61,   68,   93,
          68,  105,   65,   85,
          43,   88,   47,   37,
          61,   53,   61,   70,
    },
    {   // rook
         -57,  -44,  -39,  -32,
         -76,  -63,  -63,  -64,
        -109,  -63,  -78,  -62,
         -67,  -60,  -45,  -56,
         -54,  -71,  -60,  -58,
         -69,  -13,  -51,  -27,
         -41,  -42,  -48,  -13,
         -25,  -35,  -41,  -37,
    },
    {   // queen
         295,  306,  275,  287,
         314,  277,  293,  278,
         298,  294,  295,  281,
         288,  308,  290,  304,
         288,  288,  288,  306,
         317,  289,  315,  330,
         305,  299,  323,  322,
         293,  314,  323,  337,
    },
    {   // king
         -27,   10,    5,   47,
          22,   10,    8,  -14,
          11,   17,  -19,  -62,
           5,   -5,  -25,  -41,
          10,   11,   -5,  -11,
          13,   15,   13,  -11,
          -1,   13,    6,   -2,
          -4,    8,    5,   -1,
    },
};
constexpr int16_t square_ending[6][32] = {
    {   // pawn
           0,    0,    0,    0,
          18,   24,   26,   23,
          13,   16,   14,   14,
          20,   33,   13,    5,
          32,   30,   12,    9,
          12,   16,    5,   11,
         -37,   37,   12,   49,
           0,    0,    0,    0,
    },
    {   // knight
          -8,   -1,  -13,   13,
         -20,   14,   19,   18,
          14,   15,   25,   43,
           9,   40,   61,   69,
          42,   45,   57,   82,
          37,   45,   40,   41,
          29,   47,   39,   50,
          -2,   30,   17,   30,
    },
    {   // bishop
          60,   40,   45,   49,
          37,   32,   40,   32,
          49,   42,   48,   56,
          46,   55,   60,   65,
          64,   57,   59,   55,
          43,   67,   54,   63,
          59,   50,   60,   59,
          35,   42,   60,   44,
    },
    {   // rook
          51,   36,   49,   39,
          60,   47,   55,   59,
          66,   61,   69,   63,
          81,   76,   82,   93,
          90,  103,  110,  110,
         108,  104,  111,  105,
          94,   98,   98,   87,
          90,   90,   98,   82,
    },
    {   // queen
        -196, -189, -210, -204,
        -191, -227, -225, -189,
        -185, -185, -182, -190,
        -191, -145, -156, -151,
        -163, -134, -137, -135,
        -149, -156, -144, -140,
        -171, -172, -152, -151,
        -152, -154, -155, -134,
    },
    {   // king
          63,   28,   -5,  -33,
          34,    8,   -8,  -15,
          -7,  -18,  -18,  -13,
         -11,  -19,  -12,  -12,
         -26,   -9,   -7,  -15,
          13,    7,   16,   -5,
          -7,   38,   20,   -2,
         -30,   31,   22,   -8,
    },
};
constexpr int16_t passer_middlegame[8] = {0, -31, -62, -48, -41, 95, 179, 0};
constexpr int16_t passer_ending[8] = {0, -43, -57, -52, -67, -86, -59, 0};
// clang-format on

// Further corrections fitted the same way, middlegame and ending: the side
// to move's tempo (cp), and scales in 1/1024 of the shared evaluation's late
// bonuses (its material lead in the ending is worth less than it pays) and
// of the ending knowledge below (worth more than it pays).
constexpr int32_t TEMPO_MIDDLEGAME = 15, TEMPO_ENDING = 5;
constexpr int32_t BONUS_MIDDLEGAME = 365, BONUS_ENDING = -604;
constexpr int32_t ENDING_SCALE_MIDDLEGAME = 1933, ENDING_SCALE_ENDING = 1185;

// The non-pawn material as the blend's weight of the middlegame, 0..256.
constexpr int32_t PHASE_FULL = 256;
int32_t phase_of(int32_t pieces) {
    const int32_t start = 2 * (2 * men_value[KNIGHT] + 2 * men_value[BISHOP] + 2 * men_value[ROOK] +
                               men_value[QUEEN]);
    return pieces >= start ? PHASE_FULL : pieces * PHASE_FULL / start;
}

// `amount` scaled by the blend of two factors in 1/1024 (toward zero, so
// that the colour-flipped amount gives the negated result).
int32_t blended(int32_t amount, int32_t middlegame, int32_t ending, int32_t phase) {
    const int64_t f = int64_t{middlegame} * phase + int64_t{ending} * (PHASE_FULL - phase);
    return static_cast<int32_t>(amount * f / (1024 * PHASE_FULL));
}

// The passed pawns of side S by rank, middlegame and ending (the shared
// evaluation's and the ending knowledge's passer terms together weigh them
// too much). Worked out at every evaluation: a pawn's move changes whether
// the pawns of both sides are passed.
template <int S>
void passer_sums(int32_t& middlegame, int32_t& ending) {
    const int8_t* pawns = Side<S>::own_pawns();
    int32_t mg = 0, eg = 0;
    for (int i = 0; pawns[i] != 0; i++) {
        if (!is_passed<S>(pawns[i])) continue;
        const int rank = Side<S>::rank_of(pawns[i]) - 1;
        mg += passer_middlegame[rank];
        eg += passer_ending[rank];
    }
    middlegame = mg;
    ending = eg;
}

}  // namespace

// The signed terms of every code (offset by 8) on every square, made once
// from the tables for the strong make, which asks for a few at every move.
struct FittedTerms {
    int16_t middlegame[16][120];
    int16_t ending[16][120];
};
constexpr FittedTerms FITTED_TERMS = [] {
    FittedTerms f{};
    for (int code = -KING; code <= KING; code++) {
        const int kind = code > 0 ? code : -code;
        if (kind < PAWN) continue;
        for (int s = A1; s <= H8; s++) {
            const int file = s % 10, rank = s / 10 - 1;
            if (file < 1 || file > 8) continue;
            const int own_rank = code > 0 ? rank : 9 - rank;
            const int t = (own_rank - 1) * 4 + (file <= 4 ? file - 1 : 8 - file);
            const int sign = code > 0 ? 1 : -1, man = kind - PAWN;
            f.middlegame[code + 8][s] = static_cast<int16_t>(sign * square_middlegame[man][t]);
            f.ending[code + 8][s] = static_cast<int16_t>(sign * square_ending[man][t]);
        }
    }
    return f;
}();

void fitted_terms(int8_t code, int8_t square, int32_t& middlegame, int32_t& ending) {
    if (code < -KING || code > KING) {
        middlegame = ending = 0;
        return;
    }
    middlegame = FITTED_TERMS.middlegame[code + 8][square];
    ending = FITTED_TERMS.ending[code + 8][square];
}

void fitted_sums(int32_t& middlegame, int32_t& ending) {
    const int8_t* const lists[] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                                   pilibp, pilibn, pilibb, pilibr, pilibq};
    int32_t mg = 0, eg = 0;
    // through fitted_terms, which gives 0 for a king's square that holds
    // no king (a variant where kings can be taken)
    const auto add = [&mg, &eg](int8_t square) {
        int32_t m, e;
        fitted_terms(sq[square], square, m, e);
        mg += m;
        eg += e;
    };
    for (const int8_t* list : lists)
        for (int i = 0; list[i] != 0; i++) add(list[i]);
    add(sqwk);
    add(sqbk);
    middlegame = mg;
    ending = eg;
}

int32_t with_fitted_values(int32_t v) {
    if (v == draw_score || !orthodox_men()) return v;
    constexpr int32_t FULL = PHASE_FULL;
    const int32_t phase = phase_of(piece_material());
    // the strong make keeps the sums move by move; elsewhere they are made here
    int32_t middlegame, ending;
    if (!strong_fitted_sums(middlegame, ending)) fitted_sums(middlegame, ending);
    int32_t wm, we, bm, be;
    passer_sums<1>(wm, we);
    passer_sums<-1>(bm, be);
    middlegame += wm - bm;
    ending += we - be;
    // White's and Black's sums cancel exactly in the colour-flipped position
    v += (middlegame * phase + ending * (FULL - phase)) / FULL;
    // the bonuses of the evaluation just made (not when the check sequence
    // halved it: they are only half in the value then)
    if (check3 == 0) v += blended(vbonus, BONUS_MIDDLEGAME, BONUS_ENDING, phase);
    const int32_t tempo = (TEMPO_MIDDLEGAME * phase + TEMPO_ENDING * (FULL - phase)) / FULL;
    return wh_bl > 0 ? v + tempo : v - tempo;
}

int32_t with_middlegame_knowledge(int32_t v) {
    if (v == draw_score || !kings_and_pawns_orthodox()) return v;
    return v - (threats<1>() - threats<-1>());
}

int32_t with_strong_knowledge(int32_t v) {
    return with_ending_knowledge(with_fitted_values(with_middlegame_knowledge(v)));
}

int32_t with_ending_knowledge(int32_t v) {
    if (v == draw_score || !kings_and_pawns_orthodox()) return v;
    const int32_t pieces = piece_material();
    if (pieces >= ENDING_MATERIAL) return v;
    const int32_t weight = (ENDING_MATERIAL - pieces) * ENDING_FULL / ENDING_MATERIAL;

    const bool centre = materiel_10_0 <= 1;
    int32_t k = passers<1>() - passers<-1>();
    k += king_activity<1>(centre) - king_activity<-1>(centre);
    const int32_t terms = k * weight / ENDING_FULL;
    // the fitted scale, where the values are orthodox chess's
    v += orthodox_men()
             ? blended(terms, ENDING_SCALE_MIDDLEGAME, ENDING_SCALE_ENDING, phase_of(pieces))
             : terms;
    if (orthodox_men()) v = scaled_for_draw(v);
    return v;
}
