// Error analysis of annotated game records: the dialogue, the line reader,
// the movetext scanner, the evaluation of a move and the report; the look
// over a game that finds the newer layouts, and their move-by-move reader.
#include "pgnanalysis/pgnanalysis.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "console/readfile.h"
#include "engine/input.h"
#include "engine/version.h"
#include "settings/settings.h"

char filnavn[FILNAVN_SIZE];
FILE* az;
int pgn_debug;

char m2[M2_SIZE];
char l2[L2_SIZE];
char pgn_move_text[M2_SIZE];
char pgn_line_text[L2_SIZE];
char pgn_written[M2_SIZE];
double sc2;
double pgn_line_score;
int movf, scof, linf;
int mfolm, justfm;
int setF;
int msl, mls, lsm;
int pgn_side;
int pgn_tokens;
int pgn_evaluated;
double pgn_error_sum[2];
int pgn_error_moves[2];
double pgn_positional_sum[2];
int pgn_positional_moves[2];
char pgn_bar_char;
int pgn_layout;

// The reader: the current line is in `xxx`; `line_pos` is the character
// looked at. Position `line_examined` is the line end, which reads as a
// blank; stepping past it reads the next line.
static FILE* pgn_file;
static int line_pos;
static int line_examined;
static bool file_ended;
static bool in_game;
static bool looking_ahead;  // the look over a game echoes no lines

// The look over a game keeps the reader's place here.
static char saved_line[XXX_SIZE];

// The newer layouts read a game move by move: a move is closed, and
// evaluated when it can be, by the next move or by the end of the game.
static struct {
    bool open;
    int side;      // 1 White, -1 Black
    bool scored;   // the move's score has been read...
    double score;  // ...from White's point of view, pawns
    bool lined;    // a variation with a score has been read for it
    double line_score;
    char line[L2_SIZE];
} scored_move;
static bool evals_only;  // the game's scores are "[%eval]": other comment text is remarks
static bool before_scored;
static double before_score;  // the score before the move: the last move's score
static int number_side;      // side of a move number read without its move, else 0

// The scores a comment gives: the first "[%eval]" and the first plain number.
struct CommentScores {
    bool eval_found;
    double eval;
    bool plain_found;
    double plain;
};

static constexpr int SCORE_RUN_SIZE = 32;
static constexpr int COMMAND_NAME_SIZE = 8;
static_assert(PGN_LINE_SIZE <= XXX_SIZE, "a line is read into xxx");

// Shortcuts of the dialogue for the files used most.
static constexpr struct {
    const char* word;
    const char* file;
} shortcuts[] = {
    {"s", "PGN1GAMEScid.pgn"}, {"1", "PGN1GAMEAr11.pgn"},        {"3", "PGN1GAMEAr30.pgn"},
    {"b", "Ba6Ana30.pgn"},     {"w", "PGN1GAMEWinboard462.txt"}, {"a", "all.pgn"},
    {"2", "force2m.pgn"}};

// ---- reading ---------------------------------------------------------------

static bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

static bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

static bool is_letter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The characters of a score in a comment.
static bool is_score_char(int c) {
    return c == '+' || c == '-' || c == '.' || is_digit(c);
}

// Whether an error reaches a limit. Scores are written in hundredths, and
// their sums in binary fall just short of such limits (0.30 - 0.20 gives
// 0.0999...), so a hair below the limit counts as reaching it.
static bool reaches(double value, double limit) {
    return value >= limit - 1e-9;
}

// A score as printed: the sign steps turn a score of 0 into -0, which
// would print as "-0.00".
static double shown(double score) {
    return score + 0.0;
}

void debugLineOut() {
    printf("\nfgets=%s\n", xxx);
}

// Reads the next line into `xxx`: at most 239 characters, the line end
// included when it fits. The rest of a longer line is dropped, so that it
// is never taken for a line of its own; a zero byte reads as a blank.
static bool read_pgn_line() {
    int n = 0;
    int c;
    bool any = false;
    while ((c = getc(pgn_file)) != EOF) {
        any = true;
        if (n < PGN_LINE_SIZE - 1) xxx[n++] = c == 0 ? ' ' : static_cast<char>(c);
        if (c == '\n') break;
    }
    xxx[n] = 0;
    line_pos = 0;
    line_examined = 0;
    if (!any) {
        file_ended = true;
        return false;
    }
    while (line_examined < n && line_examined < PGN_EXAMINED && xxx[line_examined] != '\n')
        line_examined++;
    if (!looking_ahead) debugLineOut();
    return true;
}

// The character looked at: -1 at the end of the file, a blank at the end of
// the line.
static int cur_char() {
    if (file_ended) return -1;
    if (line_pos >= line_examined) return ' ';
    return static_cast<unsigned char>(xxx[line_pos]);
}

// The character `k` places ahead on the same line (a blank past its end).
static int peek_char(int k) {
    if (file_ended) return -1;
    if (line_pos + k >= line_examined) return ' ';
    return static_cast<unsigned char>(xxx[line_pos + k]);
}

