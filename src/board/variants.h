// Movement descriptors of the men and the chess variants.
//
// A descriptor is a byte list {reach, step, step, .., 111}: reach 7 makes the
// man a rider that repeats each step until it meets a man or the border, any
// other reach a leaper that takes each step once. The generator walks the
// five live descriptors; a variant replaces some of them, changes values and
// letters, and sets a variant code that switches a few rules on.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int DESC_SIZE = 20;         // room of a live descriptor
constexpr int8_t DESC_END = 111;      // ends a descriptor and a step list
constexpr int8_t RIDER = 7;           // reach of a rider
constexpr int TAB_DIR_COLUMNS = 128;  // squares 0..119 and the promotion codes

// Variant codes (`chess_variant`).
constexpr uint8_t VARIANT_ORTHODOX = 0;
constexpr uint8_t VARIANT_PAWNFREEZE = 1;  // men frozen by pawns
constexpr uint8_t VARIANT_KNIGHTMATE = 2;
constexpr uint8_t VARIANT_CHANCELLOR = 3;
constexpr uint8_t VARIANT_ARCHBISHOP = 4;
constexpr uint8_t VARIANT_NIGHTRIDER = 5;
constexpr uint8_t VARIANT_KNIGHTWAZIR = 6;
constexpr uint8_t VARIANT_KNIGHTFERZ = 7;
constexpr uint8_t VARIANT_KNIGHTTHESSIK = 8;
constexpr uint8_t VARIANT_KNIGHTALFIL = 9;
constexpr uint8_t VARIANT_GRIDCHESS = 11;
constexpr uint8_t VARIANT_SHATRANJ = 12;
constexpr uint8_t VARIANT_FISCHERANDOM = 13;
constexpr uint8_t VARIANT_NOCASTLE = 14;
constexpr uint8_t VARIANT_WILDCASTLE = 15;
constexpr uint8_t VARIANT_ROOKSQUARE = 51;
constexpr uint8_t VARIANT_EXTINCT = 52;

// Orthodox descriptors, copied into the live ones at start-up.
inline constexpr int8_t nc_king[] = {1, -1, 9, 10, 11, 1, -9, -10, -11, 111};
inline constexpr int8_t nc_queen[] = {7, -1, 9, 10, 11, 1, -9, -10, -11, 111};
inline constexpr int8_t nc_rook[] = {7, -1, 10, 1, -10, 111};
inline constexpr int8_t nc_bishop[] = {7, 9, 11, -9, -11, 111};
inline constexpr int8_t nc_knight[] = {1, 8, 19, 21, 12, -8, -19, -21, -12, 111};

// Step lists the fairy knights add to the knight's leaps.
inline constexpr int8_t wazir[] = {-1, 10, 1, -10, 111};    // one square orthogonally
inline constexpr int8_t ferz[] = {-9, 11, 9, -11, 111};     // one square diagonally
inline constexpr int8_t thessik[] = {-2, 20, 2, -20, 111};  // two squares orthogonally
inline constexpr int8_t alfil[] = {-18, 22, 18, -22, 111};  // two squares diagonally

// The shatranj bishop (alfil) and queen (ferz).
inline constexpr int8_t shatranj_alfil[] = {1, -18, 22, 18, -22, 111};
inline constexpr int8_t shatranj_ferz[] = {1, -9, 11, 9, -11, 111};

// Grid-chess cell of every square: 2x2 blocks numbered 1..16 from a1-b2 to
// g7-h8; border squares 0.
// clang-format off
inline constexpr int8_t grid[120] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0,  1,  1,  2,  2,  3,  3,  4,  4, 0,
    0,  1,  1,  2,  2,  3,  3,  4,  4, 0,
    0,  5,  5,  6,  6,  7,  7,  8,  8, 0,
    0,  5,  5,  6,  6,  7,  7,  8,  8, 0,
    0,  9,  9, 10, 10, 11, 11, 12, 12, 0,
    0,  9,  9, 10, 10, 11, 11, 12, 12, 0,
    0, 13, 13, 14, 14, 15, 15, 16, 16, 0,
    0, 13, 13, 14, 14, 15, 15, 16, 16, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
};
// clang-format on

// ---- state ---------------------------------------------------------------

