// Opening books in the Polyglot format.
#include "book/book.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/variants.h"
#include "book/book_keys.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/uci.h"
#include "movegen/movegen.h"
#include "record/san.h"
#include "search/driver.h"
#include "search/search.h"
#include "settings/settings.h"

// Finds a move for the root position in a sorted file of fixed-size entries and hands it over as a
// search result. book_root_move joins the steps: it computes the key of the board, looks up the
// matching entries, keeps those that name legal moves and draws one by weight. book_may_answer
// asks for that move without storing it, while book_move_for_search puts it into the root's
// best-move fields. The key combines sq and wh_bl with record p[0], so the board must stand at ply
// 0. The option functions set use_book and book_file, which switch the lookup on.
int book_move_played = 0;

namespace {

constexpr int ENTRY_SIZE = 16;
// The random table starts with 64 numbers for each of 12 coloured kinds of man, so castling begins
// at 12 * 64 = 768; 4 castling rights and 8 files later comes the number for the turn, 780.
constexpr int RANDOM_CASTLE = 768, RANDOM_EN_PASSANT = 772, RANDOM_TURN = 780;

// The most significant byte comes first: bytes 1, 2 give 1 * 256 + 2 = 258. More than 8 bytes
// would shift the first ones out.
uint64_t read_big_endian(const unsigned char* bytes, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | bytes[i];
    return v;
}

// The file (0..7) of a pawn that has just made a double step and stands
// beside a pawn of the side to move, else -1: only then does the key hold
// the en-passant file.
int en_passant_file() {
    const int8_t passed = p[0].ep_square;
    if (passed == 0) return -1;
    // After e2-e4 Black is to move and the passed square is e3 (45), so the pawn stands on 45 + 10
    // = 55 and its file is 55 % 10 - 1 = 4.
    const int8_t pushed = static_cast<int8_t>(wh_bl < 0 ? passed + 10 : passed - 10);
    const int8_t own_pawn = static_cast<int8_t>(wh_bl * PAWN);
    if (sq[pushed - 1] != own_pawn && sq[pushed + 1] != own_pawn) return -1;
    return pushed % 10 - 1;
}

// Book entry move -> squares of the board, castling as the king's two-step.
void entry_squares(uint16_t move, int8_t& from, int8_t& to, int& promotion) {
    // Entry 796 holds to file 4, to row 3, from file 4 and from row 1: to = 10 * 5 + 4 + 1 = 55
    // (e4), from = 35 (e2).
    to = static_cast<int8_t>(10 * (((move >> 3) & 7) + 2) + (move & 7) + 1);
    from = static_cast<int8_t>(10 * (((move >> 9) & 7) + 2) + ((move >> 6) & 7) + 1);
    promotion = (move >> 12) & 7;
    const int8_t king = sq[from];
    // The entry writes castling as the king moving onto its own rook: from e1 (25), h1 (28)
    // becomes 27 and a1 (21) becomes 23.
    if ((king == KING || king == -KING) && sq[to] == (king > 0 ? ROOK : -ROOK) && from % 10 == 5) {
        if (to % 10 == 8) to = static_cast<int8_t>(from + 2);
        if (to % 10 == 1) to = static_cast<int8_t>(from - 2);
    }
}

// The legal root move an entry names: its list entry (from, to field).
bool legal_entry(uint16_t move, const SanList& legal, int8_t& from, int8_t& to) {
    int8_t f, t;
    int promotion;
    entry_squares(move, f, t, promotion);
    static constexpr int8_t promoted_man[5] = {0, KNIGHT, BISHOP, ROOK, QUEEN};
    // Three bits can hold up to 7, but promoted_man has five places, so larger values must be
    // refused before the lookup below.
    if (promotion > 4) return false;
    for (int i = 0; i < legal.count; i++) {
        if (legal.from[i] != f) continue;
        int8_t direction, man, target = legal.to[i];
        int8_t promoted = 0;
        // A promotion in the list carries a code instead of a square, so its target is rebuilt
        // from the pawn's step for comparison. The caller still receives the code, which also
        // tells the new man.
        if (unpack_promotion(legal.to[i], direction, man)) {
            target = static_cast<int8_t>(f + (sq[f] > 0 ? 1 : -1) * direction);
            promoted = man;
        }
        if (target != t || promoted != promoted_man[promotion]) continue;
        from = f;
        to = legal.to[i];
        return true;
    }
    return false;
}

bool variant_has_book() {
    return chess_variant == VARIANT_ORTHODOX || chess_variant == VARIANT_FISCHERANDOM ||
           chess_variant == VARIANT_NOCASTLE;
}

}  // namespace

