// SAN and FEN of the position on the board.
#include "record/san.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

// ---- the generator's state, kept across a listing ------------------------

namespace {

struct GeneratorState {
    int8_t move_fr[MAXPLY][MOVE_ROW], move_to[MAXPLY][MOVE_ROW];
    int32_t move_value[MAXPLY][MOVE_ROW], move_premat[MAXPLY][MOVE_ROW];
    int8_t move_pointer[MAXPLY], mobilitet[MAXPLY], realmoves[MAXPLY];
    int8_t attack_w_min[ATTACK_SIZE], attack_b_min[ATTACK_SIZE];
    int8_t gen_moves_mode, move_point, only_kingmoves_from, make2_move_status;
    int8_t* sq_idx;
    int8_t* sq_idx2;
    int8_t checking_direction1, checking_direction2, sq_checking_man, sq_checked_king;
    int8_t sq_avoid_check[100];
    int8_t sq[120];
    int8_t pili[10][PILI_SIZE];
    PlyRecord p[MAXPLY];
    int8_t ply, wh_bl, sqwk, sqbk;
};

GeneratorState kept_state;

int8_t* const piece_lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                                 pilibp, pilibn, pilibb, pilibr, pilibq};

#define KEEP(name) memcpy(&kept_state.name, &name, sizeof kept_state.name)
#define PUT_BACK(name) memcpy(&name, &kept_state.name, sizeof kept_state.name)

void keep_generator_state() {
    KEEP(move_fr); KEEP(move_to); KEEP(move_value); KEEP(move_premat);
    KEEP(move_pointer); KEEP(mobilitet); KEEP(realmoves);
    KEEP(attack_w_min); KEEP(attack_b_min);
    KEEP(gen_moves_mode); KEEP(move_point); KEEP(only_kingmoves_from); KEEP(make2_move_status);
    KEEP(sq_idx); KEEP(sq_idx2);
    KEEP(checking_direction1); KEEP(checking_direction2);
    KEEP(sq_checking_man); KEEP(sq_checked_king); KEEP(sq_avoid_check);
    KEEP(sq); KEEP(p); KEEP(ply); KEEP(wh_bl); KEEP(sqwk); KEEP(sqbk);
    for (int i = 0; i < 10; i++) memcpy(kept_state.pili[i], piece_lists[i], PILI_SIZE);
}

void put_back_generator_state() {
    PUT_BACK(move_fr); PUT_BACK(move_to); PUT_BACK(move_value); PUT_BACK(move_premat);
    PUT_BACK(move_pointer); PUT_BACK(mobilitet); PUT_BACK(realmoves);
    PUT_BACK(attack_w_min); PUT_BACK(attack_b_min);
    PUT_BACK(gen_moves_mode); PUT_BACK(move_point); PUT_BACK(only_kingmoves_from);
    PUT_BACK(make2_move_status); PUT_BACK(sq_idx); PUT_BACK(sq_idx2);
    PUT_BACK(checking_direction1); PUT_BACK(checking_direction2);
    PUT_BACK(sq_checking_man); PUT_BACK(sq_checked_king); PUT_BACK(sq_avoid_check);
    PUT_BACK(sq); PUT_BACK(p); PUT_BACK(ply); PUT_BACK(wh_bl); PUT_BACK(sqwk); PUT_BACK(sqbk);
    for (int i = 0; i < 10; i++) memcpy(piece_lists[i], kept_state.pili[i], PILI_SIZE);
}

#undef KEEP
#undef PUT_BACK

// ---- notation ------------------------------------------------------------

// The letter of a man in the notation of the variant in force (upper case).
char man_letter(int8_t code) {
    const int kind = code < 0 ? -code : code;
    if (kind == KNIGHT && chess_variant == VARIANT_NIGHTRIDER) return 'H';
    if (kind == KNIGHT && chess_variant == VARIANT_KNIGHTMATE) return 'M';
    if (kind == KING && chess_variant == VARIANT_KNIGHTMATE) return 'U';
    static constexpr char letters[] = "??PNBRQK";
    return letters[kind];
}

