// The opening book: the position keys of the book format, the entries of a
// tiny book written by the test, the weighted choice and the front ends'
// use of a book.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board_position.h"
#include "book/book.h"
#include "settings/settings.h"

namespace {

// Tests the opening book with tiny books it writes itself. Entries are packed into 16-byte records
// and written in key order; the fixture points the global book_file at a temporary file, and a
// test loads a position, asks for a move and compares it as coordinates. The position must be
// loaded first, because the key and the move are taken from the global board. The end-to-end tests
// instead run the engine binary in a directory of their own with scripted input, then search its
// output and the game file.
struct Entry {
    uint64_t key;
    const char* move;  // "e2e4", "e7e8q", castling as king takes rook "e1h1"
    uint16_t weight;
};

// Packs the move into 3-bit fields: to-file, to-rank, from-file, from-rank, then the promotion
// from bit 12. For e2e4 that is 1 << 9 | 4 << 6 | 3 << 3 | 4 = 796. The text needs at least four
// characters.
uint16_t encode(const char* m) {
    const int ff = m[0] - 'a', fr = m[1] - '1', tf = m[2] - 'a', tr = m[3] - '1';
    int promotion = 0;
    // The place in the string plus one is the code: n 1, b 2, r 3, q 4. 0 is left for no
    // promotion.
    if (m[4] != 0) promotion = std::string("nbrq").find(m[4]) + 1;
    return static_cast<uint16_t>(promotion << 12 | fr << 9 | ff << 6 | tr << 3 | tf);
}

// Writes the entries sorted by key in the book layout (big-endian key,
// move, weight, learn).
void write_book(const std::string& file, std::vector<Entry> entries) {
    // Entries with equal keys may come out in any order among themselves, since std::sort is not
    // stable.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::ofstream out(file, std::ios::binary);
    for (const Entry& e : entries) {
        // Starts as zeros, so the learn field in bytes 12 to 15 stays 0.
        unsigned char b[16] = {};
        // The highest byte goes first: i = 0 shifts by 56, i = 7 by 0.
        for (int i = 0; i < 8; i++) b[i] = static_cast<unsigned char>(e.key >> (56 - 8 * i));
        const uint16_t m = encode(e.move);
        b[8] = static_cast<unsigned char>(m >> 8);
        b[9] = static_cast<unsigned char>(m);
        b[10] = static_cast<unsigned char>(e.weight >> 8);
        b[11] = static_cast<unsigned char>(e.weight);
        out.write(reinterpret_cast<const char*>(b), 16);
    }
}

constexpr uint64_t START_KEY = 0x463b96181691fc9cULL;
const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads the mover's colour from sq[from], so it must run while the man still stands on its
// from-square.
std::string coordinates(int8_t from, int8_t to) {
    std::string s = {file_letter(from), rank_digit(from)};
    int8_t direction, man;
    // For a promotion `to` is a code and no square. The direction is counted from the mover's
    // side, so Black's is subtracted: White's a7 is 81, and with direction 10 the target is 91,
    // a8.
    if (unpack_promotion(to, direction, man)) {
        const int8_t target = static_cast<int8_t>(from + (sq[from] > 0 ? 1 : -1) * direction);
        return s + file_letter(target) + rank_digit(target) + "??pnbrqk"[man];
    }
    return s + file_letter(to) + rank_digit(to);
}

}  // namespace

class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board_modules();
        reset_settings();
        reset_book();
        // mkstemp replaces the X's in place, so the name must be a writable array. It also creates
        // the file, which stays empty until a test writes a book.
        char name[] = "/tmp/thessik-book-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        file = name;
        // Set after the resets, so that none of them can overwrite the name.
        snprintf(book_file, sizeof book_file, "%s", name);
    }
    void TearDown() override {
        std::remove(file.c_str());
        // The settings are global; without this the name of the removed file could reach a later
        // test.
        reset_settings();
    }
    // Answers "-" when the book gives no move; from and to are read only after a success.
    std::string book_move(int32_t seed) {
        int8_t from, to;
        if (!book_root_move(seed, from, to)) return "-";
        return coordinates(from, to);
    }
    std::string file;
};

