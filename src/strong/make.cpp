// Making and taking back moves for the strong search.
#include "strong/make.h"

#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "strong/knowledge.h"

BoardUndo strong_undo[MAXPLY];

// The byte counter stops well above the hundred half-moves that end a game.
static int8_t next_fifty(int8_t count) {
    return static_cast<int8_t>(count < 120 ? count + 1 : 120);
}

// The squares a move from or onto which may cost castling rights: the
// kings' (also the d-file of wild castling) and the rooks' home squares.
struct SquareFlags {
    bool at[120];
};
static constexpr SquareFlags CASTLING_SQUARE = [] {
    SquareFlags t{};
    for (int s : {21, 24, 25, 28, 91, 94, 95, 98}) t.at[s] = true;
    return t;
}();

// [ply]: the fitted sums of the position, and the keys of the position
// they were kept for (a board changed by other code at that ply has other
// keys); `fitted_kept` is false where the sums were not kept.
static int32_t fitted_middlegame[MAXPLY], fitted_ending[MAXPLY];
static uint32_t fitted_idx2[MAXPLY], fitted_id[MAXPLY];
static bool fitted_kept[MAXPLY];

static bool fitted_valid(int at) {
    return fitted_kept[at] && fitted_idx2[at] == p[at].idx2 && fitted_id[at] == p[at].id;
}

// The man `code` arrives on (sign 1) or leaves (sign -1) `square`.
static void fitted_change(int8_t code, int8_t square, int sign) {
    int32_t middlegame, ending;
    fitted_terms(code, square, middlegame, ending);
    fitted_middlegame[ply] += sign * middlegame;
    fitted_ending[ply] += sign * ending;
}

// The sums of the new ply start from the parent's, when those are valid.
static void fitted_start(int8_t parent) {
    fitted_kept[ply] = fitted_valid(parent);
    fitted_middlegame[ply] = fitted_middlegame[parent];
    fitted_ending[ply] = fitted_ending[parent];
}

static void fitted_stamp() {
    fitted_idx2[ply] = p[ply].idx2;
    fitted_id[ply] = p[ply].id;
}

bool strong_fitted_sums(int32_t& middlegame, int32_t& ending) {
    if (!fitted_valid(ply)) return false;
    middlegame = fitted_middlegame[ply];
    ending = fitted_ending[ply];
    return true;
}

static int32_t& material_of(int8_t code) {
    return code > 0 ? w_materiel[ply] : b_materiel[ply];
}

static int32_t value_of(int8_t code) {
    return men_value[code > 0 ? code : -code];
}

