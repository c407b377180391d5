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

// The state a listing changes, saved before it and put back after it: the
// move rows, the attack tables, the generator's globals, the board with its
// piece lists (whose order the search's move order follows) and the ply
// records.
struct StateArea {
    void* where;
    size_t size;
};

// clang-format off
constexpr StateArea generator_state[] = {
    {move_fr, sizeof move_fr}, {move_to, sizeof move_to},
    {move_value, sizeof move_value}, {move_premat, sizeof move_premat},
    {move_pointer, sizeof move_pointer}, {mobilitet, sizeof mobilitet},
    {realmoves, sizeof realmoves},
    {attack_w_min, sizeof attack_w_min}, {attack_b_min, sizeof attack_b_min},
    {&gen_moves_mode, sizeof gen_moves_mode}, {&move_point, sizeof move_point},
    {&only_kingmoves_from, sizeof only_kingmoves_from},
    {&make2_move_status, sizeof make2_move_status},
    {&sq_idx, sizeof sq_idx}, {&sq_idx2, sizeof sq_idx2},
    {&checking_direction1, sizeof checking_direction1},
    {&checking_direction2, sizeof checking_direction2},
    {&sq_checking_man, sizeof sq_checking_man}, {&sq_checked_king, sizeof sq_checked_king},
    {sq_avoid_check, sizeof sq_avoid_check},
    {sq, sizeof sq}, {p, sizeof p}, {&ply, sizeof ply}, {&wh_bl, sizeof wh_bl},
    {&sqwk, sizeof sqwk}, {&sqbk, sizeof sqbk},
    {piliwp, sizeof piliwp}, {piliwn, sizeof piliwn}, {piliwb, sizeof piliwb},
    {piliwr, sizeof piliwr}, {piliwq, sizeof piliwq},
    {pilibp, sizeof pilibp}, {pilibn, sizeof pilibn}, {pilibb, sizeof pilibb},
    {pilibr, sizeof pilibr}, {pilibq, sizeof pilibq},
};
// clang-format on

constexpr size_t state_size() {
    // Summed at compile time, so a new entry in the table enlarges the buffer by itself.
    size_t total = 0;
    for (const StateArea& a : generator_state) total += a.size;
    return total;
}

// The one buffer behind both functions below. A second keep before the put-back overwrites the
// first copy, so the pairs must not nest.
unsigned char kept_state[state_size()];

// Packs the areas back to back in table order, without gaps or marks; the put-back finds each one
// again only by walking the same table in the same order.
void keep_generator_state() {
    unsigned char* at = kept_state;
    for (const StateArea& a : generator_state) {
        memcpy(at, a.where, a.size);
        at += a.size;
    }
}

void put_back_generator_state() {
    const unsigned char* at = kept_state;
    for (const StateArea& a : generator_state) {
        memcpy(a.where, at, a.size);
        at += a.size;
    }
}

// ---- notation ------------------------------------------------------------

// The letter of a man in the notation of the variant in force (upper case).
char man_letter(int8_t code) {
    // Black's men have negative codes, so the letter depends on the absolute value alone.
    const int kind = code < 0 ? -code : code;
    if (kind == KNIGHT && chess_variant == VARIANT_NIGHTRIDER) return 'H';
    if (kind == KNIGHT && chess_variant == VARIANT_KNIGHTMATE) return 'M';
    if (kind == KING && chess_variant == VARIANT_KNIGHTMATE) return 'U';
    // The kind is the index, from 2 for the pawn to 7 for the king; 0 and 1 give '?'.
    static constexpr char letters[] = "??PNBRQK";
    return letters[kind];
}

// The square a list entry's man reaches, and the new man's kind (0: none).
int8_t target_square(int8_t from, int8_t to, int8_t& promoted) {
    int8_t direction, man;
    promoted = 0;
    // A promotion entry holds a step direction and the new man packed together instead of a
    // square; any other entry is the target square itself.
    if (!unpack_promotion(to, direction, man)) return to;
    promoted = man;
    // The direction is stored from White's view and turned round for Black. The side is read from
    // the man on the from square, so this must run while the move has not yet been made.
    const int8_t side = sq[from] > 0 ? 1 : -1;
    return static_cast<int8_t>(from + side * direction);
}

// Advances the caller's pointer by two and writes no terminator.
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
    // Castling is told by its direction: a target above the king's square is the short side.
    if (kind == KING && castling_rook_move(f, t, rook_from, rook_to)) {
        strcpy(out, t > f ? "O-O" : "O-O-O");
        return;
    }
    // Steps along a file are multiples of 10, so a pawn going 10 or 20 stays on its file, while 9
    // or 11 is a capture. This also catches en passant, where the target square is empty.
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
        // Entries from the same square are the same man, for instance in another promotion. The
        // signed code is compared, so kind and colour must both agree. Since the list holds legal
        // moves only, a pinned man causes no hint.
        if (k == i || from[k] == f || sq[from[k]] != man) continue;
        int8_t unused;
        if (target_square(from[k], to[k], unused) != t) continue;
        other = true;
        if (file_letter(from[k]) == file_letter(f)) same_file = true;
        if (rank_digit(from[k]) == rank_digit(f)) same_rank = true;
    }
    // The file is preferred, then the rank, then both. Knights on b1 and f3 that reach d2 give
    // "Nbd2"; rooks on a1 and a5 that reach a3 share the file and give "R1a3".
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
    // 0 means that the text gave no hint.
    char hint_file = 0, hint_rank = 0;
    int8_t target = 0;
    char promotion = 0;
};

