// The UCI protocol.
//
// Once "uci" has been the first command, this module reads the rest of the
// input. Positions are set up and their moves replayed through the game
// flow, so that the repetition history and the fifty-move count are those of
// the game; "go" maps its limits onto the engine's own levels and runs the
// ordinary search, which calls back here to poll the input and to report.
//
// Standard output: the real stream is kept on a descriptor of its own for
// the UCI lines, each written whole with one write(); descriptor 1 is
// pointed at /dev/null, so that every console text of the engine goes
// nowhere and a UCI client reads UCI lines only.
#include "engine/uci.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "book/book.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/protocol.h"
#include "engine/version.h"
#include "movegen/movegen.h"
#include "record/pgn_record.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/pv.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

int uci_mode = 0;
int uci_search = 0;

// A position line of some 170 000 half-moves; a longer line is refused.
static constexpr int UCI_LINE_SIZE = 1 << 20;
// Commands kept while a search runs, one after another with their zero
// bytes: room for a few of the longest lines, and for any number of short
// ones a client may send in a burst.
static constexpr int QUEUE_SIZE = 4 << 20;
// Numbers are read saturating at this bound: a clock of more than thirty
// years in milliseconds, far within every sum the levels make of it.
static constexpr long NUMBER_LIMIT = 1000000000000L;
static constexpr double POLL_NODES = 1024;  // nodes between two input polls in the tree
static constexpr int8_t DEPTH_MAX = 48;     // the deepest iteration of the search
// A movetime search stops at this share of the time, less a margin for the
// way of the move to the front end.
static constexpr double MOVETIME_SHARE_PCT = 95;
static constexpr double MOVETIME_MARGIN_CS = 10;

static int uci_fd = -1;     // the real standard output, once in UCI mode
static int8_t root_side;    // the side to move at the root of the search
static double go_start_cs;  // when the search began (a "ponderhit" restarts only its clock)

// ---- output ------------------------------------------------------------------

// One UCI line, written at once; the line end is added.
static void send(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > static_cast<int>(sizeof text) - 2) n = static_cast<int>(sizeof text) - 2;
    text[n++] = '\n';
    const int fd = uci_fd >= 0 ? uci_fd : STDOUT_FILENO;
    for (int done = 0; done < n;) {
        const ssize_t w = write(fd, text + done, static_cast<size_t>(n - done));
        if (w <= 0) return;
        done += static_cast<int>(w);
    }
}

