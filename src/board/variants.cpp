// Movement descriptors of the men and the chess variants.
#include "board/variants.h"

#include "board/board.h"

uint8_t chess_variant;
int variant;
int var_extinct;

int nightrider_variant, knightmate_variant, chancellor_variant, archbishop_variant,
    knightwazir_variant, knightferz_variant, knightthessik_variant, knightalfil_variant,
    extinct_variant, gridchess_variant, rooksquare_variant, shatranj_variant,
    fischerandom_variant, nocastle_variant, wildcastle_variant;

void is_castle_allowed() {
    int8_t allowed = (chess_variant == 1 || chess_variant == 12 || chess_variant == 14) ? 0 : 1;
    p[0].castle_w_short = allowed;
    p[0].castle_b_short = allowed;
    p[0].castle_w_long = allowed;
    p[0].castle_b_long = allowed;
}
