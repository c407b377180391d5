// Movement descriptors of the men and the chess variants.
#include "board/variants.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"

// Turns a requested variant into the state that play depends on: movement descriptors, men values
// and letters, the variant code and the root's castling flags. A caller sets a request through
// variant_request, then select_variant applies the first nonzero one in a fixed order and changes
// only what differs from orthodox chess. It does not put back what an earlier selection changed,
// so reset_board and reset_variants must run before another variant is chosen. build_tab_dir fills
// a separate geometry table and needs the board's border in place.
int8_t king[DESC_SIZE], queen[DESC_SIZE], rook[DESC_SIZE], bishop[DESC_SIZE], knight[DESC_SIZE];
int8_t tab_dir[120][TAB_DIR_COLUMNS];

uint8_t chess_variant;
// Set to 1 by apply, set to 0 by nocastle and wildcastle, left alone by fischerandom.
// rooksquare_mate and extinct_mate test it before they look at the board.
int variant;
int var_extinct;

int nightrider_variant, knightmate_variant, chancellor_variant, archbishop_variant,
    knightwazir_variant, knightferz_variant, knightthessik_variant, knightalfil_variant,
    extinct_variant, gridchess_variant, rooksquare_variant, shatranj_variant, fischerandom_variant,
    nocastle_variant, wildcastle_variant;

const VariantName variant_names[VARIANT_NAMES] = {
    {"nightrider", &nightrider_variant},
    {"knightmate", &knightmate_variant},
    {"chancellor", &chancellor_variant},
    {"archbishop", &archbishop_variant},
    {"knightwazir", &knightwazir_variant},
    {"knightferz", &knightferz_variant},
    {"knightthessik", &knightthessik_variant},
    {"knightalfil", &knightalfil_variant},
    {"extinct", &extinct_variant},
    {"gridchess", &gridchess_variant},
    {"rooksquare", &rooksquare_variant},
    {"shatranj", &shatranj_variant},
    {"fischerandom", &fischerandom_variant},
    {"nocastle", &nocastle_variant},
    {"wildcastle", &wildcastle_variant},
};

// xboard's Betza notation: W wazir, F ferz, D and A the two-square leaps,
// N the knight, R and B riders, a leaper with count 0 rides.
const ProtocolVariant protocol_variants[PROTOCOL_VARIANTS] = {
    {"normal", nullptr, nullptr, {}},
    {"nightrider", &nightrider_variant, "fairy", {"N& N0"}},
    {"knightmate", &knightmate_variant, nullptr, {}},
    {"chancellor", &chancellor_variant, "fairy", {"Q& RN"}},
    {"archbishop", &archbishop_variant, "fairy", {"Q& BN"}},
    {"knightwazir", &knightwazir_variant, "fairy", {"N& NW"}},
    {"knightferz", &knightferz_variant, "fairy", {"N& NF"}},
    {"knightthessik", &knightthessik_variant, "fairy", {"N& ND"}},
    {"knightalfil", &knightalfil_variant, "fairy", {"N& NA"}},
    {"extinction", &extinct_variant, "fairy", {}},
    {"grid", &gridchess_variant, "fairy", {}},
    {"rooksquare", &rooksquare_variant, "fairy", {}},
    {"shatranj", &shatranj_variant, nullptr, {}},
    {"fischerandom", &fischerandom_variant, nullptr, {}},
    {"nocastle", &nocastle_variant, nullptr, {}},
    {"wildcastle", &wildcastle_variant, nullptr, {}},
    {"fairy", nullptr, nullptr, {}},
};

// Two console names differ from the protocol's and are translated first, so "gridchess" finds the
// entry "grid". An unknown name gives -1.
int protocol_variant_index(const char* name) {
    if (strcmp(name, "extinct") == 0) name = "extinction";
    if (strcmp(name, "gridchess") == 0) name = "grid";
    for (int i = 0; i < PROTOCOL_VARIANTS; i++)
        if (strcmp(protocol_variants[i].name, name) == 0) return i;
    return -1;
}

// Compares addresses, not values: `request` must point at one of the request variables. The null
// test keeps "normal" and "fairy", which have no request, from matching a null argument.
const ProtocolVariant* protocol_variant_of(const int* request) {
    for (const ProtocolVariant& v : protocol_variants)
        if (v.request != nullptr && v.request == request) return &v;
    return nullptr;
}