static void advance() {
    if (file_ended) return;
    if (line_pos < line_examined)
        line_pos++;
    else
        read_pgn_line();
}

static void next_line() {
    if (!file_ended) read_pgn_line();
}

// Nothing but blanks before the cursor on its line: a "[" here starts the
// tags of the next game.
static bool at_line_start() {
    for (int i = 0; i < line_pos; i++)
        if (!is_blank(static_cast<unsigned char>(xxx[i]))) return false;
    return true;
}

// No letter or digit right before the cursor: a number here stands alone
// and is no part of a word such as "Nf3".
static bool at_word_start() {
    if (line_pos == 0 || line_pos > line_examined) return true;
    int c = static_cast<unsigned char>(xxx[line_pos - 1]);
    return !is_letter(c) && !is_digit(c);
}

// Numeric annotation glyphs ("$" and digits) and the move-quality marks
// ("!", "?" and their pairs) are no moves: skips one at the cursor.
static bool skip_annotation_glyph() {
    int c = cur_char();
    if (c == '!' || c == '?') {
        advance();
        return true;
    }
    if (c != '$') return false;
    advance();
    while (is_digit(cur_char())) advance();
    return true;
}

int game_ends(int pos) {
    if (file_ended || pos < 0 || pos >= line_examined) return 0;
    const char* text = xxx + pos;
    if (text[0] == '*') return 1;
    if (strncmp(text, "1-0", 3) == 0 || strncmp(text, "0-1", 3) == 0 ||
        strncmp(text, "1/2", 3) == 0)
        return 1;
    return 0;
}

// ---- per-game state --------------------------------------------------------

// Copies `text` into `dst` padded with blanks to 12 characters (longer text
// is cut).
static void set_move_text(char* dst, const char* text) {
    int n = 0;
    for (; n < M2_SIZE - 1 && text[n] != 0; n++) dst[n] = text[n];
    for (; n < M2_SIZE - 1; n++) dst[n] = ' ';
    dst[M2_SIZE - 1] = 0;
}

static void copy_text(char* dst, const char* src, int size) {
    int n = 0;
    for (; n < size - 1 && src[n] != 0; n++) dst[n] = src[n];
    dst[n] = 0;
}

static void reset_game() {
    m2[0] = 0;
    copy_text(l2, "e4.", L2_SIZE);
    pgn_move_text[0] = 0;
    copy_text(pgn_line_text, "e4", L2_SIZE);
    copy_text(pgn_written, ">", M2_SIZE);
    sc2 = -0.2;
    pgn_line_score = 0.2;
    movf = scof = linf = 0;
    mfolm = justfm = 0;
    setF = 0;
    msl = mls = lsm = 0;
    pgn_side = 1;
    pgn_tokens = 0;
    pgn_evaluated = 0;
    for (int s = 0; s < 2; s++) {
        pgn_error_sum[s] = 0;
        pgn_error_moves[s] = 0;
        pgn_positional_sum[s] = 0;
        pgn_positional_moves[s] = 0;
    }
    pgn_bar_char = 'o';
    pgn_layout = PGN_LAYOUT_FLAGS;
    scored_move = {};
    evals_only = false;
    before_scored = false;
    before_score = 0;
    number_side = 0;
}

void reset_pgnanalysis() {
    filnavn[0] = 0;
    az = nullptr;
    pgn_debug = 0;
    pgn_file = nullptr;
    line_pos = line_examined = 0;
    file_ended = false;
    in_game = false;
    looking_ahead = false;
    reset_game();
}

// The parser's state in the debug report.
static void debug_line(const char* label) {
    if (pgn_debug != PGN_DEBUG_ON) return;
    fprintf(az, "%s: movf=%d scof=%d linf=%d mfolm=%d justfm=%d msl=%d lsm=%d", label, movf, scof,
            linf, mfolm, justfm, msl, lsm);
    fprintf(az, " setF=%d mls=%d m2=%s sc2=%2.2f l2=%s\n", setF, mls, m2, shown(sc2), l2);
}

// ---- end of a game ---------------------------------------------------------

// The nudge before the truncation keeps a whole rating whole when the
// error per move lies a hair off its decimal value (0.5 must rate 1105,
// not 1104).
int pgn_rating(double error_per_move) {
    double rating;
    if (!reaches(error_per_move, 0.21))
        rating = 3400 - 6666 * error_per_move;
    else if (!reaches(error_per_move, 0.3225))
        rating = 2933 - 4444 * error_per_move;
    else
        rating = 2216 - 2222 * error_per_move;
    int r = static_cast<int>(rating + 1e-6);
    return r < 0 ? 0 : r;
}

