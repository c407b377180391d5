// The engine protocol: commands, move text and the engine's own lines.
#include "engine/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "book/book.h"
#include "console/display.h"
#include "console/testrun.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/uci.h"
#include "engine/version.h"
#include "eval/endgame.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "record/pgn_record.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/pv.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

int icc = 0;
int32_t max_moves = 0;
int32_t inc_time = 0;
int32_t max_depth = 0;
int use_setboard = 0;
int32_t my_best_score = 0;
int32_t resigncounter = 0;

// ---- features and levels --------------------------------------------------------

void print_features() {
    printf("feature colors=0 myname=\"Thessik %s %s\"\n", THESSIK_VERSION, THESSIK_AUTHOR);
    printf("feature time=1 pause=0 name=1 reuse=0 draw=1 analyze=1 setboard=1\n");
    printf("feature sigint=0 sigterm=0 ics=1\n");
    printf("feature variants=\"");
    for (int i = 0; i < PROTOCOL_VARIANTS; i++)
        printf("%s%s", i > 0 ? "," : "", protocol_variants[i].name);
    printf("\"\n");
    print_book_features();
    printf("feature option=\"Search -combo %sclassic /// %sstrong\"\n",
           search_style == SEARCH_STRONG ? "" : "*", search_style == SEARCH_STRONG ? "*" : "");
    print_spin_features();
    // the table's size comes with "memory"; "cores" is taken, one is used
    printf("feature memory=1 smp=1\n");
    printf("feature done=1\n");
}

// ---- settings a front end changes ------------------------------------------------

// The value of a spin option under xboard: the brute-force depth is the
// depth of the engine's own searches.
static int32_t spin_value_now(int k) {
    switch (k) {
        case SPIN_DEPTH:
            return last_iteration;
        case SPIN_SELECTIVE:
            return ant_sel_ply;
        case SPIN_RANDOM:
            return wrand;
        case SPIN_MOBILITY:
            return wmobil;
        case SPIN_KING_SAFETY:
            return weightkingsaf;
        default:
            return wpawn;
    }
}

// The ranges announced, widened to hold the values the settings gave.
static int32_t spin_low[SPIN_OPTIONS], spin_high[SPIN_OPTIONS];
static bool spin_ranges_known = false;

static void know_spin_ranges() {
    if (spin_ranges_known) return;
    for (int k = 0; k < SPIN_OPTIONS; k++) {
        const int32_t v = spin_value_now(k);
        spin_low[k] = v < spin_ranges[k].min ? v : spin_ranges[k].min;
        spin_high[k] = v > spin_ranges[k].max ? v : spin_ranges[k].max;
    }
    spin_ranges_known = true;
}

void print_spin_features() {
    know_spin_ranges();
    for (int k = 0; k < SPIN_OPTIONS; k++)
        printf("feature option=\"%s -spin %d %d %d\"\n", spin_ranges[k].name, spin_value_now(k),
               spin_low[k], spin_high[k]);
}

static void set_spin_option(int k, long value) {
    know_spin_ranges();
    const int32_t v = static_cast<int32_t>(value < spin_low[k]    ? spin_low[k]
                                           : value > spin_high[k] ? spin_high[k]
                                                                  : value);
    switch (k) {
        case SPIN_DEPTH:
            last_iteration = static_cast<int8_t>(v);
            break;
        case SPIN_SELECTIVE:
            ant_sel_ply = static_cast<int8_t>(v);
            break;
        case SPIN_RANDOM:
            wrand = v;
            break;
        case SPIN_MOBILITY:
            wmobil = v;
            break;
        case SPIN_KING_SAFETY:
            weightkingsaf = v;
            break;
        default:
            wpawn = v;
    }
}

