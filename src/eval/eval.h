// The static evaluation: one score for the position at `ply`, always from
// White's point of view, built as a fixed chain of terms. After every stage
// the running value is kept in a breakdown variable (vurd_*), so that the
// print-out can show what each term contributed.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

// Material of both sides without kings at the built-in piece values; a
// tenth of it is one step of the material phase.
constexpr int32_t startmateriel = 8120;
constexpr int32_t EMPTY_EVAL_SLOT = 22222;  // an evaluation-cache slot holding nothing

// ---- state ---------------------------------------------------------------

// Material phase: 10 full material .. 0 bare kings. Written by every full
// evaluation (and by the search when it enters a ply).
extern int32_t materiel_10_0;
extern int32_t w_insufmat, b_insufmat;  // 1: that side cannot win by material
extern int32_t wkingsaf, bkingsaf;      // king shelter of White and Black
extern int32_t vbonus;                  // the two late bonuses together
extern int32_t check3;                  // 1 when the check-sequence halving applied

// Running value after each stage (see vurdering).
extern int32_t vurd_a, vurd_a2, vurd_b, vurd_c, vurd_f, vurd_d, vurd_e, vurd_e2, vurd_f2, vurd_h,
    vurd_g, vurd_g2, vurd_i, vurd_j;

extern int32_t v_old;                   // the value of the last call that computed one
extern double tv_nodes_old;             // node count of that call; -1 at start-up
extern int32_t count_here1;             // answers given by the node memo
extern int32_t maxpawn;                 // largest weighted pawn term seen since start-up
extern int32_t pins_unco;               // the weighted pins and cover term
extern int32_t m100;                    // the phase the activity terms were computed with
extern int32_t vrp1, vrp2, vrp3, vrp4;  // rook term of the first two rooks of each side

// ---- functions -----------------------------------------------------------

// Score of the position at `ply`. Needs the piece lists, material, king
// squares, the per-ply record and both attack tables of the position, and
// `mobilitet`/`king_in_check` up to `ply`. Of the position it changes only
// the order of the first two entries of each queen list.
int32_t vurdering();
// The leaf value of the search: the evaluation cache, then the correction
// for the exchange pending on the move just made. Only at `ply` >= 1.
int32_t vurdering2();
// Evaluates the position afresh and prints the breakdown on one line.
void show_delvurderinger();
// " mate in %d" for a mate score, " score: %d" otherwise.
void print_vurdering(int32_t score);

// Restores the start-up values of the evaluation's state.
void reset_eval();