// With extinct and knightmate both requested this gives "extinction", as select_variant tries the
// rule variants before the board variants. Each variable in `order` needs an entry in
// protocol_variants, because the lookup result is dereferenced unchecked.
const ProtocolVariant& requested_protocol_variant() {
    // the order in which select_variant looks at the requests
    const int* order[] = {&nightrider_variant,   &chancellor_variant, &archbishop_variant,
                          &knightwazir_variant,  &knightferz_variant, &knightthessik_variant,
                          &knightalfil_variant,  &extinct_variant,    &gridchess_variant,
                          &rooksquare_variant,   &knightmate_variant, &shatranj_variant,
                          &fischerandom_variant, &nocastle_variant,   &wildcastle_variant};
    for (const int* r : order)
        if (*r != 0) return *protocol_variant_of(r);
    return protocol_variants[PROTOCOL_NORMAL];
}

// Setting the returned variable only records the wish; nothing changes until select_variant runs.
int* variant_request(const char* name) {
    for (const VariantName& v : variant_names)
        if (strcmp(v.name, name) == 0) return v.request;
    return nullptr;
}

// Copies a descriptor (up to and including its end marker).
static void copy_descriptor(int8_t* dst, const int8_t* src) {
    int i = 0;
    // The test comes after the copy, so the end marker is copied too. `dst` needs room for it.
    do {
        dst[i] = src[i];
    } while (src[i++] != DESC_END);
}

// The orthodox knight followed by the steps of `extra`.
static void knight_with(const int8_t* extra) {
    copy_descriptor(knight, nc_knight);
    // The extra steps start on the knight's end marker and bring their own, leaving one unbroken
    // list. `extra` must therefore begin with a step, without the leading element that full
    // descriptors have at index 0.
    int i = 0;
    while (knight[i] != DESC_END) i++;
    copy_descriptor(knight + i, extra);
}

void install_orthodox_descriptors() {
    copy_descriptor(king, nc_king);
    copy_descriptor(queen, nc_queen);
    copy_descriptor(rook, nc_rook);
    copy_descriptor(bishop, nc_bishop);
    copy_descriptor(knight, nc_knight);
}

// tab_dir[a][b] holds the step that leads from a to b along a queen line, 21 for a knight's jump,
// and 0 when neither joins them. From a1 (21) to h8 (98) it is 11, as 21 + 7 * 11 = 98. Men on the
// board play no part, and the orthodox tables are used whatever the variant.
void build_tab_dir() {
    std::memset(tab_dir, 0, sizeof tab_dir);
    for (int a = 21; a <= 98; a++) {
        if (sq[a] == BORDER) continue;
        // The target may be a border square; indexes stay within 0 to 119. No queen step equals
        // 21, so the mark cannot be taken for a line.
        for (int k = 1; nc_knight[k] != DESC_END; k++) tab_dir[a][a + nc_knight[k]] = 21;
        for (int k = 1; nc_queen[k] != DESC_END; k++) {
            int d = nc_queen[k];
            for (int b = a + d; sq[b] != BORDER; b += d) tab_dir[a][b] = static_cast<int8_t>(d);
        }
    }
}

// Sets the code and the fairy flag of the variant being applied and prints
// its message.
static void apply(uint8_t code, const char* name) {
    chess_variant = code;
    variant = 1;
    printf("\nplaying %s", name);
}

// The fairy variants whose knight gains extra steps, in selection order.
static bool select_fairy_knight() {
    if (knightwazir_variant) {
        // A code of its own: storing the setting's value would switch on the
        // rules of code 1 whenever the value is 1.
        apply(VARIANT_KNIGHTWAZIR, "knightwazir");
        knight_with(wazir);
    } else if (knightferz_variant) {
        apply(VARIANT_KNIGHTFERZ, "knightferz");
        knight_with(ferz);
    } else if (knightthessik_variant) {
        apply(VARIANT_KNIGHTTHESSIK, "knightthessik");
        knight_with(thessik);
    } else if (knightalfil_variant) {
        apply(VARIANT_KNIGHTALFIL, "knightalfil");
        knight_with(alfil);
    } else {
        return false;
    }
    // As much as a rook, up from 300, for the added steps.
    men_value[KNIGHT] = 500;
    return true;
}

// The variants that change no descriptor, in selection order.
static bool select_rule_variant() {
    if (extinct_variant) {
        apply(VARIANT_EXTINCT, "extinct");
        var_extinct = 1;
    } else if (gridchess_variant) {
        apply(VARIANT_GRIDCHESS, "gridchess");
    } else if (rooksquare_variant) {
        apply(VARIANT_ROOKSQUARE, "rooksquare");
    } else {
        return false;
    }
    return true;
}

