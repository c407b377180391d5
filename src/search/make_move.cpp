// Making a move: the downward half of the search walk.
//
// make_move goes one ply down and brings the new node into being: its
// per-ply values, the board with every incremental change (material, keys,
// castling and en-passant state, piece lists), the table probe, the node's
// end tests, the check test and the legal replies, stand-pat and ordering.
#include "search/make_move.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/node.h"
#include "search/search.h"
#include "settings/settings.h"

// ---- entry and per-ply set-up ----------------------------------------------

static void enter_ply(int8_t from) {
    if (analyze_on == 1 && iteration >= 3) discztrace = 0;
    plus3 = 0;
    if (from < A1 || from > H8) {
        printf("\n fr-is-wrong:%d nodes=%.0f ", from, tv_nodes);
        shop();  // the move is still made
        happens[0] = 'F';
    }
    ply++;
    ply_1++;
    tv_depth[ply < TV_DEPTH_ROWS ? ply : TV_DEPTH_ROWS - 1]++;
    sel_delay[ply] = sel_delay[ply - 1];
    LMR[ply] = LMR[ply - 1];
    best_move_fr[ply] = best_move_to[ply] = 1;
    scoretohash = NO_SCORE_TO_HASH;
    materiel_10_0 = (w_materiel[ply - 1] + b_materiel[ply - 1] - two_kings) / (startmateriel / 10);
}

// The node starts with the value its grandparent, the same side to move,
// has already secured.
static void inherit_bound() {
    if (ply == 1) {
        best_score[1] = start_best_score[1];
    } else if (best_score[ply - 2] == start_best_score[ply - 2]) {
        best_score[ply] = start_best_score[ply];
    } else {
        best_score[ply] = best_score[ply - 2];
    }
}

// Bookkeeping of a root move: its node count, the random offset of the
// evaluation and the extension credit of the first move.
static void enter_root_child(int8_t real) {
    const int k = move_pointer[0];
    tv_movenodes_plyzero[k] = tv_nodes - tv_gem_movenodes;
    tv_gem_movenodes = tv_nodes;
    if (real == 0) searched_to_move = k + 1;
    random_move = 0;
    if (wrand != 0) {
        rnd_seed = park_miller(rnd_seed);
        const int32_t r = rnd_seed % 13;
        const int32_t d = black_8 == 8 ? 4 : 8;
        const int32_t t = (r - 6) * black_8 / d * wrand;
        random_move = black_8 > 5 ? t / 8 : 0;
    }
    if (k == 0) sel_delay[1] += 9;
}

static void trace_square(int8_t s) {
    fprintf(fp, "%1c%1c", file_letter(s), rank_digit(s));
}

static void trace_move_line(int8_t from, int8_t to) {
    const int8_t up = static_cast<int8_t>(ply - 1);
    if (ply == 1) fprintf(fp, "\nNODES=%8.0f    ", tv_nodes);
    fprintf(fp, "\n");
    const bool sel = is_this_a_sel_ply[up] == 1, first = up == first_sel_ply;
    fputc(sel && first ? '$' : sel ? 'S' : first ? 's' : ' ', fp);
    for (int i = 2; i <= ply && i <= 10; i++) fputs(i % 2 == 0 ? "  " : " :", fp);
    fputc(' ', fp);
    trace_square(from);
    trace_square(to);
    fprintf(fp, "[%d]", ply);
    const int32_t value = move_value[up][move_pointer[up]];
    if (std::abs(value) > 19999) fprintf(fp, ",H!");
    fprintf(fp, ",%d,mp=%d,sd=%d/%d(mms=%d)", best_score[up], move_pointer[up], sel_delay[ply],
            qdynamic, mms[up]);
    if (printpreval == 1) fprintf(fp, " preval:%d", value);
}

