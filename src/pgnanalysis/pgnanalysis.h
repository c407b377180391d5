// Error analysis of annotated game records.
//
// An analysing program has written after each move a comment with its score
// and a variation with the line it preferred, together with that line's
// score. For every move we measure how much the player lost against the
// recommended line, list the moves with a small bar chart in the report
// "ThessikListPgnAnalyze.txt" and turn the error per move of each side into
// a performance rating. The board and the search are not used.
//
// The movetext is scanned one character at a time; flags remember what of a
// move, its score and its line has been read, and the first annotated move
// of a game decides which of three orders the annotator uses:
// move-score-line (`msl`), move-line-score (`mls`) or line-score-move (`lsm`).
//
// Today's analysing programs and game servers write two more layouts, which
// a look over the whole game finds before it is scanned: a move, its score
// and a variation that carries its own score ("11. Ba3 {-0.54} (11. Qd1
// {-0.02})"), and "[%eval]" scores without lines, where each move is
// measured by how much it changed the score. These are read move by move,
// each move knowing its side from its move number.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- constants -----------------------------------------------------------

constexpr int FILNAVN_SIZE = 256;
constexpr int PGN_LINE_SIZE = 240;            // a line read holds at most 239 characters
constexpr int PGN_EXAMINED = 121;             // characters of a line that are looked at
constexpr int M2_SIZE = 13;                   // a move token: 12 characters
constexpr int L2_SIZE = 49;                   // a recommended line: 48 characters
constexpr int PGN_DEBUG_ON = 9;               // value of the debug switch after "debug"
constexpr double PGN_SCORE_LIMIT = 20.0;      // scores are limited to +-20 pawns
constexpr double PGN_ERROR_CAP = 3.0;         // errors count at most 3 pawns...
constexpr int32_t KING_CENTRE_NO_CAP = 351;   // ...unless king_centre is this
constexpr double PGN_POSITIONAL_LIMIT = 0.7;  // errors below count as positional
constexpr int PGN_NO_MOVES_COUNT = 999;       // count shown for a side without moves
constexpr int PGN_BAR_SIZE = 15;

// The layout of a game beyond the flags `msl`, `mls` and `lsm`.
constexpr int PGN_LAYOUT_FLAGS = 0;        // one of the three: the flags decide
constexpr int PGN_LAYOUT_SCORED_LINE = 4;  // move {score} (line {score})
constexpr int PGN_LAYOUT_EVAL_STEPS = 5;   // "[%eval]" scores and no lines

inline constexpr char PGN_REPORT_NAME[] = "ThessikListPgnAnalyze.txt";
inline constexpr char PGN_DEBUG_REPORT_NAME[] = "ThessikListPgnAnalyzeDEBUG.txt";

// The error each bar character stands for; the sixth shows "." below it.
inline constexpr double pgn_bar_threshold[PGN_BAR_SIZE] = {
    0.05, 0.1, 0.15, 0.25, 0.4, 0.7, 1.2, 1.8, 2.5, 3.5, 4.6, 5.8, 7.8, 12, 17};
constexpr int PGN_BAR_DOT = 5;

// ---- state ---------------------------------------------------------------

// Per run.
extern char filnavn[FILNAVN_SIZE];  // the file analysed
extern FILE* az;                    // the report
extern int pgn_debug;               // 0, or PGN_DEBUG_ON after the word "debug"

// Per game, reset at its first movetext line.
extern char m2[M2_SIZE];              // last move token, padded to 12 characters
extern char l2[L2_SIZE];              // the recommended line
extern char pgn_move_text[M2_SIZE];   // the move taken up for evaluation
extern char pgn_line_text[L2_SIZE];   // the line shown with an evaluated move
extern char pgn_written[M2_SIZE];     // the move last written to the report
extern double sc2;                    // last score read from a comment, pawns
extern double pgn_line_score;         // score of the recommended line, pawns
extern int movf, scof, linf;          // a move, a score, a line has been read
extern int mfolm, justfm;             // bookkeeping of a move that follows a line
extern int setF;                      // 3 once a move is paired with score and line
extern int msl, mls, lsm;             // the annotation layout of the game
extern int pgn_side;                  // 1 White's move is evaluated next, -1 Black's
extern int pgn_tokens;                // move tokens read in the game
extern int pgn_evaluated;             // a move of the game has been evaluated
extern double pgn_error_sum[2];       // per side (0 White, 1 Black): total error
extern int pgn_error_moves[2];        // evaluated moves
extern double pgn_positional_sum[2];  // total of the errors below 0.7
extern int pgn_positional_moves[2];   // moves with an error below 0.7
extern char pgn_bar_char;             // 'o' and 'x' by turns
extern int pgn_layout;                // PGN_LAYOUT_FLAGS, _SCORED_LINE or _EVAL_STEPS

// ---- functions -----------------------------------------------------------

// The console dialogue: asks for a file name (or a shortcut, or "debug")
// and analyses that file.
void pgnxxx();

// Analyses the games of `file_name` into the report in the current
// directory; `debug` PGN_DEBUG_ON adds the parser's state lines and writes
// the DEBUG report instead. False when a file cannot be opened.
bool pgn_analyze_file(const char* file_name, int debug);

// 1 when the text at `pos` of the current line is a game result ("*",
// "1-0", "0-1" or "1/2"), else 0.
int game_ends(int pos);

// Echoes the line just read on the console.
void debugLineOut();

// The performance rating of an error per move (pawns).
int pgn_rating(double error_per_move);

void reset_pgnanalysis();