void strong_make(int8_t from, int8_t to) {
    const int8_t piece = sq[from];
    const int8_t side = piece > 0 ? 1 : -1;
    const int8_t parent = ply;
    ply++;
    p[ply] = p[parent];
    w_materiel[ply] = w_materiel[parent];
    b_materiel[ply] = b_materiel[parent];
    PlyRecord& r = p[ply];
    r.ep_square = 0;
    r.nullmove_ply = 0;
    hashkey_start_move(parent);

    fitted_start(parent);

    BoardUndo& u = strong_undo[ply];
    u = BoardUndo{from, to, piece, EMPTY, 0, 0, 0, 0};
    int8_t direction, man;
    if (unpack_promotion(to, direction, man)) {
        u.to = to = static_cast<int8_t>(from + side * direction);
        u.promoted = static_cast<int8_t>(side * man);
    }
    u.captured = sq[to];
    r.fifty_count = is_man(u.captured) ? 0 : next_fifty(r.fifty_count);

    if (piece == side * PAWN) {
        r.fifty_count = 0;
        const int advance = (to - from) * side;
        const int8_t enemy_pawn = static_cast<int8_t>(-side * PAWN);
        if (advance == 20) {
            if (sq[to - 1] == enemy_pawn || sq[to + 1] == enemy_pawn)
                r.ep_square = static_cast<int8_t>(from + 10 * side);
        } else if (advance != 10 && u.captured == EMPTY) {
            u.ep_victim = static_cast<int8_t>(to - 10 * side);
            fitted_change(enemy_pawn, u.ep_victim, -1);
            delete_pili(u.ep_victim, enemy_pawn);
            hashkey_man(u.ep_victim, enemy_pawn);
            sq[u.ep_victim] = EMPTY;
            material_of(enemy_pawn) -= value_of(enemy_pawn);
        }
    }
    if (p[parent].ep_square != 0) hashkey_ep(p[parent].ep_square);
    if (r.ep_square != 0) hashkey_ep(r.ep_square);
    // rights are lost only while some remain, and only by a move from or
    // onto a king's or rook's home square
    if ((r.castle_w_short | r.castle_w_long | r.castle_b_short | r.castle_b_long) != 0 &&
        (CASTLING_SQUARE.at[from] || CASTLING_SQUARE.at[to])) {
        clear_castle_flags(r, from, to, piece);
        hashkey_castling(parent, ply);
    }

    if (is_man(u.captured)) {
        fitted_change(u.captured, to, -1);
        delete_pili(to, u.captured);
        hashkey_man(to, u.captured);
        material_of(u.captured) -= value_of(u.captured);
    }
    hashkey_man(from, piece);
    if (u.promoted != 0) {
        delete_pili(from, piece);
        add_pili(to, u.promoted);
        sq[to] = u.promoted;
        material_of(piece) += value_of(u.promoted) - value_of(piece);
    } else {
        change_pili(from, to, piece);
        sq[to] = piece;
    }
    hashkey_man(to, sq[to]);
    fitted_change(piece, from, -1);
    fitted_change(sq[to], to, 1);
    sq[from] = EMPTY;

    if (piece == side * KING && castling_rook_move(from, to, u.rook_from, u.rook_to)) {
        const int8_t rook_code = static_cast<int8_t>(side * ROOK);
        sq[u.rook_to] = sq[u.rook_from];
        sq[u.rook_from] = EMPTY;
        // the rook's part of the keys comes with its list update
        change_castle_pili(u.rook_from, u.rook_to, rook_code);
        fitted_change(rook_code, u.rook_from, -1);
        fitted_change(rook_code, u.rook_to, 1);
    }
    hashkey_store(ply);
    fitted_stamp();
    wh_bl = static_cast<int8_t>(-wh_bl);
}

void strong_unmake() { take_back_board_move(strong_undo[ply]); }

void strong_make_null() {
    const int8_t parent = ply;
    ply++;
    p[ply] = p[parent];
    w_materiel[ply] = w_materiel[parent];
    b_materiel[ply] = b_materiel[parent];
    hashkey_start_move(parent);
    if (p[parent].ep_square != 0) hashkey_ep(p[parent].ep_square);
    p[ply].ep_square = 0;
    p[ply].nullmove_ply = 1;
    p[ply].fifty_count = next_fifty(p[parent].fifty_count);
    hashkey_store(ply);
    fitted_start(parent);
    fitted_stamp();
    strong_undo[ply] = BoardUndo{0, 0, 0, EMPTY, 0, 0, 0, 0};
    wh_bl = static_cast<int8_t>(-wh_bl);
}

void strong_unmake_null() {
    ply--;
    wh_bl = static_cast<int8_t>(-wh_bl);
}

static int8_t* const MAN_LISTS[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                                      pilibp, pilibn, pilibb, pilibr, pilibq};

void save_man_lists(ManLists& lists) {
    for (int k = 0; k < 10; k++) std::memcpy(lists.list[k], MAN_LISTS[k], PILI_SIZE);
}

void restore_man_lists(const ManLists& lists) {
    for (int k = 0; k < 10; k++) std::memcpy(MAN_LISTS[k], lists.list[k], PILI_SIZE);
}

void strong_root_keys() {
    // The keys hold the side word exactly when White is to move: the key
    // function adds it for wh_bl -1, so the side is turned around the call.
    wh_bl = static_cast<int8_t>(-wh_bl);
    calculate_hashkey();
    wh_bl = static_cast<int8_t>(-wh_bl);
    p[0].idx = uli_idx;
    p[0].idx2 = uli_idx2;
    p[0].id = uli_id;
    fitted_sums(fitted_middlegame[0], fitted_ending[0]);
    fitted_kept[0] = true;
    fitted_idx2[0] = p[0].idx2;
    fitted_id[0] = p[0].id;
}
