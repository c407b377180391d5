// Node decisions and depth control.
//
// Right after a move the new node is classified before any reply is
// searched: a draw or a won variant game, a repetition, a stored score that
// ends the line, or a quiet position whose static value already refutes the
// move (stand-pat). The same pass moves the two depth plies of the line:
// first_sel_ply (end of the full-width part) and last_ply (the leaf), driven
// by the extension credit sel_delay and the reduction credit LMR.
#include "search/node.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "ordering/preeval.h"
#include "ordering/see.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/unmake.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

constexpr int32_t CLEARLY_GOOD = 171;  // pre-evaluated material gain of a clearly good move

// ---- end tests ---------------------------------------------------------------

// True when `side`'s attack pass reaches the enemy king, i.e. the king of
// -side could be taken. The same test the reply generation applies.
static bool reaches_enemy_king(int8_t side) {
    const int8_t keep_side = wh_bl, keep_quiet = quiet;
    wh_bl = side;
    quiet = 0;
    checking_direction1 = checking_direction2 = 0;
    gen_moves_mode = MODE_ATTACK;
    generate_moves();
    const bool reached = checking_direction1 != 0;
    checking_direction1 = checking_direction2 = 0;
    wh_bl = keep_side;
    quiet = keep_quiet;
    return reached;
}

static int8_t square_colour(int8_t s) {
    return tablin[s] % 2 == tabrow[s] % 2 ? 1 : 0;
}

// The lone king of -side against `side`'s minor men: two knights, or
// pawns on the file of a corner whose colour the bishops do not control.
template <int S>
static bool minor_men_draw() {
    const int32_t bare = S > 0 ? b_materiel[ply] : w_materiel[ply];
    if (bare > men_value[KING]) return false;
    const int8_t* queens = S > 0 ? piliwq : pilibq;
    const int8_t* rooks = S > 0 ? piliwr : pilibr;
    const int8_t* pawns = S > 0 ? piliwp : pilibp;
    const int8_t* knights = S > 0 ? piliwn : pilibn;
    const int8_t* bishops = S > 0 ? piliwb : pilibb;
    if (queens[PILI_COUNT] != 0 || rooks[PILI_COUNT] != 0) return false;
    if (pawns[PILI_COUNT] == 0) return knights[PILI_COUNT] == 2 && bishops[PILI_COUNT] == 0;
    int8_t corner = 0;
    const int near = S > 0 ? b_king_near_corner(sqbk, &corner) : w_king_near_corner(sqwk, &corner);
    if (near == 0 || knights[PILI_COUNT] != 0 || bishops[PILI_COUNT] == 0) return false;
    if (bishops[PILI_COUNT] >= 2 && bishops_on_diff_sq_colour(bishops) != 0) return false;
    if (square_colour(corner) == square_colour(bishops[0])) return false;
    return all_pawns_on_kingfile(pawns, tablin[corner]) != 0;
}

// A single pawn and the bare enemy king standing right in front of it.
static bool pawn_blocked_by_bare_king() {
    if (magic == 26) return false;
    const bool white_pawn_only = piliwp[PILI_COUNT] == 1 &&
                                 w_materiel[ply] == men_value[KING] + men_value[PAWN] &&
                                 b_materiel[ply] == men_value[KING];
    if (white_pawn_only && sqbk <= 90 && piliwp[0] == sqbk - 10) return true;
    const bool black_pawn_only = pilibp[PILI_COUNT] == 1 &&
                                 b_materiel[ply] == men_value[KING] + men_value[PAWN] &&
                                 w_materiel[ply] == men_value[KING];
    return black_pawn_only && sqwk >= 31 && pilibp[0] == sqwk + 10;
}

static bool repetition() {
    const PlyRecord& r = p[ply];
    if (r.fifty_count < 4) return false;
    for (int k = ply - 4; k >= ply - r.fifty_count; k -= 2) {
        uint32_t id, idx, idx2;
        if (k >= 0) {
            id = p[k].id;
            idx = p[k].idx;
            idx2 = p[k].idx2;
        } else {
            const int g = game_pointer + k;
            id = g >= 0 ? game_id[g] : 0;
            idx = g >= 0 ? game_idx[g] : 0;
            idx2 = g >= 0 ? game_idx2[g] : 0;
        }
        if (id == r.id && idx == r.idx && idx2 == r.idx2) {
            tv_repeat++;
            return true;
        }
    }
    return false;
}

// What the rule tests decide before any reply exists.
enum class EndTest { NONE, DRAW, WIN, FIFTY };

