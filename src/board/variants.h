// Movement descriptors of the men and the chess variants.
#pragma once

#include <cstdint>

// ---- state ---------------------------------------------------------------

extern uint8_t chess_variant;  // variant code in force, 0 = orthodox chess
extern int variant;            // 1 while a fairy variant is in force
extern int var_extinct;        // 1 when extinction chess was selected

// Variant requests read from the settings file; nonzero = requested.
extern int nightrider_variant, knightmate_variant, chancellor_variant, archbishop_variant,
    knightwazir_variant, knightferz_variant, knightthessik_variant, knightalfil_variant,
    extinct_variant, gridchess_variant, rooksquare_variant, shatranj_variant,
    fischerandom_variant, nocastle_variant, wildcastle_variant;

// ---- functions -----------------------------------------------------------

// Sets the four castling flags of record 0: none in the variants without
// castling (codes 1, 12 and 14), all four otherwise.
void is_castle_allowed();