// "option NAME=VALUE" from the front end: the search to play with and the
// spin options; other names are read over.
void command_option(const char* args) {
    while (*args == ' ') args++;
    const char* equals = strchr(args, '=');
    if (equals == nullptr) return;
    const char* value = equals + 1;
    if (strncmp(args, "Search=", 7) == 0) {
        if (strncmp(value, "classic", 7) == 0) search_style = SEARCH_CLASSIC;
        if (strncmp(value, "strong", 6) == 0) search_style = SEARCH_STRONG;
        return;
    }
    for (int k = 0; k < SPIN_OPTIONS; k++) {
        const size_t n = strlen(spin_ranges[k].name);
        if (static_cast<size_t>(equals - args) != n || strncmp(args, spin_ranges[k].name, n) != 0)
            continue;
        char* end = nullptr;
        const long v = strtol(value, &end, 10);
        if (end != value) set_spin_option(k, v);
        return;
    }
}

void command_memory(const char* args) {
    char* end = nullptr;
    long megabytes = strtol(args, &end, 10);
    if (end == args) return;
    if (megabytes < 1) megabytes = 1;
    if (megabytes > UCI_HASH_MAX_MB) megabytes = UCI_HASH_MAX_MB;
    // the same rule as UCI's Hash: a table that cannot be had leaves the old one
    if (!resize_hash(static_cast<int32_t>(megabytes)))
        printf("# a table of %ld MB cannot be allocated, the old one is kept\n", megabytes);
}

// Larger numbers are no level or clock of a game (ten million minutes or
// centiseconds); they are cut to this so that the clock's arithmetic stays
// in range.
static constexpr long LEVEL_NUMBER_LIMIT = 10000000;

// Reads an integer from `args`; false (and `value` unchanged) when none.
static bool read_number(const char*& args, int32_t& value) {
    char* end = nullptr;
    long v = strtol(args, &end, 10);
    if (end == args) return false;
    args = end;
    if (v > LEVEL_NUMBER_LIMIT) v = LEVEL_NUMBER_LIMIT;
    if (v < -LEVEL_NUMBER_LIMIT) v = -LEVEL_NUMBER_LIMIT;
    value = static_cast<int32_t>(v);
    return true;
}

void command_sd(const char* args) {
    clear_levels();
    read_number(args, max_depth);
    max_time = 1000000;
    mateinx = (max_depth - 2) / 2;
}

void command_st(const char* args) {
    int32_t seconds = 0;
    const bool given = read_number(args, seconds);
    clear_levels();
    if (given) {
        seconds_per_move = seconds;
        secprmove = seconds;
    }
    happens[9] = '9';
}

void command_level(const char* args) {
    read_number(args, max_moves);
    read_number(args, max_time);
    // a base of minutes:seconds is read as its minutes; no increment then
    const bool seconds_follow = *args == ':';
    if (!seconds_follow) read_number(args, inc_time);
    clear_levels();
    if (max_moves != 0) {
        moves_inxmin = max_moves;
        min_forxmoves = max_time;
    } else if (inc_time > 0 && !seconds_follow) {
        Fischersecmove = inc_time;
        Fischerstartmin = max_time;
    } else {
        gameinxmin = max_time;
    }
    happens[7] = '7';
}

void command_time(const char* args) {
    read_number(args, max_time);
    happens[8] = '8';
}

void command_told(const char* args) {
    if (*args == ' ') args++;  // the blank after the word
    printf("tellics kibitz %s\n", args);
    printf("tellics draw\n");
}

void command_ics(const char* args) {
    while (*args == ' ') args++;
    icc = *args == '-' ? 0 : 1;
}

void compute_my_best_score() {
    my_best_score = intern == -1 ? -best_score[0] : best_score[0];
}

bool command_draw() {
    compute_my_best_score();
    if (mpc > 200 && my_best_score <= 0) {
        printf("offer draw\n");
        return true;
    }
    printf("draw offer declined!");
    printf("\nThessik is still optimistic about it's chances\nto win!\n");
    return false;
}

// ---- position set-up and analysis --------------------------------------------------

// Sets up the position string in `xxx`. A position the loader rejects, or
// one whose side not to move is in check, is refused and the game goes on
// as it was; the front end must not believe its position is set.
static bool set_up_legal_position() {
    bool refused = !make_array_ply_zero();
    if (!refused) {
        bool in_check = false;
        refused = root_legal_moves(in_check) < 0;
        if (refused) {
            if (!xboard) printf("\nthe side not to move is in check\n");
            if (!replay_game()) printf("\nthe game before it cannot be set up again\n");
        }
    }
    if (refused) printf(xboard ? "tellusererror Illegal position\n" : "Illegal position\n");
    return !refused;
}