static EndTest rule_end_tests(int8_t captured, int32_t& win) {
    const int8_t mover = wh_bl;
    if (chess_variant == VARIANT_ROOKSQUARE) {
        if (is_white_man(sq[A8]) || is_white_man(sq[H8])) {
            win = MATE_SCORE - ply;
            return EndTest::WIN;
        }
        if (is_black_man(sq[A1]) || is_black_man(sq[H1])) {
            win = ply - MATE_SCORE;
            return EndTest::WIN;
        }
    }
    if (var_extinct != 0 && chess_variant == VARIANT_EXTINCT && is_man(captured) &&
        extinct_mate() != 0) {
        win = mover > 0 ? MATE_SCORE - ply : ply - MATE_SCORE;
        return EndTest::WIN;
    }
    if (variant == 0) {
        if ((is_man(captured) || ply == 1) && dead_draw() == 1) return EndTest::DRAW;
        if (pawn_blocked_by_bare_king()) return EndTest::DRAW;
        if (ply >= 4 && (minor_men_draw<1>() || minor_men_draw<-1>())) return EndTest::DRAW;
    }
    // A reply to a check given on the hundredth half-move ends the game too.
    if (p[ply].fifty_count > 99 || p[ply - 1].fifty_count > 99) return EndTest::FIFTY;
    return EndTest::NONE;
}

bool node_end_tests(int8_t captured) {
    int32_t win = 0;
    const EndTest rule = rule_end_tests(captured, win);
    if (rule != EndTest::NONE) {
        // Such a finish stands only for a legal move. A mate on the
        // hundredth half-move is a mate: a check there is searched on (one
        // ply at least), and each legal reply is the draw.
        const int8_t mover = wh_bl;
        bool stands = !reaches_enemy_king(static_cast<int8_t>(-mover));
        if (stands && rule == EndTest::FIFTY && p[ply].fifty_count == 100 &&
            reaches_enemy_king(mover)) {
            stands = false;
            if (last_ply <= ply && ply < MAX_LEAF_PLY) {
                last_ply = static_cast<int8_t>(ply + 1);
                gem_last_ply[ply] = last_ply;
            }
        }
        if (stands) {
            make_move_status = 3;
            best_score[ply] = rule == EndTest::WIN ? win : draw_score;
            return true;
        }
    }
    if (rule == EndTest::NONE && repetition()) {
        make_move_status = 3;
        best_score[ply] = draw_score;
        return true;
    }
    if (readsw == 2) {
        make_move_status = 3;
        tv_hash_read_ok_finnal++;
        return true;
    }
    return false;
}

void node_move_credits(int8_t to, int8_t captured) {
    if (ply == last_ply) tv_last_ply++;
    const int kind = captured < 0 ? -captured : captured;
    if (is_man(captured) && kind >= KNIGHT && kind <= QUEEN) {
        bool pieces_left = false;
        for (int8_t code : {KNIGHT, BISHOP, ROOK, QUEEN})
            if (pili_for(code)[PILI_COUNT] != 0 || pili_for(static_cast<int8_t>(-code))[PILI_COUNT])
                pieces_left = true;
        if (!pieces_left) sel_delay[ply] += 150;
    }
    if ((sq[to] == PAWN && to >= 81 && to <= 88) || (sq[to] == -PAWN && to >= 31 && to <= 38))
        sel_delay[ply] += 50;
    sel_ply_now = 0;
}

// ---- stand-pat ---------------------------------------------------------------

// Only legal moves reach here (an illegal one has left make_move already).
static bool is_stand_pat_node() {
    if (king_in_check[ply] == 1) return false;
    if (ply > 1 &&
        (is_this_a_sel_ply[ply - 2] == 1 || (ply >= 4 && is_this_a_sel_ply[ply - 4] == 1)))
        return true;
    if (ply < first_sel_ply) return false;
    // The mover's threats on the side to move's men, judged with both
    // attack tables finished (the side to move's was built after the
    // mover's attack pass). Only the quiet test reads the result.
    quiet = tables_quiet(static_cast<int8_t>(-wh_bl));
    return quiet_position() == 1;
}

static void set_root_move_value(int32_t v) {
    move_value[0][move_pointer[0]] = v;
}

// Evaluates the stand-pat node; returns true when its value cuts it off.
static bool stand_pat(int32_t& v) {
    sel_ply_now = 1;
    int8_t rule = 0;
    if (swhash >= 10 && readsw == 1) rule = hash_leaf_rule(v);
    if (rule == 0) v = vurdering2();
    if (rule != 2) {
        const int32_t diff = v - best_score[ply - 1];
        const bool first =
            ply == first_sel_ply || (ply == first_sel_ply + 1 && is_this_a_sel_ply[ply - 1] == 0);
        if (first && diff >= -20 && diff <= 20) {
            last_ply = static_cast<int8_t>(last_ply - 2);
            gem_last_ply[ply] = last_ply;
        }
    }
    if (ply == first_sel_ply) sel_search_score[ply] = SEL_SEARCH_MARK;
    is_this_a_sel_ply[ply] = 1;
    plus3 = 3;
    scoretohash = v;
    if (magic != 34) mms[ply] = v;
    if (magic == 23) gem_sel_vurd[ply] = v;
    if (ply == 1) {
        set_root_move_value(v);
        if (info_out > 0) printf(" v-sel=%d ", v);
    }
    if (trace_on()) fprintf(fp, " v-sel=%d", v);

    const bool white = wh_bl > 0;
    if (white ? v > best_score[ply] : v < best_score[ply]) best_score[ply] = v;
    const bool cut =
        white ? best_score[ply] >= best_score[ply - 1] : best_score[ply] <= best_score[ply - 1];
    if (!cut) return false;
    // the parent (the other side) takes v when it improves its minimax value
    if (white ? v < mms[ply - 1] : v > mms[ply - 1]) {
        mms[ply - 1] = v;
        new_best_move_only_mms();
    }
    if (ply <= 2) set_root_move_value(v);
    make_move_status = 2;
    turn_sqavoid(0);
    return true;
}