static void write_summary() {
    int moves[2], positional_moves[2];
    double per_move[2], positional_per_move[2];
    for (int s = 0; s < 2; s++) {
        moves[s] = pgn_error_moves[s] > 0 ? pgn_error_moves[s] : PGN_NO_MOVES_COUNT;
        positional_moves[s] =
            pgn_positional_moves[s] > 0 ? pgn_positional_moves[s] : PGN_NO_MOVES_COUNT;
        per_move[s] = pgn_error_sum[s] / moves[s];
        positional_per_move[s] = pgn_positional_sum[s] / positional_moves[s];
    }
    fprintf(az, "\n                               White      Black\n");
    fprintf(az, "Total error                     %3.2f       %3.2f\n", pgn_error_sum[0],
            pgn_error_sum[1]);
    fprintf(az, "Evaluated moves                  %3d        %3d\n", moves[0], moves[1]);
    fprintf(az, "Error/move                     %3.3f      %3.3f\n", per_move[0], per_move[1]);
    // "%4d", not "%4.0d": a precision of 0 would print a rating of 0 as blanks
    fprintf(az, "Performancerating               %4d       %4d\n", pgn_rating(per_move[0]),
            pgn_rating(per_move[1]));
    fprintf(az, " - positional (err<0.70)        %4d       %4d\n\n\n\n",
            pgn_rating(positional_per_move[0]), pgn_rating(positional_per_move[1]));
    printf(" white  error=%.2f      moves=%d    avg=%.3f\n", pgn_error_sum[0], moves[0],
           per_move[0]);
    printf(" black  error=%.2f      moves=%d    avg=%.3f\n", pgn_error_sum[1], moves[1],
           per_move[1]);
}

// Writes a move still pending, the final score and the summary.
static void end_game() {
    in_game = false;
    printf("\n   last move=%s\n\n", m2);
    if (lsm) sc2 = -sc2;
    if (strncmp(pgn_written, m2, M2_SIZE - 1) != 0) {
        fprintf(az, "%s    ", m2);
        if ((linf && scof) || setF == 3) {
            if (pgn_side == -1 && lsm) sc2 = -sc2;
            fprintf(az, "no-score-to-evaluate       %2.2f    %s", shown(sc2), l2);
            scof = 0;
        }
        fprintf(az, "\n");
    }
    if (pgn_side == -1) sc2 = -sc2;
    if (scof) fprintf(az, "                                           %2.2f\n", shown(sc2));
    write_summary();
}

// A result ends the game; what follows it on the line is not read.
static void end_game_at_result() {
    end_game();
    next_line();
}

// A "[" inside a game: the next game's tags have begun. The scan outside
// the games takes the "[" up again.
static void end_game_unexpected() {
    printf("\nUnexpected end of game - a new game seems to start...");
    end_game();
}

// ---- evaluating a move -----------------------------------------------------

// An error counts at least 0 and at most 3 pawns, unless king_centre
// switches the cap off.
static double limit_error(double error) {
    // "<=": equal scores of opposite sign give -0, which would print "-0.00"
    if (error <= 0) return 0;
    if (error > PGN_ERROR_CAP && king_centre != KING_CENTRE_NO_CAP) return PGN_ERROR_CAP;
    return error;
}

// The error of the move in `pgn_move_text`: the recommended line's score
// minus the score of the move played, both from the mover's side.
static double move_error() {
    if (scof == 0 && !pgn_evaluated) sc2 = 0;
    double s = sc2;
    bool white = pgn_side == 1;
    if (mls) pgn_line_score = -pgn_line_score;
    if (white) pgn_line_score = -pgn_line_score;
    double l = pgn_line_score;
    return limit_error(white ? (mls ? s + l : l - s) : (mls ? s - l : -s - l));
}

static void make_bar(double error, char bar[PGN_BAR_SIZE + 1]) {
    for (int i = 0; i < PGN_BAR_SIZE; i++) {
        if (reaches(error, pgn_bar_threshold[i]))
            bar[i] = pgn_bar_char;
        else
            bar[i] = i == PGN_BAR_DOT ? '.' : ' ';
    }
    bar[PGN_BAR_SIZE] = 0;
}

static void count_error(double error) {
    int s = pgn_side == 1 ? 0 : 1;
    pgn_error_sum[s] += error;
    pgn_error_moves[s]++;
    if (!reaches(error, PGN_POSITIONAL_LIMIT)) {
        pgn_positional_sum[s] += error;
        pgn_positional_moves[s]++;
    }
}

// The move with its error, its bar and its line, on the console and in the
// report (under a header before the first move of a game).
static void print_evaluated_move(double error) {
    char bar[PGN_BAR_SIZE + 1];
    make_bar(error, bar);
    double score = shown(pgn_line_score);
    printf(" move=%s    error=%s  %3.2f      score=%3.2f     line=%s \n", pgn_move_text, bar, error,
           score, pgn_line_text);
    if (!pgn_evaluated)
        fprintf(az, "\n                ----- Error --------      Score IF This line was played\n");
    fprintf(az, "%s    %s %2.2f      ", pgn_move_text, bar, error);
    if (score >= 0) fprintf(az, " ");
    fprintf(az, "%2.2f    %s\n", score, pgn_line_text);
}

