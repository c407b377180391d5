// Error analysis of annotated game records: the dialogue, the line reader,
// the movetext scanner, the evaluation of a move and the report.
#include "pgnanalysis/pgnanalysis.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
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

// The reader: the current line is in `xxx`; `line_pos` is the character
// looked at. Position `line_examined` is the line end, which reads as a
// blank; stepping past it reads the next line.
static FILE* pgn_file;
static int line_pos;
static int line_examined;
static bool file_ended;
static bool in_game;

static constexpr int SCORE_RUN_SIZE = 32;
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
    debugLineOut();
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
}

void reset_pgnanalysis() {
    filnavn[0] = 0;
    az = nullptr;
    pgn_debug = 0;
    pgn_file = nullptr;
    line_pos = line_examined = 0;
    file_ended = false;
    in_game = false;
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

// The error of the move in `pgn_move_text`: the recommended line's score
// minus the score of the move played, both from the mover's side.
static double move_error() {
    if (scof == 0 && !pgn_evaluated) sc2 = 0;
    double s = sc2;
    bool white = pgn_side == 1;
    if (mls) pgn_line_score = -pgn_line_score;
    if (white) pgn_line_score = -pgn_line_score;
    double l = pgn_line_score;
    double error = white ? (mls ? s + l : l - s) : (mls ? s - l : -s - l);
    // "<=": equal scores of opposite sign give -0, which would print "-0.00"
    if (error <= 0) error = 0;
    if (error > PGN_ERROR_CAP && king_centre != KING_CENTRE_NO_CAP) error = PGN_ERROR_CAP;
    return error;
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
    int c;
    for (c = cur_char(); c >= 0 && c != ')'; c = cur_char()) {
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

// Reads the number that starts at the cursor: "+M"/"-M" (mate) or a run of
// signs, dots and digits, limited to +-20.
static double read_score() {
    int c = cur_char();
    if ((c == '+' || c == '-') && peek_char(1) == 'M') {
        advance();
        advance();
        return c == '+' ? PGN_SCORE_LIMIT : -PGN_SCORE_LIMIT;
    }
    char run[SCORE_RUN_SIZE];
    int length = 0;
    for (; is_score_char(c); c = cur_char()) {
        if (length < SCORE_RUN_SIZE - 1) run[length++] = static_cast<char>(c);
        advance();
    }
    run[length] = 0;
    double score = strtod(run, nullptr);  // a run without digits reads as 0
    if (score > PGN_SCORE_LIMIT) score = PGN_SCORE_LIMIT;
    if (score < -PGN_SCORE_LIMIT) score = -PGN_SCORE_LIMIT;
    return score;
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
            end_game_unexpected();
            return;
        }
        if (is_score_char(c)) {
            sc2 = read_score();
            for (c = cur_char(); c >= 0; c = cur_char()) {
                advance();
                if (c == '}') break;
            }
            printf(" score-blop=0 - score2=%d\n", static_cast<int>(lround(sc2 * 100)));
            after_score();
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

// ---- games -----------------------------------------------------------------

static void scan_game() {
    reset_game();
    in_game = true;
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
        } else {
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
    pgn_file = fopen(file_name, "r");
    if (pgn_file == nullptr) {
        printf("Bad OPEN of file...");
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