// The old way of setting up a position, which front ends use when they do
// not know "setboard": "edit", then "#" (clear), "c" (the other colour),
// "Pa2"-like placements, "xa2" (empty a square) and "." to finish. The
// side to move stays as it was.
void command_edit() {
    char board[8][8];  // [rank][file], '.' for an empty square
    for (int r = 0; r < 8; r++)
        for (int f = 0; f < 8; f++) {
            const int8_t code = sq[square_of(f + 1, r + 1)];
            const int kind = code < 0 ? -code : code;
            char letter = kind >= PAWN && kind <= KING ? "..pnbrqk"[kind] : '.';
            if (code > 1) letter = static_cast<char>(letter - 'a' + 'A');
            board[r][f] = letter;
        }
    bool white = true;
    char line[256];
    for (LineRead read; (read = read_whole_line(line, sizeof line)) != LineRead::END;) {
        if (read != LineRead::LINE) continue;  // no piece of a refused line places a man
        char word[16] = "";
        if (sscanf(line, "%15s", word) != 1) continue;
        if (strcmp(word, ".") == 0) break;
        if (strcmp(word, "#") == 0) {
            for (auto& rank : board)
                for (char& s : rank) s = '.';
            continue;
        }
        if (strcmp(word, "c") == 0) {
            white = !white;
            continue;
        }
        const char* kinds = "PNBRQKx";
        const char* kind = word[0] != 0 ? strchr(kinds, word[0]) : nullptr;
        const int f = word[1] - 'a', r = word[2] - '1';
        if (kind == nullptr || f < 0 || f > 7 || r < 0 || r > 7) continue;
        char letter = *kind == 'x' ? '.' : static_cast<char>(*kind - 'A' + 'a');
        if (letter != '.' && white) letter = static_cast<char>(letter - 'a' + 'A');
        board[r][f] = letter;
    }
    // the edited board as a position string
    int n = 0;
    for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            if (board[r][f] == '.') {
                empty++;
                continue;
            }
            if (empty > 0) xxx[n++] = static_cast<char>('0' + empty);
            empty = 0;
            xxx[n++] = board[r][f];
        }
        if (empty > 0) xxx[n++] = static_cast<char>('0' + empty);
        xxx[n++] = '/';
    }
    xxx[n++] = wh_bl > 0 ? 'w' : 'b';
    xxx[n] = 0;
    if (!set_up_legal_position()) return;
    start_game_moves();
    set_up_position = 1;
    intern = static_cast<int8_t>(-wh_bl);
}

