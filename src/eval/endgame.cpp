// Endgame knowledge and the end of a game.
#include "eval/endgame.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/variants.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "settings/settings.h"

// Men of each kind, from the piece-list counts.
namespace {
// Adjusts an evaluation score for king placement and thin endgame material, and decides when a
// position or game is drawn. Scores are from White's point of view, so a bonus for Black is
// subtracted. king_position_stage is the scoring path: it picks terms by the material stage and
// hands the lowest stages to late_endgame. draw_recognized judges a score that already leans to
// one side, while game_over and game_evt_draw settle the actual game and print the result. They
// share the piece lists, the material sums at the current ply and the king squares, which must be
// up to date before a call.
struct Counts {
    int P, N, B, R, Q;
};
}  // namespace

static Counts white_counts() {
    // The values fill Counts by position, so their order must stay P, N, B, R, Q. The count sits
    // in the same array as the piece squares, at PILI_COUNT.
    return {piliwp[PILI_COUNT], piliwn[PILI_COUNT], piliwb[PILI_COUNT], piliwr[PILI_COUNT],
            piliwq[PILI_COUNT]};
}

static Counts black_counts() {
    return {pilibp[PILI_COUNT], pilibn[PILI_COUNT], pilibb[PILI_COUNT], pilibr[PILI_COUNT],
            pilibq[PILI_COUNT]};
}

// 1 for a light square (file and rank of different parity), 0 for dark.
static int square_colour(int s) {
    return (tabrow[s] + tablin[s]) & 1;
}

// Returns 1 when this side's own men cannot be expected to mate, whatever the opponent has. Two
// knights count as insufficient only from ply 4 on; nearer the root they still count as mating
// material.
static int insufficient(const Counts& c, const int8_t* bishops) {
    if (c.Q != 0 || c.R != 0 || c.P != 0) return 0;
    if (c.B == 0 && c.N <= 1) return 1;
    if (c.B == 0 && c.N == 2 && ply >= 4) return 1;
    if (c.N == 0 && c.B == 1) return 1;
    if (c.N == 0 && c.B >= 2 && bishops_on_diff_sq_colour(bishops) == 0) return 1;
    return 0;
}

// ---- king activity ---------------------------------------------------------

static bool file_has_pawn(int f) {
    return f >= 1 && f <= 8 && wbauern[f] + sbauern[f] > 0;
}

// Longest run of neighbouring files without a pawn of either colour.
static int longest_pawnless_run() {
    // With pawns on the c and f files alone, the runs are a-b, d-e and g-h, so the result is 2. A
    // board without pawns gives 8.
    int longest = 0, run = 0;
    for (int f = 1; f <= 8; f++) {
        run = file_has_pawn(f) ? 0 : run + 1;
        if (run > longest) longest = run;
    }
    return longest;
}

// The late-endgame king term of one king on file f: beside pawns it is paid
// by the longest pawnless stretch; with no pawn on its own or the
// neighbouring files it loses by the distance to the pawns.
static int32_t king_near_pawns(int f, int L) {
    // With pawns only on the a and b files L is 6, and a king on the a file gets 2 * 6 for its own
    // file plus 6 for the right one, 18 in all.
    bool own = file_has_pawn(f);
    bool left = f >= 2 && file_has_pawn(f - 1);
    bool right = f <= 7 && file_has_pawn(f + 1);
    if (own || left || right) return (own ? 2 * L : 0) + (left ? L : 0) + (right ? L : 0);
    int dR = 0, dL = 0;
    // The neighbouring files were ruled out above, so the search starts two files away. A distance
    // of 0 means no pawn on that side.
    for (int x = f + 2; x <= 8 && dR == 0; x++)
        if (file_has_pawn(x)) dR = x - f;
    for (int x = f - 2; x >= 1 && dL == 0; x--)
        if (file_has_pawn(x)) dL = f - x;
    // The farther of the two nearest pawn files counts: a king on the a file with pawns only on
    // the e file loses 15 * 4 = 60. Without any pawns both distances stay 0 and so does the term.
    return -15 * (dR > dL ? dR : dL);
}

static int32_t king_activity(int32_t v, int m) {
    // Kings on the same file would get equal terms that cancel out, so the work is skipped.
    if (m <= 2 && tablin[sqwk] != tablin[sqbk]) {
        int L = longest_pawnless_run();
        v += king_near_pawns(tablin[sqwk], L);
        v -= king_near_pawns(tablin[sqbk], L);
    }
    if (m >= 5) {
        if (sqwk == A1 || sqwk == H1) v -= 6;
        if (sqbk == A8 || sqbk == H8) v += 6;
    }
    return v;
}

// ---- kings on the edge -----------------------------------------------------

