// Movement descriptors, the direction table, the grid and variant selection.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "board_position.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

std::vector<int> descriptor(const int8_t* d) {
    std::vector<int> out;
    for (int i = 0; d[i] != DESC_END; i++) out.push_back(d[i]);
    return out;
}

class VariantsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_board_modules(); }
    void TearDown() override { reset_variants(); }

    static void load(const char* position) { load_position(position); }

    // Applies the variant requested and returns what it printed.
    static std::string select() {
        testing::internal::CaptureStdout();
        select_variant();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(VariantsTest, OrthodoxDescriptorsAreInstalled) {
    EXPECT_EQ(descriptor(king), (std::vector<int>{1, -1, 9, 10, 11, 1, -9, -10, -11}));
    EXPECT_EQ(descriptor(queen), (std::vector<int>{7, -1, 9, 10, 11, 1, -9, -10, -11}));
    EXPECT_EQ(descriptor(rook), (std::vector<int>{7, -1, 10, 1, -10}));
    EXPECT_EQ(descriptor(bishop), (std::vector<int>{7, 9, 11, -9, -11}));
    EXPECT_EQ(descriptor(knight), (std::vector<int>{1, 8, 19, 21, 12, -8, -19, -21, -12}));
}

TEST_F(VariantsTest, DirectionTableRelatesSquares) {
    const struct {
        int a, b, dir;
    } cases[] = {
        {21, 98, 11}, {98, 21, -11}, {21, 42, 21},
        {21, 33, 21}, {21, 62, 0},  // a1-h8, a1-b3, a1-c2, a1-b4
        {55, 95, 10}, {55, 51, -1},  {55, 22, -11},
        {55, 91, 9},  {55, 68, 0},                // e4 lines
        {28, 21, -1}, {21, 20, 0},   {21, 8, 0},  // nothing onto the border
    };
    for (const auto& c : cases) EXPECT_EQ(tab_dir[c.a][c.b], c.dir) << c.a << "->" << c.b;
    // A knight's leap may end on the border, and border rows stay 0.
    EXPECT_EQ(tab_dir[21][40], 21);
    for (int b = 0; b < 120; b++) EXPECT_EQ(tab_dir[30][b], 0);
    // A promotion code in place of the to-square finds no relation from the
    // squares promotions start on (ranks 2 and 7).
    for (int a : {31, 34, 38, 81, 85, 88})
        for (int code = 111; code < TAB_DIR_COLUMNS; code++) EXPECT_EQ(tab_dir[a][code], 0);
}

TEST_F(VariantsTest, GridCellsAreTwoByTwo) {
    EXPECT_EQ(grid[21], 1);   // a1
    EXPECT_EQ(grid[32], 1);   // b2
    EXPECT_EQ(grid[23], 2);   // c1
    EXPECT_EQ(grid[45], 7);   // e3
    EXPECT_EQ(grid[55], 7);   // e4
    EXPECT_EQ(grid[98], 16);  // h8
    EXPECT_EQ(grid[20], 0);
    EXPECT_EQ(grid[39], 0);
}

TEST_F(VariantsTest, NoRequestChangesNothing) {
    EXPECT_EQ(select(), "");
    EXPECT_EQ(chess_variant, 0);
    EXPECT_EQ(variant, 0);
    EXPECT_EQ(descriptor(knight), descriptor(nc_knight));
    EXPECT_STREQ(variant_start_position(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");
}

// Every request applies its code, message, descriptors, values and letters.
TEST_F(VariantsTest, EachRequestAppliesItsVariant) {
    struct Case {
        int* request;
        const char* name;
        int code, fairy;
        std::vector<int> knight_desc, queen_desc;
        int value3, value6;
        char letter3;
    };
    const std::vector<int> k = descriptor(nc_knight), q = descriptor(nc_queen);
    auto with = [&](const int8_t* steps) {
        std::vector<int> d = k;
        for (int i = 0; steps[i] != DESC_END; i++) d.push_back(steps[i]);
        return d;
    };
    std::vector<int> rider = k;
    rider[0] = 7;
    const Case cases[] = {
        {&nightrider_variant, "nightrider", 5, 1, rider, q, 560, 1200, 'H'},
        {&chancellor_variant, "chancellor", 3, 1, k, descriptor(nc_rook), 300, 900, 'N'},
        {&archbishop_variant, "archbishop", 4, 1, k, descriptor(nc_bishop), 300, 800, 'N'},
        {&knightwazir_variant, "knightwazir", 6, 1, with(wazir), q, 500, 1200, 'N'},
        {&knightferz_variant, "knightferz", 7, 1, with(ferz), q, 500, 1200, 'N'},
        {&knightthessik_variant, "knightthessik", 8, 1, with(thessik), q, 500, 1200, 'N'},
        {&knightalfil_variant, "knightalfil", 9, 1, with(alfil), q, 500, 1200, 'N'},
        {&extinct_variant, "extinct", 52, 1, k, q, 300, 1200, 'N'},
        {&gridchess_variant, "gridchess", 11, 1, k, q, 300, 1200, 'N'},
        {&rooksquare_variant, "rooksquare", 51, 1, k, q, 300, 1200, 'N'},
        {&fischerandom_variant, "fischerandom", 13, 0, k, q, 300, 1200, 'N'},
        {&nocastle_variant, "nocastle", 14, 0, k, q, 300, 1200, 'N'},
        {&wildcastle_variant, "wildcastle", 15, 0, k, q, 300, 1200, 'N'},
    };
    for (const Case& c : cases) {
        SetUp();
        *c.request = 1;
        EXPECT_EQ(select(), std::string("\nplaying ") + c.name) << c.name;
        EXPECT_EQ(chess_variant, c.code) << c.name;
        EXPECT_EQ(variant, c.fairy) << c.name;
        EXPECT_EQ(descriptor(knight), c.knight_desc) << c.name;
        EXPECT_EQ(descriptor(queen), c.queen_desc) << c.name;
        EXPECT_EQ(men_value[KNIGHT], c.value3) << c.name;
        EXPECT_EQ(men_value[QUEEN], c.value6) << c.name;
        EXPECT_EQ(men_letter[KNIGHT], c.letter3) << c.name;
        EXPECT_EQ(var_extinct, c.code == 52 ? 1 : 0) << c.name;
        EXPECT_STREQ(variant_start_position(),
                     c.code == 5 ? "rhbqkbhr/pppppppp/8/8/8/8/PPPPPPPP/RHBQKBHR/w"
                                 : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w")
            << c.name;
        EXPECT_EQ(p[0].castle_w_long, c.code == 14 ? 0 : 1) << c.name;
        // Selecting again changes nothing more.
        select();
        EXPECT_EQ(descriptor(knight), c.knight_desc) << c.name;
        reset_variants();
        reset_board();
    }
}

TEST_F(VariantsTest, KnightmateSwapsKingAndKnight) {
    knightmate_variant = 1;
    EXPECT_EQ(select(), "\nplaying knightmate");
    EXPECT_EQ(chess_variant, 2);
    EXPECT_EQ(descriptor(king), descriptor(nc_knight));
    EXPECT_EQ(descriptor(knight), descriptor(nc_king));
    EXPECT_EQ(men_letter[KING], 'U');
    EXPECT_EQ(men_letter[KNIGHT], 'M');
    EXPECT_EQ(men_value[PAWN], 74);
    EXPECT_EQ(men_value[KNIGHT], 222);
    EXPECT_EQ(men_value[BISHOP], 296);
    EXPECT_EQ(men_value[ROOK], 444);
    EXPECT_EQ(men_value[QUEEN], 851);
    EXPECT_EQ(men_value[KING], 6666);
    EXPECT_STREQ(variant_start_position(), "rmbqubmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQUBMR/w");
}

TEST_F(VariantsTest, ShatranjHasAlfilFerzAndNoCastling) {
    shatranj_variant = 1;
    EXPECT_EQ(select(), "\nplaying shatranj");
    EXPECT_EQ(chess_variant, 12);
    EXPECT_EQ(descriptor(bishop), descriptor(shatranj_alfil));
    EXPECT_EQ(descriptor(queen), descriptor(shatranj_ferz));
    const int32_t values[5] = {111, 555, 90, 925, 296};
    for (int i = 0; i < 5; i++) EXPECT_EQ(men_value[PAWN + i], values[i]);
    EXPECT_EQ(p[0].castle_w_short + p[0].castle_b_short + p[0].castle_w_long + p[0].castle_b_long,
              0);
    EXPECT_STREQ(variant_start_position(), "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR/w");
    load(variant_start_position());
    EXPECT_EQ(sqwk, 24);
    EXPECT_EQ(sqbk, 94);
    EXPECT_EQ(p[0].castle_w_short, 0);
}

TEST_F(VariantsTest, FirstRequestWinsButStartPositionPrefersKnightmate) {
    nightrider_variant = 1;
    knightmate_variant = 1;
    EXPECT_EQ(select(), "\nplaying nightrider");
    EXPECT_EQ(chess_variant, 5);
    EXPECT_EQ(descriptor(king), descriptor(nc_king));
    EXPECT_STREQ(variant_start_position(), "rmbqubmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQUBMR/w");
    knightmate_variant = 0;
    EXPECT_STREQ(variant_start_position(), "rhbqkbhr/pppppppp/8/8/8/8/PPPPPPPP/RHBQKBHR/w");
}

// Code 6 is the knight+wazir's own: the setting's value does not leak into
// the code, so the frozen-men rules of code 1 stay off.
TEST_F(VariantsTest, KnightWazirKeepsItsOwnCode) {
    knightwazir_variant = 1;
    select();
    EXPECT_EQ(chess_variant, VARIANT_KNIGHTWAZIR);
    EXPECT_EQ(p[0].castle_w_short, 1);
    load("4k3/8/8/8/8/8/4P3/4K3/w");
    make_move_array_basis();
    EXPECT_EQ(move_point, 6);  // e2-e3, e2-e4 and four king steps
}

TEST_F(VariantsTest, CastleFlagsFollowTheVariant) {
    for (int code : {1, 12, 14}) {
        chess_variant = static_cast<uint8_t>(code);
        is_castle_allowed();
        EXPECT_EQ(
            p[0].castle_w_short + p[0].castle_b_short + p[0].castle_w_long + p[0].castle_b_long, 0);
    }
    chess_variant = 15;
    is_castle_allowed();
    EXPECT_EQ(p[0].castle_w_short + p[0].castle_b_short + p[0].castle_w_long + p[0].castle_b_long,
              4);
}

TEST_F(VariantsTest, RooksquareMate) {
    EXPECT_EQ(rooksquare_mate(), 1);  // no fairy variant in force
    variant = 1;
    load("4k3/8/8/8/8/8/8/4K2R/w");
    EXPECT_EQ(rooksquare_mate(), 0);
    load("4k2R/8/8/8/8/8/8/4K3/w");
    EXPECT_EQ(rooksquare_mate(), 1);
    load("4k3/8/8/8/8/8/8/r3K3/w");
    EXPECT_EQ(rooksquare_mate(), 1);
    load("r3k3/8/8/8/8/8/8/4K3/w");
    EXPECT_EQ(rooksquare_mate(), 0);
}

TEST_F(VariantsTest, ExtinctMate) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");
    EXPECT_EQ(extinct_mate(), 1);  // outside extinction chess always 1
    variant = 1;
    var_extinct = 1;
    EXPECT_EQ(extinct_mate(), 0);
    load("rn1qk1nr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w");  // black has no bishop
    EXPECT_EQ(extinct_mate(), 1);
}

// ---- what xboard is told -------------------------------------------------------

// The moves a Betza definition gives a man on `from`, as xboard reads the
// atoms used here: W and F one step orthogonally and diagonally, D and A
// their two-square leaps, N the knight, K = WF, R = W0, B = F0, Q = RB; a
// count after an atom limits its repetitions, 0 without limit (a rider).
std::set<int> betza_moves(const std::string& betza, int from) {
    struct Atom {
        char letter;
        int dx, dy, range;
    };
    const Atom atoms[] = {{'W', 1, 0, 1}, {'F', 1, 1, 1}, {'D', 2, 0, 1}, {'A', 2, 2, 1},
                          {'N', 1, 2, 1}, {'R', 1, 0, 0}, {'B', 1, 1, 0}};
    std::set<int> out;
    const int8_t side = sq[from] > 0 ? 1 : -1;
    auto walk = [&](int dx, int dy, int range) {
        // every symmetry of the leap (dx, dy)
        std::set<std::pair<int, int>> steps;
        for (int sx : {1, -1})
            for (int sy : {1, -1}) {
                steps.insert({sx * dx, sy * dy});
                steps.insert({sx * dy, sy * dx});
            }
        for (auto [x, y] : steps) {
            int f = from % 10, r = from / 10 - 1;
            for (int n = 0; range == 0 || n < range; n++) {
                f += x, r += y;
                if (f < 1 || f > 8 || r < 1 || r > 8) break;
                const int s = square_of(f, r);
                if (sq[s] != EMPTY) {
                    if ((sq[s] > 0 ? 1 : -1) != side) out.insert(s);
                    break;
                }
                out.insert(s);
            }
        }
    };
    std::string spelled;
    for (char c : betza) spelled += c == 'K' ? "WF" : c == 'Q' ? "RB" : std::string(1, c);
    for (size_t i = 0; i < spelled.size(); i++) {
        const Atom* atom = nullptr;
        for (const Atom& a : atoms)
            if (a.letter == spelled[i]) atom = &a;
        if (atom == nullptr) {
            ADD_FAILURE() << "atom " << spelled[i] << " of " << betza;
            continue;
        }
        int range = atom->range;
        if (i + 1 < spelled.size() && isdigit(static_cast<unsigned char>(spelled[i + 1])))
            range = spelled[++i] - '0';
        walk(atom->dx, atom->dy, range);
    }
    return out;
}

// The to-squares the generator lists for the man on `from`, castling left
// out (xboard's king castles by its own rule).
std::set<int> generated_moves(int from) {
    std::set<int> out;
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++) {
        if (move_fr[0][i] != from) continue;
        const int to = move_to[0][i];
        const int8_t man = sq[from] < 0 ? static_cast<int8_t>(-sq[from]) : sq[from];
        if (man == KING && (to - from == 2 || from - to == 2)) continue;
        out.insert(to);
    }
    return out;
}

// For every variant name: each man of the side to move (but the pawns) in a
// set of positions moves exactly as xboard plays the letter, by xboard's own
// rules for the variants it knows and by the piece lines the engine sends
// for the others. xboard cannot know the cells of grid chess: there it
// allows a superset, the moves inside a cell besides.
TEST_F(VariantsTest, XboardPiecesMoveAsTheGenerator) {
    // xboard's own pieces of the variants it knows by name
    const std::map<std::string, std::map<char, std::string>> builtin = {
        {"knightmate", {{'K', "N"}, {'N', "K"}}},  // the royal knight and the man
        {"shatranj", {{'B', "A"}, {'Q', "F"}}},    // the alfil and the ferz
    };
    // white and black to move, men in the open, at the edge and blocked by
    // men of both sides; the side to move is never in check
    const char* positions[] = {
        "4k3/8/8/3N4/2B1Q3/8/3R4/4K3/w",  "r3k3/1p4p1/5n2/1N2p3/2QB4/P4b2/3R1P2/4K2N/w",
        "N6k/1p6/2Q5/8/5n2/8/1R6/B3K3/w", "4k2r/1q1b4/2n5/8/3P4/8/5PPP/R3K3/b",
        "n3k3/8/1p6/3N4/8/6P1/8/4K2b/b",
    };
    for (int v = 0; v < PROTOCOL_VARIANTS; v++) {
        const ProtocolVariant& pv = protocol_variants[v];
        if (pv.request == nullptr && v != PROTOCOL_NORMAL) continue;  // the settings' variant
        std::map<char, std::string> betza = {
            {'N', "N"}, {'B', "B"}, {'R', "R"}, {'Q', "Q"}, {'K', "K"}};
        if (pv.xboard_parent == nullptr && builtin.count(pv.name) != 0)
            for (const auto& [letter, moves] : builtin.at(pv.name)) betza[letter] = moves;
        for (const char* line : pv.xboard_pieces) {
            if (line == nullptr) continue;
            const std::string text = line;
            ASSERT_EQ(text.substr(1, 2), "& ") << pv.name << ": " << text;
            betza[text[0]] = text.substr(3);
        }
        for (const char* position : positions) {
            SetUp();
            if (pv.request != nullptr) *pv.request = 1;
            select();
            load(position);
            ply_1 = -1;
            make2_move_status = 0;
            ASSERT_EQ(generate_after_move(), 0) << pv.name << " " << position;
            for (int from = A1; from <= H8; from++) {
                const int8_t man = sq[from];
                if (man == BORDER || man == EMPTY || (man > 0) != (wh_bl > 0)) continue;
                const int kind = man < 0 ? -man : man;
                if (kind == PAWN) continue;
                const char letter = "..PNBRQK"[kind];
                std::set<int> expected = betza_moves(betza[letter], from);
                if (pv.request == &gridchess_variant)
                    for (auto it = expected.begin(); it != expected.end();)
                        it = grid[*it] == grid[from] ? expected.erase(it) : std::next(it);
                EXPECT_EQ(generated_moves(from), expected)
                    << pv.name << " " << position << " " << letter << " on " << from;
            }
            reset_variants();
        }
    }
}

// The xboard start position of the variants it does not know is each
// variant's own start position, with xboard's letters.
TEST_F(VariantsTest, XboardStartPositionIsTheVariants) {
    for (const ProtocolVariant& pv : protocol_variants) {
        if (pv.xboard_parent == nullptr) continue;
        SetUp();
        *pv.request = 1;
        select();
        load(variant_start_position());
        int8_t own[120];
        memcpy(own, sq, sizeof own);
        load(XBOARD_START_FEN);
        EXPECT_EQ(memcmp(own, sq, sizeof own), 0) << pv.name;
        for (const char* line : pv.xboard_pieces)
            if (line != nullptr) {
                EXPECT_NE(strchr(XBOARD_PIECE_LETTERS, line[0]), nullptr) << line;
            }
        reset_variants();
    }
}

}  // namespace