void command_setboard(const char* args) {
    char fields[10][GEM_XXX_SIZE];
    int n = 0;
    while (n < 10) {
        while (*args == ' ' || *args == '\t') args++;
        if (*args == 0 || *args == '\n' || *args == '\r') break;
        int k = 0;
        while (*args != 0 && *args != ' ' && *args != '\t' && *args != '\n' && *args != '\r') {
            if (k < GEM_XXX_SIZE - 1) fields[n][k++] = *args;
            args++;
        }
        fields[n][k] = 0;
        n++;
    }
    // xboard writes Fischer random castling rights with the rook's file
    // (Shredder FEN). The engine castles with the corner rooks only: H and A
    // are its K and Q, the other files give no right.
    if (n > 2 && chess_variant == VARIANT_FISCHERANDOM) {
        char rights[8];
        int k = 0;
        for (const char* c = fields[2]; *c != 0 && k < 4; c++) {
            const char r = *c == 'H'   ? 'K'
                           : *c == 'A' ? 'Q'
                           : *c == 'h' ? 'k'
                           : *c == 'a' ? 'q'
                                       : *c;
            if (strchr("KQkq", r) != nullptr) rights[k++] = r;
        }
        if (k == 0) rights[k++] = '-';
        rights[k] = 0;
        strcpy(fields[2], rights);
    }
    xxx[0] = 0;
    size_t used = 0;
    for (int i = 0; i < n; i++) {
        const size_t len = strlen(fields[i]);
        if (used + len + 2 >= XXX_SIZE) break;
        if (i > 0) xxx[used++] = ' ';
        memcpy(xxx + used, fields[i], len);
        used += len;
        xxx[used] = 0;
    }
    const char* side = n > 1 ? fields[1] : "";
    // A front end reads a line that begins with "setboard" as a position
    // the engine sets: the echo is for the console only.
    if (!xboard) {
        printf("setboard that Thessik detected is: %s \n", xxx);
        printf("buf2 is: %s \n", side);
    }
    if (!set_up_legal_position()) return;
    // A Fischer random right whose king or rook is not at home would let the
    // engine castle later when a rook comes to the corner.
    if (chess_variant == VARIANT_FISCHERANDOM) {
        if (sq[E1] != KING || sq[H1] != ROOK) p[0].castle_w_short = 0;
        if (sq[E1] != KING || sq[A1] != ROOK) p[0].castle_w_long = 0;
        if (sq[E8] != -KING || sq[H8] != -ROOK) p[0].castle_b_short = 0;
        if (sq[E8] != -KING || sq[A8] != -ROOK) p[0].castle_b_long = 0;
    }
    use_setboard = 1;
    new_game();
    use_setboard = 0;
    intern = -1;
    if (side[0] == 'b') {
        printf("buf2[0]=='b'\n");
        intern = 1;
    }
}

// ---- analysis ----------------------------------------------------------------------

// What analysis mode changes, kept from "analyze" to "exit" so that the
// game goes on at the level it had.
namespace {
struct PlayingLevel {
    SearchSettings search;
    int32_t max_time, max_depth, score_previous_move;
    int32_t exitsolfound, printpreval, printhash, discztrace, filztrace;
};
}  // namespace
static PlayingLevel playing_level;

void command_analyze() {
    if (analyze_on) return;  // the next cycle analyses the position again
    playing_level = {save_search_settings(),
                     max_time,
                     max_depth,
                     score_previous_move,
                     exitsolfound,
                     printpreval,
                     printhash,
                     discztrace,
                     filztrace};
    clear_levels();
    max_time = 1000000;
    max_depth = 32;
    last_iteration = 48;
    check_search = 0;
    info_out = 0;
    analyze_on = 1;
    status = STATUS_FORCE;
    init_hash();
}

void leave_analysis() {
    if (!analyze_on) return;
    const PlayingLevel& l = playing_level;
    restore_search_settings(l.search);
    max_time = l.max_time;
    max_depth = l.max_depth;
    score_previous_move = l.score_previous_move;
    exitsolfound = l.exitsolfound;
    printpreval = l.printpreval;
    printhash = l.printhash;
    discztrace = l.discztrace;
    filztrace = l.filztrace;
    if (fp != nullptr) fclose(fp);
    fp = nullptr;
    analyze_on = 0;
}

bool analysis_search() {
    secprmove = 0;
    last_iteration = 48;
    score_previous_move = 0;
    exitsolfound = 0;
    printpreval = 1;
    printhash = 0;
    // the first iterations of each analysis are traced
    discztrace = 22;
    filztrace = 1;
    if (fp != nullptr) fclose(fp);
    fp = fopen("thessik.trc", "w");
    // between searches `intern` holds the side to move negated
    intern = static_cast<int8_t>(-intern);
    computer_and_display();
    intern = static_cast<int8_t>(-intern);
    return keyboard_stop != 0;
}

void print_analysis_status() {
    const int total = mobilitet[0] > 0 ? mobilitet[0] : 0;
    int at = move_pointer[0] < total ? move_pointer[0] : total - 1;
    if (at < 0) at = 0;
    print_analysis_line(henttid() - timemovestart, tv_nodes, it_out, total - at - 1, total,
                        total > 0 ? move_fr[0][at] : 0, total > 0 ? move_to[0][at] : 0);
}

