// The settings file "thessik.ini", read once at start-up.
#include "settings/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "board/board.h"
#include "board/variants.h"
#include "console/readfile.h"

// ---- key indices ---------------------------------------------------------

// Positions of the keys in iniKeys.
enum IniKey : int {
    INI_VARIANT_NIGHTRIDER,
    INI_VARIANT_KNIGHTMATE,
    INI_VARIANT_CHANCELLOR,
    INI_VARIANT_ARCHBISHOP,
    INI_VARIANT_KNIGHT_AS_WAZIR,
    INI_VARIANT_KNIGHT_AS_FERZ,
    INI_VARIANT_KNIGHT_AS_THESSIK,
    INI_VARIANT_KNIGHT_AS_ALFIL,
    INI_VARIANT_EXTINCT,
    INI_VARIANT_GRIDCHESS,
    INI_VARIANT_ROOKSQUARE,
    INI_VARIANT_PAWNFREEZE,
    INI_VARIANT_SHATRANJ,
    INI_VARIANT_FISCHERANDOM,
    INI_VARIANT_NOCASTLE,
    INI_VARIANT_WILDCASTLE,
    INI_QUIET_EXPERIMENT,
    INI_DEPTH_QUIET,
    INI_PAWN_PIECE_VALUE,
    INI_KNIGHT_PIECE_VALUE,
    INI_BISHOP_PIECE_VALUE,
    INI_ROOK_PIECE_VALUE,
    INI_QUEEN_PIECE_VALUE,
    INI_BRUTE_FORCE_DEPTH,
    INI_SELECTIVE_DEPTH,
    INI_CHECK_SEARCH_DEPTH,
    INI_MATE_SEARCH_DEPTH,
    INI_ITERATIV_SEARCH,
    INI_ALWAYS_CUT_SEARCH,
    INI_SIMPLE_KILLERS,
    INI_USE_HASHTABLES,
    INI_MAGIC_NUMBER,
    INI_SELEKTIV_SEARCH_DYNAMIC,
    INI_FULL_EVALUATION,
    INI_SELEKTIV_SEARCH_INITIATIVE,
    INI_EXCHANGE_FACTOR,
    INI_BISHOP_PAIR,
    INI_KING_IN_CENTRE,
    INI_KING_IN_CORNER,
    INI_PIECES_NEAR_ENEMY_KING,
    INI_ROOKS_PLACEMENT,
    INI_MOBILITY_WEIGHT,
    INI_CENTRE_WEIGHT,
    INI_OPEN_WEIGHT,
    INI_KING_SAFETY_WEIGHT,
    INI_OPEN_RANDOM_MOVES_WEIGHT,
    INI_PAWN_STRUCTURE_WEIGHT,
    INI_RESIGN_IN_LOST_POSITION,
    INI_ADJUST_TIME,
    INI_SEARCH_STYLE,
    INI_KEY_END
};

static constexpr bool same_text(const char* a, const char* b) {
    while (*a != 0 && *a == *b) a++, b++;
    return *a == *b;
}

static_assert(INI_KEY_END == INI_KEY_USED);
static_assert(same_text(iniKeys[INI_VARIANT_SHATRANJ], "variant_shatranj"));
static_assert(same_text(iniKeys[INI_QUIET_EXPERIMENT], "quiet_experiment"));
static_assert(same_text(iniKeys[INI_BRUTE_FORCE_DEPTH], "brute_force_depth"));
static_assert(same_text(iniKeys[INI_SELEKTIV_SEARCH_INITIATIVE], "selektiv_search_initiative"));
static_assert(same_text(iniKeys[INI_ADJUST_TIME], "adjust_time"));
static_assert(iniKeys[INI_KEY_USED][0] == 0);

// Built-in value of every key, in key order; 0 for the keys without effect.
// clang-format off
static constexpr int32_t ini_builtin[INI_KEY_USED] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // variant requests
    0, 0,                                            // quiet experiment, depth
    100, 290, 310, 505, 1050,                        // pawn .. queen
    7, 3, 0, 3, 1, 1, 3, 1, 1, 90, 1, 0,             // search
    20, 20, 350, 1, 14, 14, 19, 13, 3, 14, 0, 12,    // evaluation
    1, 100,                                          // resign, time
    0,                                               // search style
};
// clang-format on