static bool attacked_by(int side, int x) {
    // The sign of side selects the attacker: positive reads White's attack table, otherwise
    // Black's. The black table holds mirrored signs, hence the reversed comparison.
    return side > 0 ? attack_w_min[x] < 8 : attack_b_min[x] > -8;
}

// True when the escape squares of the king on k are taken by `enemy`.
static bool edge_king_boxed(int k, int enemy) {
    auto a = [enemy, k](int d) { return attacked_by(enemy, k + d); };
    // The edge code selects the offsets leading away from the edge: +10 is one rank up and +1 one
    // file to the right. Squares along the edge are not tested, except in a corner, where the
    // diagonal square and one of the two edge neighbours must be attacked.
    switch (edge[k]) {
        case 8:
            return a(9) && a(10) && a(11);
        case 5:
            return a(-9) && a(1) && a(11);
        case 7:
            return a(-11) && a(-1) && a(9);
        case 3:
            return a(-9) && a(-10) && a(-11);
        case 9:
            if (k == H1) return a(9) && (a(-1) || a(10));
            if (k == A1) return a(11) && (a(1) || a(10));
            if (k == H8) return a(-11) && (a(-1) || a(-10));
            return a(-9) && (a(-10) || a(1));  // a8
        default:
            return false;
    }
}

// ---- late endgame ----------------------------------------------------------

static int32_t opposite_bishops(int32_t v, const Counts& w, const Counts& b) {
    if (w.N == 0 && w.R == 0 && w.Q == 0 && b.N == 0 && b.R == 0 && b.Q == 0) {
        // Small scores are halved and larger ones lose a flat 80, which meet at the limit: 160
        // becomes 80 and 161 becomes 81.
        if (v >= 161) return v - 80;
        if (v <= -161) return v + 80;
        return v / 2;
    }
    // With other pieces still on the board the reduction is milder: 80 becomes 40 and 81 becomes
    // 41.
    if (v >= 81) return v - 40;
    if (v <= -81) return v + 40;
    return v / 2;
}

// Material of a side without pawns that is hard to win with against the
// other side's material: the amount the side's score loses.
static int32_t hard_to_win(const Counts& s, const Counts& o) {
    // Pawns can still promote, so a side that has any loses nothing here.
    if (s.P != 0) return 0;
    int o_minor = o.N + o.B;
    if (s.Q == 0 && s.R == 0 && s.N == 1 && s.B == 1 && o.P <= 2 && o.R == 0 && o.Q == 0 &&
        o_minor <= 1)
        return 150;
    if (s.Q == 0 && s.R == 0 && s.N == 0 && s.B == 2 && o.P <= 2 && o.R == 0 && o.Q == 0 &&
        o_minor == 1)
        return 150;
    if (s.R == 1 && s.N + s.B == 0 && s.Q == 0 && o.P <= 1 && o.R == 0 && o.Q == 0 && o_minor == 1)
        return 120;
    // Rook and minor piece against a single rook or a single minor piece costs the most, 350.
    if (s.R == 1 && s.N + s.B == 1 && s.Q == 0 && o.P <= 1 && o.Q == 0 && o.R + o_minor == 1)
        return 350;
    if (s.Q == 1 && s.R == 0 && s.N == 0 && s.B == 0 && o.P <= 2) {
        if (o.R == 1 && o_minor == 0 && o.Q == 0) return 150;
        // The two defenders may be any mix of rooks and minor pieces; the lone rook was handled
        // just above.
        if (o.Q == 0 && o.R + o_minor == 2) return 120;
    }
    return 0;
}

static int32_t late_endgame(int32_t v) {
    Counts w = white_counts(), b = black_counts();
    int32_t D = w_materiel[ply] - b_materiel[ply];

    // mating drive: the losing king toward h8 (Black) or a1 (White)
    if (king_corner != 0) {
        int fw = tablin[sqwk], rw = tabrow[sqwk], fb = tablin[sqbk], rb = tabrow[sqbk];
        // File steps plus rank steps between the kings. Each step costs the stronger side 4
        // points, which draws its king closer.
        int dist = std::abs(fw - fb) + std::abs(rw - rb);
        if (D >= men_value[ROOK])
            v += 3 * (fb * fb + rb * rb) - 4 * dist;
        else if (-D >= men_value[ROOK])
            v += -3 * (fw * fw + rw * rw) + 4 * dist;
    }
    if (w_materiel[ply] > b_materiel[ply] + 250 && b.P == 0)
        v += 125;
    else if (b_materiel[ply] > w_materiel[ply] + 250 && w.P == 0)
        v -= 125;

    // Exactly one bishop each is required, so entry 0 of both lists is the bishop to compare.
    if (w.B == 1 && b.B == 1 && square_colour(piliwb[0]) != square_colour(pilibb[0])) {
        v = opposite_bishops(v, w, b);
    } else if (w.B + b.B + w.N + b.N == 0 && w.R == 1 && b.R == 1 && w.Q + b.Q == 0 &&
               w.P + b.P == 1) {
        // A score of 60 drops to 10, while 50 or less stays. The first line leaves at least 1, so
        // the second cannot fire after it.
        if (v >= 51) v -= 50;
        if (v <= -51) v += 50;
    }
    if (variant == 0) {
        v -= hard_to_win(w, b);
        v += hard_to_win(b, w);
        if (w.N + w.B + w.R + w.Q + b.N + b.B + b.R + b.Q == 0) {
            if (w.P > b.P) v += 70;
            if (b.P > w.P) v -= 70;
        }
    }
    return v;
}