void print_analysis_line(double used_cs, double nodes, int depth, int left, int total, int8_t from,
                         int8_t to) {
    char move[8] = "";
    if (total > 0) {
        int8_t step, man;
        char promotion = 0;
        if (to > H8 && unpack_promotion(to, step, man)) {
            to = static_cast<int8_t>(from + wh_bl * step);
            promotion = static_cast<char>(men_letter[man] | 0x20);
        }
        snprintf(move, sizeof move, "%c%c%c%c%c", file_letter(from), rank_digit(from),
                 file_letter(to), rank_digit(to), promotion);
    }
    printf("stat01: %d %.0f %d %d %d %s\n", static_cast<int32_t>(used_cs), nodes, depth, left,
           total, move);
}

// ---- variants ----------------------------------------------------------------------

// The variant requests, piece values and letters the settings left, so that
// every game can start again from them.
static int settings_requests[VARIANT_NAMES];
static int32_t settings_men_value[8];
static char settings_men_letter[9];
static bool settings_saved = false;

// 1 while the last move of the game is the engine's own announced move.
static int engine_moved_last = 0;

// The variant chosen by "variant" (an index into `protocol_variants`), kept
// for every following game; -1 until one is chosen: the settings' variant.
static int variant_choice = -1;

void save_variant_settings() {
    for (int i = 0; i < VARIANT_NAMES; i++) settings_requests[i] = *variant_names[i].request;
    memcpy(settings_men_value, men_value, sizeof men_value);
    memcpy(settings_men_letter, men_letter, sizeof men_letter);
    settings_saved = true;
}

// Orthodox pieces with the settings' values; no request when `requests` is
// false, else the settings' own.
static void restore_variant_settings(bool requests) {
    if (!settings_saved) save_variant_settings();
    for (int i = 0; i < VARIANT_NAMES; i++)
        *variant_names[i].request = requests ? settings_requests[i] : 0;
    install_orthodox_descriptors();
    chess_variant = VARIANT_ORTHODOX;
    variant = 0;
    var_extinct = 0;
    memcpy(men_value, settings_men_value, sizeof men_value);
    memcpy(men_letter, settings_men_letter, sizeof men_letter);
}

// The weights that a variant key in the settings file forces on the keys
// read after it: the opening's random moves in every variant, the rest in
// shatranj. A variant chosen by name forces them the same way; they go back
// to what they were when another variant is chosen.
struct ForcedWeight {
    int32_t* global;
    int32_t value;
    bool shatranj_only;
};
static const ForcedWeight forced_weights[] = {
    {&wrand, 16, false},        {&exchf, 50, true},      {&bishoppair, 10, true},
    {&king_centre, 1, true},    {&king_corner, 0, true}, {&P_near_enemy_K, 0, true},
    {&rook_placement, 0, true}, {&wmobil, 16, true},     {&wopen, 16, true},
    {&weightkingsaf, 2, true},  {&wpawn, 16, true},
};
constexpr int FORCED_WEIGHTS = sizeof forced_weights / sizeof forced_weights[0];
static int32_t weight_before[FORCED_WEIGHTS];
static bool weight_forced[FORCED_WEIGHTS];

static void release_forced_weights() {
    for (int i = 0; i < FORCED_WEIGHTS; i++)
        if (weight_forced[i]) *forced_weights[i].global = weight_before[i];
    memset(weight_forced, 0, sizeof weight_forced);
}

static void force_weights(bool shatranj) {
    for (int i = 0; i < FORCED_WEIGHTS; i++) {
        const ForcedWeight& w = forced_weights[i];
        if (w.shatranj_only && !shatranj) continue;
        weight_before[i] = *w.global;
        weight_forced[i] = true;
        *w.global = w.value;
    }
}

void select_settings_variant() {
    engine_moved_last = 0;
    release_forced_weights();
    int* const request = variant_choice >= 0 ? protocol_variants[variant_choice].request : nullptr;
    restore_variant_settings(variant_choice < 0 || variant_choice == PROTOCOL_FAIRY);
    if (request != nullptr) {
        *request = 1;
        force_weights(request == &shatranj_variant);
    }
    select_variant();
    is_castle_allowed();
}

