// The strong search's move picker: the moves of a node in stages.
//
//   1. the table move
//   2. good captures and promotions, by exchange value (best first)
//   3. the two killer moves of the ply, then the counter-move of the
//      opponent's last move
//   4. the other quiet moves, by history
//   5. the captures that lose material by the exchange evaluation
//
// The picker takes the generator's list of its ply at once after the
// generation, while the attack tables still describe the node, and values
// the captures then; the quiet moves are valued when their stage begins.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/movegen.h"

// ---- constants -----------------------------------------------------------

enum class PickStage : int8_t {
    TABLE,
    GOOD_CAPTURES,
    KILLER1,
    KILLER2,
    COUNTER,
    QUIETS,
    BAD_CAPTURES,
    DONE
};

// ---- types ---------------------------------------------------------------

struct Picker {
    int8_t fr[MOVE_ROW], to[MOVE_ROW];
    int32_t value[MOVE_ROW];  // exchange value of a capture, history of a quiet move
    bool tactical[MOVE_ROW];  // capture or promotion
    bool taken[MOVE_ROW];
    // value holds the bound of a capture whose exchange waits to be played
    bool see_pending[MOVE_ROW];
    int count;
    int pending_count;
    // the list's indices of its tactical and of its quiet moves, in list order
    int16_t tactical_index[MOVE_ROW], quiet_index[MOVE_ROW];
    int tactical_count, quiet_count;
    // the quiet moves left when their stage begins, best first, and the next
    int16_t quiet_order[MOVE_ROW];
    int quiet_order_count, quiet_order_next;
    PickStage stage;
    bool captures_only;  // quiescence: only the captures and promotions
    int32_t last_value;  // value of the move picker_next returned last
    bool last_tactical;  // whether that move was a capture or promotion
    int8_t table_fr, table_to;
    int8_t killer_fr[2], killer_to[2];
    int8_t counter_fr, counter_to;
};

// ---- state ---------------------------------------------------------------

extern Picker strong_pickers[MAXPLY];
// History of quiet moves by side (0 White, 1 Black), from- and to-square.
extern int32_t strong_history[2][120][120];
extern int8_t strong_killer_fr[MAXPLY][2], strong_killer_to[MAXPLY][2];
// Counter-move by the opponent's moving man (code + 8) and its to-square.
extern int8_t strong_counter_fr[16][120], strong_counter_to[16][120];

// ---- functions -----------------------------------------------------------

// Takes the list just generated at `ply` (castlings through attack are
// dropped), with the table move and the node's killer and counter-moves
// (those noted before, with `refutations_noted`).
void picker_start(Picker& pk, int8_t table_fr, int8_t table_to, bool captures_only,
                  bool refutations_noted = false);

// Notes the node's killer and counter-moves as they stand now, for a
// picker_start after the search has gone on (the table move tried first).
void picker_note_refutations(Picker& pk);

// The table move was tried before the list was taken: it is passed over
// as picker_next would have returned it first.
void picker_skip_table(Picker& pk);

// Whether the list move is a capture or promotion (the picker's tactical
// moves), for the side to move.
bool is_tactical_move(int8_t from, int8_t to);

// The next move in stage order; false when none is left. `stage` tells the
// caller where the move came from.
bool picker_next(Picker& pk, int8_t& from, int8_t& to, PickStage& stage);

// Exchange value of the list move (from, to) for the side to move: what it
// expects to win (negative: to lose). The attack tables must describe the
// position.
int32_t exchange_value(int8_t from, int8_t to);

// A quiet move that raised alpha to beta: killers, counter-move and
// history; the quiet moves tried before it lose history.
void picker_reward(int8_t from, int8_t to, int depth, const int8_t* tried_fr,
                   const int8_t* tried_to, int tried);

// Empties history, killers and counter-moves.
void reset_picker();