// ---- draw recognizers ------------------------------------------------------

// Black's bishop and rook-file pawns against a white king in the corner of
// the wrong colour (and, with side -1, the same with colours exchanged).
static int wrong_bishop(const Counts& own, const Counts& other, const int8_t* bishops,
                        const int8_t* pawns, int side) {
    // The caller has already ruled out a queen on the bishop's side.
    if (own.R != 0 || own.N != 0 || own.P == 0 || other.P == 0) return 0;
    int32_t defender_material = side > 0 ? w_materiel[ply] : b_materiel[ply];
    // The material sums include the king, so the defender may own at most the worth of three pawns
    // besides it.
    if (defender_material > 3 * men_value[PAWN] + men_value[KING]) return 0;
    int8_t corner = 0;
    int near = side > 0 ? w_king_near_corner(sqwk, &corner) : b_king_near_corner(sqbk, &corner);
    if (near == 0) return 0;
    // Several bishops count as one when they share a colour. This also guarantees that bishops[0]
    // is a real square before it is read below.
    if (!(own.B == 1 || (own.B >= 2 && bishops_on_diff_sq_colour(bishops) == 0))) return 0;
    if (square_colour(corner) == square_colour(bishops[0])) return 0;
    return all_pawns_on_kingfile(pawns, tablin[corner]);
}

static int rook_against_pawns(const Counts& own, const Counts& other, const int8_t* pawns,
                              int side) {
    if (own.R != 1 || own.N != 0 || own.B != 0 || own.P != 0 || other.P == 0) return 0;
    int32_t defender_material = side > 0 ? w_materiel[ply] : b_materiel[ply];
    if (defender_material > 3 * men_value[PAWN] + men_value[KING]) return 0;
    int8_t pawn_king = side > 0 ? sqwk : sqbk;
    int8_t rook_king = side > 0 ? sqbk : sqwk;
    // One pawn that satisfies krkppp is enough. The list ends at the first 0.
    for (int i = 0; i < 3 && pawns[i] != 0; i++)
        if (krkppp(pawn_king, rook_king, pawns[i]) == 1) return 1;
    return 0;
}

// The game ends drawn by lack of material when neither side can mate.
static int minor_pieces_dead(int knights, int bishops, const int8_t* bishop_list) {
    // Unlike insufficient(), two knights are never dead here, and neither is a knight together
    // with a bishop.
    if (bishops >= 2 && knights == 0) return bishops_on_diff_sq_colour(bishop_list) == 0;
    if (knights >= 2) return 0;
    if (knights == 1) return bishops == 0;
    return 1;
}

int repeated_three_times() {
    if (p[ply].nullmove_ply == 1) return 0;
    int matches = 0;
    // Steps of two keep the same side to move, and four plies is the earliest a position can
    // recur. Two stored matches plus the current position make three, and all three keys must
    // agree.
    for (int k = game_pointer - 4; k >= 0; k -= 2) {
        if (game_id[k] == p[ply].id && game_idx[k] == p[ply].idx && game_idx2[k] == p[ply].idx2)
            matches++;
        if (matches == 2) return 1;
    }
    return 0;
}

void set_insufficient_material() {
    w_insufmat = insufficient(white_counts(), piliwb);
    b_insufmat = insufficient(black_counts(), pilibb);
}

int32_t king_position_stage(int32_t v) {
    int m = materiel_10_0;
    if (king_centre != 0) v = king_activity(v, m);

    // centralisation by phase
    if (m >= 7) return v - 5 * king_centrum[sqwk] + 5 * king_centrum[sqbk];
    if (m == 6) return v;
    if (m >= 2) v += 5 * king_centrum[sqwk] - 5 * king_centrum[sqbk];

    // kings on the edge with their escape squares taken (m <= 5 here)
    if (edge_king_boxed(sqwk, -1)) v -= 35;
    if (edge_king_boxed(sqbk, 1)) v += 35;

    if (m >= 4) return v;
    return late_endgame(v);
}

