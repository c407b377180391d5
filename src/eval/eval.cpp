// The evaluation driver: the chain of terms, the reduced modes, the
// evaluation cache and the breakdown print-out.
#include "eval/eval.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/variants.h"
#include "eval/activity.h"
#include "eval/endgame.h"
#include "eval/patterns.h"
#include "eval/pawns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// Scores the position at ply from White's point of view by letting a chain of static term
// functions add to one shared running value, v. vurdering sets up phase and insufficiency flags,
// then takes either a reduced path or the full chain; both close in final_stage, which applies
// draws and the clock shift and stores v_old. The stages must run in their fixed order, because
// late_bonuses and the print-out take differences between neighbouring vurd_* snapshots.
// vurdering2 wraps this with a cache and an exchange correction, while show_delvurderinger forces
// a fresh run and prints the snapshots.
int32_t materiel_10_0 = 10;
int32_t w_insufmat = 0, b_insufmat = 0;
// Black's shelter is kept negative, so the sum of the two is the balance, and 80 with -80 is
// neutral.
int32_t wkingsaf = 80, bkingsaf = -80;
int32_t vbonus = 0;
int32_t check3 = 0;

// The chain fills these in the order a, a2, b, c, f, d, e, e2, f2, h, g, g2, i, j, which is not
// alphabetical; a term's share is its snapshot minus the one before it in that order.
int32_t vurd_a = 0, vurd_a2 = 0, vurd_b = 0, vurd_c = 0, vurd_f = 0, vurd_d = 0, vurd_e = 0,
        vurd_e2 = 0, vurd_f2 = 0, vurd_h = 0, vurd_g = 0, vurd_g2 = 0, vurd_i = 0, vurd_j = 0;

int32_t v_old = 0;
double tv_nodes_old = -1.0;
int32_t count_here1 = 0;
int32_t maxpawn = 0;
int32_t pins_unco = 0;
int32_t m100 = 0;
int32_t vrp1 = 0, vrp2 = 0, vrp3 = 0, vrp4 = 0;

// The running value of the evaluation in progress, White's point of view.
static int32_t v = 0;

static int count_of(const int8_t* list) {
    return list[PILI_COUNT];
}

static bool clock_short() {
    return gameinxmin > 0 && time_left <= gameinxlimit1;
}

static void higher_queen_first(int8_t* queens) {
    if (queens[1] > queens[0]) {
        int8_t t = queens[0];
        queens[0] = queens[1];
        queens[1] = t;
    }
}

// Mobility alone (and material) when the clock is short or a test mode asks.
static void mobility_mode(int32_t D) {
    int x = ply;
    // A zero count at this ply is replaced by the one two plies back, which belongs to the same
    // side.
    if (ply > 1 && mobilitet[ply] == 0) x = ply - 2;
    int32_t a = mobilitet[x];
    if (king_in_check[x] == 1) a *= 8;
    // At the root there is no previous ply: its own row stands in for it.
    int prev = ply_1 >= 0 ? ply_1 : 0;
    int32_t b = mobilitet[prev];
    if (king_in_check[prev] == 1) b *= 8;
    // A start_best_score[0] below -29900 means White moves at the root and one above 29900 means
    // Black; the parity of ply then tells whose mobility a is, so the difference can be signed for
    // White.
    bool white_root = start_best_score[0] < -29900;
    bool black_root = start_best_score[0] > 29900;
    bool white_to_move = ((ply % 2) == 0 && white_root) || ((ply % 2) == 1 && black_root);
    v = white_to_move ? a - b : b - a;
    // Material joins in on a short clock or in mode 8; mode 9 with enough time scores mobility
    // alone.
    if (clock_short() || bishoppair == 8) v += D;
}

static void opening_terms() {
    if (black_8 > 2) v += black_8 * opening_pattern_sum() * wopen / 64;
    vurd_a2 = v;
    if (black_8 > 2 && wrand > 0) v += random_move;
    vurd_b = v;
}

static void king_shelter_term() {
    if (materiel_10_0 > 2) {
        if (chess_variant != VARIANT_SHATRANJ) {
            king_shelter();
            int32_t Qw = count_of(piliwq), Qb = count_of(pilibq);
            // The weight grows with the queens on the board and fades with the phase. With one
            // queen each, weightkingsaf 14 and phase 10 it is 30 * 8 / 240, so the shelter balance
            // counts once.
            v += (Qw + 2 * weightkingsaf + Qb) * (wkingsaf + bkingsaf) * (materiel_10_0 - 2) / 240;
        }
    } else {
        // Neutral values also keep late_bonuses from paying its mobility bonus in phases 0 to 2,
        // since -80 fails the test against -49 and 80 the one against 49.
        wkingsaf = 80;
        bkingsaf = -80;
    }
    vurd_c = v;
}