// Tells xboard how to play a variant it does not know by its name: the
// board, its start position and the pieces that move otherwise than
// xboard's pieces of the same letter.
// Under xboard's own name "fairy" its board is not the orthodox one, so an
// orthodox game chosen by that name is told its board too.
static void tell_xboard(const ProtocolVariant& v, bool as_fairy) {
    const char* parent = v.xboard_parent;
    if (parent == nullptr && as_fairy && &v == &protocol_variants[PROTOCOL_NORMAL])
        parent = "fairy";
    if (parent == nullptr) return;
    printf("\nsetup (%s) 8x8+0_%s %s\n", XBOARD_PIECE_LETTERS, parent, XBOARD_START_FEN);
    for (const char* piece : v.xboard_pieces)
        if (piece != nullptr) printf("piece %s\n", piece);
}

bool command_variant(const char* args) {
    char name[32] = "";
    if (sscanf(args, " %31s", name) != 1) return false;
    const int index = protocol_variant_index(name);
    if (index < 0) return false;
    variant_choice = index;
    select_settings_variant();
    new_game();
    intern = -1;
    if (xboard)
        tell_xboard(
            index == PROTOCOL_FAIRY ? requested_protocol_variant() : protocol_variants[index],
            index == PROTOCOL_FAIRY);
    return true;
}

// ---- the end of a game -----------------------------------------------------------

int opponent_computer = 0;

// xboard checks a result an engine claims for itself against its own rules
// and forfeits a claim it cannot confirm, while it always takes an engine's
// word for its own loss. The wins of rook squares and extinction are no
// xboard rule: against another engine the loser says them, and the winner
// only when its opponent is no engine.
static bool winner_leaves_claim() {
    return opponent_computer != 0 && engine_moved_last != 0;
}

void print_result_line() {
    const char* names[] = {"pawns", "knights", "bishops", "rooks", "queens"};
    // the rules of the game-end test, in its order
    if (variant == 0 && dead_draw() == 1) {
        printf("\n1/2-1/2 {Insufficient material}\n");
        return;
    }
    if (repeated_three_times()) {
        printf("\n1/2-1/2 {Draw by repetition}\n");
        return;
    }
    if (p[0].fifty_count >= 100) {
        printf("\n1/2-1/2 {Draw by fifty move rule}\n");
        return;
    }
    if (variant != 0 && chess_variant == VARIANT_ROOKSQUARE && rooksquare_mate() == 1) {
        const bool white = is_white_man(sq[A8]) || is_white_man(sq[H8]);
        if (winner_leaves_claim()) return;
        printf("\n%s {%s reaches a corner of the other side}\n", white ? "1-0" : "0-1",
               white ? "White" : "Black");
        return;
    }
    if (variant != 0 && var_extinct != 0 && chess_variant == VARIANT_EXTINCT &&
        extinct_mate() == 1) {
        const int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                                   pilibp, pilibn, pilibb, pilibr, pilibq};
        int k = 0;
        while (k < 9 && lists[k][PILI_COUNT] != 0) k++;
        if (winner_leaves_claim()) return;
        // the side that made the last move wins
        printf("\n%s {%s has no %s left}\n", wh_bl < 0 ? "1-0" : "0-1", k < 5 ? "White" : "Black",
               names[k % 5]);
        return;
    }
    int8_t from[MOVE_ROW], to[MOVE_ROW];
    bool in_check = false;
    if (perft_legal_moves(from, to, MOVE_ROW, in_check) != 0) return;
    if (!in_check)
        printf("\n1/2-1/2 {Stalemate}\n");
    else if (wh_bl > 0)
        printf("\n0-1 {Black mates}\n");
    else
        printf("\n1-0 {White mates}\n");
}

// ---- move text -----------------------------------------------------------------------

static bool square_text(const char* t, int8_t& s) {
    char f = t[0], r = t[1];
    if (f >= 'A' && f <= 'H') f = static_cast<char>(f - 'A' + 'a');
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return false;
    s = square_of(f - 'a' + 1, r - '0');
    return true;
}