// The values with which the engine works, in key order: a value outside its
// range is cut to the nearer end with a printed note. The depths keep the
// iterations within the per-ply rows and the search's byte counters (a
// depth of 0 or one stored as a negative byte played no move); a dynamic
// limit of 0 or less extends without end; weights in the tens of thousands
// make the evaluation outgrow the mate scores, and the
// extensions then run every line to the last ply. The piece values are not
// cut: one outside 0..2000 leaves the compiled-in value (see
// apply_settings_piece_values), which the note says.
struct IniRange {
    int32_t min, max;
};
static constexpr IniRange ANY = {-100000, 100000};  // every value the reader gives
// clang-format off
static constexpr IniRange ini_range[] = {
    ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY,    // variant requests: not 0 selects
    ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY,
    {0, 1}, {0, 20},                                                   // quiet experiment, depth
    {0, 2000}, {0, 2000}, {0, 2000}, {0, 2000}, {0, 2000},             // pawn .. queen
    {1, 48},     // brute_force_depth: the deepest iteration
    {0, 5},      // selective_depth: deeper, a search with pieces worth little
                 // extends nearly every line to its leaf and takes hours
    ANY,         // check_search_depth (no effect)
    {0, 100},    // mate_search_depth
    {0, 1}, {0, 2}, {0, 3},                                            // iterativ, cut, killers
    {0, 99},     // use_hashtables
    {0, 999},    // magic_number (special values up to 349); above 999 a series ignored its
                 // stop key and the end of the input, and never ended
    {60, 999},   // selektiv_search_dynamic: below 60 the credits extend nearly every line
    {0, 1},      // full_evaluation
    ANY,         // selektiv_search_initiative (no effect)
    {0, 100},    // exchange_factor (nothing reads it)
    {0, 1000},   // bishop_pair (special values below 30)
    {0, 1000},   // king_in_centre
    {0, 1},      // king_in_corner
    {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000},  // weights
    {0, 100},    // open_random_moves_weight
    {0, 1000},   // pawn_structure_weight
    {0, 1},      // resign_in_lost_position
    {10, 1000},  // adjust_time, percent of the allotted time
    {0, 1},      // search_style
};
// clang-format on
static_assert(sizeof ini_range / sizeof ini_range[0] == INI_KEY_USED, "a range for every key");

static bool is_piece_value(int index) {
    return index >= INI_PAWN_PIECE_VALUE && index <= INI_QUEEN_PIECE_VALUE;
}

// ---- state ---------------------------------------------------------------

int32_t experiment_quiet = ini_builtin[INI_QUIET_EXPERIMENT];
int32_t quiet_depth_ply = ini_builtin[INI_DEPTH_QUIET];
int32_t quiet_depth = 0;

int32_t pawn_value = ini_builtin[INI_PAWN_PIECE_VALUE];
int32_t knight_value = ini_builtin[INI_KNIGHT_PIECE_VALUE];
int32_t bishop_value = ini_builtin[INI_BISHOP_PIECE_VALUE];
int32_t rook_value = ini_builtin[INI_ROOK_PIECE_VALUE];
int32_t queen_value = ini_builtin[INI_QUEEN_PIECE_VALUE];

int8_t last_iteration = ini_builtin[INI_BRUTE_FORCE_DEPTH];
int8_t ant_sel_ply = ini_builtin[INI_SELECTIVE_DEPTH];
int32_t mate_search = ini_builtin[INI_MATE_SEARCH_DEPTH];
int32_t iterativ = ini_builtin[INI_ITERATIV_SEARCH];
int32_t always_cut = ini_builtin[INI_ALWAYS_CUT_SEARCH];
int32_t s_kill = ini_builtin[INI_SIMPLE_KILLERS];
int32_t swhash = ini_builtin[INI_USE_HASHTABLES];
int32_t magic = ini_builtin[INI_MAGIC_NUMBER];
int32_t it4_qdyn = ini_builtin[INI_SELEKTIV_SEARCH_DYNAMIC];
int32_t full_evalu = ini_builtin[INI_FULL_EVALUATION];