static void bishop_pair_term() {
    // The pair is worth most with ten pawns on the board, where k is 13 and bishoppair counts in
    // full. Sixteen pawns give k = 7, no pawns k = 3.
    int32_t k = 13 - std::abs(10 - count_of(piliwp) - count_of(pilibp));
    if (count_of(piliwb) >= 2) v += k * bishoppair / 13;
    if (count_of(pilibb) >= 2) v -= k * bishoppair / 13;
    vurd_f = v;
}

static void proximity_term() {
    if (P_near_enemy_K != 0) v += piece_proximity() * P_near_enemy_K * (materiel_10_0 + 3) / 256;
    vurd_d = v;
}

// Cover and lines of the first two men of each kind of one side.
template <int side>
static void visit_pieces(LineRays bishop_rays, LineRays rook_rays, LineRays queen_rays) {
    const int8_t* knights = side > 0 ? piliwn : pilibn;
    const int8_t* bishops = side > 0 ? piliwb : pilibb;
    const int8_t* rooks = side > 0 ? piliwr : pilibr;
    const int8_t* queens = side > 0 ? piliwq : pilibq;
    constexpr auto cover =
        side > 0 ? w_covered_and_uncovered_pieces : b_covered_and_uncovered_pieces;
    constexpr auto lines = side > 0 ? w_lines : b_lines;
    constexpr auto jumps = side > 0 ? w_check_knight : b_check_knight;
    // Each loop stops at the first zero entry or after two men, so a third man of a kind adds
    // nothing here.
    for (int i = 0; i < 2 && knights[i] != 0; i++) {
        cover(knights[i]);
        jumps(knights[i]);
    }
    for (int i = 0; i < 2 && bishops[i] != 0; i++) {
        cover(bishops[i]);
        lines(bishop, bishop_rays, bishops[i]);
    }
    for (int i = 0; i < 2 && rooks[i] != 0; i++) {
        cover(rooks[i]);
        lines(rook, rook_rays, rooks[i]);
    }
    for (int i = 0; i < 2 && queens[i] != 0; i++) {
        cover(queens[i]);
        lines(queen, queen_rays, queens[i]);
        // Past four squares a queen's mobility counts for less, the more so
        // as material comes off.
        if (diff_mobility > 4) mobility -= side * ((20 - materiel_10_0) * diff_mobility / 30);
    }
}

static void activity_terms() {
    // Both visit_pieces calls work on these shared totals, so they must be cleared before the
    // first and not between the two.
    wpin = wcover = mobility = mobility_free_sq = 0;
    m100 = materiel_10_0;
    prepare_lines();
    LineRays bishop_rays = line_rays(bishop), rook_rays = line_rays(rook),
             queen_rays = line_rays(queen);
    visit_pieces<1>(bishop_rays, rook_rays, queen_rays);
    visit_pieces<-1>(bishop_rays, rook_rays, queen_rays);
    pins_unco = wpin * P_near_enemy_K / 64 + wcover * P_near_enemy_K / 32;
    // Beyond 10 either way only half the excess counts: 30 becomes 20, and -30 becomes -20.
    if (pins_unco > 10) pins_unco = (pins_unco - 10) / 2 + 10;
    if (pins_unco < -10) pins_unco = (pins_unco + 10) / 2 - 10;
    v += pins_unco;
    vurd_e = v;
    v += (mobility + mobility_free_sq / 2) * wmobil / 8;
    vurd_e2 = v;
    v += sum_centre * wcentr * materiel_10_0 / 80;
    vurd_f2 = v;
}

static void pawn_term() {
    int32_t weighted = pawn_structure() * wpawn / 32;
    if (std::abs(weighted) > maxpawn) maxpawn = std::abs(weighted);
    v += weighted;
    vurd_h = v;
}

static void rook_term_scaled() {
    vrook = 0;
    // Clearing all four first keeps a side with fewer than two rooks from showing an earlier
    // position's figures.
    vrp1 = vrp2 = vrp3 = vrp4 = 0;
    int32_t* white_slots[2] = {&vrp1, &vrp2};
    int32_t* black_slots[2] = {&vrp3, &vrp4};
    for (int i = 0; i < 2 && piliwr[i] != 0; i++) {
        // The rook functions work on the running vrook, so one rook's share is the change across
        // its call. The shares stay unscaled; rook_placement / 20 is applied only to the total.
        int32_t before = vrook;
        vrook_value(piliwr[i]);
        *white_slots[i] = vrook - before;
    }
    for (int i = 0; i < 2 && pilibr[i] != 0; i++) {
        int32_t before = vrook;
        vrookblack_value(pilibr[i]);
        *black_slots[i] = vrook - before;
    }
    vrook = vrook * rook_placement / 20;
    v += vrook;
    vurd_g = v;
}

