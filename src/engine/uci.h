// The UCI protocol: a second protocol of the command loop, entered when
// "uci" is the first command and kept for the rest of the process. In UCI
// mode standard output carries UCI lines only; the console and diagnostic
// texts of the engine go to /dev/null.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int32_t UCI_HASH_DEFAULT_MB = 24;  // the start-up table
constexpr int32_t UCI_HASH_MAX_MB = 2048;

// The search and evaluation settings a front end may change: UCI's spin
// options, and xboard's option lines of the same names. A value the
// settings file gave outside the range widens it.
enum SpinOption {
    SPIN_DEPTH,
    SPIN_SELECTIVE,
    SPIN_RANDOM,
    SPIN_MOBILITY,
    SPIN_KING_SAFETY,
    SPIN_PAWNS,
    SPIN_OPTIONS
};
struct SpinRange {
    const char* name;
    int32_t min, max;
};
inline constexpr SpinRange spin_ranges[SPIN_OPTIONS] = {
    {"Brute Force Depth", 1, 48},         {"Selective Depth", 0, 5},
    {"Open Random Moves Weight", 0, 100}, {"Mobility Weight", 0, 200},
    {"King Safety Weight", 0, 200},       {"Pawn Structure Weight", 0, 200},
};

// ---- state ---------------------------------------------------------------

extern int uci_mode;    // 1 once "uci" has been the first command
extern int uci_search;  // 1 while the search of a "go" runs

// ---- functions -----------------------------------------------------------

// The UCI command loop: answers "uci" (which the command loop has read),
// then reads commands until the end of input; "quit" ends the process.
void uci_loop();

// Called by the search on every pass of its main loop while uci_search is
// 1. Between root moves and every few thousand nodes it reads the commands
// that wait ("isready" is answered at once, "ponderhit" starts the clock);
// true when the search must end now: after "stop", at the movetime or node
// limit, or when the input has ended under "go infinite" -- but never
// before the root has a score, so that there is a move to play.
bool uci_poll_search();

// The "info" line of the root's line so far: the depth and score of its
// first move (none before a root move is searched to its end), nodes,
// time and the principal variation.
void uci_info_line();

// Reads a move in UCI notation ("e2e4", "e7e8n", castling as the king's
// move, or king takes rook under UCI_Chess960 and in Fischer random)
// against the root list of the current position. False when it is no
// legal move there.
bool uci_read_move(const char* text, int8_t& from, int8_t& to);

// Sends "info string TEXT" to the front end (the other engine texts do not
// reach it in UCI mode).
void uci_info_string(const char* text);
// The UCI text of the root's best move (best_move_fr[0], best_move_to[0]):
// at most 5 characters and a terminating zero.
void uci_best_move_text(char text[8]);

// The text of one "position", "go" or "setoption" command (the words after the command
// word), exposed for the unit tests; the go limits are applied to the
// levels at once.
void uci_position(const char* args);
void uci_go_limits(const char* args);
void uci_setoption(const char* args);

// Restores the start-up values of the module (for tests): not in UCI mode,
// the options at their defaults.
void reset_uci();