static void set_up_ply() {
    mms[ply] = wh_bl > 0 ? NODE_START + ply : -NODE_START - ply;
    gem_sel_vurd[ply] = NO_SEL_VALUE;
    mobilitet[ply] = 0;
    realmoves[ply] = END_OF_MOVES;
    is_this_a_sel_ply[ply] = 0;
    p[ply] = p[ply - 1];
    hashkey_start_move(static_cast<int8_t>(ply - 1));

    // mate-distance horizon: a mate already secured for the side to move
    // needs no line longer than the mate
    const int32_t bs = best_score[ply];
    const bool white_to_move = wh_bl < 0;
    if ((white_to_move && bs > MATE_BOUND) || (!white_to_move && bs < -MATE_BOUND)) {
        const int32_t horizon = 30001 - std::abs(bs);
        last_ply = static_cast<int8_t>(horizon < MAX_LEAF_PLY + 1 ? horizon : MAX_LEAF_PLY + 1);
    }
    if (last_ply < ply) last_ply = ply;
    gem_last_ply[ply] = last_ply;
    gem_first_sel_ply[ply] = first_sel_ply;

    w_materiel[ply] = w_materiel[ply - 1];
    b_materiel[ply] = b_materiel[ply - 1];
    p[ply].ep_square = 0;
}

// ---- board update ----------------------------------------------------------

// Castling rights lost by the move, and their key words.
static void update_castling(int8_t from, int8_t to, int8_t piece) {
    PlyRecord& r = p[ply];
    if (from == 25 || from == 28 || to == 28) r.castle_w_short = 0;
    if (from == 95 || from == 98 || to == 98) r.castle_b_short = 0;
    if (from == 21 || from == 25 || to == 21) r.castle_w_long = 0;
    if (from == 91 || from == 95 || to == 91) r.castle_b_long = 0;
    if (chess_variant == VARIANT_WILDCASTLE) {
        // A king that leaves the d-file has moved: both its rights go (the
        // castlings d1-g1 and d1-c1 among them).
        if (from == 24 && piece == KING) r.castle_w_short = r.castle_w_long = 0;
        if (from == 94 && piece == -KING) r.castle_b_short = r.castle_b_long = 0;
    }
    hashkey_castling(static_cast<int8_t>(ply - 1), ply);
}

static void lose_material(int side_lost, int8_t code) {
    if (side_lost > 0)
        w_materiel[ply] -= men_value[code > 0 ? code : -code];
    else
        b_materiel[ply] -= men_value[code > 0 ? code : -code];
}

// Plays the move on the board. `to` is the real to-square; `promoted` the
// new man's code (0 for none). Returns the captured code (-1 none).
static int8_t update_board(int8_t from, int8_t to, int8_t promoted) {
    const int8_t side = wh_bl;
    const int8_t up = static_cast<int8_t>(ply - 1);
    PlyRecord& r = p[ply];
    const int8_t piece = sq[from];
    const int8_t captured = sq[to];
    move_fr_before[up] = piece;
    hashkey_man(from, piece);

    if (piece == side * PAWN) {
        r.fifty_count = 0;
        const int distance = std::abs(to - from);
        if (promoted != 0) {
            int32_t& own = side > 0 ? w_materiel[ply] : b_materiel[ply];
            own += men_value[promoted > 0 ? promoted : -promoted] - men_value[PAWN];
        }
        const int8_t enemy_pawn = static_cast<int8_t>(-side * PAWN);
        if (distance == 20) {
            if (sq[to - 1] == enemy_pawn || sq[to + 1] == enemy_pawn)
                r.ep_square = static_cast<int8_t>(from + 10 * side);
        } else if ((distance == 9 || distance == 11) && captured == EMPTY) {
            const int8_t victim = static_cast<int8_t>(to - side * 10);
            delete_pili(victim, enemy_pawn);
            hashkey_man(victim, enemy_pawn);
            sq[victim] = EMPTY;
            lose_material(-side, enemy_pawn);
        }
    } else {
        r.fifty_count = captured == EMPTY ? static_cast<int8_t>(r.fifty_count + 1) : 0;
    }

    if (p[up].ep_square != 0) hashkey_ep(p[up].ep_square);
    if (r.ep_square != 0) hashkey_ep(r.ep_square);
    update_castling(from, to, piece);

    move_to_before[up] = captured;
    if (is_man(captured)) {
        hashkey_man(to, captured);
        delete_pili(to, captured);
        lose_material(-side, captured);
    }
    if (promoted != 0) {
        sq[to] = promoted;
        delete_pili(from, piece);
        add_pili(to, promoted);
    } else {
        sq[to] = piece;
        change_pili(from, to, piece);
    }
    hashkey_man(to, sq[to]);
    sq[from] = EMPTY;

    int8_t rook_from, rook_to;
    if (piece == side * KING && castling_rook_move(from, to, rook_from, rook_to)) {
        sq[rook_to] = sq[rook_from];
        sq[rook_from] = EMPTY;
        change_castle_pili(rook_from, rook_to, static_cast<int8_t>(side * ROOK));
    }
    hashkey_store(ply);
    any_sel_moves[0] = 1;
    return captured;
}