TEST_F(BookTest, KeysOfTheFormatsTestPositions) {
    // The e3 and d6 squares of the early positions have no enemy pawn ready to capture there, so
    // they stay out of the key. In the c3 position the black pawn on b4 can capture, so the file
    // counts. Other positions cover lost castling rights.
    const std::pair<const char*, uint64_t> cases[] = {
        {START, START_KEY},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
        // an en-passant capture is possible: the file counts
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
    };
    for (const auto& c : cases) {
        load_position(c.first);
        EXPECT_EQ(book_key(), c.second) << c.first;
    }
}

TEST_F(BookTest, LegalMovesAreChosenByWeightAndTheSeed) {
    // A zero weight forbids a move; an entry that is no legal move (a rook
    // through its own pawn) is passed over.
    write_book(file, {{START_KEY, "e2e4", 3},
                      {START_KEY, "d2d4", 1},
                      {START_KEY, "g1f3", 0},
                      {START_KEY, "a1a3", 50},
                      {START_KEY + 1, "h2h4", 9}});
    load_position(START);
    int e4 = 0, d4 = 0, other = 0;
    for (int32_t seed = 0; seed < 400; seed++) {
        const std::string m = book_move(seed);
        (m == "e2e4" ? e4 : m == "d2d4" ? d4 : other)++;
    }
    // Were a1a3 not passed over, its weight of 50 out of 54 would win most draws.
    EXPECT_EQ(other, 0);
    // Weights 3 and 1 should give about 300 and 100 of the 400 draws; both limits leave room for
    // chance.
    EXPECT_GT(e4, 2 * d4) << "weights 3:1";
    EXPECT_GT(d4, 40);
    // The same seed draws the same move.
    EXPECT_EQ(book_move(12345), book_move(12345));

    load_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(book_move(1), "-") << "not in the book";
    load_position(START);
    use_book = 0;
    EXPECT_EQ(book_move(1), "-");
    // Switched on again first, so that the last "-" can come only from the cleared file name.
    use_book = 1;
    book_file[0] = 0;
    EXPECT_EQ(book_move(1), "-");
}

TEST_F(BookTest, CastlingAndPromotionEntries) {
    const char* castle = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* promote = "8/P7/8/8/8/8/8/k3K3 w - - 0 1";
    // Each position is loaded twice: once to get its key for the book, and again below to ask for
    // its move.
    load_position(castle);
    const uint64_t castle_key = book_key();
    load_position(promote);
    const uint64_t promote_key = book_key();
    write_book(file, {{castle_key, "e1h1", 1}, {promote_key, "a7a8n", 1}});
    load_position(castle);
    // The book writes castling as king takes rook, e1h1; the engine's move names the king's own
    // target, g1.
    EXPECT_EQ(book_move(7), "e1g1");
    load_position(promote);
    // A knight shows that the piece is read from the entry and does not simply default to a queen.
    EXPECT_EQ(book_move(7), "a7a8n");
}

TEST_F(BookTest, VariantsWithoutABookAndFilesThatAreNoBook) {
    write_book(file, {{START_KEY, "e2e4", 1}});
    load_position(START);
    // Only the variant changes; the board and its key still match the entry, so the "-" is due to
    // the variant.
    chess_variant = VARIANT_SHATRANJ;
    EXPECT_EQ(book_move(1), "-");
    chess_variant = VARIANT_NOCASTLE;
    EXPECT_EQ(book_move(1), "e2e4") << "the position is in the book";
    chess_variant = VARIANT_ORTHODOX;

    // Opening the stream truncates the earlier book, and the temporary is closed at the end of the
    // statement, before the reads below. Ten bytes are less than one 16-byte entry.
    std::ofstream(file, std::ios::binary) << "not a book";  // 10 bytes
    BookEntry entries[4];
    // -1 cannot be mistaken for a number of entries. A file that cannot be opened gives the same
    // answer below.
    EXPECT_EQ(book_entries(file.c_str(), START_KEY, entries, 4), -1);
    EXPECT_EQ(book_move(1), "-");
    EXPECT_EQ(book_entries("/nonexistent/book.bin", START_KEY, entries, 4), -1);
}