int draw_recognized(int32_t value) {
    if (variant != 0) return 0;
    Counts w = white_counts(), b = black_counts();
    // A score below draw_score means Black is ahead, so Black's winning material is examined; a
    // score equal to it is never tested.
    if (value < draw_score && b.Q == 0)
        return wrong_bishop(b, w, pilibb, pilibp, 1) || rook_against_pawns(b, w, piliwp, 1);
    if (value > draw_score && w.Q == 0)
        return wrong_bishop(w, b, piliwb, piliwp, -1) || rook_against_pawns(w, b, pilibp, -1);
    return 0;
}

int bishops_on_diff_sq_colour(const int8_t* list) {
    if (variant != 0) return 1;
    // Comparing neighbours suffices, since a list with both colours must change colour somewhere.
    // An empty list or a single bishop gives 0.
    for (int i = 0; list[i] != 0 && list[i + 1] != 0; i++)
        if (square_colour(list[i]) != square_colour(list[i + 1])) return 1;
    return 0;
}

// Covers the corner and the three squares touching it, for H1 also g1, g2 and h2. The corner is
// written only when one is found, so it stays untouched on 0 and in variants.
int w_king_near_corner(int8_t square, int8_t* corner) {
    if (variant != 0) return 1;
    if (square == H1 || square == H1 - 1 || square == H1 + 9 || square == H1 + 10) {
        *corner = H1;
        return 1;
    }
    if (square == A1 || square == A1 + 1 || square == A1 + 10 || square == A1 + 11) {
        *corner = A1;
        return 1;
    }
    return 0;
}

int b_king_near_corner(int8_t square, int8_t* corner) {
    if (variant != 0) return 1;
    if (square == H8 || square == H8 - 1 || square == H8 - 11 || square == H8 - 10) {
        *corner = H8;
        return 1;
    }
    if (square == A8 || square == A8 + 1 || square == A8 - 10 || square == A8 - 9) {
        *corner = A8;
        return 1;
    }
    return 0;
}

int all_pawns_on_kingfile(const int8_t* list, int file) {
    if (variant != 0) return 1;
    // An empty list passes, so callers must check for pawns first, as wrong_bishop does.
    for (int i = 0; list[i] != 0; i++)
        if (tablin[list[i]] != file) return 0;
    return 1;
}

int krkppp(int8_t pawn_king, int8_t rook_king, int8_t pawn) {
    bool white = sq[pawn] > 0;
    int dir = white ? 10 : -10;
    // Steps the pawn still needs to promote: 2 for a white pawn on the sixth rank, so the rook's
    // king must then be more than 5 from the queening square.
    int n = white ? 8 - tabrow[pawn] : tabrow[pawn] - 1;
    int queening = square_of(tablin[pawn], white ? 8 : 1);
    if (square_distance(pawn_king, pawn + dir) <= 1 &&
        square_distance(rook_king, queening) > 2 * n + 1)
        return 1;
    bool seventh = white ? pawn >= 81 : pawn <= 40;
    // Same limit as above for one remaining step (2 * 1 + 1 = 3), but here the pawn's king need
    // only stand next to the pawn itself.
    if (square_distance(pawn_king, pawn) == 1 && seventh &&
        square_distance(rook_king, queening) > 3)
        return 1;
    return 0;
}

int dead_draw() {
    Counts w = white_counts(), b = black_counts();
    int32_t K = men_value[KING];
    // A dead draw needs one bare king. If Black has more than a king, or White has pawns, White
    // must be the bare side; otherwise Black is bare and White's men are judged below.
    if (b_materiel[ply] > K || w.P > 0) {
        if (!(w_materiel[ply] <= K && b.P == 0 && b.Q == 0 && b.R == 0)) return 0;
        return minor_pieces_dead(b.N, b.B, pilibb);
    }
    if (w.Q != 0 || w.R != 0) return 0;
    return minor_pieces_dead(w.N, w.B, piliwb);
}

int game_evt_draw() {
    if (variant == 0 && dead_draw() == 1) {
        printf("\ndraw by insuff. mat.\n");
        printf("game is a draw\n");
        return 1;
    }
    // The history is filled by the game flow as moves are committed.
    if (repeated_three_times()) {
        printf("\ndraw by 3 x repeat\n");
        printf("game is a draw\n");
        return 1;
    }
    // The counter runs in half-moves, so 100 is fifty moves by each side. It is read at the root,
    // p[0], not at the current ply.
    if (p[0].fifty_count >= 100) {
        printf("draw by 50 move rule\n");
        printf("game is a draw\n");
        return 1;
    }
    return 0;
}

int game_over() {
    // Draws come first and apply to variants too, apart from the material rule. In orthodox chess
    // 0 means only that no draw was found; checkmate is not tested here.
    if (game_evt_draw() == 1) return 1;
    if (variant == 0) return 0;
    if (chess_variant == VARIANT_ROOKSQUARE) return rooksquare_mate();
    if (chess_variant == VARIANT_EXTINCT) return extinct_mate();
    return 0;
}