// ---- replies -----------------------------------------------------------------

// The replies are generated as the generation itself orders the work after
// a move (the path the perft tool proves): the mover's attack pass records
// the checks it gives through the movement descriptors in force, they mark
// the check line, and the full generation of the side to move is filtered by
// them. Returns false when the move left the mover's king to be taken.
static bool generate_replies() {
    wh_bl = static_cast<int8_t>(-wh_bl);
    const int8_t in_check = generate_after_move();
    wh_bl = static_cast<int8_t>(-wh_bl);
    if (make2_move_status == 1) {
        if (trace_on()) fprintf(fp, " Pseudo-jump-out-here now---");
        turn_sqavoid(0);
        tv_pseudo_moves++;
        if (trace_on()) fprintf(fp, " pseudomove");
        return false;
    }
    // The generation's own check record: the attack table alone would also
    // count a grid-chess man that cannot take inside the king's cell.
    king_in_check[ply] = in_check;
    if (king_in_check[ply] == 1 && trace_on()) fprintf(fp, " Check!");
    if (info_out == 2 && ply == 1) show_delvurderinger();
    return true;
}

// ---- the move ----------------------------------------------------------------

void make_move(int8_t from, int8_t to, int8_t real) {
    // the child's slots are fetched while the move is being made
    if (to <= H8 && from >= A1 && from <= H8) prefetch_hash_slot(hashkey_idx_after(ply, from, to));
    enter_ply(from);
    inherit_bound();
    if (ply == 1) enter_root_child(real);
    if (trace_on()) trace_move_line(from, to);
    set_up_ply();

    // a promotion code carries the pawn's step and the new man
    int8_t real_to = to, promoted = 0, step, man;
    if (to > H8 && unpack_promotion(to, step, man)) {
        real_to = static_cast<int8_t>(from + wh_bl * step);
        promoted = static_cast<int8_t>(wh_bl * man);
    }
    const int8_t captured = update_board(from, real_to, promoted);
    prefetch_hash_slot(p[ply].idx);
    probe_hash(static_cast<int8_t>(-wh_bl));
    // the table move is usually searched first: its child's slots are
    // fetched while this node generates and orders its moves
    if (hash.fr >= A1) prefetch_child_slot(hash.fr, hash.to);

    bool legal = true;
    if (real == 1 || !node_end_tests(captured)) {
        if (real == 0) {
            node_move_credits(real_to, captured);
            legal = generate_replies();
            wh_bl = static_cast<int8_t>(-wh_bl);
            if (legal) node_stand_pat_and_depth(from, captured);
        } else {
            wh_bl = static_cast<int8_t>(-wh_bl);
        }
    } else {
        wh_bl = static_cast<int8_t>(-wh_bl);
    }

    // exit
    if (make_move_status == 3 && legal) mms[ply] = best_score[ply];
    tv_nodes++;
    if (trace_on()) {
        if (make_move_status == 3)
            fprintf(fp, " scFnd %d %d", best_score[ply], best_score[ply - 1]);
        if (make_move_status == 2) fprintf(fp, " makeCO");
    }
}