// Live descriptors read by the generator, the check test and the evaluation.
extern int8_t king[DESC_SIZE], queen[DESC_SIZE], rook[DESC_SIZE], bishop[DESC_SIZE],
    knight[DESC_SIZE];

// [a][b]: the queen-line step from board square a towards b, 21 when b is a
// knight's leap from a, else 0. Built once from the orthodox moves. The
// columns run on to 127 (all 0) so that a list move whose to-square is a
// promotion code can be looked up as well.
extern int8_t tab_dir[120][TAB_DIR_COLUMNS];

extern uint8_t chess_variant;  // variant code in force, 0 = orthodox chess
extern int variant;            // 1 while a fairy variant is in force
extern int var_extinct;        // 1 when extinction chess was selected

// Variant requests read from the settings file; nonzero = requested.
extern int nightrider_variant, knightmate_variant, chancellor_variant, archbishop_variant,
    knightwazir_variant, knightferz_variant, knightthessik_variant, knightalfil_variant,
    extinct_variant, gridchess_variant, rooksquare_variant, shatranj_variant, fischerandom_variant,
    nocastle_variant, wildcastle_variant;

// The variant names of the settings and the request flag each one sets.
struct VariantName {
    const char* name;
    int* request;
};
constexpr int VARIANT_NAMES = 15;
extern const VariantName variant_names[VARIANT_NAMES];

// A variant as front ends name it: the name of "variant" and UCI_Variant,
// the request it makes, and what xboard is told when it does not know the
// name itself. xboard then plays the variant as its `xboard_parent` with
// the orthodox start position and every piece moving as the xboard default
// of its letter, except the pieces of `xboard_pieces`, each "LETTER& BETZA"
// (the "&" gives the moves to both colours).
struct ProtocolVariant {
    const char* name;
    int* request;               // nullptr: orthodox chess, or the settings' variant
    const char* xboard_parent;  // nullptr: xboard knows the name
    const char* xboard_pieces[2];
};
constexpr int PROTOCOL_VARIANTS = 17;
// What xboard is told of every variant it does not know: the letters of the
// men (its own six kinds) and the start position, the orthodox array, on
// which all of them start.
inline constexpr const char XBOARD_PIECE_LETTERS[] = "PNBRQKpnbrqk";
inline constexpr const char XBOARD_START_FEN[] =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
extern const ProtocolVariant protocol_variants[PROTOCOL_VARIANTS];
constexpr int PROTOCOL_NORMAL = 0;                     // orthodox chess
constexpr int PROTOCOL_FAIRY = PROTOCOL_VARIANTS - 1;  // the settings' variant

// ---- functions -----------------------------------------------------------

// The index of a protocol variant name in `protocol_variants`, -1 for none.
// The settings' spellings "extinct" and "gridchess" name their variants too.
int protocol_variant_index(const char* name);

// The entry of the variant a request flag belongs to; nullptr when no
// protocol name makes that request.
const ProtocolVariant* protocol_variant_of(const int* request);

// The first variant the settings request, in the order of `select_variant`:
// the entry whose rules a game of the settings' variant follows, or the
// normal entry when nothing is requested.
const ProtocolVariant& requested_protocol_variant();

// The request flag of a variant name ("nightrider", ..), nullptr for none.
int* variant_request(const char* name);

// Copies the orthodox tables into the five live descriptors.
void install_orthodox_descriptors();

// Fills `tab_dir`. The walk stops at the border of `sq`, so a position (or
// at least the empty board with its border) must be set up first.
void build_tab_dir();

// Applies the first variant requested, in the fixed order of the requests:
// code, descriptors, values, letters, message; then the castling flags.
// Without a request nothing changes.
void select_variant();

// The start position string of the variant requested.
const char* variant_start_position();

// Sets the four castling flags of record 0: none in the variants without
// castling (codes 1, 12 and 14), all four otherwise.
void is_castle_allowed();

// Rook squares: 1 when a white man stands on a8 or h8 or a black man on a1
// or h1 (always 1 when no fairy variant is in force).
int rooksquare_mate();

// Extinction: 1 when some kind of man other than the king has none left on
// either side (always 1 outside extinction chess).
int extinct_mate();

// Restores the start-up state: orthodox descriptors, no variant, no requests.
// `tab_dir` is left as built.
void reset_variants();