int32_t exchf = ini_builtin[INI_EXCHANGE_FACTOR];
int32_t bishoppair = ini_builtin[INI_BISHOP_PAIR];
int32_t king_centre = ini_builtin[INI_KING_IN_CENTRE];
int32_t king_corner = ini_builtin[INI_KING_IN_CORNER];
int32_t P_near_enemy_K = ini_builtin[INI_PIECES_NEAR_ENEMY_KING];
int32_t rook_placement = ini_builtin[INI_ROOKS_PLACEMENT];
int32_t wmobil = ini_builtin[INI_MOBILITY_WEIGHT];
int32_t wcentr = ini_builtin[INI_CENTRE_WEIGHT];
int32_t wopen = ini_builtin[INI_OPEN_WEIGHT];
int32_t weightkingsaf = ini_builtin[INI_KING_SAFETY_WEIGHT];
int32_t wrand = ini_builtin[INI_OPEN_RANDOM_MOVES_WEIGHT];
int32_t wpawn = ini_builtin[INI_PAWN_STRUCTURE_WEIGHT];
int32_t resign_on = ini_builtin[INI_RESIGN_IN_LOST_POSITION];
int32_t time_adjust = ini_builtin[INI_ADJUST_TIME];
int32_t search_style = ini_builtin[INI_SEARCH_STYLE];

// The 32-bit global of every key, in key order. The two depth bytes and the
// keys without effect have none.
static_assert(std::is_same_v<int, int32_t>, "the variant requests are ints");
// clang-format off
static int32_t* const ini_global[INI_KEY_USED] = {
    &nightrider_variant, &knightmate_variant, &chancellor_variant, &archbishop_variant,
    &knightwazir_variant, &knightferz_variant, &knightthessik_variant, &knightalfil_variant,
    &extinct_variant, &gridchess_variant, &rooksquare_variant, nullptr,
    &shatranj_variant, &fischerandom_variant, &nocastle_variant, &wildcastle_variant,
    &experiment_quiet, &quiet_depth_ply,
    &pawn_value, &knight_value, &bishop_value, &rook_value, &queen_value,
    nullptr, nullptr, nullptr, &mate_search, &iterativ, &always_cut, &s_kill, &swhash,
    &magic, &it4_qdyn, &full_evalu, nullptr,
    &exchf, &bishoppair, &king_centre, &king_corner, &P_near_enemy_K, &rook_placement,
    &wmobil, &wcentr, &wopen, &weightkingsaf, &wrand, &wpawn,
    &resign_on, &time_adjust,
    &search_style,
};
// clang-format on

// Names printed when a variant request is set; none for the pawn freeze.
static constexpr const char* variant_name[INI_QUIET_EXPERIMENT] = {
    "nightrider",    "knightmate",   "chancellor", "archbishop", "knightwazir", "knightferz",
    "knightthessik", "knightalfil",  "extinct",    "gridchess",  "rooksquare",  nullptr,
    "shatranj",      "fischerandom", "nocastle",   "wildcastle",
};

// ---- value conversion ----------------------------------------------------

// No setting means anything beyond a hundred thousand (the largest, piece
// values and the special values of magic_number, stay in the thousands);
// larger values are cut there, so that the evaluation's and the search's
// products of weights stay within 32 bits.
static constexpr long long SETTING_LIMIT = 100000;

// Decimal conversion as atoi does it, but a number beyond +-SETTING_LIMIT
// saturates there (and nothing overflows).
static int32_t ini_atoi(const char* text) {
    if (text == nullptr) return 0;
    long long v = strtoll(text, nullptr, 10);
    if (v > SETTING_LIMIT) return SETTING_LIMIT;
    if (v < -SETTING_LIMIT) return -SETTING_LIMIT;
    return static_cast<int32_t>(v);
}

static int find_ini_key(const char* key) {
    for (int i = 0; i < INI_KEY_SLOTS; i++)
        if (iniKeys[i][0] != 0 && same_text(iniKeys[i], key)) return i;
    return -1;
}

static int32_t current_setting(int index) {
    if (index == INI_BRUTE_FORCE_DEPTH) return last_iteration;
    if (index == INI_SELECTIVE_DEPTH) return ant_sel_ply;
    return ini_global[index] != nullptr ? *ini_global[index] : 0;
}