static bool select_board_variant() {
    if (knightmate_variant) {
        apply(VARIANT_KNIGHTMATE, "knightmate");
        copy_descriptor(king, nc_knight);
        copy_descriptor(knight, nc_king);
        men_letter[KING] = 'U';
        men_letter[KNIGHT] = 'M';
        // Pawn, knight, bishop, rook, queen, by codes 2 to 6. The king's value stays, so two_kings
        // remains right.
        constexpr int32_t values[5] = {74, 222, 296, 444, 851};
        for (int k = 0; k < 5; k++) men_value[PAWN + k] = values[k];
    } else if (shatranj_variant) {
        apply(VARIANT_SHATRANJ, "shatranj");
        copy_descriptor(bishop, shatranj_alfil);
        copy_descriptor(queen, shatranj_ferz);
        constexpr int32_t values[5] = {111, 555, 90, 925, 296};
        for (int k = 0; k < 5; k++) men_value[PAWN + k] = values[k];
    } else if (fischerandom_variant) {
        // make_array_ply_zero tests this code to skip its check that king and rooks stand on their
        // orthodox squares.
        chess_variant = VARIANT_FISCHERANDOM;  // `variant` stays as it is
        printf("\nplaying fischerandom");
    } else if (nocastle_variant) {
        chess_variant = VARIANT_NOCASTLE;
        variant = 0;
        printf("\nplaying nocastle");
    } else if (wildcastle_variant) {
        chess_variant = VARIANT_WILDCASTLE;
        variant = 0;
        printf("\nplaying wildcastle");
    } else {
        return false;
    }
    return true;
}

void select_variant() {
    bool selected = true;
    if (nightrider_variant) {
        apply(VARIANT_NIGHTRIDER, "nightrider");
        // Only the leading element changes; the steps must already be the orthodox knight's.
        knight[0] = RIDER;
        men_value[KNIGHT] = 560;
        men_letter[KNIGHT] = 'H';
    } else if (chancellor_variant) {
        apply(VARIANT_CHANCELLOR, "chancellor");
        copy_descriptor(queen, nc_rook);
        men_value[QUEEN] = 900;
    } else if (archbishop_variant) {
        apply(VARIANT_ARCHBISHOP, "archbishop");
        copy_descriptor(queen, nc_bishop);
        men_value[QUEEN] = 800;
    } else {
        // The short circuit stops at the first helper that applies something, so two variants are
        // never mixed.
        selected = select_fairy_knight() || select_rule_variant() || select_board_variant();
    }
    if (selected) is_castle_allowed();
}

const char* variant_start_position() {
    // King and queen have changed places here: the kings stand on the d-file. The letters U, M and
    // H in the next two strings load as ordinary kings and knights.
    if (shatranj_variant) return "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR/w";
    if (knightmate_variant) return "rmbqubmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQUBMR/w";
    if (nightrider_variant) return "rhbqkbhr/pppppppp/8/8/8/8/PPPPPPPP/RHBQKBHR/w";
    return "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w";
}

// Overwrites all four root flags, giving back rights already lost. make_array_ply_zero therefore
// calls it first and then takes away what the position rules out.
void is_castle_allowed() {
    int8_t allowed = (chess_variant == 1 || chess_variant == 12 || chess_variant == 14) ? 0 : 1;
    p[0].castle_w_short = allowed;
    p[0].castle_b_short = allowed;
    p[0].castle_w_long = allowed;
    p[0].castle_b_long = allowed;
}

// Any man on an enemy corner counts, not just a rook. The result is also 1 when `variant` is 0, so
// 1 alone does not prove that a corner was reached.
int rooksquare_mate() {
    if (variant == 0) return 1;
    if (is_white_man(sq[A8]) || is_white_man(sq[H8])) return 1;
    if (is_black_man(sq[A1]) || is_black_man(sq[H1])) return 1;
    return 0;
}

// One empty list of either colour is enough, pawns included; the result does not say whose. Kings
// are in no list and are not counted.
int extinct_mate() {
    if (variant == 0 || var_extinct == 0) return 1;
    const int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                               pilibp, pilibn, pilibb, pilibr, pilibq};
    for (const int8_t* list : lists)
        if (list[PILI_COUNT] == 0) return 1;
    return 0;
}

// Men values and letters belong to reset_board, and the castling flags and tab_dir are not touched
// here.
void reset_variants() {
    install_orthodox_descriptors();
    chess_variant = 0;
    variant = 0;
    var_extinct = 0;
    nightrider_variant = knightmate_variant = chancellor_variant = archbishop_variant = 0;
    knightwazir_variant = knightferz_variant = knightthessik_variant = knightalfil_variant = 0;
    extinct_variant = gridchess_variant = rooksquare_variant = shatranj_variant = 0;
    fischerandom_variant = nocastle_variant = wildcastle_variant = 0;
}
