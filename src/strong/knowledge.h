// Knowledge of the strong search, added on top of the shared evaluation: in
// the middlegame the threatened men of each side; in the ending the king's activity,
// passed pawns against the kings, and endings that are hard to win scaled
// toward a draw; values by man and square and for passed pawns fitted to game
// results. The classic search never calls it, so its results stay as they are.
#pragma once

#include <cstdint>

// ---- functions -----------------------------------------------------------

// The shared evaluation `v` (White's point of view) of the position at `ply`
// with the ending knowledge added. Reads the board, the piece lists, the king
// squares, the material at `ply` and `materiel_10_0` of the evaluation just
// made; not the attack tables. A value the shared evaluation has already
// declared drawn, and every variant where a term is not sound, keep `v`.
int32_t with_ending_knowledge(int32_t v);

// The middlegame term on `v`: each side's men attacked by a cheaper enemy
// man or attacked and undefended. Reads the board, the piece lists and both
// attack tables, which the strong search has filled for every node it
// evaluates. Same exceptions as above.
int32_t with_middlegame_knowledge(int32_t v);

// The fitted values of each man by its square and of passed pawns by rank,
// the side to move's tempo and a scale of the shared evaluation's late
// bonuses, middlegame and ending blended by the material on the board.
// Reads the board's piece lists, king squares, the side to move, the
// material at `ply` and `vbonus` / `check3` of the evaluation just made
// (`v` must be that evaluation's value, as in the strong search). On only where
// the men are the orthodox ones (orthodox chess and its castling variants):
// the values were fitted to orthodox games, and other men or rules change
// what a square is worth.
int32_t with_fitted_values(int32_t v);

// The fitted tables' terms of one man (`code` signed by its colour) on
// `square`: White's minus Black's, middlegame and ending (0 for a code the
// tables do not hold).
void fitted_terms(int8_t code, int8_t square, int32_t& middlegame, int32_t& ending);
// The sums of those terms over the men on the board, worked out afresh.
void fitted_sums(int32_t& middlegame, int32_t& ending);

// All three: what the strong search adds to the shared evaluation.
int32_t with_strong_knowledge(int32_t v);