// The square a list entry's man reaches, and the new man's kind (0: none).
int8_t target_square(int8_t from, int8_t to, int8_t& promoted) {
    int8_t direction, man;
    promoted = 0;
    if (!unpack_promotion(to, direction, man)) return to;
    promoted = man;
    const int8_t side = sq[from] > 0 ? 1 : -1;
    return static_cast<int8_t>(from + side * direction);
}

void write_square(char*& out, int8_t s) {
    *out++ = file_letter(s);
    *out++ = rank_digit(s);
}

// SAN without the check mark for entry i of the legal moves.
void plain_san(const int8_t* from, const int8_t* to, int count, int i, char* out) {
    const int8_t f = from[i];
    int8_t promoted;
    const int8_t t = target_square(f, to[i], promoted);
    const int8_t man = sq[f];
    const int kind = man < 0 ? -man : man;
    int8_t rook_from, rook_to;
    if (kind == KING && castling_rook_move(f, t, rook_from, rook_to)) {
        strcpy(out, t > f ? "O-O" : "O-O-O");
        return;
    }
    const bool capture = is_man(sq[t]) || (kind == PAWN && (t - f) % 10 != 0);
    if (kind == PAWN) {
        if (capture) {
            *out++ = file_letter(f);
            *out++ = 'x';
        }
        write_square(out, t);
        if (promoted != 0) {
            *out++ = '=';
            *out++ = man_letter(promoted);
        }
        *out = 0;
        return;
    }
    *out++ = man_letter(man);
    // Other men of the same kind that reach the same square.
    bool other = false, same_file = false, same_rank = false;
    for (int k = 0; k < count; k++) {
        if (k == i || from[k] == f || sq[from[k]] != man) continue;
        int8_t unused;
        if (target_square(from[k], to[k], unused) != t) continue;
        other = true;
        if (file_letter(from[k]) == file_letter(f)) same_file = true;
        if (rank_digit(from[k]) == rank_digit(f)) same_rank = true;
    }
    if (other) {
        if (!same_file)
            *out++ = file_letter(f);
        else if (!same_rank)
            *out++ = rank_digit(f);
        else
            write_square(out, f);
    }
    if (capture) *out++ = 'x';
    write_square(out, t);
    *out = 0;
}

// A SAN text taken apart: castling, or the man's letter, the hints of its
// square, the target and the promotion letter.
struct SanParts {
    int castling = 0;  // 1 short, 2 long
    char man = 'P';
    char hint_file = 0, hint_rank = 0;
    int8_t target = 0;
    char promotion = 0;
};

bool parse_san(const char* text, SanParts& parts) {
    char t[32];
    int n = 0;
    for (const char* c = text; *c != 0 && n < 31; c++) {
        if (*c == ' ' || *c == ';') break;
        if (strchr("+#!?x=:-", *c) == nullptr) t[n++] = *c == '0' ? 'O' : *c;
    }
    t[n] = 0;
    if (strcmp(t, "OO") == 0 || strcmp(t, "OOO") == 0) {
        parts.castling = n == 2 ? 1 : 2;
        return true;
    }
    int i = 0;
    if (t[0] >= 'A' && t[0] <= 'Z') parts.man = t[i++];
    if (n > i && t[n - 1] >= 'A' && t[n - 1] <= 'Z') parts.promotion = t[--n];
    if (n > i && t[n - 1] >= 'a' && t[n - 1] <= 'z' && parts.man == 'P' && n - i == 3)
        parts.promotion = static_cast<char>(t[--n] - 'a' + 'A');  // "e8q"
    if (n - i < 2) return false;
    const char file = t[n - 2], rank = t[n - 1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    parts.target = square_of(file - 'a' + 1, rank - '0');
    for (int k = i; k < n - 2; k++) {
        if (t[k] >= 'a' && t[k] <= 'h')
            parts.hint_file = t[k];
        else if (t[k] >= '1' && t[k] <= '8')
            parts.hint_rank = t[k];
        else
            return false;
    }
    return true;
}

bool matches(const SanParts& parts, int8_t from, int8_t to) {
    int8_t promoted;
    const int8_t target = target_square(from, to, promoted);
    const int8_t man = sq[from];
    const int kind = man < 0 ? -man : man;
    int8_t rook_from, rook_to;
    const bool castling = kind == KING && castling_rook_move(from, target, rook_from, rook_to);
    if (parts.castling != 0) return castling && (parts.castling == 1) == (target > from);
    if (castling && parts.man != man_letter(man)) return false;
    if (man_letter(man) != parts.man || target != parts.target) return false;
    if (parts.hint_file != 0 && file_letter(from) != parts.hint_file) return false;
    if (parts.hint_rank != 0 && rank_digit(from) != parts.hint_rank) return false;
    if (promoted != 0) return parts.promotion == man_letter(promoted);
    return parts.promotion == 0;
}

}  // namespace