static void imbalance_term() {
    int32_t pawn = men_value[PAWN];
    int32_t Pw = count_of(piliwp), Pb = count_of(pilibp);
    // Material difference without pawns. Up to 250 either way it adds nothing; from there the side
    // ahead gains E / 25 for each enemy pawn, capped at 16. E = 300 against five pawns gives 60.
    // No snapshot is taken here, so the amount shows up in vurd_g2 together with the rook count.
    int32_t E = (w_materiel[ply] - Pw * pawn) - (b_materiel[ply] - Pb * pawn);
    if (E > 400)
        v += 3200 * Pb / 200;
    else if (E > 250)
        v += 8 * E * Pb / 200;
    else if (E < -400)
        v += -3200 * Pw / 200;
    else if (E < -250)
        v += 8 * E * Pw / 200;
}

static void rook_count_or_queen_term() {
    int32_t Rw = count_of(piliwr), Rb = count_of(pilibr);
    if (Rw != Rb && materiel_10_0 <= 7) {
        // An extra rook gains value as material comes off: at phase 4 one rook more is worth 5 * 6
        // = 30.
        v += 5 * (Rw - Rb) * (10 - materiel_10_0);
        vurd_g2 = v;
    } else {
        vurd_g2 = v;
        if (materiel_10_0 > 7) {
            // Early on, a lone queen costs its side more the further it stands from its own back
            // rank. At phase 10 a white queen costs 3 on rank 1 and 13 on rank 4; Black's ranks
            // are counted from the other end.
            if (count_of(pilibq) == 1) v += (9 - tabrow[pilibq[0]]) * materiel_10_0 / 3;
            if (count_of(piliwq) == 1) v -= tabrow[piliwq[0]] * materiel_10_0 / 3;
        }
    }
    vurd_i = v;
}

static void late_bonuses(int32_t D) {
    // A material lead above 150 grows as the board empties: D = 300 at phase 4 adds 30 * 6 / 10 =
    // 18.
    if (std::abs(D) > 150) vbonus += (D / 10) * (10 - materiel_10_0) / 10;
    int32_t mob = vurd_e2 - vurd_e, cen = vurd_f2 - vurd_e2, near = vurd_d - vurd_f;
    // Needs a mobility lead and a weak enemy shelter together. The limits keep the bonus positive,
    // as the smallest case is 21 + 30 - 49 = 2. Centre and proximity join only when they favour
    // the same side; the other branch mirrors this for Black.
    if (mob > 20 && bkingsaf >= -49) {
        vbonus += mob + 30 + bkingsaf;
        if (cen > 0) vbonus += cen;
        if (near > 0) vbonus += near;
    } else if (mob < -20 && wkingsaf <= 49) {
        vbonus += mob - 30 + wkingsaf;
        if (cen < 0) vbonus += cen;
        if (near < 0) vbonus += near;
    }
    v = vurd_j + vbonus;
}

// The same side in check at three of its turns in a row with the material
// unchanged: the line is a check sequence that may lead nowhere.
static bool check_sequence() {
    // Looking back four plies must not run off the start of the line. At ply 7 with the check at
    // ply 6, plies 6, 4 and 2 are compared, all turns of the same side.
    if (ply <= 4) return false;
    int x;
    if (king_in_check[ply] == 1)
        x = ply;
    else if (ply_1 > 0 && king_in_check[ply_1] == 1)
        x = ply_1;
    else
        return false;
    if (x < 4) return false;
    return king_in_check[x - 2] == 1 && king_in_check[x - 4] == 1 &&
           w_materiel[x] == w_materiel[x - 4] && b_materiel[x] == b_materiel[x - 4];
}

// While the breakdown is being printed: the ply and the score, and for two
// scores that once needed watching every stage.
static void print_trace() {
    printf(" %d %d", ply + 1, v);
    if (v != -313 && v != -413) return;
    printf(" %d %d %d %d %d %d %d %d %d %d ", king_centre, materiel_10_0, sqwk, sqbk,
           w_materiel[ply], b_materiel[ply], count_of(piliwp), count_of(pilibp), 5, men_value[5]);
    printf("(%d %d %d %d %d %d %d %d %d ", vurd_a, vurd_a2, vurd_b, vurd_c, vurd_f, vurd_d, vurd_e,
           vurd_e2, vurd_f2);
    printf(" %d %d %d %d %d)", vurd_g, vurd_g2, vurd_h, vurd_i, vurd_j);
}

