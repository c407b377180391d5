// The PGN record of the games played.
#include "record/pgn_record.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/board.h"
#include "board/variants.h"
#include "engine/version.h"
#include "eval/endgame.h"
#include "record/san.h"
#include "search/driver.h"
#include "search/search.h"
#include "timecontrol/clock.h"

int pgn_games_written = 0;

namespace {

constexpr int COMMENT_SIZE = 24;
constexpr int NAME_SIZE = 64;
constexpr int REASON_SIZE = 128;

// The game being noted.
int noted_moves = 0;  // half-moves noted; 0 = no game yet
char start_fen[FEN_SIZE];
char start_key[FEN_SIZE];
int start_move_number = 1;
bool black_starts = false;
char san[PGN_GAME_MOVES][SAN_SIZE];
char comment[PGN_GAME_MOVES][COMMENT_SIZE];
bool by_engine[PGN_GAME_MOVES];
// The position key after each move, for the continuation
// test and the repetition count.
char fen_after[PGN_GAME_MOVES][FEN_SIZE];
char date[16];
uint8_t game_variant = VARIANT_ORTHODOX;

char opponent[NAME_SIZE] = "";
char given_result[8] = "";
char given_reason[REASON_SIZE] = "";

constexpr char ORTHODOX_START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The variant's name as the front ends know it ("variant NAME"); nullptr
// for orthodox chess.
struct VariantTag {
    uint8_t code;
    const char* name;
};
// clang-format off
constexpr VariantTag variant_tags[] = {
    {VARIANT_KNIGHTMATE, "knightmate"},     {VARIANT_SHATRANJ, "shatranj"},
    {VARIANT_FISCHERANDOM, "fischerandom"}, {VARIANT_NOCASTLE, "nocastle"},
    {VARIANT_WILDCASTLE, "wildcastle"},     {VARIANT_NIGHTRIDER, "nightrider"},
    {VARIANT_CHANCELLOR, "chancellor"},     {VARIANT_ARCHBISHOP, "archbishop"},
    {VARIANT_KNIGHTWAZIR, "knightwazir"},   {VARIANT_KNIGHTFERZ, "knightferz"},
    {VARIANT_KNIGHTTHESSIK, "knightthessik"}, {VARIANT_KNIGHTALFIL, "knightalfil"},
    {VARIANT_GRIDCHESS, "grid"},            {VARIANT_ROOKSQUARE, "rooksquare"},
    {VARIANT_EXTINCT, "extinction"},        {VARIANT_PAWNFREEZE, "pawnfreeze"},
};
// clang-format on

const char* variant_tag(uint8_t code) {
    if (code == VARIANT_ORTHODOX) return nullptr;
    for (const VariantTag& t : variant_tags)
        if (t.code == code) return t.name;
    return "fairy";
}

void time_control(char* out, size_t size);
char control[32];

void start_noting(const char* key_now) {
    time_control(control, sizeof control);
    noted_moves = 0;
    strcpy(start_key, key_now);
    position_fen(start_fen, true, 1);
    black_starts = wh_bl < 0;
    start_move_number = 1;
    game_variant = chess_variant;
    const time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y.%m.%d", localtime(&now));
    given_result[0] = given_reason[0] = 0;
}

// The number of moves of the noted game after which the position on the
// board stands, or -1 when the board shows none of its positions.
int continuation(const char* fen_now) {
    if (noted_moves == 0) return -1;
    for (int k = noted_moves; k >= 1; k--)
        if (strcmp(fen_after[k - 1], fen_now) == 0) return k;
    return strcmp(start_key, fen_now) == 0 ? 0 : -1;
}

// Score and depth as xboard writes them: "+0.35/7", a mate as "+#3/9".
void score_comment(char out[COMMENT_SIZE]) {
    // the mover's view: the move is about to be played by the side to move
    const int32_t score = wh_bl < 0 ? -best_score[0] : best_score[0];
    const int32_t size = score < 0 ? -score : score;
    const char sign = score < 0 ? '-' : '+';
    if (size > 29900 && size <= 30002) {
        const int moves = (30000 - size + 1) / 2;
        snprintf(out, COMMENT_SIZE, "%c#%d/%d", sign, moves < 1 ? 1 : moves, it_out);
    } else {
        snprintf(out, COMMENT_SIZE, "%c%d.%02d/%d", sign, size / 100, size % 100, it_out);
    }
}

void note_move(int8_t from, int8_t to, bool engine, const char* note) {
    // The game has its result (a resignation, or a front end's result that
    // came during the search): a move made after it is no move of the game.
    if (given_result[0] != 0 && noted_moves > 0) return;
    char key_now[FEN_SIZE];
    position_key(key_now);
    int at = continuation(key_now);
    if (at < 0) {
        // A game of its own: the old one, if any, is written as it stands.
        if (noted_moves > 0) pgn_finish_game();
        start_noting(key_now);
        at = 0;
    }
    if (at >= PGN_GAME_MOVES) return;
    char text[SAN_SIZE];
    if (!move_to_san(from, to, text)) return;  // no move of the position
    // A UCI front end sends the engine's own move back as a move of the
    // game: the engine's note, with its score, stays.
    if (!engine && at < noted_moves && by_engine[at] && strcmp(san[at], text) == 0) {
        noted_moves = at + 1;
        return;
    }
    strcpy(san[at], text);
    snprintf(comment[at], COMMENT_SIZE, "%s", note);
    by_engine[at] = engine;
    noted_moves = at + 1;
    // The position after the move, for the next move's continuation test.
    key_after_move(from, to, fen_after[at]);
}

// ---- the result ------------------------------------------------------------

// The result the position on the board shows when it is the last one of
// the game: mate, stalemate or a draw by rule; "*" otherwise.
void result_of_position(char result[8], char reason[REASON_SIZE]) {
    strcpy(result, "*");
    reason[0] = 0;
    char key_now[FEN_SIZE];
    position_key(key_now);
    if (strcmp(key_now, fen_after[noted_moves - 1]) != 0) return;
    static SanList replies;
    if (!list_san_moves(replies)) return;
    const bool white_to_move = wh_bl > 0;
    if (replies.count == 0 && replies.in_check) {
        strcpy(result, white_to_move ? "0-1" : "1-0");
        strcpy(reason, white_to_move ? "Black mates" : "White mates");
        return;
    }
    if (replies.count == 0) {
        strcpy(result, "1/2-1/2");
        strcpy(reason, "Stalemate");
        return;
    }
    int seen = strcmp(start_key, key_now) == 0 ? 1 : 0;
    for (int k = 0; k < noted_moves; k++)
        if (strcmp(fen_after[k], key_now) == 0) seen++;
    const char* draw = nullptr;
    if (variant == 0 && dead_draw() == 1)
        draw = "Insufficient material";
    else if (seen >= 3)
        draw = "Draw by repetition";
    else if (p[0].fifty_count >= 100)
        draw = "Draw by fifty-move rule";
    if (draw != nullptr) {
        strcpy(result, "1/2-1/2");
        snprintf(reason, REASON_SIZE, "%s", draw);
    }
}

// The last "level" as it was given, and the levels it set.
struct LevelText {
    bool given = false;
    int moves = 0, seconds = 0, increment = 0;
    int32_t moves_inxmin = 0, min_forxmoves = 0, Fischerstartmin = 0, Fischersecmove = 0,
            gameinxmin = 0;
};
LevelText level_text;

bool level_in_force() {
    const LevelText& l = level_text;
    return l.given && l.moves_inxmin == moves_inxmin && l.min_forxmoves == min_forxmoves &&
           l.Fischerstartmin == Fischerstartmin && l.Fischersecmove == Fischersecmove &&
           l.gameinxmin == gameinxmin && seconds_per_move == 0;
}

// The time-control tag of the level in force when the game began.
void time_control(char* out, size_t size) {
    if (level_in_force()) {
        const LevelText& l = level_text;
        if (l.moves > 0)
            snprintf(out, size, "%d/%d", l.moves, l.seconds);
        else if (l.increment > 0)
            snprintf(out, size, "%d+%d", l.seconds, l.increment);
        else
            snprintf(out, size, "%d", l.seconds);
        return;
    }
    if (seconds_per_move > 0)
        snprintf(out, size, "1/%d", seconds_per_move);
    else if (moves_inxmin > 0)
        snprintf(out, size, "%d/%d", moves_inxmin, 60 * min_forxmoves);
    else if (Fischerstartmin > 0 || Fischersecmove > 0)
        snprintf(out, size, "%d+%d", 60 * Fischerstartmin, Fischersecmove);
    else if (gameinxmin > 0)
        snprintf(out, size, "%d", 60 * gameinxmin);
    else
        snprintf(out, size, "-");  // fixed depth or mate search: no clock
}

// PGN text is kept within 80 columns.
struct LineWriter {
    FILE* file;
    int column = 0;
    void word(const char* text) {
        const int n = static_cast<int>(strlen(text));
        if (column > 0 && column + 1 + n > 79) {
            fputc('\n', file);
            column = 0;
        } else if (column > 0) {
            fputc(' ', file);
            column++;
        }
        fputs(text, file);
        column += n;
    }
};

void write_tag(FILE* f, const char* name, const char* value) {
    fprintf(f, "[%s \"", name);
    for (const char* c = value; *c != 0; c++) {
        if (*c == '"' || *c == '\\') fputc('\\', f);
        fputc(*c, f);
    }
    fprintf(f, "\"]\n");
}

}  // namespace