// ---- applying one setting ------------------------------------------------

static const char* on_off(int32_t v) {
    return v != 0 ? "on" : "off";
}
static const char* yes_no(int32_t v) {
    return v != 0 ? "yes" : "no";
}

// In shatranj the evaluation weights read after the variant key are forced
// to the values that suit its weak pieces.
// clang-format off
static int32_t shatranj_weight(int index, int32_t value) {
    if (shatranj_variant == 0) return value;
    switch (index) {
        case INI_EXCHANGE_FACTOR:        return 50;
        case INI_BISHOP_PAIR:            return 10;
        case INI_KING_IN_CENTRE:         return 1;
        case INI_KING_IN_CORNER:         return 0;
        case INI_PIECES_NEAR_ENEMY_KING: return 0;
        case INI_ROOKS_PLACEMENT:        return 0;
        case INI_MOBILITY_WEIGHT:        return 16;
        case INI_OPEN_WEIGHT:            return 16;
        case INI_KING_SAFETY_WEIGHT:     return 2;
        case INI_PAWN_STRUCTURE_WEIGHT:  return 16;
        default:                         return value;
    }
}
// clang-format on

static void apply_variant_request(int index, int32_t value) {
    if (ini_global[index] == nullptr) return;  // the pawn freeze selects nothing
    *ini_global[index] = value;
    if (value != 0) {
        variant = 1;
        printf("\nvariant '%s' selected", variant_name[index]);
    }
}

static void echo_search_setting(int index) {
    switch (index) {
        case INI_QUIET_EXPERIMENT:
            printf("quiet experiment             = %s\n", on_off(experiment_quiet));
            break;
        case INI_DEPTH_QUIET:
            if (quiet_depth_ply != 0 && experiment_quiet != 0)
                printf("quiet depth                  = %d\n", quiet_depth_ply);
            break;
        case INI_PAWN_PIECE_VALUE:
            printf("pawn piece value             = %d\n", pawn_value);
            break;
        case INI_KNIGHT_PIECE_VALUE:
            printf("knight piece value           = %d\n", knight_value);
            break;
        case INI_BISHOP_PIECE_VALUE:
            printf("bishop piece value           = %d\n", bishop_value);
            break;
        case INI_ROOK_PIECE_VALUE:
            printf("rook piece value             = %d\n", rook_value);
            break;
        case INI_QUEEN_PIECE_VALUE:
            printf("queen piece value            = %d\n", queen_value);
            break;
        case INI_BRUTE_FORCE_DEPTH:
            printf("brute force depth            = %d", last_iteration);
            printf(" ply\n");
            break;
        case INI_SELECTIVE_DEPTH:
            printf("selective_depth              = %d", ant_sel_ply);
            printf(" ply\n");
            break;
        case INI_MATE_SEARCH_DEPTH:
            printf("mate_search_depth            = %d", mate_search);
            printf(" thousands of positions to search\n");
            break;
        case INI_ITERATIV_SEARCH:
            printf("iterativ_search              = %s\n", on_off(iterativ));
            break;
        case INI_ALWAYS_CUT_SEARCH:
            printf("always_cut_search            = %s\n",
                   always_cut != 0 ? "yes [always]" : "no [only material]");
            break;
        default:
            break;
    }
}

static void echo_switch_setting(int index) {
    switch (index) {
        case INI_SIMPLE_KILLERS:
            printf("simple_killers               = ");
            if (s_kill == 1 || s_kill == 2)
                printf("%d [mate]\n", s_kill);
            else if (s_kill != 0)
                printf("%d [advanced]\n", s_kill);
            else
                printf("no\n");
            break;
        case INI_USE_HASHTABLES:
            printf("use_hashtables               = %s\n", swhash < 1 ? "no" : "yes");
            if (swhash >= 78) printf(" full use of hash\n");
            break;
        case INI_MAGIC_NUMBER:
            printf("magic number                 = ");
            printf("%d\n", magic);
            break;
        case INI_SELEKTIV_SEARCH_DYNAMIC:
            printf("selektiv search dynamic      = ");
            if (it4_qdyn == 8)
                printf("normal\n");
            else if (it4_qdyn == 100)
                printf("off\n");
            else
                printf("%d\n", it4_qdyn);
            break;
        case INI_FULL_EVALUATION:
            printf("full evaluation              = %s\n",
                   full_evalu != 0 ? "yes" : "no/only material");
            break;
        default:
            break;
    }
}