// ---- functions -------------------------------------------------------------

uint64_t book_key() {
    uint64_t key = 0;
    for (int8_t s = A1; s <= H8; s++) {
        const int8_t code = sq[s];
        if (!is_man(code)) continue;
        // A black pawn gives kind 0, a white one 1. A white pawn on e2 (35) has row 1 and file 4,
        // so its number is 64 * 1 + 8 * 1 + 4 = 76.
        const int kind = 2 * ((code < 0 ? -code : code) - PAWN) + (code > 0 ? 1 : 0);
        const int row = s / 10 - 2, file = s % 10 - 1;
        key ^= book_random64[64 * kind + 8 * row + file];
    }
    if (p[0].castle_w_short) key ^= book_random64[RANDOM_CASTLE + 0];
    if (p[0].castle_w_long) key ^= book_random64[RANDOM_CASTLE + 1];
    if (p[0].castle_b_short) key ^= book_random64[RANDOM_CASTLE + 2];
    if (p[0].castle_b_long) key ^= book_random64[RANDOM_CASTLE + 3];
    const int ep = en_passant_file();
    if (ep >= 0) key ^= book_random64[RANDOM_EN_PASSANT + ep];
    if (wh_bl > 0) key ^= book_random64[RANDOM_TURN];
    return key;
}

int book_entries(const char* file, uint64_t key, BookEntry* entries, int size) {
    FILE* f = fopen(file, "rb");
    if (f == nullptr) return -1;
    if (fseek(f, 0, SEEK_END) != 0) {
        fclose(f);
        return -1;
    }
    const long bytes = ftell(f);
    if (bytes < 0 || bytes % ENTRY_SIZE != 0) {
        fclose(f);
        return -1;
    }
    unsigned char e[ENTRY_SIZE];
    auto read_entry = [&](long index) {
        return fseek(f, index * ENTRY_SIZE, SEEK_SET) == 0 &&
               fread(e, 1, ENTRY_SIZE, f) == ENTRY_SIZE;
    };
    // The first entry whose key is not below `key`.
    long low = 0, high = bytes / ENTRY_SIZE;
    // Needs a file sorted by key. With keys 3, 5, 5, 5, 9 and key 5, mid goes 2, 1, 0 and low ends
    // at 1, the first of the equal keys; the loop below then takes entries 1 to 3.
    while (low < high) {
        const long mid = low + (high - low) / 2;
        if (!read_entry(mid)) {
            fclose(f);
            return -1;
        }
        if (read_big_endian(e, 8) < key)
            low = mid + 1;
        else
            high = mid;
    }
    int n = 0;
    for (long i = low; i < bytes / ENTRY_SIZE && n < size; i++) {
        // A failed read here only ends the list, keeping the entries gathered so far; in the
        // binary search it returns -1.
        if (!read_entry(i) || read_big_endian(e, 8) != key) break;
        entries[n].move = static_cast<uint16_t>(read_big_endian(e + 8, 2));
        entries[n].weight = static_cast<uint16_t>(read_big_endian(e + 10, 2));
        n++;
    }
    fclose(f);
    return n;
}