static int root_index(int8_t from, int8_t to) {
    for (int i = 0; i < MOVE_ROW && move_fr[0][i] != END_OF_MOVES; i++)
        if (move_fr[0][i] == from && move_to[0][i] == to) return i;
    return -1;
}

// Fischer random castling as xboard writes it: "O-O" and "O-O-O", or the
// king taking its own rook. The engine castles only a king from the e-file
// with a rook from the corner, so these name the king's move to g or c.
static bool fischerandom_castling(const char* text, int8_t& from, int8_t& to) {
    if (chess_variant != VARIANT_FISCHERANDOM) return false;
    const int8_t home = wh_bl > 0 ? E1 : E8;
    if (sq[home] != wh_bl * KING) return false;
    auto castles = [](const char* t, const char* form) {
        const size_t n = strlen(form);
        return strncmp(t, form, n) == 0 && (t[n] == 0 || t[n] == ' ' || t[n] == '\n');
    };
    int8_t a, b;
    bool king_side, queen_side;
    if (square_text(text, a) && square_text(text + 2, b)) {
        if (a != home || sq[b] != wh_bl * ROOK) return false;
        king_side = b == home + 3;
        queen_side = b == home - 4;
    } else {
        king_side = castles(text, "O-O") || castles(text, "0-0");
        queen_side = castles(text, "O-O-O") || castles(text, "0-0-0");
    }
    if (!king_side && !queen_side) return false;
    from = home;
    to = static_cast<int8_t>(king_side ? home + 2 : home - 2);
    return true;
}

bool read_move_text(char* text, int8_t& from, int8_t& to, bool& shaped) {
    engine_moved_last = 0;
    if (fischerandom_castling(text, from, to)) {
        shaped = true;
        if (root_index(from, to) < 0) return false;
        // the record keeps the king's move
        text[0] = file_letter(from), text[1] = rank_digit(from);
        text[2] = file_letter(to), text[3] = rank_digit(to), text[4] = 0;
        return true;
    }
    shaped = square_text(text, from) && square_text(text + 2, to);
    if (!shaped) return false;
    const int8_t man = sq[from];
    if ((man == PAWN || man == -PAWN) && (to < 29 || to > 90)) {
        const int side = man > 0 ? 1 : -1;
        const int step = (to - from) * side;
        if (step < 9 || step > 11) return false;
        const int8_t base = step == 9 ? PROMO_DIAG9 : step == 10 ? PROMO_STRAIGHT : PROMO_DIAG11;
        // the piece the text names, a queen when it names none
        const char* letters = "qrbn";
        int offset = 0;
        char c = text[4];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != 0 && strchr(letters, c) != nullptr)
            offset = static_cast<int>(strchr(letters, c) - letters);
        if (chess_variant == VARIANT_SHATRANJ) offset = 0;
        // The list may hold only the queen's and the knight's code of a
        // promotion; any piece is legal where the queen's move is.
        if (root_index(from, base) < 0) return false;
        to = static_cast<int8_t>(base + offset);
        text[4] = "QRBN"[offset];
        text[5] = 0;
        return true;
    }
    return root_index(from, to) >= 0;
}

void best_move_squares(int8_t& from, int8_t& to, char& promotion) {
    from = best_move_fr[0];
    const int8_t code = best_move_to[0];
    to = code;
    promotion = ' ';
    int8_t step, man;
    if (code > H8 && unpack_promotion(code, step, man)) {
        to = static_cast<int8_t>(from > 78 ? from + step : from - step);
        promotion = men_letter[man];
    }
}

