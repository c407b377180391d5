// Board, piece codes, piece lists and the per-ply position record.
//
// The board is a 10x12 mailbox: a1 = 21, h1 = 28, a8 = 91, h8 = 98. Border
// squares hold 1, empty squares -1, men 2..7 (white) and -2..-7 (black):
// pawn, knight, bishop, rook, queen, king. Kings live in sqwk/sqbk; every
// other man is held exactly once in the piece list of its colour and kind.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int MAXPLY = 52;  // rows of every per-ply array
constexpr int PILI_SIZE = 13;
constexpr int PILI_COUNT = 11;  // element holding the number of entries
constexpr int PILI_CODE = 12;   // element holding the list's piece code
constexpr int PILI_MAX_MEN = 10;

constexpr int8_t BORDER = 1;
constexpr int8_t EMPTY = -1;
constexpr int8_t PAWN = 2, KNIGHT = 3, BISHOP = 4, ROOK = 5, QUEEN = 6, KING = 7;

constexpr int8_t A1 = 21, E1 = 25, H1 = 28, A8 = 91, E8 = 95, H8 = 98;

// A code is a man exactly when code + 1, taken as an unsigned byte, exceeds 2.
constexpr bool is_man(int8_t code) {
    return static_cast<uint8_t>(code + 1) > 2;
}
constexpr bool is_white_man(int8_t code) {
    return code > 1;
}
constexpr bool is_black_man(int8_t code) {
    return code < -1;
}
// Coordinate characters of a board square ('a'..'h', '1'..'8').
constexpr char file_letter(int8_t square) {
    return static_cast<char>('a' - 1 + square % 10);
}
constexpr char rank_digit(int8_t square) {
    return static_cast<char>('0' - 1 + square / 10);
}
constexpr int8_t square_of(int file, int rank) {
    return static_cast<int8_t>(10 * (rank + 1) + file);
}

// ---- types ---------------------------------------------------------------

struct PlyRecord {
    int8_t castle_w_short;
    int8_t castle_b_short;
    int8_t castle_w_long;
    int8_t castle_b_long;
    int8_t ep_square;
    int8_t fifty_count;
    uint32_t idx;
    uint32_t idx2;
    uint32_t id;
    int8_t nullmove_ply;
};

// ---- state ---------------------------------------------------------------

extern int8_t sq[120];
extern int8_t wh_bl;   // 1 white to move, -1 black to move
extern int8_t intern;  // the colour the engine computes for
extern int8_t sqwk, sqbk;
extern int8_t ply;

extern int8_t piliwp[PILI_SIZE], piliwn[PILI_SIZE], piliwb[PILI_SIZE], piliwr[PILI_SIZE],
    piliwq[PILI_SIZE];
extern int8_t pilibp[PILI_SIZE], pilibn[PILI_SIZE], pilibb[PILI_SIZE], pilibr[PILI_SIZE],
    pilibq[PILI_SIZE];

extern PlyRecord p[MAXPLY];
extern int32_t w_materiel[MAXPLY], b_materiel[MAXPLY];

extern int32_t men_value[8];  // by absolute piece code; 0 and 1 unused
extern char men_letter[9];    // "P  NBRQK": pawn at 0, knight..king at 3..7
extern int32_t two_kings;     // twice the king's value

extern uint8_t tabrow[120], tablin[120];  // rank 1..8 and file 1..8 of a square

// The moves a king needs from square a to square b.
inline int square_distance(int a, int b) {
    const int df = tablin[a] > tablin[b] ? tablin[a] - tablin[b] : tablin[b] - tablin[a];
    const int dr = tabrow[a] > tabrow[b] ? tabrow[a] - tabrow[b] : tabrow[b] - tabrow[a];
    return df > dr ? df : dr;
}

// Marker string of unusual events: fixed code paths write a fixed character
// at a fixed position; displays print it, nothing decides by it.
extern char happens[20];

// ---- functions -----------------------------------------------------------

void add_pili(int8_t square, int8_t code);
void delete_pili(int8_t square, int8_t code);
void delete_from_pili(int8_t* list, int8_t square);
void change_pili(int8_t from, int8_t to, int8_t code);
void change_castle_pili(int8_t from, int8_t to, int8_t code);

// The piece lists by piece code + 7; codes of no list (kings, 0, +-1) give
// the queens' list of the colour `code > 1` names.
inline constexpr int8_t* pili_by_code[15] = {pilibq, pilibq, pilibr, pilibb, pilibn,
                                             pilibp, pilibq, pilibq, pilibq, piliwp,
                                             piliwn, piliwb, piliwr, piliwq, piliwq};

// The same for every byte a code can be, so that no range test is needed.
struct PiliByByte {
    int8_t* at[256];
    constexpr PiliByByte() : at{} {
        for (int b = 0; b < 256; b++) {
            const int code = b < 128 ? b : b - 256;
            at[b] = code >= -7 && code <= 7 ? pili_by_code[code + 7] : code > 1 ? piliwq : pilibq;
        }
    }
};
inline constexpr PiliByByte PILI_BY_BYTE{};

// The piece list that holds men of `code` (never a king). A table read, not
// a switch: the ordering pass asks for lists of changing kinds in its loops,
// where a jump table's target is often mispredicted.
inline int8_t* pili_for(int8_t code) {
    return PILI_BY_BYTE.at[static_cast<uint8_t>(code)];
}

// Empties the board inside its border and clears the ten piece lists.
void clear_board();

// Restores the start-up values of this module's state: empty board with
// border, cleared lists and records, compiled-in values and letters.
void reset_board();
