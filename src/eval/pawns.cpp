// Pawn structure: per-pawn scores and the distant-passer bonus.
#include "eval/pawns.h"

#include <cstring>

int8_t wbauern[10], sbauern[10];
char pawnstatus[100];
int32_t first_pp_value = 0;
int32_t frei1 = -99, frei2 = 99;

int32_t wbauerbewertung(int8_t, int, int) { return 0; }
int32_t sbauerbewertung(int8_t, int, int) { return 0; }
int32_t pawn_structure() { return 0; }

void reset_pawns() {
    std::memset(wbauern, 0, sizeof wbauern);
    std::memset(sbauern, 0, sizeof sbauern);
    std::memset(pawnstatus, 0, sizeof pawnstatus);
    first_pp_value = 0;
    frei1 = -99;
    frei2 = 99;
}