// ---- functions -----------------------------------------------------------

bool list_san_moves(SanList& list) {
    keep_generator_state();
    bool in_check = false;
    list.count = perft_legal_moves(list.from, list.to, SAN_MOVES, in_check);
    list.in_check = in_check;
    if (list.count < 0) {
        list.count = 0;
        put_back_generator_state();
        return false;
    }
    for (int i = 0; i < list.count; i++) {
        plain_san(list.from, list.to, list.count, i, list.san[i]);
        // The mark of a check or a mate: the replies after the move.
        perft_make(list.from[i], list.to[i]);
        int8_t rf[SAN_MOVES], rt[SAN_MOVES];
        bool check = false;
        const int replies = perft_legal_moves(rf, rt, SAN_MOVES, check);
        perft_unmake();
        if (check) strcat(list.san[i], replies == 0 ? "#" : "+");
    }
    put_back_generator_state();
    return true;
}

bool move_to_san(int8_t from, int8_t to, char out[SAN_SIZE]) {
    static SanList list;
    if (!list_san_moves(list)) return false;
    for (int i = 0; i < list.count; i++) {
        if (list.from[i] != from || list.to[i] != to) continue;
        memcpy(out, list.san[i], SAN_SIZE);
        return true;
    }
    return false;
}

bool san_to_move(const char* text, int8_t& from, int8_t& to) {
    SanParts parts;
    if (!parse_san(text, parts)) return false;
    static SanList list;
    if (!list_san_moves(list)) return false;
    int found = 0;
    for (int i = 0; i < list.count; i++) {
        if (!matches(parts, list.from[i], list.to[i])) continue;
        from = list.from[i];
        to = list.to[i];
        found++;
    }
    return found == 1;
}

void position_fen(char out[FEN_SIZE], bool counts, int move_number) {
    char* o = out;
    for (int rank = 8; rank >= 1; rank--) {
        int empty = 0;
        for (int file = 1; file <= 8; file++) {
            const int8_t code = sq[square_of(file, rank)];
            if (!is_man(code)) {
                empty++;
                continue;
            }
            if (empty > 0) *o++ = static_cast<char>('0' + empty);
            empty = 0;
            const char letter = man_letter(code);
            *o++ = code > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
        }
        if (empty > 0) *o++ = static_cast<char>('0' + empty);
        if (rank > 1) *o++ = '/';
    }
    const PlyRecord& r = p[ply];
    *o++ = ' ';
    *o++ = wh_bl > 0 ? 'w' : 'b';
    *o++ = ' ';
    char* castling = o;
    if (r.castle_w_short) *o++ = 'K';
    if (r.castle_w_long) *o++ = 'Q';
    if (r.castle_b_short) *o++ = 'k';
    if (r.castle_b_long) *o++ = 'q';
    if (o == castling) *o++ = '-';
    *o++ = ' ';
    if (r.ep_square != 0)
        write_square(o, r.ep_square);
    else
        *o++ = '-';
    *o = 0;
    if (counts)
        snprintf(o, static_cast<size_t>(FEN_SIZE - (o - out)), " %d %d",
                 r.fifty_count < 0 ? 0 : r.fifty_count, move_number < 1 ? 1 : move_number);
}

void position_key(char out[FEN_SIZE]) {
    position_fen(out, false, 0);
    char* blank = strchr(out, ' ');
    if (blank != nullptr && blank[1] != 0) blank[2] = 0;
}

void key_after_move(int8_t from, int8_t to, char out[FEN_SIZE]) {
    keep_generator_state();
    perft_make(from, to);
    position_key(out);
    perft_unmake();
    put_back_generator_state();
}
