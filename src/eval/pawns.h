// Pawn structure: every pawn scored by itself (blocked, advanced, storming,
// central, attacked, isolated, doubled, weak, backward, passed), plus a
// bonus for two passed pawns far apart. All scores are from White's point
// of view. The per-file counts and the per-square status letters built here
// are read later by the rook and king terms.
#pragma once

#include <cstdint>

#include "eval/square_table.h"

// ---- constants -----------------------------------------------------------

// Status letters in `pawnstatus`, each later one overwriting the earlier.
constexpr char PAWN_NORMAL = 'N';
constexpr char PAWN_ISOLATED = 'I';
constexpr char PAWN_WEAK = 'R';
constexpr char PAWN_PASSED = 'F';

// clang-format off
// Penalty base for a pawn on its first two ranks with its advance square
// occupied; bblockedpawn is the mirror image for Black.
inline constexpr int32_t wblockedpawn[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 1
    0, 12, 16, 20, 24, 24, 20, 16, 12, 0,   // rank 2
    0,  8, 12, 16, 20, 20, 16, 12,  8, 0,   // rank 3
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 4
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 5
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 6
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 7
    0,  0,  0,  0,  0,  0,  0,  0,  0,      // rank 8
};
inline constexpr int32_t bblockedpawn[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 1
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 2
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 3
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 4
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 5
    0,  8, 12, 16, 20, 20, 16, 12,  8, 0,   // rank 6
    0, 12, 16, 20, 24, 24, 20, 16, 12, 0,   // rank 7
    0,  0,  0,  0,  0,  0,  0,  0,  0,      // rank 8
};

// Pawn placement by square; sbauercentrum is the mirror image for Black.
inline constexpr int32_t wbauercentrum[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 1
    0, -6, -6, -6, -6, -6, -6, -6, -6, 0,   // rank 2
    0, -3, -2, -2,  0,  0, -4, -2, -3, 0,   // rank 3
    0,  2,  4, 10, 22, 22,  4,  2, -2, 0,   // rank 4
    0,  6, 10, 16, 27, 27, 13,  8,  4, 0,   // rank 5
    0,  8, 12, 16, 23, 23, 16, 12,  8, 0,   // rank 6
    0,  8, 12, 16, 20, 20, 16, 12,  8, 0,   // rank 7
    0,  0,  0,  0,  0,  0,  0,  0,  0,      // rank 8
};
inline constexpr int32_t sbauercentrum[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,   // rank 1
    0,  8, 12, 16, 20, 20, 16, 12,  8, 0,   // rank 2
    0,  8, 12, 16, 23, 23, 16, 12,  8, 0,   // rank 3
    0,  6, 10, 16, 27, 27, 13,  8,  4, 0,   // rank 4
    0,  2,  4, 10, 22, 22,  4,  2, -2, 0,   // rank 5
    0, -3, -2, -2,  0,  0, -4, -2, -3, 0,   // rank 6
    0, -6, -6, -6, -6, -6, -6, -6, -6, 0,   // rank 7
    0,  0,  0,  0,  0,  0,  0,  0,  0,      // rank 8
};
// clang-format on
static_assert(is_rank_mirror(wblockedpawn, bblockedpawn));
static_assert(is_rank_mirror(wbauercentrum, sbauercentrum));

// ---- state ---------------------------------------------------------------

// Pawns per file 1..8; entries 0 and 9 stay 0 so that the neighbours of the
// a- and h-files read without a test. Rebuilt by every pawn stage.
extern int8_t wbauern[10], sbauern[10];

// Status letter of each pawn's square from the last pawn stage ('N', 'I',
// 'R', 'F'); squares without a pawn keep older letters.
extern char pawnstatus[100];

// Value the next passed pawn of the side being scored receives (80 with a
// queen of that side, else 40; divided by 3 after each passed pawn).
extern int32_t first_pp_value;

// Highest and lowest file holding a passed pawn of the side being scored;
// -99 and 99 when none.
extern int32_t frei1, frei2;

// ---- functions -----------------------------------------------------------

// Score of the white (black) pawn on `square`, of rank and file 1..8, from
// White's point of view. Needs the board, both attack tables, the piece
// lists, `materiel_10_0`, the king squares and `wh_bl`. Writes
// `pawnstatus[square]`; a passed pawn also updates frei1, frei2 and
// first_pp_value.
int32_t wbauerbewertung(int8_t square, int rank, int file);
int32_t sbauerbewertung(int8_t square, int rank, int file);

// Bonus for two passed pawns of the side just scored at least two files
// apart (from frei1, frei2): (d + 1) * 45 for d files between the outer
// ones, plus 300 (d = 2) or 800 (d >= 3) when only kings and pawns are left.
// Positive; the pawn stage subtracts it for Black.
int32_t distant_passer_bonus();

// The pawn stage: counts the pawns per file, scores every white and then
// every black pawn and adds the distant-passer bonuses. Returns the pawn sum
// (unweighted, White's point of view).
int32_t pawn_structure();

// Restores the start-up values of this module's state.
void reset_pawns();