static void evaluate_move() {
    double error = move_error();
    count_error(error);
    print_evaluated_move(error);
    // The first move of a game shows the opening line; later moves show
    // only the lines paired with them.
    if (!pgn_evaluated) {
        pgn_line_text[0] = 0;
        if (linf == 0) l2[0] = 0;
        pgn_line_score = 0;
    }
    copy_text(pgn_written, pgn_move_text, M2_SIZE);
    setF = 0;
    pgn_side = -pgn_side;
    pgn_bar_char = pgn_bar_char == 'o' ? 'x' : 'o';
    pgn_evaluated = 1;
    debug_line("DEBUG");
    if (game_ends(line_pos)) end_game_at_result();
}

// A move, its score and its line have all been read: they belong together.
static void pairing_rule() {
    if (!(movf && scof && linf == 1)) return;
    copy_text(pgn_move_text, m2, M2_SIZE);
    copy_text(pgn_line_text, l2, L2_SIZE);
    printf(" 3 x 2--->1");
    setF = 3;
    linf = movf = scof = 0;
    pgn_line_score = sc2;
}

// ---- variations ------------------------------------------------------------

// Skips from the `open` bracket at the cursor past its matching `close`,
// counting nested pairs. Returns the pairs left open when the file ends
// first (0 otherwise).
static int skip_nested(int open, int close) {
    int depth = 0;
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        advance();
        if (c == open) depth++;
        if (c == close && --depth == 0) break;
    }
    return depth;
}

// A variation "(-..." is no line: skipped to its matching ")".
static void skip_minus_variation() {
    int parcount = skip_nested('(', ')');
    printf(" parcount=%d ", parcount);
    printf(" right2par--end");
    debug_line("LINEDEBUG");
}

// The line starts with a Black move: the game's first move is paired with
// the opening score and line, and the annotator gives line, score, move.
static void black_line(int number_length) {
    printf("\n black line   ");
    lsm = 1;
    msl = mls = 0;
    justfm = 0;
    linf = movf = scof = 1;
    // The scan takes the "(" up again: the pairing rule runs first, then the
    // line is read anew, its move number counted as before.
    pairing_rule();
    justfm = number_length;
    debug_line("LINEDEBUG");
}

// Only the first line of a game, read after its first move token and
// before any evaluation, can start with Black's reply: a rank 5 to 8 right
// after its move number ("1... e5" against "1. d4").
static bool marks_black_line(char ch) {
    return ch >= '5' && ch <= '8' && lsm == 0 && pgn_tokens == 1 && !pgn_evaluated;
}

// The recommended line, from "(" to ")". The text is gathered aside and
// copied into `l2` at its end, so that `l2` keeps its old text while a
// black line pairs the game's first move.
static void read_variation() {
    if (peek_char(1) == '-') {
        skip_minus_variation();
        return;
    }
    if (!msl && !mls && !lsm && scof == 0) {
        if (movf)
            mls = 1;
        else
            lsm = 1;
    }
    justfm = 0;
    advance();
    char line[L2_SIZE];
    int length = 0;
    bool in_number = true;
    int after_number = 0;
    bool in_comment = false;
    int c;
    for (c = cur_char(); c >= 0 && c != ')'; c = cur_char()) {
        if (c == '{' || c == '}') in_comment = c == '{';
        if (!in_comment && skip_annotation_glyph()) {
            // "1. d4 $1 d5" reads "1. d4 d5"
            int next = cur_char();
            if (length > 0 && line[length - 1] == ' ' && (is_blank(next) || next == ')')) length--;
            continue;
        }
        char ch = is_blank(c) ? ' ' : static_cast<char>(c);
        if (length < L2_SIZE - 1) line[length++] = ch;
        if (in_number && (ch == ' ' || ch == '.' || is_digit(ch))) {
            justfm++;
        } else {
            in_number = false;
            if (after_number++ < 3 && marks_black_line(ch)) black_line(justfm);
        }
        advance();
    }
    line[length] = 0;
    copy_text(l2, line, L2_SIZE);
    if (c < 0) return;  // the file ended inside the line
    advance();
    printf("   line2=%s  \n", l2);
    justfm = 0;
    linf = 1;
    debug_line("LINEDEBUG");
}

// ---- comments --------------------------------------------------------------

// Comments that carry no score: clock and mark comments and the end-of-game
// remarks of repetition, the 50-move rule, insufficient material and
// stalemate.
static bool is_skipped_comment() {
    int c1 = peek_char(1), c2 = peek_char(2);
    if (c1 == '%' || c1 == '?') return true;
    return (c1 == '3' && c2 == '-') || (c1 == '5' && c2 == '0') || (c1 == 'I' && c2 == 'n') ||
           (c1 == 'S' && c2 == 't');
}

static void skip_nested_comment() {
    skip_nested('{', '}');
    printf(" blop-end2");
    debug_line("SCORDEBUG");
}

