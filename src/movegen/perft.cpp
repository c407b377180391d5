// Move-path enumeration with the engine's generator and legality rules.
#include "movegen/perft.h"

#include <cstdio>

#include "board/board.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"

// What taking a move back needs.
static BoardUndo undo_stack[MAXPLY];

void clear_castle_flags(PlyRecord& r, int from, int to, int8_t piece) {
    if (from == 25 || from == 28 || to == 28) r.castle_w_short = 0;
    if (from == 21 || from == 25 || to == 21) r.castle_w_long = 0;
    if (from == 95 || from == 98 || to == 98) r.castle_b_short = 0;
    if (from == 91 || from == 95 || to == 91) r.castle_b_long = 0;
    if (chess_variant == VARIANT_WILDCASTLE) {
        // A king that leaves the d-file has moved: both its rights go.
        if (from == 24 && piece == KING) r.castle_w_short = r.castle_w_long = 0;
        if (from == 94 && piece == -KING) r.castle_b_short = r.castle_b_long = 0;
    }
}


void perft_make(int8_t from, int8_t to) {
    const int8_t piece = sq[from];
    const int8_t side = piece > 0 ? 1 : -1;
    ply++;
    p[ply] = p[ply - 1];
    PlyRecord& r = p[ply];
    r.ep_square = 0;

    BoardUndo& u = undo_stack[ply];
    u = BoardUndo{from, to, piece, EMPTY, 0, 0, 0, 0};
    int8_t direction, man;
    if (unpack_promotion(to, direction, man)) {
        u.to = to = static_cast<int8_t>(from + side * direction);
        u.promoted = static_cast<int8_t>(side * man);
    }
    u.captured = sq[to];

    if (piece == side * PAWN) {
        const int advance = (to - from) * side;
        const int8_t enemy_pawn = static_cast<int8_t>(-side * PAWN);
        if (advance == 20) {
            if (sq[to - 1] == enemy_pawn || sq[to + 1] == enemy_pawn)
                r.ep_square = static_cast<int8_t>(from + 10 * side);
        } else if (advance != 10 && u.captured == EMPTY) {
            u.ep_victim = static_cast<int8_t>(to - 10 * side);
            delete_pili(u.ep_victim, enemy_pawn);
            sq[u.ep_victim] = EMPTY;
        }
    }
    clear_castle_flags(r, from, to, piece);

    if (is_man(u.captured)) delete_pili(to, u.captured);
    if (u.promoted != 0) {
        delete_pili(from, piece);
        add_pili(to, u.promoted);
        sq[to] = u.promoted;
    } else {
        change_pili(from, to, piece);
        sq[to] = piece;
    }
    sq[from] = EMPTY;

    if (piece == side * KING && castling_rook_move(from, to, u.rook_from, u.rook_to)) {
        sq[u.rook_to] = sq[u.rook_from];
        sq[u.rook_from] = EMPTY;
        change_castle_pili(u.rook_from, u.rook_to, static_cast<int8_t>(side * ROOK));
    }
    wh_bl = static_cast<int8_t>(-wh_bl);
}

void take_back_board_move(const BoardUndo& u) {
    const int8_t side = u.piece > 0 ? 1 : -1;
    if (u.rook_from != 0) {
        sq[u.rook_from] = sq[u.rook_to];
        sq[u.rook_to] = EMPTY;
        change_castle_pili(u.rook_to, u.rook_from, static_cast<int8_t>(side * ROOK));
    }
    if (u.promoted != 0) {
        delete_pili(u.to, u.promoted);
        add_pili(u.from, u.piece);
    } else {
        change_pili(u.to, u.from, u.piece);
    }
    sq[u.from] = u.piece;
    sq[u.to] = u.captured;
    if (is_man(u.captured)) add_pili(u.to, u.captured);
    if (u.ep_victim != 0) {
        const int8_t enemy_pawn = static_cast<int8_t>(-side * PAWN);
        sq[u.ep_victim] = enemy_pawn;
        add_pili(u.ep_victim, enemy_pawn);
    }
    ply--;
    wh_bl = static_cast<int8_t>(-wh_bl);
}

void perft_unmake() { take_back_board_move(undo_stack[ply]); }

// ---- node --------------------------------------------------------------------

static bool attacked_by_other_side(int s) {
    return wh_bl > 0 ? attack_b_min[s] != NO_BLACK_ATTACK : attack_w_min[s] != NO_WHITE_ATTACK;
}