// Draws by material and the clock shift; every path of vurdering ends here.
static int32_t final_stage() {
    // A side that cannot win by material may not keep a score better than the draw; a score in the
    // opponent's favour is left alone.
    bool drawn = (b_insufmat == 1 && v < draw_score) || (w_insufmat == 1 && v > draw_score);
    if (!drawn && v != draw_score && draw_recognized(v)) drawn = true;
    if (drawn) {
        v = draw_score;
    } else if (clock_short()) {
        // The shift goes against the side to move at the root, and is larger below the second time
        // limit. It is left out when the opponent lacks the material to win.
        int32_t s = time_left <= gameinxlimit2 ? 750 : 400;
        if (start_best_score[0] < -29900 && b_insufmat != 1)
            v -= s;
        else if (start_best_score[0] > 29900 && w_insufmat != 1)
            v += s;
    }
    if (tv_nodes < 0 && dummy_search != 1) print_trace();
    v_old = v;
    return v;
}

int32_t vurdering() {
    // The opening patterns read entry 0 as the queen on the higher square, so both lists are put
    // in order before any term runs.
    higher_queen_first(piliwq);
    higher_queen_first(pilibq);
    sum_centre = 0;

    // node memo: the same node is not evaluated twice in a row. check3 keeps
    // the mark of the call that computed v_old, so that a halved value
    // answered here is not stored in the evaluation cache either.
    if (tv_nodes == tv_nodes_old && tv_nodes > 0) {
        count_here1++;
        return v_old;
    }
    tv_nodes_old = tv_nodes;
    check3 = 0;

    w_insufmat = b_insufmat = 0;
    if (variant == 0) set_insufficient_material();

    // One phase step is 812 points without kings, so 4060 gives phase 5. Promotions can lift the
    // quotient above 10, hence the cap.
    materiel_10_0 = (w_materiel[ply] + b_materiel[ply] - two_kings) / (startmateriel / 10);
    if (materiel_10_0 > 10) materiel_10_0 = 10;
    vbonus = 0;
    int32_t D = w_materiel[ply] - b_materiel[ply];

    // reduced modes: mobility when the clock is short, material beyond the horizon
    if (clock_short() || bishoppair == 8 || bishoppair == 9) {
        mobility_mode(D);
        return final_stage();
    }
    v = D;
    vurd_a = v;
    // Past this depth the score is bare material, though final_stage still applies draws;
    // bishoppair 24 switches the cut-off off.
    if (bishoppair != 24 && ply > first_sel_ply + ant_sel_ply + 2) return final_stage();

    opening_terms();
    king_shelter_term();
    bishop_pair_term();
    proximity_term();
    activity_terms();
    pawn_term();
    if (rook_placement == 0) {
        // no rook term: the print-out must not show an earlier position's
        vrook = vrp1 = vrp2 = vrp3 = vrp4 = 0;
        // Levelling the remaining snapshots makes their differences zero in the print-out. This
        // exit also skips the king-position stage, the late bonuses and the check-sequence
        // halving.
        vurd_g = vurd_g2 = vurd_i = vurd_j = v;
        return final_stage();
    }
    rook_term_scaled();
    imbalance_term();
    rook_count_or_queen_term();
    v = king_position_stage(v);
    vurd_j = v;
    late_bonuses(D);

    if (check_sequence()) {
        v = v / 2;
        // The halving depends on the moves leading here and not on the position alone, so this
        // mark tells vurdering2 not to cache the value.
        check3 = 1;
    }
    return final_stage();
}