TEST_F(BookTest, OptionsOfTheFrontEndsNameAndSwitchTheBook) {
    // This form carries name and value in one string, split at the equals sign; the space in the
    // file name must survive. book_option gets the two separately.
    EXPECT_TRUE(book_xboard_option("Book File=/tmp/a book.bin"));
    EXPECT_STREQ(book_file, "/tmp/a book.bin");
    EXPECT_TRUE(book_xboard_option("Use Book=0"));
    EXPECT_EQ(use_book, 0);
    // use_book is 0 from the call above, so this has to switch it on.
    EXPECT_TRUE(book_option("OwnBook", "true"));
    EXPECT_EQ(use_book, 1);
    EXPECT_TRUE(book_option("BookFile", "other.bin"));
    EXPECT_STREQ(book_file, "other.bin");
    // False marks an option that does not belong to the book, or a text without a value.
    EXPECT_FALSE(book_xboard_option("Hash=16"));
    EXPECT_FALSE(book_xboard_option("no equals sign"));
}

TEST(BookEndToEnd, XboardGameTakesItsFirstMoveFromTheSettingsBook) {
    char dir[] = "/tmp/thessik-book-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    write_book(d + "/tiny.bin", {{START_KEY, "c2c4", 1}});
    // Both searches ask the book.
    for (const char* style : {"0", "1"}) {
        // The temporary streams close at the end of their statements, so both files are complete
        // before the engine starts. The book's relative name works because the command changes
        // into the directory.
        std::ofstream(d + "/thessik.ini")
            << "*book_file tiny.bin\n*brute_force_depth 2\n*search_style " << style << "\n";
        std::ofstream(d + "/in.txt") << "xboard\nprotover 2\nnew\ngo\nquit\n";
        // games.pgn is removed before each run, or the second style could pass on the game saved
        // by the first.
        std::system(
            ("cd " + d + " && rm -f games.pgn && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1")
                .c_str());
        std::stringstream out, pgn;
        // A missing or empty file leaves the text empty, so the searches below fail with a
        // message.
        out << std::ifstream(d + "/out.txt").rdbuf();
        pgn << std::ifstream(d + "/games.pgn").rdbuf();
        const std::string text = out.str();
        EXPECT_NE(text.find("book file                    = tiny.bin"), std::string::npos);
        EXPECT_NE(text.find("feature option=\"Use Book -check 1\""), std::string::npos);
        EXPECT_NE(text.find("feature option=\"Book File -file tiny.bin\""), std::string::npos);
        EXPECT_NE(text.find("# book move c4\n"), std::string::npos) << style << text;
        EXPECT_NE(text.find("move c2c4"), std::string::npos) << style << text;
        EXPECT_NE(pgn.str().find("1. c4 {book} *"), std::string::npos) << style << pgn.str();
    }
    std::system(("rm -rf " + d).c_str());
}

TEST(BookEndToEnd, XboardOptionsNameTheBookAndSwitchItOff) {
    char dir[] = "/tmp/thessik-book-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    write_book(d + "/tiny.bin", {{START_KEY, "g1f3", 1}});
    // No book is named here, so the option line alone must supply it. The low depth keeps the
    // search short when the book is off.
    std::ofstream(d + "/thessik.ini") << "*brute_force_depth 2\n";
    for (const char* use : {"1", "0"}) {
        std::ofstream(d + "/in.txt") << "xboard\nprotover 2\noption Book File=tiny.bin\n"
                                     << "option Use Book=" << use << "\nnew\ngo\nquit\n";
        std::system(("cd " + d + " && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1").c_str());
        std::stringstream out;
        out << std::ifstream(d + "/out.txt").rdbuf();
        const bool book = out.str().find("# book move Nf3\n") != std::string::npos;
        // The book move must appear with "Use Book=1" and be absent with 0, though the file is
        // named both times.
        EXPECT_EQ(book, use[0] == '1') << out.str();
        EXPECT_EQ(out.str().find("Error"), std::string::npos) << out.str();
    }
    std::system(("rm -rf " + d).c_str());
}