static void echo_eval_setting(int index) {
    switch (index) {
        case INI_EXCHANGE_FACTOR:
            printf("exchange factor              = %d\n", exchf);
            break;
        case INI_BISHOP_PAIR:
            printf("bishop pair                  = %d\n", bishoppair);
            break;
        case INI_KING_IN_CENTRE:
            printf("king in centre               = %s\n", yes_no(king_centre));
            break;
        case INI_KING_IN_CORNER:
            printf("king in corner               = %s\n", yes_no(king_corner));
            break;
        case INI_PIECES_NEAR_ENEMY_KING:
            printf("pieces near enemy king       = %s\n", yes_no(P_near_enemy_K));
            break;
        case INI_ROOKS_PLACEMENT:
            printf("rooks placement              = %s\n", yes_no(rook_placement));
            break;
        case INI_MOBILITY_WEIGHT:
            printf("mobility weight              = %d\n", wmobil);
            break;
        case INI_CENTRE_WEIGHT:
            printf("centre weight                = %d\n", wcentr);
            break;
        case INI_OPEN_WEIGHT:
            printf("open weight                  = %d\n", wopen);
            break;
        case INI_KING_SAFETY_WEIGHT:
            printf("king safety weight           = %d\n", weightkingsaf);
            break;
        case INI_OPEN_RANDOM_MOVES_WEIGHT:
            printf("open random moves weight     = %d", wrand);
            printf(variant != 0 ? " [variant selected]\n" : "\n");
            break;
        case INI_PAWN_STRUCTURE_WEIGHT:
            printf("pawn structure weight        = %d\n", wpawn);
            break;
        case INI_RESIGN_IN_LOST_POSITION:
            printf("resign in lost position      = %s\n", yes_no(resign_on));
            break;
        case INI_ADJUST_TIME:
            printf("adjust time value            = %d\n", time_adjust);
            break;
        case INI_SEARCH_STYLE:
            // the classic search, the default, is not announced
            if (search_style == SEARCH_STRONG) printf("search style                 = strong\n");
            break;
        default:
            break;
    }
}

// A value outside the key's range is cut to it, and a note says so.
static int32_t in_range(int index, int32_t value) {
    const IniRange r = ini_range[index];
    if (value >= r.min && value <= r.max) return value;
    if (is_piece_value(index)) {
        printf("%s %d lies outside %d..%d: the built-in piece value stays\n", iniKeys[index], value,
               r.min, r.max);
        return value;
    }
    const int32_t cut = value < r.min ? r.min : r.max;
    printf("%s %d lies outside %d..%d: %d is used\n", iniKeys[index], value, r.min, r.max, cut);
    return cut;
}

// Stores the value of the key at `index` (after the overrides that depend on
// the keys read before it) and echoes the stored value.
static void apply_ini_setting(int index, int32_t value) {
    value = in_range(index, value);
    if (index < INI_QUIET_EXPERIMENT) {
        apply_variant_request(index, value);
        return;
    }
    value = shatranj_weight(index, value);
    if (index == INI_OPEN_RANDOM_MOVES_WEIGHT && variant != 0) value = 16;

    if (index == INI_BRUTE_FORCE_DEPTH)
        last_iteration = static_cast<int8_t>(value);
    else if (index == INI_SELECTIVE_DEPTH)
        ant_sel_ply = static_cast<int8_t>(value);
    else if (ini_global[index] != nullptr)
        *ini_global[index] = value;

    if (index < INI_SIMPLE_KILLERS)
        echo_search_setting(index);
    else if (index < INI_EXCHANGE_FACTOR)
        echo_switch_setting(index);
    else
        echo_eval_setting(index);
}

char book_file[BOOK_FILE_SIZE] = "";
int32_t use_book = 1;

bool read_book_setting(const char* key, const char* value) {
    if (strcmp(key, "book_file") == 0) {
        snprintf(book_file, sizeof book_file, "%s", value);
        printf("book file                    = %s\n", book_file[0] != 0 ? book_file : "none");
        return true;
    }
    if (strcmp(key, "use_book") == 0) {
        use_book = ini_atoi(value) != 0 ? 1 : 0;
        printf("use book                     = %s\n", use_book != 0 ? "yes" : "no");
        return true;
    }
    return false;
}