// Removes the castlings of the list at `ply` whose king square, passed
// squares or target square the other side attacks (its table is current).
static void drop_illegal_castling() {
    int8_t* fr = move_fr[ply];
    int8_t* to = move_to[ply];
    int n = move_point;
    for (int i = 0; i < n;) {
        int8_t rook_from, rook_to;
        bool castling = sq[fr[i]] == wh_bl * KING && castling_rook_move(fr[i], to[i], rook_from, rook_to);
        bool legal = true;
        if (castling) {
            int step = to[i] > fr[i] ? 1 : -1;
            for (int s = fr[i];; s += step) {
                if (attacked_by_other_side(s)) legal = false;
                if (s == to[i]) break;
            }
        }
        if (legal) {
            i++;
            continue;
        }
        for (int k = i; k < n; k++) {
            fr[k] = fr[k + 1];
            to[k] = to[k + 1];
        }
        n--;
        realmoves[ply]--;
    }
    move_point = static_cast<int16_t>(n);
}

// The replies at `ply` as the search generates them after a move: the attack
// pass of the side that moved records its checks, which filter the full
// generation of the side to move. False when that generation can take the
// enemy king, that is when the move just made was illegal.
static bool generate_node() {
    generate_after_move();
    if (make2_move_status == 1) {
        make2_move_status = 0;
        return false;
    }
    drop_illegal_castling();
    return true;
}

// Legality of the move just made when its replies are not needed: the same
// king-capture test without the check filters.
static bool last_move_legal() {
    checking_direction1 = checking_direction2 = 0;
    gen_moves_mode = MODE_FULL;
    generate_moves();
    if (make2_move_status == 1) {
        make2_move_status = 0;
        return false;
    }
    return true;
}

static uint64_t count_list(int depth);

// The count below a move just made.
static uint64_t child_count(int depth) {
    if (depth == 0) return last_move_legal() ? 1 : 0;
    if (!generate_node()) return 0;
    return count_list(depth);
}

// Promotion codes to play for list entry i: the generator may have stored
// only the queen and the knight; the rook and the bishop are added then.
static int promotion_codes(int i, int8_t codes[3]) {
    const int8_t to = move_to[ply][i];
    codes[0] = to;
    bool queen_code = to == PROMO_DIAG9 || to == PROMO_STRAIGHT || to == PROMO_DIAG11;
    if (!queen_code || chess_variant == VARIANT_SHATRANJ) return 1;
    if (move_fr[ply][i + 1] == move_fr[ply][i] && move_to[ply][i + 1] == to + 1) return 1;
    codes[1] = static_cast<int8_t>(to + 1);
    codes[2] = static_cast<int8_t>(to + 2);
    return 3;
}

static uint64_t count_list(int depth) {
    uint64_t total = 0;
    for (int i = 0; move_fr[ply][i] != END_OF_MOVES; i++) {
        int8_t codes[3];
        int n = promotion_codes(i, codes);
        for (int k = 0; k < n; k++) {
            perft_make(move_fr[ply][i], codes[k]);
            total += child_count(depth - 1);
            perft_unmake();
        }
    }
    return total;
}

uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    if (depth >= MAXPLY - ply) return 0;
    if (!generate_node()) return 0;
    return count_list(depth);
}

int perft_legal_moves(int8_t* from, int8_t* to, int size, bool& in_check) {
    if (ply >= MAXPLY - 1) return -1;
    in_check = generate_after_move() != 0;
    if (make2_move_status == 1) {
        make2_move_status = 0;
        return -1;
    }
    drop_illegal_castling();
    int count = 0;
    for (int i = 0; move_fr[ply][i] != END_OF_MOVES; i++) {
        int8_t codes[3];
        const int n = promotion_codes(i, codes);
        for (int k = 0; k < n; k++) {
            const int8_t f = move_fr[ply][i];
            perft_make(f, codes[k]);
            const bool legal = last_move_legal();
            perft_unmake();
            if (!legal || count == size) continue;
            from[count] = f;
            to[count] = codes[k];
            count++;
        }
    }
    return count;
}

static void print_square(int s) {
    printf("%c%c", file_letter(s), rank_digit(s));
}

uint64_t perft_divide(int depth) {
    if (depth <= 0) return 1;
    if (depth >= MAXPLY - ply) return 0;
    if (!generate_node()) return 0;
    uint64_t total = 0;
    for (int i = 0; move_fr[ply][i] != END_OF_MOVES; i++) {
        int8_t codes[3];
        int n = promotion_codes(i, codes);
        for (int k = 0; k < n; k++) {
            const int8_t from = move_fr[ply][i];
            perft_make(from, codes[k]);
            bool legal = last_move_legal();
            uint64_t count = legal ? child_count(depth - 1) : 0;
            const BoardUndo& u = undo_stack[ply];
            perft_unmake();
            if (!legal) continue;
            print_square(from);
            print_square(u.to);
            if (u.promoted != 0)
                printf("%c", "  pnbrqk"[u.promoted < 0 ? -u.promoted : u.promoted]);
            printf(": %llu\n", static_cast<unsigned long long>(count));
            total += count;
        }
    }
    return total;
}