// Reads the run of signs, dots and digits at the cursor as a number limited
// to +-20 (a run without digits reads as 0). True when the run holds a digit.
static bool read_score_run(double* score) {
    char run[SCORE_RUN_SIZE];
    int length = 0;
    bool digit = false;
    for (int c = cur_char(); is_score_char(c); c = cur_char()) {
        if (length < SCORE_RUN_SIZE - 1) run[length++] = static_cast<char>(c);
        digit = digit || is_digit(c);
        advance();
    }
    run[length] = 0;
    *score = strtod(run, nullptr);
    if (*score > PGN_SCORE_LIMIT) *score = PGN_SCORE_LIMIT;
    if (*score < -PGN_SCORE_LIMIT) *score = -PGN_SCORE_LIMIT;
    return digit;
}

// "+M"/"-M" at the cursor: a mate, read as +-20.
static bool read_mate_mark(double* score) {
    int c = cur_char();
    if ((c != '+' && c != '-') || peek_char(1) != 'M') return false;
    advance();
    advance();
    *score = c == '+' ? PGN_SCORE_LIMIT : -PGN_SCORE_LIMIT;
    return true;
}

// Reads the number that starts at the cursor: "+M"/"-M" (mate) or a run of
// signs, dots and digits, limited to +-20.
static double read_score() {
    double score;
    if (!read_mate_mark(&score)) read_score_run(&score);
    return score;
}

// A command "[%name ...]" inside a comment, as game servers write their
// scores and clocks ("[%eval 0.17]", "[%eval #-3]", "[%clk 0:03:00]"). The
// command is skipped to its "]"; true with the score when it is an eval. A
// mate "#n" reads as +-20, as "+M"/"-M" do. An unclosed command ends at the
// comment's "}" or at the next game's tags.
static bool read_command(double* score) {
    advance();  // past "["
    advance();  // past "%"
    char name[COMMAND_NAME_SIZE];
    int length = 0;
    for (int c = cur_char(); is_letter(c); c = cur_char()) {
        if (length < COMMAND_NAME_SIZE - 1) name[length++] = static_cast<char>(c);
        advance();
    }
    name[length] = 0;
    bool scored = false;
    if (strcmp(name, "eval") == 0) {
        while (cur_char() == ' ' || cur_char() == '\t') advance();
        if (cur_char() == '#') {
            advance();
            double sign = cur_char() == '-' ? -1 : 1;
            if (cur_char() == '-' || cur_char() == '+') advance();
            scored = is_digit(cur_char());
            *score = sign * PGN_SCORE_LIMIT;
        } else {
            scored = read_score_run(score);
        }
    }
    for (int c = cur_char(); c >= 0 && c != '}' && !(c == '[' && at_line_start()); c = cur_char()) {
        advance();
        if (c == ']') break;
    }
    return scored;
}

// What a score means depends on the layout and on what has been read:
// whether it completes a move taken up before, or waits for the pairing.
static void after_score() {
    if (!msl && !mls && !lsm && linf == 0) msl = 1;
    debug_line("SCORDEBUG");
    bool evaluate = false;
    if ((msl || mls) && mfolm == 3) {
        // the score of the move that followed a line: left to the pairing
    } else if (lsm && mfolm == 3 && movf) {
        // line-score-move: the move read after a line is taken up with this score
        copy_text(pgn_move_text, m2, M2_SIZE);
        set_move_text(m2, "mfolm3");
        movf = 0;
        evaluate = true;
    } else if (setF == 3 || pgn_evaluated) {
        printf(" print-blop  x=%d\n", line_pos);
        evaluate = true;
    }
    mfolm = justfm = 0;
    scof = 1;
    if (evaluate) evaluate_move();
}

// The score of a comment has been read: the rest of the comment is skipped.
static void take_comment_score(double score) {
    sc2 = score;
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        advance();
        if (c == '}') break;
    }
    printf(" score-blop=0 - score2=%d\n", static_cast<int>(lround(sc2 * 100)));
    after_score();
}

static void read_comment() {
    if (is_skipped_comment()) {
        skip_nested_comment();
        return;
    }
    advance();  // past "{"
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        if (c == '}') {
            advance();
            debug_line("SCORDEBUG");
            return;  // no score in this comment
        }
        if (c == '(') {
            read_variation();
            continue;
        }
        if (c == '[') {
            double score;
            if (peek_char(1) == '%') {
                if (read_command(&score)) {
                    take_comment_score(score);
                    return;
                }
                continue;
            }
            // An unclosed comment has run into the next game's tags; any
            // other bracket is comment text.
            if (at_line_start()) {
                end_game_unexpected();
                return;
            }
            advance();
            continue;
        }
        if (is_score_char(c)) {
            take_comment_score(read_score());
            return;
        }
        advance();
    }
}

// ---- moves -----------------------------------------------------------------

