// The strong search: a principal-variation alpha-beta search with its own
// move picker and table, beside the engine's classic search.
//
// It plays on the shared board with the shared generator (its legality and
// check detection), the exchange evaluation and the evaluation. Start
// reading at strong_search (iterative deepening with aspiration windows),
// then search_node (the pruning steps in order) and quiescence.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int32_t STRONG_MATE = 30000;        // mate at the root; mate at ply n is 30000 - n
constexpr int32_t STRONG_MATE_BOUND = 29800;  // a score beyond it is a mate score
constexpr int32_t STRONG_INFINITE = 30001;
constexpr int STRONG_MAX_PLY = 46;    // deepest ply of the tree (the per-ply arrays hold 52)
constexpr int STRONG_MAX_DEPTH = 40;  // deepest iteration

// The tuned constants of the pruning rules, in one place, so that a match
// can test each (a zero switch turns its rule off).
struct StrongParams {
    int aspiration;         // first half-width of the root window, from depth 5
    int null_move;          // 1: null-move pruning
    int null_min_depth;     // least depth that tries it
    int lmr;                // 1: late-move reductions
    int futility;           // 1: futility pruning of quiet moves near the leaves
    int futility_margin;    // per ply of depth left
    int reverse_futility;   // 1: a node far above beta returns its static value
    int rfp_margin;         // per ply of depth left
    int late_move_pruning;  // 1: late quiet moves near the leaves are skipped
    int check_extension;    // 1: a node in check is searched a ply deeper
    int qsearch_see;        // 1: quiescence skips captures that lose material
    int delta_margin;       // quiescence: a capture that cannot reach alpha is skipped
    int iir;                // 1: a node without a table move is searched a ply less
    int see_pruning;        // 1: near the leaves captures that lose much are skipped
    int qsearch_table;      // 1: quiescence reads and writes the table
    int razor_margin;       // per ply: a node this far below alpha asks quiescence first; 0 off
    int singular_depth;     // least depth at which a table move may prove singular; 0 off
};

// ---- state ---------------------------------------------------------------

extern StrongParams strong_params;
extern double strong_nodes;                    // nodes of the last search
extern int strong_depth;                       // last iteration completed
extern int8_t strong_pv_fr[], strong_pv_to[];  // principal variation of the last iteration
extern int strong_pv_length;

// ---- functions -----------------------------------------------------------

// Searches the position on the board (set up at ply 0, `wh_bl` to move)
// within the levels in force: best_move_fr[0], best_move_to[0] and the
// root score best_score[0] (White's view), as the classic search leaves
// them. A position without a legal move leaves an empty root list.
void strong_search();

// The built-in parameters, empty tables and history (new game, tests).
void reset_strong();