bool book_root_move(int32_t seed, int8_t& from, int8_t& to) {
    if (use_book == 0 || book_file[0] == 0 || !variant_has_book()) return false;
    static BookEntry entries[BOOK_MOVES];
    const uint64_t key = book_key();
    const int n = book_entries(book_file, key, entries, BOOK_MOVES);
    if (n <= 0) return false;
    static SanList legal;
    if (!list_san_moves(legal)) return false;
    int8_t book_from[BOOK_MOVES], book_to[BOOK_MOVES];
    uint32_t weight[BOOK_MOVES];
    uint32_t total = 0;
    int moves = 0;
    for (int i = 0; i < n; i++) {
        if (entries[i].weight == 0) continue;  // a move the book forbids
        // A refused entry does not advance `moves`, so the next one reuses its slot and the three
        // arrays stay in step.
        if (!legal_entry(entries[i].move, legal, book_from[moves], book_to[moves])) continue;
        weight[moves] = entries[i].weight;
        total += entries[i].weight;
        moves++;
    }
    // Also keeps the remainder by `total` below from dividing by zero.
    if (total == 0) return false;
    // The seed drawn through one step of a linear congruential generator,
    // with the position's key mixed in so that each position draws anew.
    const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(seed)) ^ key;
    const uint32_t draw =
        static_cast<uint32_t>((mixed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33) %
        total;
    uint32_t sum = 0;
    // With weights 10, 30 and 60 a draw of 35 passes the sum 10 and stops at 40, taking the second
    // move. As draw is below total, some move is reached.
    for (int i = 0; i < moves; i++) {
        sum += weight[i];
        if (draw < sum) {
            from = book_from[i];
            to = book_to[i];
            return true;
        }
    }
    return false;
}

// Uses the same conditions and seed as book_move_for_search, so both agree while rnd_seed, the
// position, the settings and the file stay unchanged.
bool book_may_answer() {
    if (dummy_search != 0 || run_test != 0 || analyze_on != 0) return false;
    int8_t from, to;
    return book_root_move(rnd_seed, from, to);
}

bool book_move_for_search() {
    book_move_played = 0;
    if (dummy_search != 0 || run_test != 0 || analyze_on != 0) return false;
    int8_t from, to;
    if (!book_root_move(rnd_seed, from, to)) return false;
    char san[SAN_SIZE] = "?";
    move_to_san(from, to, san);
    // The root list of this position, which the display and the game flow
    // read as after a search (in a series no other pass lists it).
    gen_moves_ply_zero();
    best_move_fr[0] = from;
    best_move_to[0] = to;
    best_score[0] = 0;
    it_out = 0;
    book_move_played = 1;
    char note[SAN_SIZE + 16];
    snprintf(note, sizeof note, "book move %s", san);
    // Under xboard a line of its own, which the protocol output sends as a
    // "#" comment line.
    if (uci_mode)
        uci_info_string(note);
    else
        printf("\n%s\n", note);
    return true;
}

bool book_option(const char* name, const char* value) {
    while (*value == ' ') value++;
    if (strcmp(name, "Book File") == 0 || strcmp(name, "BookFile") == 0) {
        // An empty value leaves book_file empty, which turns the book off in book_root_move.
        snprintf(book_file, sizeof book_file, "%s", value);
        book_file[strcspn(book_file, "\r\n")] = 0;
        return true;
    }
    if (strcmp(name, "Use Book") == 0 || strcmp(name, "OwnBook") == 0) {
        use_book = strncmp(value, "1", 1) == 0 || strncmp(value, "true", 4) == 0 ? 1 : 0;
        return true;
    }
    return false;
}

bool book_xboard_option(const char* args) {
    const char* equals = strchr(args, '=');
    if (equals == nullptr) return false;
    while (*args == ' ') args++;
    char name[32];
    int n = static_cast<int>(equals - args);
    while (n > 0 && args[n - 1] == ' ') n--;
    // An empty name, or one that would leave no room for the closing zero, is refused.
    if (n <= 0 || n >= static_cast<int>(sizeof name)) return false;
    memcpy(name, args, static_cast<size_t>(n));
    name[n] = 0;
    return book_option(name, equals + 1);
}

void print_book_features() {
    // The box shows as checked only if a file is named too, matching what book_root_move requires.
    printf("feature option=\"Use Book -check %d\"\n", use_book != 0 && book_file[0] != 0 ? 1 : 0);
    printf("feature option=\"Book File -file %s\"\n", book_file);
}

void reset_book() {
    book_move_played = 0;
}