// A move token: a move number and its move form one token, since a blank
// after a "." does not end it.
static void read_move_token() {
    char token[M2_SIZE];
    int length = 0;
    if (!is_digit(cur_char())) {
        copy_text(token, ".....", M2_SIZE);
        length = 5;
    }
    pgn_tokens++;
    int previous = 0;
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        if (is_blank(c) && previous != '.') break;
        char ch = is_blank(c) ? ' ' : static_cast<char>(c);
        if (length < M2_SIZE - 1) token[length++] = ch;
        previous = ch;
        advance();
    }
    while (length > 0 && (token[length - 1] == '!' || token[length - 1] == '?')) length--;
    token[length] = 0;
    set_move_text(m2, token);
    justfm = movf = 1;
    debug_line("MOVEDEBUG");
}

// A character that starts a move. Unless the token is read, something
// pending is settled first and the scan takes this character up again.
static void at_move_start() {
    if (movf && setF == 3) {
        printf(" print-fil1-mf1  x=%d\n", line_pos);
        evaluate_move();
        return;
    }
    if (movf && setF == 0) {
        // pair the pending move with the last score
        linf = movf = scof = 1;
        return;
    }
    if (justfm == 1 && ((movf && pgn_tokens == 0) || (!movf && pgn_tokens >= 2))) {
        // a move follows a line
        copy_text(pgn_move_text, m2, M2_SIZE);
        set_move_text(m2, "mfolm");
        if ((lsm != 1 && mfolm == 0) || (lsm == 1 && mfolm != 0)) pgn_line_score = -pgn_line_score;
        mfolm = justfm = 3;
        evaluate_move();
        return;
    }
    read_move_token();
}

// ---- the newer layouts -----------------------------------------------------

// A comment of the newer layouts, from "{" past its "}". Besides the
// "[%eval]" commands, a plain score is the first number that stands at the
// start of a word ("{+0.25 - Engine}", "{Score: -0.54/20}"); a run without
// digits ("Mistake.") or a digit inside a word ("Nf3") is no score. The
// comments that carry no score in the older layouts carry none here.
static CommentScores read_comment_scores() {
    CommentScores scores = {};
    if (is_skipped_comment()) {
        skip_nested('{', '}');
        return scores;
    }
    advance();  // past "{"
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        if (c == '}') {
            advance();
            break;
        }
        double score;
        if (c == '[' && peek_char(1) == '%') {
            if (read_command(&score) && !scores.eval_found) {
                scores.eval_found = true;
                scores.eval = score;
            }
            continue;
        }
        if (c == '[' && at_line_start()) break;  // the next game's tags: left to the caller
        if (!scores.plain_found && at_word_start()) {
            if (read_mate_mark(&score) || (is_score_char(c) && read_score_run(&score))) {
                scores.plain_found = true;
                scores.plain = score;
                continue;
            }
            if (is_score_char(c)) continue;  // the run without digits has been passed over
        }
        advance();
    }
    return scores;
}

// The score a move takes from a comment: where the game's scores are
// "[%eval]" commands, only those count.
static bool score_of(const CommentScores& scores, double* score) {
    if (scores.eval_found) {
        *score = scores.eval;
        return true;
    }
    if (evals_only || !scores.plain_found) return false;
    *score = scores.plain;
    return true;
}

// A variation of the newer layouts, from "(" past its matching ")". Its text
// without comments, glyphs and nested variations goes into `text` (48
// characters at most); `scores` gets the first scores of its own comments.
// An unclosed variation ends at the next game's tags.
static void read_scored_variation(char text[L2_SIZE], CommentScores* scores) {
    *scores = {};
    int length = 0;
    int depth = 0;
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        if (c == '[' && at_line_start()) break;
        if (c == '{') {
            CommentScores own = read_comment_scores();
            if (depth > 1) continue;
            if (own.eval_found && !scores->eval_found) {
                scores->eval_found = true;
                scores->eval = own.eval;
            }
            if (own.plain_found && !scores->plain_found) {
                scores->plain_found = true;
                scores->plain = own.plain;
            }
            continue;
        }
        if (depth == 1 && skip_annotation_glyph()) continue;
        advance();
        if (c == '(') depth++;
        if (c == ')' && --depth == 0) break;
        if (depth != 1 || c == '(') continue;
        // blanks are kept single, and none leads the text
        char ch = is_blank(c) ? ' ' : static_cast<char>(c);
        if (ch == ' ' && (length == 0 || text[length - 1] == ' ')) continue;
        if (length < L2_SIZE - 1) text[length++] = ch;
    }
    while (length > 0 && text[length - 1] == ' ') length--;
    text[length] = 0;
}

