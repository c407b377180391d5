// Loading a position string into the board, the piece lists and record 0.
#include "board/position.h"

#include <cstdio>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/search.h"
#include "timecontrol/clock.h"

char xxx[XXX_SIZE];
char gem_xxx[GEM_XXX_SIZE];
int8_t solution_fr, solution_to;
char solution_mark = '!';

int strlcpy(char* dst, const char* src) {
    int n = 0;
    while (n < GEM_XXX_SIZE - 1 && src[n] != 0) {
        dst[n] = src[n];
        n++;
    }
    dst[n] = 0;
    return n;
}

// The code a letter of the board field places, 0 for a character that is
// no man. The variant letters give the ordinary codes.
// clang-format off
static constexpr int8_t letter_code(char c) {
    switch (c) {
        case 'K': case 'U': return 7;
        case 'k': case 'u': return -7;
        case 'Q': return 6;
        case 'q': return -6;
        case 'R': case 'S': return 5;
        case 'r': case 's': return -5;
        case 'B': return 4;
        case 'b': return -4;
        case 'N': case 'H': case 'M': return 3;
        case 'n': case 'h': case 'm': return -3;
        case 'P': return 2;
        case 'p': return -2;
        default: return 0;
    }
}
// clang-format on

static bool ends_field(char c) {
    return c == 0 || c == ' ' || c == '\n' || c == '\r';
}

// Walks the board field of `text` from a8 down to h1. With `place` false
// it only checks the field; with `place` true it also puts the men on `sq`,
// counts the digits in `text` down to '0' and clears the castling flags of
// "S"/"s" rooks on their corners. Returns the index of the character that
// ended the eighth rank, or -1 for a malformed field -- also for a field
// without exactly one king of each side, which generation and evaluation
// cannot take (they read the king's square), for a side with more than 16
// men (the move lists are sized for that) and for a pawn on the first or
// last rank (every variant promotes there; such a pawn would double-step
// from the first rank or stand on the last).
static int walk_board_field(char* text, bool place, int8_t flags[4]) {
    int men_of_kind[15] = {};
    int men_of_side[2] = {};
    int i = 0;
    for (int rank = 8; rank >= 1; rank--) {
        if (text[i] == '/') i++;
        if (text[i] == ' ') i++;
        int file = 1;
        while (text[i] != '/' && text[i] != ' ') {
            if (i > POSITION_LAST_INDEX) return -1;
            char c = text[i];
            if (c >= '1' && c <= '8') {
                file += c - '0';
                if (file > 9) return -1;
                if (place) text[i] = '0';
            } else if (c != '0') {
                int8_t code = letter_code(c);
                if (code == 0 || file > 8) return -1;  // unknown character or a ninth square
                if (++men_of_kind[code + 7] > PILI_MAX_MEN) return -1;
                if (++men_of_side[code > 0 ? 0 : 1] > MAX_MEN_PER_SIDE) return -1;
                if ((code == PAWN || code == -PAWN) && (rank == 1 || rank == 8)) return -1;
                int8_t s = square_of(file, rank);
                if (place) {
                    sq[s] = code;
                    if (c == 'S' && s == H1) flags[0] = 0;
                    if (c == 'S' && s == A1) flags[2] = 0;
                    if (c == 's' && s == H8) flags[1] = 0;
                    if (c == 's' && s == A8) flags[3] = 0;
                }
                file++;
            }
            i++;
        }
        if (i > POSITION_LAST_INDEX) return -1;
    }
    if (men_of_kind[KING + 7] != 1 || men_of_kind[-KING + 7] != 1) return -1;
    return i;
}

// Reads a FEN castling field ("KQkq", "Kq", "-", ...) starting at `i`.
// Returns the index after it, or -1 when the text there is no such field.
static int read_fen_castling(const char* text, int i, int8_t flags[4]) {
    if (text[i] == '-' && ends_field(text[i + 1])) {
        flags[0] = flags[1] = flags[2] = flags[3] = 0;
        return i + 1;
    }
    int8_t listed[4] = {0, 0, 0, 0};
    int start = i;
    for (; !ends_field(text[i]); i++) {
        switch (text[i]) {
            case 'K':
                listed[0] = 1;
                break;
            case 'k':
                listed[1] = 1;
                break;
            case 'Q':
                listed[2] = 1;
                break;
            case 'q':
                listed[3] = 1;
                break;
            default:
                return -1;
        }
    }
    if (i == start) return -1;
    for (int k = 0; k < 4; k++)
        if (!listed[k]) flags[k] = 0;
    return i;
}

// Reads a FEN en-passant field at `i`. The square counts only when a pawn of
// the side to move stands beside the enemy pawn that has just passed it.
// Returns the index after the field, or -1 when there is none.
static int read_fen_ep(const char* text, int i) {
    if (text[i] == '-' && ends_field(text[i + 1])) return i + 1;
    // Each character is read only after the one before it was no string end.
    char f = text[i];
    if (f < 'a' || f > 'h') return -1;
    char r = text[i + 1];
    if (r < '1' || r > '8' || !ends_field(text[i + 2])) return -1;
    int8_t ep = square_of(f - 'a' + 1, r - '0');
    int8_t passer = static_cast<int8_t>(ep - 10 * wh_bl);  // the pawn that passed ep
    int8_t own_pawn = static_cast<int8_t>(PAWN * wh_bl);
    bool right_rank = (wh_bl == 1) ? (r == '6') : (r == '3');
    if (right_rank && sq[passer] == -own_pawn &&
        (sq[passer - 1] == own_pawn || sq[passer + 1] == own_pawn))
        p[0].ep_square = ep;
    return i + 2;
}

