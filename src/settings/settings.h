// The settings file "thessik.ini", read once at start-up.
//
// An entry is a '*' followed by a key and a value word; all other text in the
// file is skipped. Each recognised key stores its value in the global it
// controls and echoes a line. A key the file does not give keeps its
// built-in value, and its line is echoed after the file's own entries.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int INI_KEY_SLOTS = 200;         // entries of the key table
constexpr int INI_KEY_SIZE = 150;          // characters per entry
constexpr int INI_KEY_USED = 50;           // entries holding a key name
constexpr int INI_KEY_WORD_SIZE = 120;     // buffer of a key word read from the file
constexpr int INI_VALUE_WORD_SIZE = 4000;  // buffer of a value word
inline constexpr char INI_FILE_NAME[] = "thessik.ini";

// The keys in the order in which they are matched and in which the keys
// missing from the file are echoed; the remaining entries are empty and
// never match.
// clang-format off
inline constexpr char iniKeys[INI_KEY_SLOTS][INI_KEY_SIZE] = {
    "variant_nightrider", "variant_knightmate", "variant_chancellor", "variant_archbishop",
    "variant_knight_as_wazir", "variant_knight_as_ferz", "variant_knight_as_thessik",
    "variant_knight_as_alfil", "variant_extinct", "variant_gridchess", "variant_rooksquare",
    "variant_pawnfreeze", "variant_shatranj", "variant_fischerandom", "variant_nocastle",
    "variant_wildcastle",
    "quiet_experiment", "depth_quiet",
    "pawn_piece_value", "knight_piece_value", "bishop_piece_value", "rook_piece_value",
    "queen_piece_value",
    "brute_force_depth", "selective_depth", "check_search_depth", "mate_search_depth",
    "iterativ_search", "always_cut_search", "simple_killers", "use_hashtables",
    "magic_number", "selektiv_search_dynamic", "full_evaluation",
    "selektiv_search_initiative",
    "exchange_factor", "bishop_pair", "king_in_centre", "king_in_corner",
    "pieces_near_enemy_king", "rooks_placement", "mobility_weight", "centre_weight",
    "open_weight", "king_safety_weight", "open_random_moves_weight", "pawn_structure_weight",
    "resign_in_lost_position", "adjust_time",
    "search_style",
};
// clang-format on

// ---- state ---------------------------------------------------------------
// The start-up values are the built-in settings.

extern int32_t experiment_quiet;  // quiet_experiment, 0
extern int32_t quiet_depth_ply;   // depth_quiet, 0
extern int32_t quiet_depth;       // quiet depth in force, 0; from quiet_depth_ply after reading

extern int32_t pawn_value;    // 100
extern int32_t knight_value;  // 290
extern int32_t bishop_value;  // 310
extern int32_t rook_value;    // 505
extern int32_t queen_value;   // 1050

extern int8_t last_iteration;  // brute_force_depth, 7 (1..48)
extern int8_t ant_sel_ply;     // selective_depth, 3 (0..20)
extern int32_t mate_search;    // mate_search_depth, 3
extern int32_t iterativ;       // iterativ_search, 1
extern int32_t always_cut;     // always_cut_search, 1
extern int32_t s_kill;         // simple_killers, 3
extern int32_t swhash;         // use_hashtables, 1
extern int32_t magic;          // magic_number, 1
extern int32_t it4_qdyn;       // selektiv_search_dynamic, 90
extern int32_t full_evalu;     // full_evaluation, 1

extern int32_t exchf;           // exchange_factor, 20
extern int32_t bishoppair;      // bishop_pair, 20
extern int32_t king_centre;     // king_in_centre, 350
extern int32_t king_corner;     // king_in_corner, 1
extern int32_t P_near_enemy_K;  // pieces_near_enemy_king, 14
extern int32_t rook_placement;  // rooks_placement, 14
extern int32_t wmobil;          // mobility_weight, 19
extern int32_t wcentr;          // centre_weight, 13
extern int32_t wopen;           // open_weight, 3
extern int32_t weightkingsaf;   // king_safety_weight, 14
extern int32_t wrand;           // open_random_moves_weight, 0
extern int32_t wpawn;           // pawn_structure_weight, 12
extern int32_t resign_on;       // resign_in_lost_position, 1

// The opening book, outside the key table: "*book_file NAME" (a file in
// the Polyglot format; naming it switches the book on) and "*use_book 0|1".
constexpr int BOOK_FILE_SIZE = 256;
extern char book_file[BOOK_FILE_SIZE];  // "" for none
extern int32_t use_book;                // 1

// Applies a book key of the file; false for any other key.
bool read_book_setting(const char* key, const char* value);
extern int32_t time_adjust;     // adjust_time, 100
extern int32_t search_style;    // search_style, 0 (SEARCH_CLASSIC)

constexpr int32_t SEARCH_CLASSIC = 0, SEARCH_STRONG = 1;  // values of search_style

// ---- functions -----------------------------------------------------------

// Reads "thessik.ini" from the working directory and applies it. Without the
// file every setting keeps its built-in value.
void ReadINIFile();

// Applies one setting: the value text is read as a decimal integer (leading
// blanks, optional sign, digits; no digits or a null value give 0), and a
// value outside the key's working range is cut to it with a printed note.
// A key that names no setting changes nothing.
void SetINIKey(const char* key, const char* value);

// After reading: with the quiet experiment on, its depth comes into force.
void apply_settings_quiet_depth();

// Before the command loop: the piece values of the settings that lie within
// 0..2000 replace the compiled-in values of pawn..queen in men_value.
void apply_settings_piece_values();

// Restores the built-in values of the settings above (not the variant
// requests, which the variants module owns).
void reset_settings();

// The working range and the built-in value of the key iniKeys[index]; false
// for an index that names no key. (Tools draw settings from these.)
bool ini_key_range(int index, int32_t& min, int32_t& max, int32_t& builtin);