// A move of the newer layouts. A move number and its move form one token
// ("9... Qg6"); the token ends before a comment, a variation or a glyph. The
// move number tells the side ("9." White, "9..." Black); a move without one
// is the other side's after the move before. A move number without its move
// ("10. {...} Re1") only tells the side of the move that follows.
static void read_scored_move_token() {
    char token[M2_SIZE];
    int length = 0;
    pgn_tokens++;
    int previous = 0;
    for (int c = cur_char(); c >= 0; c = cur_char()) {
        if (is_blank(c) && previous != '.') break;
        if (c == '{' || c == '(' || c == ')' || c == '}' || c == '[' || c == '$' || c == '!' ||
            c == '?')
            break;
        char ch = is_blank(c) ? ' ' : static_cast<char>(c);
        if (length < M2_SIZE - 1) token[length++] = ch;
        previous = ch;
        advance();
    }
    token[length] = 0;
    // A move number is digits and a dot: "0-0" is a castling, not a number.
    int digits = 0;
    while (is_digit(token[digits])) digits++;
    bool numbered = digits > 0 && token[digits] == '.';
    int dots = 0;
    bool move = false;
    for (int i = digits; token[i] != 0; i++) {
        if (token[i] == '.') dots++;
        move = move || (token[i] != '.' && token[i] != ' ');
    }
    char text[M2_SIZE + 5];
    snprintf(text, sizeof text, "%s%s", is_digit(token[0]) ? "" : ".....", token);
    set_move_text(m2, text);
    int side;
    if (numbered)
        side = dots >= 3 ? -1 : 1;
    else if (number_side != 0)
        side = number_side;
    else
        side = scored_move.side == 1 ? -1 : 1;  // side 0 before the first move
    number_side = 0;
    if (numbered && !move) {
        number_side = side;
        return;
    }
    scored_move = {};
    scored_move.open = true;
    scored_move.side = side;
}

// Closes the move read last. With a scored line its error is the line's
// score minus the move's score, and a scored move without a line has the
// error 0; without lines the error is the score before the move minus the
// score after it. Both from the side that moved. A move without a score, or
// without lines and without a score before it, is not evaluated.
static void close_scored_move() {
    if (!scored_move.open) return;
    scored_move.open = false;
    bool known;
    double best;  // the score the best move would have kept
    const char* line = "";
    if (pgn_layout == PGN_LAYOUT_SCORED_LINE) {
        known = scored_move.scored;
        best = scored_move.lined ? scored_move.line_score : scored_move.score;
        if (scored_move.lined) line = scored_move.line;
    } else {
        known = before_scored && scored_move.scored;
        best = before_score;
        before_scored = scored_move.scored;
        before_score = scored_move.score;
    }
    if (!known) return;
    double sign = scored_move.side;
    double error = limit_error(sign * best - sign * scored_move.score);
    pgn_side = scored_move.side;
    pgn_line_score = sign * best;
    copy_text(pgn_move_text, m2, M2_SIZE);
    copy_text(pgn_line_text, line, L2_SIZE);
    count_error(error);
    print_evaluated_move(error);
    copy_text(pgn_written, pgn_move_text, M2_SIZE);
    pgn_bar_char = pgn_bar_char == 'o' ? 'x' : 'o';
    pgn_evaluated = 1;
}

static void end_scored_game() {
    close_scored_move();
    in_game = false;
    printf("\n   last move=%s\n\n", m2);
    write_summary();
}

static void read_scored_comment() {
    CommentScores scores = read_comment_scores();
    double score;
    if (scored_move.open && !scored_move.scored && score_of(scores, &score)) {
        scored_move.scored = true;
        scored_move.score = score;
    }
}

// Only the first variation with a score after a move is its line; without
// lines, variations are passed over. "(-" is no line, as in the older
// layouts.
static void read_scored_line() {
    if (peek_char(1) == '-') {
        skip_nested('(', ')');
        return;
    }
    char text[L2_SIZE];
    CommentScores scores;
    read_scored_variation(text, &scores);
    double score;
    if (pgn_layout != PGN_LAYOUT_SCORED_LINE || !scored_move.open || scored_move.lined ||
        !score_of(scores, &score))
        return;
    scored_move.lined = true;
    scored_move.line_score = score;
    copy_text(scored_move.line, text, L2_SIZE);
}

static void scan_scored_game() {
    if (pgn_layout == PGN_LAYOUT_SCORED_LINE)
        printf("\n layout=move-score-(line score)\n");
    else
        printf("\n layout=scores without lines\n");
    while (in_game) {
        int c = cur_char();
        if (c < 0) {
            end_scored_game();  // the file ended inside the game
        } else if (is_blank(c) || c == ')' || c == '}') {
            advance();
        } else if (c == '{') {
            read_scored_comment();
        } else if (c == '(') {
            read_scored_line();
        } else if (game_ends(line_pos)) {
            end_scored_game();
            next_line();
        } else if (c == '[') {
            printf("\nUnexpected end of game - a new game seems to start...");
            end_scored_game();
        } else if (!skip_annotation_glyph()) {
            close_scored_move();
            read_scored_move_token();
        }
    }
}

