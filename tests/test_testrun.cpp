// The test-position runner driven through the menus: the questions, the
// selection of positions, the marks, the report, and the paused display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "console/epd.h"
#include "console_session.h"
#include "settings/settings.h"

namespace {

constexpr char SMALL_FILE[] =
    "Q7/8/8/8/4B3/2K5/b7/k7/w  Be4-b1!\n"
    "# a comment line\n"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w a2-a3?\n"
    "k7/8/1K6/3P4/8/8/8/8/w\n";

const std::string DOTS(50, '.');

class TestRunTest : public ConsoleSession {
protected:
    void SetUp() override {
        ConsoleSession::SetUp();
        last_iteration = 3;
    }
    // A whole-file run of `name` with the given position number and no
    // trace, pause or full information.
    std::string run_file(const std::string& name, const std::string& number = "0") {
        return menus("5\n" + name + "\n" + number + "\n0\n0\n0\n0\n\n!\n");
    }
};

// The head of the report with its progress string.
std::string report(const std::string& progress) {
    return "\n [+ :solved]  [- :wrong]  [? :no solution in the input-position]"
           "\n12345678901234567890123456789012345678901234567890\n" +
           progress + "\n";
}

TEST_F(TestRunTest, SmallFileWithCommentAvoidMoveAndNoSolution) {
    write_file("small.epd", SMALL_FILE);
    write_file("work.epd", SMALL_FILE);
    const struct {
        const char* name;
        const char* marks;  // the shortcut file is marked by the runner as well
    } cases[] = {{"small.epd", "+.?"}, {"w", "++?"}};
    for (const auto& c : cases) {
        const std::string progress = c.marks + DOTS.substr(3);
        std::string out = run_file(c.name);
        EXPECT_NE(out.find(report(progress)), std::string::npos) << c.name << out;
        EXPECT_NE(out.find(" sec.     2 positions solved"
                           "\n 0 positions wrong solution  |  1 positions unsolved/without a "
                           "solution\n Sumscore = "),
                  std::string::npos)
            << c.name;
        EXPECT_NE(out.find("\n# a comment line"), std::string::npos);
        EXPECT_EQ(run_test, 0);
        EXPECT_EQ(normal_epd, c.name[0] == 'w' ? 0 : 1);
    }
}

TEST_F(TestRunTest, WrongAnswerToATypedFileShowsTheFromSquare) {
    // The start position's solution h2-h4 is not what the engine plays.
    write_file("one.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w h2-h4!\n");
    write_file("work.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w h2-h4!\n");
    std::string out = run_file("one.epd");
    EXPECT_NE(out.find("\nWrong, THESSIK...  The right move is - h2\n"), std::string::npos);
    EXPECT_NE(out.find("\n-" + DOTS.substr(1) + "\n"), std::string::npos);
    EXPECT_NE(out.find("\n 1 positions wrong solution  |  1 positions unsolved"),
              std::string::npos);
    out = run_file("w");
    EXPECT_NE(out.find("\nWrong, THESSIK...  The right move is  h2h4\n"), std::string::npos);
}

TEST_F(TestRunTest, PositionSelection) {
    write_file("sel.epd",
               "# first comment\n"
               "# second comment\n"
               "k7/8/1K6/3P4/8/8/8/8/w\n"
               "Q7/8/8/8/4B3/2K5/b7/k7/w  Be4-b1!\n"
               "k7/8/1K1P4/8/8/8/8/8/w d6-d7!\n"
               "7k/n7/8/8/4Rp2/8/8/7K/w Re4-e8+!\n");
    // Number 3: only the third position line, paused (the stop and the
    // wait after the search), and the report at once.
    std::string out = menus("5\nsel.epd\n3\n0\n0\n0\n\n\n!\n");
    EXPECT_NE(out.find(report(".." "+" + DOTS.substr(3)) + "\n The test lasted"),
              std::string::npos);
    EXPECT_NE(out.find(" sec.     1 positions solved"), std::string::npos);
    EXPECT_NE(out.find("\nComputing a move now....."), std::string::npos);
    EXPECT_EQ(out.find("1K6/3P4"), out.rfind("1K6/3P4"));  // read, but not set up
    // -2: the first two positions are skipped, the marks start at the first.
    out = run_file("sel.epd", "-2");
    EXPECT_NE(out.find(report("++" + DOTS.substr(2))), std::string::npos);
    // "#x" ends the run before the next position.
    write_file("stop.epd", "k7/8/1K1P4/8/8/8/8/8/w d6-d7!\n#x stop\nk7/8/1K6/3P4/8/8/8/8/w\n");
    out = run_file("stop.epd");
    EXPECT_NE(out.find(report("+" + DOTS.substr(1))), std::string::npos);
}

TEST_F(TestRunTest, MissingFileReturnsToTheMenu) {
    wrand = 6;
    std::string out = menus("5\nnone.epd\n!\n");
    EXPECT_NE(out.find(" w=work)\n\n? Bad OPEN of file...\n"), std::string::npos);
    EXPECT_EQ(wrand, 6);
    EXPECT_EQ(run_test, 0);
}

// A name that is no regular file is refused at once (a FIFO blocked the open,
// /dev/zero was read without end), and the menu answers stay in step.
TEST_F(TestRunTest, FilesThatNeverEndAreRefused) {
    ASSERT_EQ(mkfifo("pipe.epd", 0600), 0);
    for (const char* name : {"pipe.epd", "/dev/zero"}) {
        std::string out = menus(std::string("5\n") + name + "\n!\n");
        EXPECT_NE(out.find("? Bad OPEN of file... (not a regular file)\n"), std::string::npos)
            << name << out;
        EXPECT_EQ(run_test, 0);
    }
    remove("pipe.epd");
}

// A line the loader refuses is skipped with a message and not searched;
// before, its search of no position played "a/xa/" and the diagnostic
// stop then took the next menu answer, so the answers went out of step.
TEST_F(TestRunTest, RejectedLinesAreSkippedAndTheAnswersStayInStep) {
    write_file("bad.epd",
               "8/8/8/8/8/8/8/8/w\n"
               "k7/8/1K1P4/8/8/8/8/8/w d6-d7!\n"
               "P3k3/8/8/8/8/8/8/4K3 w - - 0 1\n"
               "k7/8/1K1P4/8/8/8/8/8/w d6-d7!\n");
    std::string out = run_file("bad.epd");
    size_t skips = 0;
    for (size_t at = out.find("line skipped: no position"); at != std::string::npos;
         at = out.find("line skipped: no position", at + 1))
        skips++;
    EXPECT_EQ(skips, 2u) << out;
    EXPECT_NE(out.find(report("++" + DOTS.substr(2))), std::string::npos) << out;
    EXPECT_NE(out.find(" sec.     2 positions solved"), std::string::npos);
    EXPECT_EQ(out.find("Looooooooooop"), std::string::npos);
    EXPECT_EQ(out.find("a/"), std::string::npos);
    // the menu's quit key "!" was read as the menu's: the session ended
    EXPECT_EQ(run_test, 0);
}

TEST_F(TestRunTest, PausedPositionShowsTheEvaluationTerms) {
    // After 1.Nf3 White's development pattern sum is 37 (its rule for the
    // g1 knight no longer counts), weighted to an opening term of 13.
    write_file("nf3.epd", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R/b\n");
    std::string out = menus("5\nnf3.epd\n1\n0\n0\n0\n\n\n!\n");
    const size_t stop = out.find("pl##01##");
    ASSERT_NE(stop, std::string::npos);
    const std::string terms = out.substr(0, stop);
    EXPECT_NE(terms.find(" opn=13"), std::string::npos) << terms;
    EXPECT_NE(out.find(" show_board ", stop), std::string::npos);
    EXPECT_NE(out.find("\n nodes=0 (Shop)\n\n Press any key to continue...\nComputing a move now.....",
                       stop),
              std::string::npos);
}

TEST_F(TestRunTest, BuiltInPositionsAsAFile) {
    // The positions of the built-in menu with their "Rd8-d6!" solutions, run
    // from a shortcut file so that every answer is marked.
    std::string file;
    const char* positions[] = {
        "q7/1p2pppb/7p/1P5k/4PP1b/2P3PP/1N1N3K/6B1/w g3-g4+!",
        "3B1rk1/1B2bNpp/1pP2p2/pp5n/5n1r/RQP3Pq/R4P1P/6K1/w Nf7-h6+!",
        "k1b5/P1P5/PPpP4/2K5/8/8/2p5/8/w  b6-b7+!",
        "3nn3/2p2p1k/1p1pp1p1/p2B3p/r2B2N1/4P2N/3PKPP1/6q1/w  Nh3-g5+!",
        "Q7/8/8/8/4B3/2K5/b7/k7/w  Be4-b1!",
        "1R6/2p5/p1K5/k7/8/1P6/2P5/8/w Rb8-b6!",
        "Q7/p4rkp/3q4/2p1p1N1/P1P5/8/7B/7K/w Bh2xe5!",
        "1r3kr1/1bR1bp2/p3p3/3pP3/Rn4p1/6B1/1P2BPP1/3N2K1/w Bg3-h4!",
        "3r2bk/5p1p/4p3/8/1PP5/1PK4r/1Q6/B3b3/w",
        "8/6n1/2p4p/R1P1K3/2P5/4P3/P6P/r5k1/w Ke5-f6!",
        "8/4bK1k/npp4p/3p4/4p3/5nR1/8/8/w Rg3-g7+!",
        "8/8/p5q1/1p6/1P6/5K2/5Q1p/7k/w Qf2-f1+!",
        "K2R4/8/k6q/8/8/8/8/8/w Rd8-d6! ",
        "k2r4/8/K6Q/8/8/8/8/8/b Rd8-d6! ",
        "K2R4/8/k6q/8/8/8/8/8/b Qh6-c6! ",
        "k2r4/8/K6Q/8/8/8/8/8/w Qh6-c6! ",
        "r3rbk1/ppq2pp1/2p3P1/8/2n3P1/2N5/PPP2P2/1KQR3R/w Rh1-h8!",
        "7k/n7/8/8/4Rp2/8/8/7K/w Re4-e8+!",
        "7k/n6r/8/8/4Rp2/8/8/6KN/w Re4xf4+!",
        "k7/8/1K1P4/8/8/8/8/8/w d6-d7!",
        "k7/8/1K6/3P4/8/8/8/8/w d5-d6!",
    };
    for (const char* position : positions) file += std::string(position) + "\n";
    write_file("work.epd", file);
    std::string out = run_file("w");
    const size_t at = out.find("\n12345678901234567890123456789012345678901234567890\n", out.rfind("[+ :solved]"));
    ASSERT_NE(at, std::string::npos);
    const std::string progress = out.substr(at + 52, 50);
    const int plus = static_cast<int>(std::count(progress.begin(), progress.end(), '+'));
    const int minus = static_cast<int>(std::count(progress.begin(), progress.end(), '-'));
    EXPECT_EQ(progress.substr(21), DOTS.substr(21));
    EXPECT_EQ(progress[8], '?');  // the one position without a solution
    EXPECT_EQ(plus + minus, 20);
    EXPECT_EQ(solved, plus);
    EXPECT_EQ(unsolved, minus);
    EXPECT_EQ(unsolu, 1);
    EXPECT_NE(out.find(" positions solved\n " + std::to_string(minus) +
                       " positions wrong solution  |  " + std::to_string(minus + 1) +
                       " positions unsolved/without a solution\n"),
              std::string::npos);
}

}  // namespace

// ---- standard EPD -------------------------------------------------------------

TEST(EpdLine, StandardLinesAndTheSpecifiedFormats) {
    struct Case {
        const char* line;
        bool standard;
        const char* position;
        const char* bm;
        const char* am;
        const char* id;
    };
    // clang-format off
    const Case cases[] = {
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";", true,
         "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "Qg6", "", "WAC.001"},
        {"8/8/8/8/8/8/8/K6k b KQkq e3 am Kg2 Kh2;id \"x; y\"; c0 \"comment\";", true,
         "8/8/8/8/8/8/8/K6k b KQkq e3 0 1", "", "Kg2 Kh2", "x; y"},
        {"4k3/8/8/8/8/8/8/4K3 w - - id \"only an id\";", true,
         "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", "", "only an id"},
        // the move counts of FEN before the operations
        {"4k3/8/8/8/8/8/8/4K2R w K - 3 40 bm O-O; id \"counts\";", true,
         "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "", "counts"},
        // the program's own position strings and FEN without operations
        {"K2R4/8/k6q/8/8/8/8/8/w Rd8-d6!", false, "", "", "", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, "", "", "", ""},
        {"7k/n7/8/8/4Rp2/8/8/7K w - - Re4-e8+!", false, "", "", "", ""},
        {"# a comment; with a semicolon", false, "", "", "", ""},
        {"", false, "", "", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        EpdLine epd;
        ASSERT_EQ(read_epd_line(c.line, epd), c.standard) << c.line;
        if (!c.standard) continue;
        EXPECT_STREQ(epd.position, c.position) << c.line;
        EXPECT_STREQ(epd.bm, c.bm) << c.line;
        EXPECT_STREQ(epd.am, c.am) << c.line;
        EXPECT_STREQ(epd.id, c.id) << c.line;
    }
}

TEST_F(TestRunTest, StandardEpdFileIsJudgedBySanWithTheIdOfEachPosition) {
    write_file("std.epd",
               // mate in one: one of two right moves is enough
               "3k4/8/3K4/8/8/8/8/7R w - - bm Rh8 Kc6; id \"mate.1\";\n"
               "# the runner's own format still works beside it\n"
               "k7/8/1K1P4/8/8/8/8/8/w d6-d7!\n"
               // taking the guarded rook loses the queen
               "3k4/8/8/6b1/8/8/3r4/3QK3 w - - am Qxd2; id \"avoid.1\";\n"
               // no move of the position named
               "4k3/8/8/8/8/8/8/4K2R w - - bm Qh5; id \"none\";\n");
    const std::string out = run_file("std.epd");
    EXPECT_NE(out.find("\nid \"mate.1\""), std::string::npos) << out;
    EXPECT_NE(out.find("\nmate.1  bm Rh8 Kc6  played Rh8#: right"), std::string::npos) << out;
    EXPECT_NE(out.find("\navoid.1  am Qxd2  played "), std::string::npos) << out;
    EXPECT_EQ(out.find("played Qxd2"), std::string::npos) << out;
    EXPECT_NE(out.find("\nnone  played "), std::string::npos) << out;
    EXPECT_NE(out.find(": no solution"), std::string::npos) << out;
    EXPECT_NE(out.find(report("+++?" + DOTS.substr(4))),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("3 positions solved"), std::string::npos) << out;
}