int32_t vurdering2() {
    uint32_t k = p[ply].idx;
    uint32_t slot = k & static_cast<uint32_t>(hash_maxindex);
    hashnykey = slot;
    int32_t l;
    // A hit needs both the index and the id to match, as different positions share a slot. A
    // repeated node is left to vurdering's own memo. On a hit the breakdown variables and v_old
    // still describe an earlier evaluation.
    if (hashny[slot] != EMPTY_EVAL_SLOT && tv_nodes != tv_nodes_old &&
        hashnyid[slot] == p[ply].id && hashnyidx[slot] == k) {
        l = hashny[slot];
        // the halving belongs to the line, so it is tested on this one
        if (check_sequence()) l = l / 2;
    } else {
        l = vurdering();
        if (check3 != 1) {
            hashny[slot] = l;
            hashnyid[slot] = p[ply].id;
            hashnyidx[slot] = k;
        }
    }

    // the exchange pending on the move just made
    int m = ply_1;
    // The correction is applied only while the first move value of the previous ply lies within
    // these bounds. Positive codes in move_to_before add their value and negative ones subtract
    // it, in White's terms; codes -1, 0 and 1 change nothing.
    int32_t first_value = move_value[m][0];
    if (first_value >= -22221 && first_value <= 22221) {
        l += move_premat[m][move_pointer[m]];
        int t = move_to_before[m];
        if (t > 1) l += men_value[t];
        if (t < -1) l -= men_value[-t];
    }
    return l;
}

void show_delvurderinger() {
    double saved_nodes = tv_nodes;
    // A negative count bypasses the memo and lets final_stage print its trace. It also stays
    // behind in tv_nodes_old, so the next call with a positive count evaluates afresh.
    tv_nodes = -32;
    int32_t score = vurdering();
    tv_nodes = saved_nodes;

    printf(" v=%d", score);
    if (iteration == 3) printf("( happens= %s)", happens);
    printf(" %d/10", materiel_10_0);
    printf(" sel=%d", ant_sel_ply);
    if (vurd_h - vurd_f2 != 0) printf(" pawn=%d", vurd_h - vurd_f2);
    printf(" rook=%d", vrook);
    printf(" %d %d %d %d", vrp1 + 10, vrp2 + 10, vrp3 - 10, vrp4 - 10);
    if (vurd_e2 - vurd_e != 0)
        printf(" mob=%d mo=%d freesq=%d m100=%d", vurd_e2 - vurd_e, mobility, mobility_free_sq,
               m100);
    if (wkingsaf != 80 || bkingsaf != -80)
        printf(" saf=%d (%d,%d)", vurd_c - vurd_b, wkingsaf, bkingsaf);
    if (vbonus != 0) printf(" bonus=%d", vbonus);
    if (vurd_d - vurd_f != 0) printf(" nearK=%d", vurd_d - vurd_f);
    if (vurd_f2 - vurd_e2 != 0) printf(" cen=%d", vurd_f2 - vurd_e2);
    if (vurd_e - vurd_d != 0) printf(" pin/cov=%d ", vurd_e - vurd_d);
    if (vurd_j - vurd_i != 0) printf(" endg=%d ", vurd_j - vurd_i);
    // This difference holds the imbalance term as well as the rook-count term.
    if (vurd_g2 - vurd_g != 0) printf(" 3paw=%d", vurd_g2 - vurd_g);
    if (vurd_i - vurd_g2 != 0) printf(" QbackOp=%d ", vurd_i - vurd_g2);
    if (vurd_a2 - vurd_a != 0) printf(" opn=%d", vurd_a2 - vurd_a);
    if (vurd_b - vurd_a2 != 0) printf(" rnd=%d", vurd_b - vurd_a2);
    if (vurd_f - vurd_c != 0) printf(" bhp=%d", vurd_f - vurd_c);
    if (vurd_a != 0) printf(" mat=%d", vurd_a);
}

void print_vurdering(int32_t score) {
    if (score < -29900 || score > 29899) {
        int32_t magnitude = score < 0 ? -score : score;
        // Mate scores lose one point per ply from 30000: 29999 prints mate in 1 and 29997 mate in
        // 2. The sign is dropped, so the text does not say which side mates.
        printf(" mate in %d", (30000 - magnitude) / 2 + 1);
    } else {
        printf(" score: %d", score);
    }
}

void reset_eval() {
    materiel_10_0 = 10;
    w_insufmat = b_insufmat = 0;
    wkingsaf = 80;
    bkingsaf = -80;
    vbonus = check3 = 0;
    vurd_a = vurd_a2 = vurd_b = vurd_c = vurd_f = vurd_d = vurd_e = vurd_e2 = vurd_f2 = 0;
    vurd_h = vurd_g = vurd_g2 = vurd_i = vurd_j = 0;
    v_old = 0;
    // No positive node count equals -1, so the first evaluation after a reset cannot be answered
    // from the cleared v_old. The cache arrays used by vurdering2 are not touched here.
    tv_nodes_old = -1.0;
    count_here1 = maxpawn = pins_unco = m100 = 0;
    vrp1 = vrp2 = vrp3 = vrp4 = 0;
    v = 0;
}