static void enter_uci_mode() {
    fflush(stdout);
    uci_fd = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (uci_fd >= 0 && null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    if (null_fd >= 0) close(null_fd);
    if (uci_fd < 0) uci_fd = STDOUT_FILENO;
    uci_mode = 1;
    // Under a front end: the diagnostic stops wait for no key, which would
    // take a UCI command from the input.
    xboard = 1;
}

// ---- words ---------------------------------------------------------------------

// The next blank-delimited word of `s` into `word` (cut to size - 1
// characters); false when none is left.
static bool next_word(const char*& s, char* word, int size) {
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') s++;
    if (*s == 0) return false;
    int n = 0;
    while (*s != 0 && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') {
        if (n < size - 1) word[n++] = *s;
        s++;
    }
    word[n] = 0;
    return true;
}

// `src` into `dst` of `size` bytes, cut to fit.
static void copy_text(char* dst, const char* src, size_t size) {
    size_t n = 0;
    while (n + 1 < size && src[n] != 0) {
        dst[n] = src[n];
        n++;
    }
    dst[n] = 0;
}

static bool same_word(const char* a, const char* b) {
    while (*a != 0 &&
           tolower(static_cast<unsigned char>(*a)) == tolower(static_cast<unsigned char>(*b)))
        a++, b++;
    return *a == 0 && *b == 0;
}

static int32_t clamp(long v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// A whole word that is an integer (a sign, then digits), read saturating at
// ±NUMBER_LIMIT; false for any other word.
static bool read_number(const char* text, long& value) {
    const char* c = text;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') c++;
    if (*c < '0' || *c > '9') return false;
    long v = 0;
    for (; *c >= '0' && *c <= '9'; c++)
        v = v >= NUMBER_LIMIT / 10 ? NUMBER_LIMIT : v * 10 + (*c - '0');
    if (*c != 0) return false;
    if (v > NUMBER_LIMIT) v = NUMBER_LIMIT;
    value = negative ? -v : v;
    return true;
}

// ---- options -------------------------------------------------------------------

// The UCI_Variant choices are the xboard protocol's names, in its order,
// with orthodox chess named "chess" as UCI front ends look for it ("normal"
// is still taken).
static const char* uci_variant_name(int index) {
    return index == PROTOCOL_NORMAL ? "chess" : protocol_variants[index].name;
}

// The spin options (uci.h) take their defaults from the values the
// settings file left.
static int32_t depth_option;           // the depth of a "go" without limits
static int32_t settings_check_search;  // check_search as the settings left it
static int32_t spin_defaults[SPIN_OPTIONS];
static int32_t spin_min[SPIN_OPTIONS], spin_max[SPIN_OPTIONS];  // widened to hold the defaults
static int variant_option;                                      // index into protocol_variants
static bool chess960;
static int32_t hash_mb = UCI_HASH_DEFAULT_MB;  // the table in use
static int32_t hash_wanted_mb = UCI_HASH_DEFAULT_MB;

static int32_t* spin_global(int option) {
    switch (option) {
        case SPIN_DEPTH:
            return &depth_option;
        case SPIN_RANDOM:
            return &wrand;
        case SPIN_MOBILITY:
            return &wmobil;
        case SPIN_KING_SAFETY:
            return &weightkingsaf;
        case SPIN_PAWNS:
            return &wpawn;
        default:
            return nullptr;  // the selective depth is a byte
    }
}

static int32_t spin_value(int option) {
    if (option == SPIN_SELECTIVE) return ant_sel_ply;
    return *spin_global(option);
}

static void set_spin(int option, int32_t value) {
    value = clamp(value, spin_min[option], spin_max[option]);
    if (option == SPIN_SELECTIVE)
        ant_sel_ply = static_cast<int8_t>(value);
    else
        *spin_global(option) = value;
}

// Takes the defaults from the settings, once, when UCI mode begins.
void uci_info_string(const char* text) {
    send("info string %s", text);
}

static void take_settings() {
    depth_option = clamp(last_iteration, 1, DEPTH_MAX);
    settings_check_search = check_search;
    for (int k = 0; k < SPIN_OPTIONS; k++) {
        spin_defaults[k] = spin_value(k);
        spin_min[k] = spin_defaults[k] < spin_ranges[k].min ? spin_defaults[k] : spin_ranges[k].min;
        spin_max[k] = spin_defaults[k] > spin_ranges[k].max ? spin_defaults[k] : spin_ranges[k].max;
    }
}

static void send_identity() {
    const char* author = THESSIK_AUTHOR;
    if (strncmp(author, "by ", 3) == 0) author += 3;
    send("id name Thessik %s", THESSIK_VERSION);
    send("id author %s", author);
    send("option name Hash type spin default %d min 1 max %d", UCI_HASH_DEFAULT_MB,
         UCI_HASH_MAX_MB);
    char vars[512] = "";
    for (int k = 0; k < PROTOCOL_VARIANTS; k++) {
        strncat(vars, " var ", sizeof vars - strlen(vars) - 1);
        strncat(vars, uci_variant_name(k), sizeof vars - strlen(vars) - 1);
    }
    send("option name UCI_Variant type combo default %s%s", uci_variant_name(variant_option), vars);
    send("option name Search type combo default %s var classic var strong",
         search_style == SEARCH_STRONG ? "strong" : "classic");
    send("option name UCI_Chess960 type check default false");
    send("option name OwnBook type check default %s",
         use_book != 0 && book_file[0] != 0 ? "true" : "false");
    send("option name BookFile type string default %s", book_file[0] != 0 ? book_file : "<empty>");
    for (int k = 0; k < SPIN_OPTIONS; k++)
        send("option name %s type spin default %d min %d max %d", spin_ranges[k].name,
             spin_defaults[k], spin_min[k], spin_max[k]);
    send("uciok");
}

// ---- the position ----------------------------------------------------------------

// The position set up last: its start text and the move words played from
// it, so that a "position" that only adds moves to them plays just those.
static char last_start[GEM_XXX_SIZE];
static char last_moves[GAME_MOVES][8];
static int last_move_count;
static bool position_known;

// The legal moves of the root, listed after the position was set up; the
// move played when the search has none of its own.
static int8_t legal_fr[MOVE_ROW], legal_to[MOVE_ROW];
static int legal_count;
static bool legal_known;

static void forget_position() {
    position_known = false;
    legal_known = false;
}

static void list_legal_moves() {
    dummy_search_pass();
    legal_count = 0;
    for (int i = 0; i < MOVE_ROW - 1 && move_fr[0][i] != END_OF_MOVES; i++) {
        legal_fr[legal_count] = move_fr[0][i];
        legal_to[legal_count] = move_to[0][i];
        legal_count++;
    }
    legal_known = true;
}

static bool is_legal(int8_t from, int8_t to) {
    for (int i = 0; i < legal_count; i++)
        if (legal_fr[i] == from && legal_to[i] == to) return true;
    return false;
}

static bool castling_by_king(int8_t from, int8_t to) {
    const int8_t man = sq[from];
    return (man == KING || man == -KING) && from / 10 == to / 10 &&
           (to - from >= 2 || from - to >= 2);
}

static bool frc_notation() {
    return chess960 || chess_variant == VARIANT_FISCHERANDOM;
}

bool uci_read_move(const char* text, int8_t& from, int8_t& to) {
    char move[8];
    int n = 0;
    while (n < 5 && text[n] != 0) {
        move[n] = static_cast<char>(tolower(static_cast<unsigned char>(text[n])));
        n++;
    }
    if (text[n] != 0 || n < 4) return false;
    move[n] = 0;
    auto square = [](const char* t, int8_t& s) {
        if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8') return false;
        s = square_of(t[0] - 'a' + 1, t[1] - '0');
        return true;
    };
    int8_t f, t;
    if (!square(move, f) || !square(move + 2, t)) return false;
    // King takes its own rook: castling to the g- or c-file.
    const int8_t own_king = static_cast<int8_t>(KING * wh_bl);
    const int8_t own_rook = static_cast<int8_t>(ROOK * wh_bl);
    if (frc_notation() && sq[f] == own_king && sq[t] == own_rook) {
        t = static_cast<int8_t>(f - f % 10 + (t > f ? 7 : 3));
        move[2] = file_letter(t);
    }
    // The variant's letter of a promotion piece names its slot.
    if (n == 5) {
        const char standard[] = "qrbn";
        const int8_t men[] = {QUEEN, ROOK, BISHOP, KNIGHT};
        for (int k = 0; k < 4; k++)
            if (move[4] == tolower(static_cast<unsigned char>(men_letter[men[k]])))
                move[4] = standard[k];
        if (strchr(standard, move[4]) == nullptr) return false;
    }
    bool shaped = false;
    return read_move_text(move, from, to, shaped);
}

// A move's UCI text from its squares: castling as king takes rook where
// the front end asks for it, promotions in lower case.
static void write_uci_move(int8_t from, int8_t to, char promotion, bool castling, char text[8]) {
    if (castling && frc_notation())
        to = static_cast<int8_t>(from - from % 10 + (to > from ? 8 : 1));
    int n = 0;
    text[n++] = file_letter(from);
    text[n++] = rank_digit(from);
    text[n++] = file_letter(to);
    text[n++] = rank_digit(to);
    if (promotion != ' ')
        text[n++] = static_cast<char>(tolower(static_cast<unsigned char>(promotion)));
    text[n] = 0;
}

// The king squares at the root of "go", which the line's moves are told by.
static int8_t root_white_king = 0, root_black_king = 0;

// The UCI text of a move (from, to) of the move lists made by `side`,
// wherever the search stands: a castling is a move of the side's king,
// whose square `king_square` follows the line, two squares or more along its rank.
static void uci_list_move_text(int8_t list_from, int8_t list_to, int8_t side, int8_t king_square,
                               char text[8]) {
    const bool castling = list_from == king_square && list_to <= H8 &&
                          list_from / 10 == list_to / 10 &&
                          (list_to - list_from >= 2 || list_from - list_to >= 2);
    int8_t from = list_from, to = list_to;
    char promotion = ' ';
    int8_t step, man;
    if (to > H8 && unpack_promotion(to, step, man)) {
        to = static_cast<int8_t>(from + side * step);
        promotion = men_letter[man];
    }
    write_uci_move(from, to, promotion, castling, text);
}

// The root's line in UCI notation, at most `most` moves; returns their number.
static int line_moves(char moves[][8], int most) {
    int8_t kings[2] = {root_white_king, root_black_king};  // White's, Black's
    int8_t side = root_side;
    int n = 0;
    for (int k = 0; k < root_line.length && n < most; k++, side = static_cast<int8_t>(-side)) {
        const int8_t from = root_line.fr[k], to = root_line.to[k];
        if (from < A1 || from > H8 || to < A1) break;  // no move of a board
        int8_t& own = kings[side > 0 ? 0 : 1];
        uci_list_move_text(from, to, side, own, moves[n++]);
        if (from == own) own = to;
    }
    return n;
}

void uci_best_move_text(char text[8]) {
    int8_t from, to;
    char promotion;
    const bool castling = castling_by_king(best_move_fr[0], best_move_to[0]);
    best_move_squares(from, to, promotion);
    write_uci_move(from, to, promotion, castling, text);
}

// A FEN of the front end in the engine's form: the fields joined by single
// blanks, Shredder castling letters (H, A) read as K and Q; the half-move
// count read separately, as the loader starts it at 0.
static bool fen_text(const char*& args, char* text, int& halfmoves) {
    char field[128];
    text[0] = 0;
    halfmoves = 0;
    int fields = 0;
    const char* rest = args;
    while (fields < 6) {
        const char* before = rest;
        if (!next_word(rest, field, sizeof field)) break;
        if (strcmp(field, "moves") == 0) {
            rest = before;
            break;
        }
        if (fields == 2) {
            char castling[8];
            int k = 0;
            for (const char* c = field; *c != 0 && k < 4; c++) {
                const char letter = *c == 'H'   ? 'K'
                                    : *c == 'A' ? 'Q'
                                    : *c == 'h' ? 'k'
                                    : *c == 'a' ? 'q'
                                                : *c;
                if (strchr("KQkq-", letter) != nullptr) castling[k++] = letter;
            }
            if (k == 0) castling[k++] = '-';
            castling[k] = 0;
            strcpy(field, castling);
        }
        // the side to move is w or b, nothing else
        if (fields == 1 && strcmp(field, "w") != 0 && strcmp(field, "b") != 0) return false;
        if (fields == 4) {
            long count = 0;
            if (read_number(field, count)) halfmoves = clamp(count, 0, 100);
        }
        if (strlen(text) + strlen(field) + 2 >= GEM_XXX_SIZE) return false;
        if (fields > 0) strcat(text, " ");
        strcat(text, field);
        fields++;
    }
    args = rest;
    return fields >= 2;
}

// Plays one move word of a "position" on the board.
static bool play_move_word(const char* word) {
    list_legal_moves();
    int8_t from, to;
    if (!uci_read_move(word, from, to)) return false;
    last_ply = 77;
    pgn_note_opponent_move(from, to);
    play_game_move(from, to);
    intern = static_cast<int8_t>(-wh_bl);
    legal_known = false;
    return true;
}

void uci_position(const char* args) {
    char word[128];
    char start[GEM_XXX_SIZE];
    int halfmoves = 0;
    if (!next_word(args, word, sizeof word)) word[0] = 0;
    if (strcmp(word, "startpos") == 0) {
        strlcpy(start, variant_start_position());
    } else if (strcmp(word, "fen") != 0 || !fen_text(args, start, halfmoves)) {
        send("info string position not understood, kept as it was");
        return;
    }
    // The move words.
    const char* moves = args;
    int count = 0;
    if (next_word(moves, word, sizeof word) && strcmp(word, "moves") != 0) {
        send("info string position not understood, kept as it was");
        return;
    }
    const char* scan = moves;
    bool continues = position_known && strcmp(start, last_start) == 0;
    while (next_word(scan, word, sizeof word)) {
        if (count < last_move_count && strcmp(word, last_moves[count]) != 0) continues = false;
        count++;
    }
    if (count < last_move_count) continues = false;

    int played = 0;
    if (continues) {
        played = last_move_count;
        for (int k = 0; k < played; k++) next_word(moves, word, sizeof word);
    } else {
        strlcpy(xxx, start);
        if (!make_array_ply_zero()) {
            send("info string position not understood, kept as it was");
            return;
        }
        p[0].fifty_count = static_cast<int8_t>(clamp(halfmoves, 0, 100));
        bool in_check = false;
        if (root_legal_moves(in_check) < 0) {
            // the side not to move is in check: no position of a game
            const bool kept = replay_game();
            send("info string illegal position, the side not to move is in check%s",
                 kept ? "; kept as it was" : "");
            intern = static_cast<int8_t>(-wh_bl);
            list_legal_moves();
            return;
        }
        start_game_moves();
        set_up_position = 1;
        intern = static_cast<int8_t>(-wh_bl);
        strlcpy(last_start, start);
        position_known = true;
        last_move_count = 0;
    }
    while (next_word(moves, word, sizeof word)) {
        if (!play_move_word(word)) {
            send("info string illegal move %s, the position is the one before it", word);
            break;
        }
        if (played < GAME_MOVES) copy_text(last_moves[played], word, sizeof last_moves[played]);
        played++;
    }
    // Past the kept words the next position is set up afresh: the board
    // follows every move, only the shortcut of adding moves is lost.
    if (played > GAME_MOVES) position_known = false;
    last_move_count = played < GAME_MOVES ? played : GAME_MOVES;
    list_legal_moves();
}

// ---- hash and variant -------------------------------------------------------------

static void apply_hash_size() {
    if (hash_wanted_mb == hash_mb) return;
    if (resize_hash(hash_wanted_mb)) {
        hash_mb = hash_wanted_mb;
    } else {
        send("info string Hash of %d MB cannot be allocated, the table keeps %d MB", hash_wanted_mb,
             hash_mb);
        hash_wanted_mb = hash_mb;
    }
}

static void apply_variant() {
    command_variant(chess960 ? "fischerandom" : protocol_variants[variant_option].name);
    intern = static_cast<int8_t>(-wh_bl);
    forget_position();
}

void uci_setoption(const char* args) {
    char word[64], name[64] = "";
    // The name runs up to "value"; the value is the rest of the line.
    if (!next_word(args, word, sizeof word) || strcmp(word, "name") != 0) return;
    const char* value = "";
    while (next_word(args, word, sizeof word)) {
        if (strcmp(word, "value") == 0) {
            value = args;
            break;
        }
        if (name[0] != 0) strncat(name, " ", sizeof name - strlen(name) - 1);
        strncat(name, word, sizeof name - strlen(name) - 1);
    }
    const char* whole_value = value;  // the rest of the line, before its first word is taken
    char text[64] = "";
    next_word(value, text, sizeof text);
    long number = 0;
    const bool numeric = read_number(text, number);

    if (same_word(name, "Hash")) {
        if (numeric) hash_wanted_mb = clamp(number, 1, UCI_HASH_MAX_MB);
        return;
    }
    if (same_word(name, "UCI_Variant")) {
        for (int k = 0; k < PROTOCOL_VARIANTS; k++)
            if (same_word(text, uci_variant_name(k)) ||
                same_word(text, protocol_variants[k].name)) {
                variant_option = k;
                apply_variant();
                return;
            }
        send("info string unknown variant %s", text);
        return;
    }
    if (same_word(name, "Search")) {
        if (same_word(text, "classic")) search_style = SEARCH_CLASSIC;
        if (same_word(text, "strong")) search_style = SEARCH_STRONG;
        return;
    }
    if (same_word(name, "UCI_Chess960")) {
        const bool on = same_word(text, "true");
        if (!on && !same_word(text, "false")) return;
        if (on != chess960) {
            chess960 = on;
            apply_variant();
        }
        return;
    }
    if (same_word(name, "BookFile") || same_word(name, "OwnBook")) {
        // the file name is the whole rest of the line
        book_option(same_word(name, "BookFile") ? "BookFile" : "OwnBook",
                    strcmp(text, "<empty>") == 0 ? "" : whole_value);
        return;
    }
    for (int k = 0; k < SPIN_OPTIONS; k++)
        if (same_word(name, spin_ranges[k].name)) {
            if (numeric) set_spin(k, clamp(number, spin_min[k], spin_max[k]));
            return;
        }
}

// ---- go ---------------------------------------------------------------------------

namespace {
struct GoLimits {
    long wtime, btime, winc, binc, movestogo, depth, movetime, mate;
    double nodes;
    bool infinite, ponder;
};
}  // namespace

static GoLimits go;         // the limits of the search that runs or ran last
static long game_base_ms;   // the most the engine's clock has shown in this game
static double deadline_cs;  // movetime: the time the search may use, -1 none
static double next_poll_nodes;
static bool stop_asked;  // "stop", or a limit reached
static bool pondering;   // "go ponder" before its "ponderhit"
static bool input_gone;

static GoLimits read_go(const char* args) {
    GoLimits g{-1, -1, 0, 0, 0, 0, 0, 0, 0, false, false};
    char word[64];
    struct Field {
        const char* name;
        long* value;
    };
    const Field fields[] = {{"wtime", &g.wtime},         {"btime", &g.btime},
                            {"winc", &g.winc},           {"binc", &g.binc},
                            {"movestogo", &g.movestogo}, {"depth", &g.depth},
                            {"movetime", &g.movetime},   {"mate", &g.mate}};
    while (next_word(args, word, sizeof word)) {
        if (strcmp(word, "infinite") == 0) g.infinite = true;
        if (strcmp(word, "ponder") == 0) g.ponder = true;
        const char* at = args;
        char number[32];
        long v = 0;
        const bool numeric = next_word(at, number, sizeof number) && read_number(number, v);
        if (strcmp(word, "nodes") == 0 && numeric) {
            g.nodes = static_cast<double>(v);
            args = at;
        }
        for (const Field& f : fields) {
            if (strcmp(word, f.name) != 0 || !numeric) continue;
            // a clock that has run past zero is an empty clock
            *f.value = v < 0 ? 0 : v;
            args = at;
        }
        // "searchmoves" and its moves are read over: every root move is searched.
    }
    return g;
}

// The clock limits onto the engine's levels: with movestogo the moves in x
// minutes level, whose moves per control are chosen so that the moves left
// to the control come out as movestogo; with an increment the increment
// level; else the game in x minutes level, its minutes the most the clock
// has shown in the game. The allotment and the hard stop of the level do
// the rest when the search sets up.
static void clock_levels(const GoLimits& g) {
    const long own = wh_bl > 0 ? g.wtime : g.btime;
    const long inc = wh_bl > 0 ? g.winc : g.binc;
    if (own < 0) return;
    if (own > game_base_ms) game_base_ms = own;
    const int32_t base_minutes = clamp((game_base_ms + 59999) / 60000, 1, 100000);
    max_time = clamp(own / 10, 0, 2000000000);
    if (g.movestogo > 0) {
        moves_inxmin = clamp(g.movestogo + mpc / 2, 1, 100000);
        min_forxmoves = base_minutes;
    } else if (inc > 0) {
        Fischerstartmin = base_minutes;
        Fischersecmove = clamp(inc / 1000, 0, 100000);
    } else {
        gameinxmin = base_minutes;
    }
}

static void set_deadline(const GoLimits& g) {
    deadline_cs = -1;
    if (g.movetime <= 0) return;
    deadline_cs = g.movetime / 10.0 * MOVETIME_SHARE_PCT / 100 - MOVETIME_MARGIN_CS;
    if (deadline_cs < 1) deadline_cs = 1;
}

// The depth and the levels of the limits in `go`. A "go ponder" searches
// without limits until its "ponderhit".
// The depth "go depth" asks for, 0 when none. A clock level sets its own
// last iteration as the search starts; the depth asked for stays the limit.
static int8_t depth_limit;

static void apply_limits() {
    clear_levels();
    check_search = settings_check_search;
    deadline_cs = -1;
    int8_t depth = static_cast<int8_t>(depth_option);
    const long own = wh_bl > 0 ? go.wtime : go.btime;
    const bool timed = own >= 0 || go.movetime > 0 || go.nodes > 0;
    if (go.infinite || go.ponder || timed) depth = DEPTH_MAX;
    if (go.mate > 0) {
        mateinx = clamp(go.mate, 1, DEPTH_MAX);
        depth = static_cast<int8_t>(clamp(2 * go.mate + 2, 1, DEPTH_MAX));
    }
    if (go.depth > 0) depth = static_cast<int8_t>(clamp(go.depth, 1, DEPTH_MAX));
    depth_limit = go.depth > 0 ? depth : 0;
    last_iteration = depth;
    if (go.infinite || go.ponder) return;
    set_deadline(go);
    clock_levels(go);
}

void uci_go_limits(const char* args) {
    go = read_go(args);
    pondering = go.ponder;
    apply_limits();
}

// "ponderhit": the search goes on under its own limits, timed from now.
// The allotment reads the board where the search stands, which differs
// from the root by a few moves at most.
static void ponder_hit() {
    pondering = false;
    go.ponder = false;
    const int8_t reached = iteration;
    apply_limits();
    if (last_iteration < reached) last_iteration = reached;
    timemovestart = henttid();
    time_allotment();
    tpct_it_zero = 0;
    check_time_at_nodes = tv_nodes;
}

// ---- reports ----------------------------------------------------------------------

// The time since "go", in centiseconds, at least 1.
static double go_time_cs() {
    const double used = henttid() - go_start_cs;
    return used < 1 ? 1 : used;
}

// " pv MOVE..." of the root's line.
static void line_pv(char* text, size_t size) {
    text[0] = 0;
    char moves[MAXPLY][8];
    const int n = line_moves(moves, MAXPLY);
    size_t used = 0;
    for (int k = 0; k < n; k++) {
        const int w = snprintf(text + used, size - used, "%s%s", k == 0 ? " pv " : " ", moves[k]);
        if (w < 0 || used + static_cast<size_t>(w) >= size) {
            text[used] = 0;  // the moves that fit
            return;
        }
        used += static_cast<size_t>(w);
    }
}

void uci_info_line() {
    const double used = go_time_cs();
    char pv[512];
    line_pv(pv, sizeof pv);
    // a line without a move searched to its end gives no depth and no score
    if (root_line.depth <= 0) {
        send("info nodes %.0f nps %.0f time %.0f%s", tv_nodes, tv_nodes * 100 / used, used * 10,
             pv);
        return;
    }
    int seldepth = 0;
    for (int k = 0; k < TV_DEPTH_ROWS; k++)
        if (tv_depth[k] > 0) seldepth = k;
    const int32_t s = root_side > 0 ? root_line.score : -root_line.score;
    char score[32];
    if (s > MATE_BOUND || s < -MATE_BOUND) {
        const int32_t plies = MATE_SCORE - (s > 0 ? s : -s);
        const int32_t moves = plies < 1 ? 1 : (plies + 1) / 2;
        snprintf(score, sizeof score, "mate %d", s > 0 ? moves : -moves);
    } else {
        snprintf(score, sizeof score, "cp %d", s);
    }
    const int depth = root_line.depth;
    send("info depth %d seldepth %d score %s nodes %.0f nps %.0f time %.0f%s", depth,
         seldepth > depth ? seldepth : depth, score, tv_nodes, tv_nodes * 100 / used, used * 10,
         pv);
}

// ---- commands ---------------------------------------------------------------------

static char line[UCI_LINE_SIZE];
// The commands kept while a search ran, in their order: each with its zero
// byte, from queue_start to queue_end.
static char queue[QUEUE_SIZE];
static int queue_start, queue_end;
static char queued_line[UCI_LINE_SIZE];  // the kept command being run

// One input line into `text`. A line too long for it, or one with a zero
// byte, is refused whole with a note and reads as an empty line. False at
// the end of input.
static bool read_line(char* text) {
    const LineRead read = read_whole_line(text, UCI_LINE_SIZE);
    if (read == LineRead::END) return false;
    if (read == LineRead::TOO_LONG)
        send("info string line longer than %d bytes refused", UCI_LINE_SIZE - 2);
    else if (read == LineRead::ZERO_BYTE)
        send("info string line with a zero byte refused");
    if (read != LineRead::LINE) text[0] = 0;
    return true;
}

// The commands a search does not answer wait for its end.
static constexpr const char* waiting_words[] = {
    "uci", "setoption", "ucinewgame", "position", "go", "register",
};

static void keep_for_later(const char* text, const char* word) {
    for (const char* w : waiting_words) {
        if (strcmp(word, w) != 0) continue;
        const int length = static_cast<int>(strlen(text)) + 1;
        if (queue_end + length > QUEUE_SIZE && queue_start > 0) {
            memmove(queue, queue + queue_start, static_cast<size_t>(queue_end - queue_start));
            queue_end -= queue_start;
            queue_start = 0;
        }
        if (queue_end + length > QUEUE_SIZE) {
            send("info string too many commands during the search, %s refused", word);
            return;
        }
        memcpy(queue + queue_end, text, static_cast<size_t>(length));
        queue_end += length;
        return;
    }
}

// A line read while a search runs, or while a finished "go infinite" waits
// for its "stop". True for "stop", and for "ponderhit" while pondering.
static bool search_line(const char* text) {
    char word[64];
    const char* args = text;
    if (!next_word(args, word, sizeof word)) return false;
    if (strcmp(word, "isready") == 0) {
        send("readyok");
    } else if (strcmp(word, "stop") == 0) {
        stop_asked = true;
        return true;
    } else if (strcmp(word, "ponderhit") == 0) {
        if (!pondering) return false;
        ponder_hit();
        return true;
    } else if (strcmp(word, "quit") == 0) {
        quit_program(0);
    } else {
        keep_for_later(text, word);
    }
    return false;
}

bool uci_poll_search() {
    if (depth_limit > 0 && last_iteration > depth_limit) last_iteration = depth_limit;
    if (!stop_asked) {
        if (go.nodes > 0 && tv_nodes >= go.nodes && !pondering) stop_asked = true;
        if (ply == 0 || tv_nodes >= next_poll_nodes) {
            next_poll_nodes = tv_nodes + POLL_NODES;
            while (!input_gone && !stop_asked && bioskey() != 0) {
                if (!read_line(line)) {
                    // nothing more can come: a search without an end of its own ends now
                    input_gone = true;
                    if (go.infinite || pondering) stop_asked = true;
                    break;
                }
                search_line(line);
            }
            if (deadline_cs >= 0 && !pondering && henttid() - timemovestart >= deadline_cs)
                stop_asked = true;
        }
    }
    return stop_asked && root_has_score();
}

// After a "go infinite" or a "go ponder" whose search has ended on its own:
// the move waits for "stop" or "ponderhit".
static void wait_for_stop() {
    while (!stop_asked && (go.infinite || pondering) && !input_gone) {
        if (!read_line(line)) {
            input_gone = true;
            break;
        }
        if (search_line(line)) break;
    }
}

static void command_go(const char* args) {
    uci_go_limits(args);
    if (!legal_known) list_legal_moves();
    // A game that a variant's own rule has ended (a man on a corner of the
    // other side, a kind of man extinct) has no move to play, as after a mate.
    if (variant != 0 && ((chess_variant == VARIANT_ROOKSQUARE && rooksquare_mate() == 1) ||
                         (chess_variant == VARIANT_EXTINCT && extinct_mate() == 1))) {
        stop_asked = false;
        wait_for_stop();
        pondering = false;
        send("info string the game is over by the rules of the variant");
        send("bestmove 0000");
        return;
    }
    root_side = wh_bl;
    root_white_king = sqwk;
    root_black_king = sqbk;
    go_start_cs = henttid();
    stop_asked = false;
    next_poll_nodes = 0;
    if (magic == 22) init_hash();
    intern = static_cast<int8_t>(-intern);
    uci_search = 1;
    // an analysis ("infinite") or a ponder search wants a search, not the book
    const int32_t kept_book = use_book;
    if (go.infinite || go.ponder) use_book = 0;
    computer_and_display();
    use_book = kept_book;
    uci_search = 0;
    intern = static_cast<int8_t>(-intern);
    wait_for_stop();
    pondering = false;
    // The search's move, or a legal one when it found none.
    if (!is_legal(best_move_fr[0], best_move_to[0]) && legal_count > 0) {
        best_move_fr[0] = legal_fr[0];
        best_move_to[0] = legal_to[0];
    }
    if (legal_count == 0) {
        // the game is over in the position: no move of any other is sent
        bool in_check = false;
        root_legal_moves(in_check);
        legal_known = false;
        send("info string no legal move: %s", in_check ? "checkmate" : "stalemate");
        send("bestmove 0000");
        return;
    }
    // the last info is that of the move played: its depth, score and line
    if (!root_line_starts_with(best_move_fr[0], best_move_to[0]))
        pv_root_single(best_move_fr[0], best_move_to[0], 0, 0);
    uci_info_line();
    char move[8];
    uci_best_move_text(move);
    // the reply the line expects is the move to ponder on
    char ponder[16] = "";
    char moves[2][8];
    if (line_moves(moves, 2) == 2) snprintf(ponder, sizeof ponder, " ponder %s", moves[1]);
    send("bestmove %s%s", move, ponder);
    // The record notes the move now, with its score; the front end's next
    // "position" plays it.
    pgn_note_engine_move(best_move_fr[0], best_move_to[0], book_move_played != 0);
}

// One command between searches.
static void command_line(const char* text) {
    char word[64];
    const char* args = text;
    if (!next_word(args, word, sizeof word)) return;
    if (strcmp(word, "uci") == 0) {
        send_identity();
    } else if (strcmp(word, "isready") == 0) {
        apply_hash_size();
        send("readyok");
    } else if (strcmp(word, "setoption") == 0) {
        uci_setoption(args);
    } else if (strcmp(word, "ucinewgame") == 0) {
        apply_hash_size();
        new_game();
        intern = static_cast<int8_t>(-wh_bl);
        forget_position();
        game_base_ms = 0;
    } else if (strcmp(word, "position") == 0) {
        uci_position(args);
    } else if (strcmp(word, "go") == 0) {
        command_go(args);
    } else if (strcmp(word, "quit") == 0) {
        quit_program(0);
    }
    // "stop" and "ponderhit" without a search, "debug", "register" and
    // unknown words are read over.
}

void uci_loop() {
    enter_uci_mode();
    take_settings();
    // The settings file's variant is played, and offered as the default,
    // until the front end names another.
    variant_option = static_cast<int>(&requested_protocol_variant() - protocol_variants);
    if (variant_option != PROTOCOL_NORMAL) {
        command_variant("fairy");
        forget_position();
    }
    // the console's prompt stands before "uci": the first UCI line starts afresh
    if (write(uci_fd, "\n", 1) < 0) return;
    send_identity();
    intern = static_cast<int8_t>(-wh_bl);
    for (;;) {
        if (queue_start < queue_end) {
            // kept while a search ran; one of them may itself run a search,
            // which keeps more behind it
            copy_text(queued_line, queue + queue_start, sizeof queued_line);
            queue_start += static_cast<int>(strlen(queue + queue_start)) + 1;
            if (queue_start == queue_end) queue_start = queue_end = 0;
            command_line(queued_line);
            continue;
        }
        if (input_gone || !read_line(line)) return;
        command_line(line);
    }
}

void reset_uci() {
    uci_mode = 0;
    uci_search = 0;
    uci_fd = -1;
    take_settings();
    variant_option = 0;
    chess960 = false;
    hash_mb = hash_wanted_mb = UCI_HASH_DEFAULT_MB;
    forget_position();
    last_move_count = 0;
    legal_count = 0;
    go = GoLimits{-1, -1, 0, 0, 0, 0, 0, 0, 0, false, false};
    game_base_ms = 0;
    deadline_cs = -1;
    depth_limit = 0;
    next_poll_nodes = 0;
    stop_asked = pondering = input_gone = false;
    queue_start = queue_end = 0;
    root_side = 1;
}
