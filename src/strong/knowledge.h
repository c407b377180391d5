// Ending knowledge of the strong search, added on top of the shared
// evaluation: the king's activity once little material is left, passed
// pawns against the kings, and endings that are hard to win scaled toward
// a draw. The classic search never calls it, so its results stay as they are.
#pragma once

#include <cstdint>

// ---- functions -----------------------------------------------------------

// The shared evaluation `v` (White's point of view) of the position at `ply`
// with the ending knowledge added. Reads the board, the piece lists, the king
// squares, the material at `ply` and `materiel_10_0` of the evaluation just
// made; not the attack tables. A value the shared evaluation has already
// declared drawn, and every variant where a term is not sound, keep `v`.
int32_t with_ending_knowledge(int32_t v);