// Skips the FEN fields after the side letter (castling, en passant and the
// two move counts), applying the first two. Returns the index after the
// last FEN field, or `side_index` when the text is the program's own form.
static int read_fen_fields(const char* text, int side_index, int8_t flags[4]) {
    int i = side_index + 1;
    if (text[i] != ' ') return side_index;
    int after = read_fen_castling(text, i + 1, flags);
    if (after < 0) return side_index;
    i = after;
    if (text[i] == ' ') {
        after = read_fen_ep(text, i + 1);
        if (after >= 0) i = after;
    }
    for (int counts = 0; counts < 2 && text[i] == ' '; counts++) {
        int j = i + 1;
        while (text[j] >= '0' && text[j] <= '9') j++;
        if (j == i + 1 || !ends_field(text[j])) break;
        i = j;
    }
    return i;
}

// Reads the solution move ("Rd8-d6!", "?" marks a move to avoid) from
// `start` up to index 80. Only a file letter a..h completes a square with
// the digit after it.
static void read_solution(const char* text, int start) {
    char letter = 0;
    int found = 0;
    for (int i = start; i <= POSITION_LAST_INDEX; i++) {
        char c = text[i];
        if (c == 0 || c == '\n' || c == '\r') break;
        if (c == '?') {
            solution_mark = '?';
        } else if (c >= '1' && c <= '8') {
            if (letter >= 'a' && letter <= 'h') {
                int8_t s = square_of(letter - 'a' + 1, c - '0');
                if (found == 0)
                    solution_fr = s;
                else if (found == 1)
                    solution_to = s;
                found++;
            }
        } else if (c == ' ') {
            if (found >= 2) break;
        } else {
            letter = c;
        }
    }
}

// Keeps a castling flag only while its king and rook stand at home.
static void check_castling_against_men() {
    PlyRecord& r = p[0];
    // In wild castling the king may also start on the d-file.
    const bool wild = chess_variant == VARIANT_WILDCASTLE;
    const bool w_king = sq[E1] == KING || (wild && sq[E1 - 1] == KING);
    const bool b_king = sq[E8] == -KING || (wild && sq[E8 - 1] == -KING);
    if (sq[H1] != ROOK || !w_king) r.castle_w_short = 0;
    if (sq[A1] != ROOK || !w_king) r.castle_w_long = 0;
    if (sq[H8] != -ROOK || !b_king) r.castle_b_short = 0;
    if (sq[A8] != -ROOK || !b_king) r.castle_b_long = 0;
}

bool make_array_ply_zero() {
    xxx[XXX_SIZE - 1] = 0;
    if (walk_board_field(xxx, false, nullptr) < 0) {
        printf("\nposition string rejected - position kept\n");
        return false;
    }

    if (discztrace > 0 && fp != nullptr) fprintf(fp, "%s ", xxx);
    strlcpy(gem_xxx, xxx);

    clear_board();

    is_castle_allowed();
    // Working copies in record order: w_short, b_short, w_long, b_long.
    int8_t flags[4] = {p[0].castle_w_short, p[0].castle_b_short, p[0].castle_w_long,
                       p[0].castle_b_long};

    // Fresh root.
    aspiration = ASPIRATION_ROOT_TESTS;
    score_previous_move = 0;
    p[0].ep_square = 0;
    p[0].fifty_count = 0;
    p[0].nullmove_ply = 0;
    mpc = 0;

    int end = walk_board_field(xxx, true, flags);
    int side_index = end + 1;
    char side = xxx[side_index];
    if (side == 'w') {
        wh_bl = 1;
    } else if (side == 'b') {
        wh_bl = -1;
    } else {
        printf(" wh-bl wrong ");
        shop();
        wh_bl = -1;
    }
    intern = wh_bl;

    int solution_start = read_fen_fields(xxx, side_index, flags);
    p[0].castle_w_short = flags[0];
    p[0].castle_b_short = flags[1];
    p[0].castle_w_long = flags[2];
    p[0].castle_b_long = flags[3];
    if (chess_variant != VARIANT_FISCHERANDOM) check_castling_against_men();

    w_materiel[0] = b_materiel[0] = 0;
    sqwk = sqbk = 0;
    for (int s = 21; s <= 98; s++) {
        tabrow[s] = static_cast<uint8_t>(s / 10 - 1);
        tablin[s] = static_cast<uint8_t>(s % 10);
        int8_t code = sq[s];
        if (!is_man(code)) continue;
        if (code > 0)
            w_materiel[0] += men_value[code];
        else
            b_materiel[0] += men_value[-code];
        if (code == KING)
            sqwk = static_cast<int8_t>(s);
        else if (code == -KING)
            sqbk = static_cast<int8_t>(s);
        else
            add_pili(static_cast<int8_t>(s), code);
    }

    if (!xboard) {
        solution_fr = solution_to = 0;
        solution_mark = '!';
        if (side_index <= POSITION_LAST_INDEX) read_solution(xxx, solution_start);
    }

    // Root finish: the root keys, and a game history that starts with this
    // position; the side to move's clock starts now.
    nulstil();
    game_pointer = -1;
    store_hash_for_3xrepeat();
    startmovetime = henttid();
    return true;
}