// ---- functions ---------------------------------------------------------------

void pgn_note_opponent_move(int8_t from, int8_t to) {
    note_move(from, to, false, "");
}

void pgn_note_engine_move(int8_t from, int8_t to, bool book) {
    char text[COMMENT_SIZE];
    if (book)
        snprintf(text, sizeof text, "book");
    else
        score_comment(text);
    note_move(from, to, true, text);
}

void pgn_note_result(const char* result, const char* reason) {
    snprintf(given_result, sizeof given_result, "%s", result);
    snprintf(given_reason, sizeof given_reason, "%s", reason);
}

void pgn_note_result_line(const char* args) {
    char result[8] = "";
    if (sscanf(args, " %7s", result) != 1) return;
    if (strcmp(result, "1-0") != 0 && strcmp(result, "0-1") != 0 &&
        strcmp(result, "1/2-1/2") != 0 && strcmp(result, "*") != 0)
        return;
    char reason[REASON_SIZE] = "";
    const char* open = strchr(args, '{');
    if (open != nullptr) {
        const char* close = strchr(open, '}');
        const size_t n =
            close != nullptr ? static_cast<size_t>(close - open - 1) : strlen(open + 1);
        snprintf(reason, sizeof reason, "%.*s", static_cast<int>(n), open + 1);
    }
    pgn_note_result(result, reason);
}