// ---- ordering and depth control ------------------------------------------------

// Extension credit from how forced the node is.
static void forcing_credit() {
    const int n = mobilitet[ply];
    if (king_in_check[ply] == 1) {
        if (n <= 7) sel_delay[ply] += 60 - 3 * n;
        if (n <= 3) sel_delay[ply] += 48 - 12 * n;
        return;
    }
    int good = 0, bad = 0;
    for (int i = 0; i < n; i++) {
        const int32_t m = move_premat[ply][i] * wh_bl;
        if (m >= CLEARLY_GOOD) good++;
        if (m <= -CLEARLY_GOOD) bad++;
    }
    const int x = good > 0 ? n - good : bad;
    const int d = good > 0 ? good : n - bad;
    if (d <= 7) sel_delay[ply] += 30 * x / (n < 1 ? 1 : n);
    if (d <= 3) sel_delay[ply] += 32 - 8 * d;
}

// Reduction credit of the move just made.
static void move_reduction_credit(int8_t from, int8_t captured) {
    const int8_t up = static_cast<int8_t>(ply - 1);
    const int8_t mover = static_cast<int8_t>(-wh_bl);
    if (move_premat[up][move_pointer[up]] * mover >= CLEARLY_GOOD) {
        sel_delay[ply] -= 15;
        LMR[ply] += 32;
    }
    const int8_t piece = move_fr_before[up];
    const bool advanced_pawn = (piece == PAWN && from >= 71) || (piece == -PAWN && from <= 48);
    if (ply < first_sel_ply - 1 && !is_man(captured) && king_in_check[up] == 0 && !advanced_pawn) {
        const int k = move_pointer[up];
        if (k > 26)
            LMR[ply] += 18;
        else if (k > 16)
            LMR[ply] += 12;
        else if (k > 6)
            LMR[ply] += 6;
    }
}

static void shift_depth(int delta) {
    first_sel_ply = static_cast<int8_t>(first_sel_ply + delta);
    last_ply = static_cast<int8_t>(last_ply + delta);
    gem_first_sel_ply[ply] = first_sel_ply;
    gem_last_ply[ply] = last_ply;
}

static void reduce_and_extend() {
    if (ply < first_sel_ply && LMR[ply] > 10 && ply > 1 && bishoppair != 17) {
        LMR[ply] -= 30;
        shift_depth(-1);
        tv_LMR++;
        if (trace_on()) fprintf(fp, " LMR=%d", first_sel_ply);
    }
    while (first_sel_ply > ply) {
        const int32_t balance = w_materiel[ply] - b_materiel[ply];
        if (sel_delay[ply] < qdynamic || balance < -699 || balance > 699) break;
        if (gameinxmin > 0 && time_left <= gameinxlimit1) break;
        // a threshold of 0 or less would never use the credit up
        if (last_ply > MAX_LEAF_PLY && qdynamic <= 0) break;
        sel_delay[ply] -= qdynamic;
        if (last_ply > MAX_LEAF_PLY) continue;
        shift_depth(1);
        tv_delay1++;
        if (trace_on()) fprintf(fp, " fsp+1=%d", first_sel_ply);
    }
}

// True when the stand-pat node has no move left to search.
static bool no_selected_moves() {
    for (int i = 0; i < mobilitet[ply]; i++)
        if (std::abs(move_value[ply][i]) != NOT_SEARCHED_VALUE) return false;
    return true;
}

void node_stand_pat_and_depth(int8_t from, int8_t captured) {
    if (quiet_depth > 0) happens[15] = 'E';
    int32_t v = 0;
    const bool selective = is_stand_pat_node();
    if (selective && stand_pat(v)) return;
    if (selective && ply == last_ply - 1) {
        last_ply = static_cast<int8_t>(last_ply - 1);
        gem_last_ply[ply] = last_ply;
        tv_fsp_1++;
        if (trace_on()) fprintf(fp, " fsp-1=%d", first_sel_ply);
    }

    if (!selective) sel_ply_now = 0;
    tv_non_sel_move = 0;
    turn_sqavoid(0);
    make_move_array_extra();
    if (selective) {
        if (tv_non_sel_move > 0) realmoves[ply] = REALMOVES_KING_CAPTURE;
        if (no_selected_moves()) {
            mms[ply] = v;
            if (trace_on()) fprintf(fp, " ///No-sel-moves///");
        }
    }

    if (ply < first_sel_ply) forcing_credit();
    move_reduction_credit(from, captured);
    reduce_and_extend();
}