// Reduces the text to its bare letters and digits, then takes it apart from both ends. False means
// it has no readable form; whether the move is legal is not looked at here.
bool parse_san(const char* text, SanParts& parts) {
    char t[32];
    int n = 0;
    for (const char* c = text; *c != 0 && n < 31; c++) {
        if (*c == ' ' || *c == ';') break;
        // Marks and separators are dropped and zeros become the letter O, so "0-0" turns into "OO"
        // and "exd8=Q+" into "ed8Q".
        if (strchr("+#!?x=:-", *c) == nullptr) t[n++] = *c == '0' ? 'O' : *c;
    }
    t[n] = 0;
    if (strcmp(t, "OO") == 0 || strcmp(t, "OOO") == 0) {
        parts.castling = n == 2 ? 1 : 2;
        return true;
    }
    int i = 0;
    if (t[0] >= 'A' && t[0] <= 'Z') parts.man = t[i++];
    // The test against i keeps a text of one capital from serving as both man and promotion.
    if (n > i && t[n - 1] >= 'A' && t[n - 1] <= 'Z') parts.promotion = t[--n];
    if (n > i && t[n - 1] >= 'a' && t[n - 1] <= 'z' && parts.man == 'P' && n - i == 3)
        parts.promotion = static_cast<char>(t[--n] - 'a' + 'A');  // "e8q"
    if (n - i < 2) return false;
    const char file = t[n - 2], rank = t[n - 1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    parts.target = square_of(file - 'a' + 1, rank - '0');
    // What remains before the target is the hint: "b" in "Nbd2", both "e" and "2" in "e2e4". Any
    // other character rejects the text.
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

// Reads the man from the board, so the position must be the one the list was made from.
bool matches(const SanParts& parts, int8_t from, int8_t to) {
    int8_t promoted;
    const int8_t target = target_square(from, to, promoted);
    const int8_t man = sq[from];
    const int kind = man < 0 ? -man : man;
    int8_t rook_from, rook_to;
    const bool castling = kind == KING && castling_rook_move(from, target, rook_from, rook_to);
    // Castling text matches by side alone. A king move written out, such as "Kg1", passes on and
    // can still match the castling entry by its target.
    if (parts.castling != 0) return castling && (parts.castling == 1) == (target > from);
    if (castling && parts.man != man_letter(man)) return false;
    if (man_letter(man) != parts.man || target != parts.target) return false;
    if (parts.hint_file != 0 && file_letter(from) != parts.hint_file) return false;
    if (parts.hint_rank != 0 && rank_digit(from) != parts.hint_rank) return false;
    // A promotion must name its man, and a promotion letter on any other move is refused.
    if (promoted != 0) return parts.promotion == man_letter(promoted);
    return parts.promotion == 0;
}

}  // namespace

// ---- functions -----------------------------------------------------------

bool list_san_moves(SanList& list) {
    // Every way out of this function after this call has to put the state back.
    keep_generator_state();
    bool in_check = false;
    list.count = perft_legal_moves(list.from, list.to, SAN_MOVES, in_check);
    list.in_check = in_check;
    // A negative count is a failure. It returns false with an empty list, whereas mate and
    // stalemate return true with a count of 0, and callers rely on that difference.
    if (list.count < 0) {
        list.count = 0;
        put_back_generator_state();
        return false;
    }
    for (int i = 0; i < list.count; i++) {
        // The text has to be built before the move is made, because it reads the men from the
        // board.
        plain_san(list.from, list.to, list.count, i, list.san[i]);
        // The mark of a check or a mate: the replies after the move.
        perft_make(list.from[i], list.to[i]);
        int8_t rf[SAN_MOVES], rt[SAN_MOVES];
        bool check = false;
        const int replies = perft_legal_moves(rf, rt, SAN_MOVES, check);
        perft_unmake();
        // No replies without check is stalemate and gets no mark.
        if (check) strcat(list.san[i], replies == 0 ? "#" : "+");
    }
    put_back_generator_state();
    return true;
}

bool move_to_san(int8_t from, int8_t to, char out[SAN_SIZE]) {
    static SanList list;
    if (!list_san_moves(list)) return false;
    for (int i = 0; i < list.count; i++) {
        // The raw list values are compared, so a promotion must be passed in its packed form, not
        // as its target square.
        if (list.from[i] != from || list.to[i] != to) continue;
        memcpy(out, list.san[i], SAN_SIZE);
        return true;
    }
    return false;
}

// True only when exactly one legal move fits. With several fits, from and to hold the last of them
// although the result is false, so they count only on true.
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
        // Counts a run of empty squares, written as a digit before the next man or at the end of
        // the rank: a lone white king on the e-file gives "4K3".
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
    // If nothing is written from here on, no castling right is left and the field becomes "-".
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
    // Negative counts are written as 0 and move numbers below 1 as 1.
    if (counts)
        snprintf(o, static_cast<size_t>(FEN_SIZE - (o - out)), " %d %d",
                 r.fifty_count < 0 ? 0 : r.fifty_count, move_number < 1 ? 1 : move_number);
}

void position_key(char out[FEN_SIZE]) {
    position_fen(out, false, 0);
    char* blank = strchr(out, ' ');
    // Cuts the text after the side to move, so the start position ends in "RNBQKBNR w". Castling
    // rights, the en passant square and the counts are not part of the key.
    if (blank != nullptr && blank[1] != 0) blank[2] = 0;
}

// Gives the key that position_key will return once the move has been played, which is what the
// next move is compared with. The key must be taken between making and unmaking the move.
void key_after_move(int8_t from, int8_t to, char out[FEN_SIZE]) {
    keep_generator_state();
    perft_make(from, to);
    position_key(out);
    perft_unmake();
    put_back_generator_state();
}
