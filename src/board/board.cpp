// Board state and the operations that keep the piece lists in step with it.
#include "board/board.h"

#include <cstdio>
#include <cstring>

#include "console/display.h"
#include "search/hash.h"

int8_t sq[120];
int8_t wh_bl = 1;
int8_t intern = 1;
int8_t sqwk, sqbk;
int8_t ply;

int8_t piliwp[PILI_SIZE], piliwn[PILI_SIZE], piliwb[PILI_SIZE], piliwr[PILI_SIZE],
    piliwq[PILI_SIZE];
int8_t pilibp[PILI_SIZE], pilibn[PILI_SIZE], pilibb[PILI_SIZE], pilibr[PILI_SIZE],
    pilibq[PILI_SIZE];

PlyRecord p[MAXPLY];
int32_t w_materiel[MAXPLY], b_materiel[MAXPLY];

static constexpr int32_t compiled_men_value[8] = {0, 0, 100, 300, 320, 500, 1200, 6666};
static constexpr char compiled_men_letter[9] = "P  NBRQK";

int32_t men_value[8] = {0, 0, 100, 300, 320, 500, 1200, 6666};
char men_letter[9] = "P  NBRQK";
int32_t two_kings = 2 * 6666;

uint8_t tabrow[120], tablin[120];

char happens[20] = "...................";

void add_pili(int8_t square, int8_t code) {
    int8_t* list = pili_for(code);
    list[list[PILI_COUNT]] = square;
    list[PILI_COUNT]++;
}

void delete_pili(int8_t square, int8_t code) {
    delete_from_pili(pili_for(code), square);
}

// The index of `square` among the list's entries; -1, reported, when it is
// not there (the lists and the board disagree).
static int pili_index(const int8_t* list, int8_t square) {
    const int count = list[PILI_COUNT] < PILI_MAX_MEN ? list[PILI_COUNT] : PILI_MAX_MEN;
    for (int i = 0; i < count; i++)
        if (list[i] == square) return i;
    printf(" pili-error: square %d not in list of %d", square, list[PILI_CODE]);
    shop();  // the list is left as it is
    happens[6] = 'P';
    return -1;
}

// Removes `square` from the list: the last entry moves into the freed place.
void delete_from_pili(int8_t* list, int8_t square) {
    const int i = pili_index(list, square);
    if (i < 0) return;
    if (list[i + 1] == 0) {
        list[i] = 0;
    } else {
        int last = list[PILI_COUNT] - 1;
        list[i] = list[last];
        list[last] = 0;
    }
    list[PILI_COUNT]--;
}

void change_pili(int8_t from, int8_t to, int8_t code) {
    if (code == KING) {
        sqwk = to;
        return;
    }
    if (code == -KING) {
        sqbk = to;
        return;
    }
    int8_t* list = pili_for(code);
    const int i = pili_index(list, from);
    if (i >= 0) list[i] = to;
}

// The rook's part of castling. Only the forward move (the rook leaves its
// corner) updates the running keys; taking castling back restores the keys
// from the earlier ply's record.
void change_castle_pili(int8_t from, int8_t to, int8_t code) {
    if (from == A1 || from == H1 || from == A8 || from == H8) hashkey_move_man(from, to, code);
    change_pili(from, to, code);
}

void clear_board() {
    for (int s = 0; s < 120; s++) sq[s] = BORDER;
    for (int rank = 1; rank <= 8; rank++)
        for (int file = 1; file <= 8; file++) sq[square_of(file, rank)] = EMPTY;
    int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                         pilibp, pilibn, pilibb, pilibr, pilibq};
    constexpr int8_t codes[10] = {2, 3, 4, 5, 6, -2, -3, -4, -5, -6};
    for (int k = 0; k < 10; k++) {
        std::memset(lists[k], 0, PILI_SIZE);
        lists[k][PILI_CODE] = codes[k];
    }
}

void reset_board() {
    clear_board();
    std::memset(p, 0, sizeof p);
    std::memset(w_materiel, 0, sizeof w_materiel);
    std::memset(b_materiel, 0, sizeof b_materiel);
    std::memcpy(men_value, compiled_men_value, sizeof men_value);
    std::memcpy(men_letter, compiled_men_letter, sizeof men_letter);
    two_kings = 2 * men_value[KING];
    std::memset(tabrow, 0, sizeof tabrow);
    std::memset(tablin, 0, sizeof tablin);
    std::memcpy(happens, "...................", sizeof happens);
    wh_bl = 1;
    intern = 1;
    sqwk = sqbk = 0;
    ply = 0;
}