// Looks over the game that starts at the cursor, echoing nothing, and puts
// the reader back. The first variation with a score inside makes it a game
// of scored lines; "[%eval]" scores without such a line make it a game of
// scores without lines; otherwise the flags decide as the game is scanned.
// Where the game's scores are "[%eval]", only a variation with an "[%eval]"
// inside counts as scored.
static void look_ahead_layout() {
    long start = ftell(pgn_file);
    if (start < 0) return;  // the file cannot be read again: the flags decide
    memcpy(saved_line, xxx, XXX_SIZE);
    int saved_pos = line_pos, saved_examined = line_examined;
    bool saved_ended = file_ended;
    looking_ahead = true;
    bool eval_seen = false, eval_line = false, plain_line = false;
    char text[L2_SIZE];
    for (int c = cur_char(); c >= 0 && c != '[' && !game_ends(line_pos); c = cur_char()) {
        if (c == '{') {
            eval_seen = read_comment_scores().eval_found || eval_seen;
        } else if (c == '(' && peek_char(1) == '-') {
            skip_nested('(', ')');
        } else if (c == '(') {
            CommentScores scores;
            read_scored_variation(text, &scores);
            eval_seen = eval_seen || scores.eval_found;
            eval_line = eval_line || scores.eval_found;
            plain_line = plain_line || scores.plain_found;
        } else {
            advance();
            if (is_blank(c)) continue;
            // the rest of a token
            for (c = cur_char(); c >= 0 && !is_blank(c) && c != '{' && c != '(' && c != '[';
                 c = cur_char())
                advance();
        }
    }
    looking_ahead = false;
    fseek(pgn_file, start, SEEK_SET);
    clearerr(pgn_file);
    memcpy(xxx, saved_line, XXX_SIZE);
    line_pos = saved_pos;
    line_examined = saved_examined;
    file_ended = saved_ended;
    evals_only = eval_seen;
    if (eval_seen)
        pgn_layout = eval_line ? PGN_LAYOUT_SCORED_LINE : PGN_LAYOUT_EVAL_STEPS;
    else if (plain_line)
        pgn_layout = PGN_LAYOUT_SCORED_LINE;
}

// ---- games -----------------------------------------------------------------

static void scan_game() {
    reset_game();
    in_game = true;
    look_ahead_layout();
    if (pgn_layout != PGN_LAYOUT_FLAGS) {
        scan_scored_game();
        return;
    }
    while (in_game) {
        pairing_rule();
        int c = cur_char();
        if (c < 0) {
            end_game();  // the file ended inside the game
        } else if (is_blank(c)) {
            advance();
        } else if (c == '{') {
            read_comment();
        } else if (c == '(') {
            read_variation();
        } else if (game_ends(line_pos)) {
            end_game_at_result();
        } else if (c == '[') {
            end_game_unexpected();
        } else if (!skip_annotation_glyph()) {
            at_move_start();
        }
    }
}

// Tag lines are copied to the report; anything else starts a game.
static void scan_file() {
    next_line();
    while (!file_ended) {
        int c = cur_char();
        if (is_blank(c)) {
            advance();
        } else if (c == '[') {
            printf("%s", xxx);
            fputs(xxx, az);
            if (strchr(xxx, '\n') == nullptr) fputs("\n", az);
            next_line();
        } else {
            scan_game();
        }
    }
}

bool pgn_analyze_file(const char* file_name, int debug) {
    pgn_debug = debug;
    // Only a regular file ends: a FIFO or a device would be read forever.
    const char* why = nullptr;
    pgn_file = open_regular_file(file_name, why);
    if (pgn_file == nullptr) {
        printf(why != nullptr ? "Bad OPEN of file... (%s)" : "Bad OPEN of file...", why);
        return false;
    }
    const char* report = debug == PGN_DEBUG_ON ? PGN_DEBUG_REPORT_NAME : PGN_REPORT_NAME;
    az = fopen(report, "w");
    if (az == nullptr) {
        printf("\nCannot create %s\n", report);
        fclose(pgn_file);
        pgn_file = nullptr;
        return false;
    }
    line_pos = line_examined = 0;
    file_ended = false;
    xxx[0] = 0;
    scan_file();
    fprintf(az, "\n%31sThessikListPgnAnalyze 1.5 / %s\n", "", THESSIK_AUTHOR);
    fclose(az);
    fclose(pgn_file);
    az = nullptr;
    pgn_file = nullptr;
    return true;
}

// ---- the dialogue ----------------------------------------------------------

void pgnxxx() {
    pgn_debug = 0;
    for (;;) {
        printf("\n\n\n\n");
        printf("Type in a filename [example: ana.pgn]\n");
        printf("(must be in engine folder)\n");
        printf("(debug=turns debugging in file on)\n");
        if (!read_input_word(filnavn, FILNAVN_SIZE)) return;
        if (strcmp(filnavn, "debug") != 0) break;
        pgn_debug = PGN_DEBUG_ON;
        printf("\n\ndebugging in file is on\n");
    }
    for (const auto& s : shortcuts)
        if (strcmp(filnavn, s.word) == 0) {
            copy_text(filnavn, s.file, FILNAVN_SIZE);
            break;
        }
    pgn_analyze_file(filnavn, pgn_debug);
}