void pgn_note_level(const char* args) {
    int moves = 0, minutes = 0, seconds = 0, increment = 0;
    char base[32] = "";
    if (sscanf(args, " %d %31s %d", &moves, base, &increment) < 2) return;
    if (sscanf(base, "%d:%d", &minutes, &seconds) < 1) return;
    if (moves < 0 || minutes < 0 || seconds < 0 || increment < 0) return;
    if (minutes > 100000) minutes = 100000;
    level_text.given = true;
    level_text.moves = moves;
    level_text.seconds = 60 * minutes + seconds;
    level_text.increment = increment;
    level_text.moves_inxmin = moves_inxmin;
    level_text.min_forxmoves = min_forxmoves;
    level_text.Fischerstartmin = Fischerstartmin;
    level_text.Fischersecmove = Fischersecmove;
    level_text.gameinxmin = gameinxmin;
}

void pgn_note_opponent_name(const char* name) {
    while (*name == ' ') name++;
    snprintf(opponent, sizeof opponent, "%s", name);
    const size_t n = strcspn(opponent, "\r\n");
    opponent[n] = 0;
}

void pgn_finish_game() {
    if (noted_moves == 0) return;
    char result[8], reason[REASON_SIZE];
    if (given_result[0] != 0) {
        strcpy(result, given_result);
        strcpy(reason, given_reason);
    } else {
        result_of_position(result, reason);
    }
    FILE* f = fopen(PGN_FILE_NAME, "a");
    if (f == nullptr) {
        printf("\ncannot write %s\n", PGN_FILE_NAME);
        noted_moves = 0;
        return;
    }
    bool engine_white = false, engine_black = false;
    for (int i = 0; i < noted_moves; i++) {
        if (!by_engine[i]) continue;
        const bool white_move = (i % 2 == 0) != black_starts;
        (white_move ? engine_white : engine_black) = true;
    }
    char engine_name[48];
    snprintf(engine_name, sizeof engine_name, "Thessik %s", THESSIK_VERSION);
    const char* other = opponent[0] != 0 ? opponent : "?";
    char site[64] = "?";
    if (gethostname(site, sizeof site - 1) != 0) strcpy(site, "?");
    site[sizeof site - 1] = 0;
    char round[16];
    snprintf(round, sizeof round, "%d", pgn_games_written + 1);

    write_tag(f, "Event", "Thessik game");
    write_tag(f, "Site", site);
    write_tag(f, "Date", date);
    write_tag(f, "Round", round);
    write_tag(f, "White", engine_white ? engine_name : other);
    write_tag(f, "Black", engine_black ? engine_name : other);
    write_tag(f, "Result", result);
    const char* name = variant_tag(game_variant);
    if (name != nullptr) write_tag(f, "Variant", name);
    if (strcmp(start_fen, ORTHODOX_START) != 0 || name != nullptr) {
        write_tag(f, "SetUp", "1");
        write_tag(f, "FEN", start_fen);
    }
    write_tag(f, "TimeControl", control);
    fputc('\n', f);

    LineWriter out{f};
    bool after_comment = false;
    for (int i = 0; i < noted_moves; i++) {
        const bool white_move = (i % 2 == 0) != black_starts;
        const int number = start_move_number + (i + (black_starts ? 1 : 0)) / 2;
        char text[COMMENT_SIZE + REASON_SIZE + 8];
        if (white_move) {
            snprintf(text, sizeof text, "%d.", number);
            out.word(text);
        } else if (i == 0 || after_comment) {
            snprintf(text, sizeof text, "%d...", number);
            out.word(text);
        }
        out.word(san[i]);
        // The reason of the result joins the last move's comment: some
        // readers refuse two comments in a row.
        const bool last = i == noted_moves - 1;
        const char* extra = last && reason[0] != 0 ? reason : "";
        after_comment = comment[i][0] != 0 || extra[0] != 0;
        if (comment[i][0] != 0 && extra[0] != 0)
            snprintf(text, sizeof text, "{%.*s; %s}", COMMENT_SIZE - 1, comment[i], extra);
        else if (after_comment)
            snprintf(text, sizeof text, "{%.*s%s}", COMMENT_SIZE - 1, comment[i], extra);
        if (after_comment) out.word(text);
    }
    out.word(result);
    fputs("\n\n", f);
    fclose(f);
    pgn_games_written++;
    noted_moves = 0;
    given_result[0] = given_reason[0] = 0;
}

void reset_pgn_record() {
    noted_moves = 0;
    level_text = LevelText{};
    pgn_games_written = 0;
    opponent[0] = 0;
    given_result[0] = given_reason[0] = 0;
}