void print_best_move_ply_zero() {
    int8_t from, to;
    char promotion;
    best_move_squares(from, to, promotion);
    const bool occupied = sq[from] != EMPTY;
    // xboard reads a king's two-square move in Fischer random as a king
    // move: castling is written "O-O" or "O-O-O" there.
    int8_t rook_from, rook_to;
    const int8_t man = occupied ? sq[from] : sq[to];
    if (xboard && chess_variant == VARIANT_FISCHERANDOM && (man == KING || man == -KING) &&
        castling_rook_move(from, to, rook_from, rook_to)) {
        printf("%s ", to > from ? "O-O" : "O-O-O");
        return;
    }
    if (!xboard) {
        const int8_t piece = occupied ? sq[from] : sq[to];
        const int kind = piece < 0 ? -piece : piece;
        printf("%1c", kind >= 2 && kind <= 7 ? men_letter[kind] : ' ');
    }
    printf("%c%c", file_letter(from), rank_digit(from));
    if (!xboard && occupied) printf("%c", sq[to] == EMPTY ? '-' : 'x');
    printf("%c%c%c", file_letter(to), rank_digit(to), promotion);
}

bool announce_move() {
    compute_my_best_score();
    // an analysis shows a move, it plays none: no draw offer, no resignation
    if (variant == 0 && resign_on && !analyze_on) {
        bool late = mpc > 340;
        for (int m : {200, 220, 240, 260, 280, 300, 320}) late = late || mpc == m;
        bool hopeless_test = true;
        if (late) {
            if (my_best_score > 0) {
                resigncounter = 0;
                hopeless_test = false;
            } else {
                printf("offer draw\n");
            }
        }
        if (hopeless_test) {
            if (my_best_score < -1099) {
                if (resigncounter >= 2) printf("Thessik thinking about resigning\n");
                resigncounter++;
                if (resigncounter == 3) {
                    printf("Thessik resigns\n");
                    printf("computer resigns\n");
                    pgn_note_result(intern == 1 ? "0-1" : "1-0",
                                    intern == 1 ? "White resigns" : "Black resigns");
                    if (xboard) printf("resign\n");  // the protocol's word
                    return false;
                }
            } else {
                resigncounter = 0;
            }
        }
    }
    const char* before = "";
    if (intern == wh_bl) before = analyze_on ? "\n" : "\nmove ";
    engine_moved_last = analyze_on ? 0 : 1;
    if (icc) printf("tellics whisper kibitz %d%s\n", mpc / 2 + 1, analyze_on ? "" : "move");
    printf("%s", before);
    move_count++;
    print_best_move_ply_zero();
    return true;
}

// A score in a thinking line: centipawns from the engine's side, a mate as
// 100000 plus the moves to it (minus for being mated), as front ends read it.
static int32_t thinking_score(int32_t score) {
    if (score > MATE_BOUND || score < -MATE_BOUND) {
        const int32_t plies = MATE_SCORE - (score > 0 ? score : -score);
        const int32_t moves = plies < 1 ? 1 : (plies + 1) / 2;
        return score > 0 ? 100000 + moves : -100000 - moves;
    }
    return score;
}

void post_thinking_line() {
    if (root_line.length == 0) return;
    const int32_t score = intern == -1 ? -root_line.score : root_line.score;
    char pv[512];
    root_line_text(root_line, intern, false, pv, sizeof pv);
    output_end_line();
    printf("%d %d %.0f %.0f %s\n", root_line.depth > 0 ? root_line.depth : 1, thinking_score(score),
           henttid() - timemovestart, tv_nodes, pv);
}

void print_thinking_kibitz() {
    if (!icc) return;
    compute_my_best_score();
    printf("\ntellics whisper kibitz %d %d %d %8.0f \n", it_out, my_best_score,
           static_cast<int>(secprmove), tv_nodes);
}

void print_thinking_line() {
    compute_my_best_score();
    const double used = henttid() - timemovestart;
    printf("\n%d %d %d %d ", it_out, my_best_score, static_cast<int>(used),
           static_cast<int>(tv_nodes));
    print_thinking_kibitz();
    print_best_move_ply_zero();
    if (swhash > 0 && bishoppair != 18) {
        printf(" mline1a");
        mainline();
    }
    print_vurdering(my_best_score);
    printf("\n");
}

void reset_protocol() {
    spin_ranges_known = false;
    icc = 0;
    opponent_computer = engine_moved_last = 0;
    variant_choice = -1;
    release_forced_weights();
    max_moves = inc_time = max_depth = 0;
    use_setboard = 0;
    my_best_score = 0;
    resigncounter = 0;
}