void SetINIKey(const char* key, const char* value) {
    int index = find_ini_key(key);
    if (index >= 0) apply_ini_setting(index, ini_atoi(value));
}

// ---- reading the file ----------------------------------------------------

// A settings file is a few hundred bytes; whatever lies beyond this is not
// read (a file that keeps growing would hold up the start-up).
static constexpr long INI_READ_LIMIT = 32768;
static long ini_bytes_read;

static int ini_getc(FILE* f) {
    if (ini_bytes_read >= INI_READ_LIMIT) return EOF;
    const int c = fgetc(f);
    if (c != EOF && ++ini_bytes_read == INI_READ_LIMIT && fgetc(f) != EOF)
        printf("\n%s: only the first %ld bytes are read\n", INI_FILE_NAME, INI_READ_LIMIT);
    return c;
}

// Reads the next whitespace-separated word into `word` (room for size - 1
// characters and the zero). The rest of a longer word is read and dropped,
// so it never becomes the next word. An empty word means end of file.
static void read_ini_word(FILE* f, char* word, int size) {
    int c = ini_getc(f);
    while (c != EOF && isspace(c)) c = ini_getc(f);
    int n = 0;
    while (c != EOF && !isspace(c)) {
        if (n < size - 1) word[n++] = static_cast<char>(c);
        c = ini_getc(f);
    }
    word[n] = 0;
}

void ReadINIFile() {
    const char* why = nullptr;
    FILE* f = open_regular_file(INI_FILE_NAME, why);
    if (f == nullptr) {
        if (why == nullptr)
            printf("\nNo %s file found - setting internal default values.\n\n", INI_FILE_NAME);
        else
            printf("\n%s not read (%s) - setting internal default values.\n\n", INI_FILE_NAME, why);
        return;
    }
    printf("\n%s found. Loading values....   \n\n", INI_FILE_NAME);
    ini_bytes_read = 0;

    bool given[INI_KEY_SLOTS] = {};
    char key[INI_KEY_WORD_SIZE];
    char value[INI_VALUE_WORD_SIZE];
    int c;
    while ((c = ini_getc(f)) != EOF) {
        if (c != '*') continue;  // text outside the entries
        read_ini_word(f, key, INI_KEY_WORD_SIZE);
        read_ini_word(f, value, INI_VALUE_WORD_SIZE);
        if (read_book_setting(key, value)) continue;
        int index = find_ini_key(key);
        if (index < 0) continue;
        SetINIKey(key, value);
        given[index] = true;
    }
    printf("\ndone. \n");

    // A key the file does not give keeps its value (the overrides still
    // apply) and is echoed like the others.
    for (int i = 0; i < INI_KEY_USED; i++)
        if (!given[i]) apply_ini_setting(i, current_setting(i));
    fclose(f);
}

// ---- after reading -------------------------------------------------------

void apply_settings_quiet_depth() {
    if (experiment_quiet != 0) quiet_depth = quiet_depth_ply;
}

void apply_settings_piece_values() {
    const int32_t values[5] = {pawn_value, knight_value, bishop_value, rook_value, queen_value};
    for (int i = 0; i < 5; i++)
        if (values[i] >= 0 && values[i] <= 2000) men_value[PAWN + i] = values[i];
}

bool ini_key_range(int index, int32_t& min, int32_t& max, int32_t& builtin) {
    if (index < 0 || index >= INI_KEY_USED) return false;
    min = ini_range[index].min;
    max = ini_range[index].max;
    builtin = ini_builtin[index];
    return true;
}

void reset_settings() {
    book_file[0] = 0;
    use_book = 1;
    for (int i = INI_QUIET_EXPERIMENT; i < INI_KEY_USED; i++)
        if (ini_global[i] != nullptr) *ini_global[i] = ini_builtin[i];
    last_iteration = ini_builtin[INI_BRUTE_FORCE_DEPTH];
    ant_sel_ply = ini_builtin[INI_SELECTIVE_DEPTH];
    quiet_depth = 0;
}