TEST_F(BookTest, SelfplayTakesBothSidesBookMovesAndGoesOnOutOfBook) {
    // In a series no pass between the moves lists the root: the book move
    // must leave a root list of its position behind.
    char dir[] = "/tmp/thessik-book-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // The reply's key: the position after 1.d4.
    strlcpy(xxx, "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
    // Sets up the board from the text in xxx; book_key() below reads that board.
    ASSERT_TRUE(make_array_ply_zero());
    const uint64_t reply_key = book_key();
    // One entry for each side's first move, so the third move must come from the search.
    write_book(d + "/tiny.bin", {{START_KEY, "d2d4", 1}, {reply_key, "g8f6", 1}});
    std::ofstream(d + "/thessik.ini") << "*book_file tiny.bin\n*brute_force_depth 2\n";
    // The stop key goes in once the series has played its third move (the
    // first out of book), or after a minute: a fixed pause lost the race on
    // a busy machine.
    const std::string command =
        "cd " + d +
        " && (printf 's\\n'; for i in $(seq 600); do"
        " awk '/ mline4/ { n++ } END { exit n < 3 }' out.txt 2>/dev/null && break; sleep 0.1;"
        " done; printf 's\\nquit\\n') | " +
        THESSIK_BINARY + " > out.txt 2>&1";
    // The loop feeding the engine polls its output: awk exits with 0 once it has counted three
    // mline4 lines, which ends the wait. Before that, or while out.txt does not exist yet, it
    // fails and the loop sleeps; 600 turns of 0.1 seconds make the minute.
    std::system(command.c_str());
    std::stringstream out, pgn;
    out << std::ifstream(d + "/out.txt").rdbuf();
    pgn << std::ifstream(d + "/games.pgn").rdbuf();
    EXPECT_NE(out.str().find("book move d4"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("book move Nf6"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Looooooooooop"), std::string::npos) << "the root list is stale";
    EXPECT_EQ(out.str().find("Press any key"), std::string::npos);
    // The trailing "2. " shows that the game went on after both book moves.
    EXPECT_NE(pgn.str().find("1. d4 {book} 1... Nf6 {book} 2. "), std::string::npos) << pgn.str();
    std::system(("rm -rf " + d).c_str());
}

TEST(BookEndToEnd, UciOptionsAndNoBookForAnInfiniteSearch) {
    char dir[] = "/tmp/thessik-book-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // The space in the name checks that the option's value is taken up to the end of the line.
    write_book(d + "/my book.bin", {{START_KEY, "b1c3", 1}});
    const struct {
        const char* go;
        bool book;
    } cases[] = {{"go depth 2\n", true}, {"go infinite\nstop\n", false}};
    // Both runs switch the book on and differ only in the go command. An infinite search has to
    // run until stop, so it may not answer with a book move at once.
    for (const auto& c : cases) {
        std::ofstream(d + "/in.txt")
            << "uci\nsetoption name BookFile value " << d << "/my book.bin\n"
            << "setoption name OwnBook value true\nposition startpos\n"
            << c.go << "isready\n";
        std::system(("cd " + d + " && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1").c_str());
        std::stringstream out;
        out << std::ifstream(d + "/out.txt").rdbuf();
        // The defaults are printed in reply to uci, before the setoption lines take effect.
        EXPECT_NE(out.str().find("option name OwnBook type check default false"),
                  std::string::npos);
        EXPECT_NE(out.str().find("option name BookFile type string default <empty>"),
                  std::string::npos);
        EXPECT_EQ(out.str().find("info string book move Nc3\n") != std::string::npos, c.book)
            << c.go << out.str();
        // Required in both cases: a search ended by stop must still name a move.
        EXPECT_NE(out.str().find("bestmove "), std::string::npos) << c.go;
        if (c.book) {
            EXPECT_NE(out.str().find("bestmove b1c3"), std::string::npos) << out.str();
        }
    }
    std::system(("rm -rf '" + d + "'").c_str());
}
