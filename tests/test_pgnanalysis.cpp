// Error analysis of annotated games: layouts, comments, scores, errors, the
// report and the parser's robustness against broken files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input.h"
#include "pgnanalysis/pgnanalysis.h"
#include "settings/settings.h"

namespace {

const std::string CLOSING =
    "\n                               ThessikListPgnAnalyze 1.5 / by the Thessik developers\n";
const std::string HEADER =
    "\n                ----- Error --------      Score IF This line was played\n";

// Move-line-score: each move is followed by the line preferred instead and
// that line's score.
const char* const MLS_GAME =
    "[Event \"mls\"]\n"
    "[White \"A\"]\n"
    "\n"
    "1. e4 (1. d4 d5) {+0.30} e5 (1... c5) {-0.20} 2. Nf3 (2. d4) {+0.40}\n"
    "Nc6 (2... d6) {-0.10} 1-0\n";

const char* const MLS_REPORT =
    "[Event \"mls\"]\n"
    "[White \"A\"]\n"
    "\n                ----- Error --------      Score IF This line was played\n"
    "1. e4           oo   .          0.10       0.30    1. d4 d5\n"
    ".....e5         xxx  .          0.20       0.20    1... c5\n"
    "2. Nf3          oooo .          0.30       0.40    2. d4\n"
    ".....Nc6        no-score-to-evaluate       -0.10    2... d6\n"
    "\n                               White      Black\n"
    "Total error                     0.40       0.20\n"
    "Evaluated moves                    2          1\n"
    "Error/move                     0.200      0.200\n"
    "Performancerating               2066       2066\n"
    " - positional (err<0.70)        2066       2066\n\n\n\n";

class PgnAnalysisTest : public ::testing::Test {
protected:
    std::string dir;
    char old_dir[4096] = {};

    void SetUp() override {
        reset_settings();
        reset_pgnanalysis();
        ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
        char tmpl[] = "/tmp/thessik_pgn_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_dir), 0);
        std::system(("rm -rf " + dir).c_str());
    }

    static void write_file(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        if (!in) return "<missing>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& name) { return std::ifstream(name).good(); }

    // Analyses `pgn` and returns the report; the console goes to `console`.
    std::string analyze(const std::string& pgn, std::string* console = nullptr, int debug = 0) {
        write_file("game.pgn", pgn);
        testing::internal::CaptureStdout();
        bool opened = pgn_analyze_file("game.pgn", debug);
        std::string out = testing::internal::GetCapturedStdout();
        if (console != nullptr) *console = out;
        EXPECT_TRUE(opened);
        return read_file(debug == PGN_DEBUG_ON ? PGN_DEBUG_REPORT_NAME : PGN_REPORT_NAME);
    }

    // The summary block of the n-th game of a report.
    static std::string summary(const std::string& report, int n = 0) {
        size_t at = 0;
        for (int i = 0; i <= n; i++) {
            at = report.find("\n                               White", at + (i > 0));
            if (at == std::string::npos) return "<no summary>";
        }
        size_t end = report.find("\n\n\n\n", at);
        return report.substr(at, end == std::string::npos ? std::string::npos : end + 4 - at);
    }
};

// A move-line-score game whose moves have the given errors (White, Black,
// White, ...): the line score after move k+1 plus the line score after
// move k is the error of move k. One more move ends the game unevaluated.
std::string mls_game(const std::vector<double>& errors, double first = 0.5) {
    std::string text = "[Event \"gen\"]\n\n";
    double x = first;
    char buf[96];
    for (size_t k = 0; k <= errors.size(); k++) {
        int number = static_cast<int>(k / 2) + 1;
        if (k % 2 == 0)
            snprintf(buf, sizeof buf, "%d. Nf3 (%d. c4) {%+.2f}\n", number, number, x);
        else
            snprintf(buf, sizeof buf, "%d... Nf6 (%d... d6) {%+.2f}\n", number, number, x);
        text += buf;
        if (k < errors.size()) x = errors[k] - x;
    }
    return text + "*\n";
}

std::string summary_block(const char* total, const char* moves, const char* per_move,
                          const char* rating, const char* positional) {
    return std::string("\n                               White      Black\n") +
           "Total error                     " + total + "\n" + "Evaluated moves                  " +
           moves + "\n" + "Error/move                     " + per_move + "\n" +
           "Performancerating               " + rating + "\n" + " - positional (err<0.70)        " +
           positional + "\n\n\n\n";
}

TEST_F(PgnAnalysisTest, MoveLineScoreLayout) {
    EXPECT_EQ(analyze(MLS_GAME), MLS_REPORT + CLOSING);
    EXPECT_EQ(mls, 1);
    EXPECT_EQ(msl + lsm, 0);
}

TEST_F(PgnAnalysisTest, MoveScoreLineLayout) {
    const char* pgn =
        "[Event \"msl\"]\n"
        "\n"
        "1. e4 {+0.20} (1. d4 d5) e5 {-0.50} (1... c5 2. Nf3) 2. Nf3 {+0.10} (2. d4)\n"
        "Nc6 {-0.35} (2... d6) 1-0\n";
    const std::string report =
        "[Event \"msl\"]\n" + HEADER +
        "1. e4           oooo .          0.30      -0.20    1. d4 d5\n"
        ".....e5         xxxxx.          0.40      -0.50    1... c5 2. Nf3\n"
        "2. Nf3          oooo .          0.25      -0.10    2. d4\n"
        ".....Nc6        no-score-to-evaluate       -0.35    2... d6\n" +
        summary_block("0.55       0.40", "  2          1", "0.275      0.400", "1710       1327",
                      "1710       1327") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze(pgn, &console), report);
    EXPECT_EQ(msl, 1);
    // "(1. d4 d5)" after the first move is a White line: no black line.
    EXPECT_EQ(console.find("black line"), std::string::npos);
}

// The first line after the first move starts with Black's reply: the game
// is read as line-score-move, and its first move is paired with the
// opening line "e4." and score.
TEST_F(PgnAnalysisTest, BlackLineSwitchesToLineScoreMove) {
    const char* pgn =
        "[Event \"lsm\"]\n"
        "\n"
        "1. e4 (1... c5 2. Nf3) {-0.30} e5 (2. Nf3 Nc6) {+0.25} 2. Nf3 (2... Nc6) {-0.40}\n"
        "Nc6 (3. Bb5) {+0.10} 1-0\n";
    const std::string report =
        "[Event \"lsm\"]\n" + HEADER +
        "1. e4           ooooo.          0.50       0.20    e4.\n"
        ".....e5         x    .          0.05      -0.30    1... c5 2. Nf3\n"
        "2. Nf3          ooo  .          0.15      -0.25    2. Nf3 Nc6\n"
        ".....Nc6        xxxx .          0.30      -0.40    2... Nc6\n"
        "                                           -0.10\n" +
        summary_block("0.65       0.35", "  2          2", "0.325      0.175", "1493       2233",
                      "1493       2233") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze(pgn, &console), report);
    EXPECT_EQ(lsm, 1);
    EXPECT_EQ(msl + mls, 0);
    EXPECT_NE(console.find("\n black line   "), std::string::npos);
}

// A line before the first move decides line-score-move directly.
TEST_F(PgnAnalysisTest, LineScoreMoveLayout) {
    const char* pgn =
        "(1. e4 e5) {+0.20} 1. d4 (1... d5 2. c4) {-0.50} d5 (2. c4 e6) {+0.30}\n"
        "2. Nc3 (2... Nf6) {-0.45} *\n";
    const std::string report =
        HEADER +
        "1. d4           oooo .          0.30      -0.20    1. e4 e5\n"
        ".....d5         xxx  .          0.20      -0.50    1... d5 2. c4\n"
        "2. Nc3          ooo  .          0.15      -0.30    2. c4 e6\n"
        "                                           -0.45\n" +
        summary_block("0.45       0.20", "  2          1", "0.225      0.200", "1933       2066",
                      "1933       2066") +
        CLOSING;
    std::string console;
    std::string got = analyze(pgn, &console);
    EXPECT_EQ(lsm, 1);
    EXPECT_EQ(console.find("black line"), std::string::npos);
    EXPECT_EQ(got, report);
}

// A move without line and score ("2. Nf3"): the next move token pairs the
// pending move with the last score, and the move after it is taken up as a
// move that follows a line.
TEST_F(PgnAnalysisTest, MoveWithoutAnnotation) {
    const char* pgn =
        "1. e4 (1. d4) {+0.30} e5 (1... c5) {-0.20} 2. Nf3 Nc6 (2... d6) {-0.10} 3. Bb5 (3. d4) "
        "{+0.20} *\n";
    const std::string report =
        HEADER +
        "1. e4           oo   .          0.10       0.30    1. d4\n"
        ".....e5              .          0.00       0.20    1... c5\n"
        "2. Nf3               .          0.00       0.20    1... c5\n"
        ".....Nc6        xx   .          0.10       0.10    2... d6\n"
        "3. Bb5          no-score-to-evaluate       0.20    3. d4\n" +
        summary_block("0.10       0.10", "  2          2", "0.050      0.050", "3066       3066",
                      "3066       3066") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze(pgn, &console), report);
    EXPECT_NE(console.find(" print-fil1-mf1  x=50\n"), std::string::npos);
}

TEST_F(PgnAnalysisTest, SkippedAndScorelessCommentsChangeNothing) {
    const std::string base = MLS_GAME;
    const std::string anchor = "e5 (1... c5)";
    for (const char* comment :
         {"{%clk 0:01:00}", "{?}", "{3-fold repetition}", "{50 moves}", "{Insufficient material}",
          "{Stalemate}", "{}", "{book}", "{%eval {nested} 3.5}"}) {
        std::string pgn = base;
        pgn.insert(pgn.find(anchor), std::string(comment) + " ");
        EXPECT_EQ(analyze(pgn), MLS_REPORT + CLOSING) << comment;
    }
    // Letters before the number are passed over.
    std::string pgn = base;
    pgn.replace(pgn.find("{+0.30}"), 7, "{Score: +0.30/12 depth}");
    EXPECT_EQ(analyze(pgn), MLS_REPORT + CLOSING);
}

// A game of one move and a score: nothing is evaluated, and the final
// score line shows the score read.
TEST_F(PgnAnalysisTest, ScoreComments) {
    const struct {
        const char* comment;
        const char* score;
    } cases[] = {{"{+M3}", "20.00"},      {"{-M5}", "-20.00"},   {"{-12.5}", "-12.50"},
                 {"{+25}", "20.00"},      {"{-99.9}", "-20.00"}, {"{Score: +0.25}", "0.25"},
                 {"{eval -.5}", "-0.50"}, {"{+-}", "0.00"}};
    for (const auto& c : cases) {
        std::string report = analyze(std::string("1. e4 ") + c.comment + " *\n");
        std::string expected = std::string("1. e4           \n") +
                               "                                           " + c.score + "\n";
        EXPECT_EQ(report.substr(0, expected.size()), expected) << c.comment;
    }
}

// In line-score-move the last score is negated at the end of the game; a
// score of 0 stays "0.00".
TEST_F(PgnAnalysisTest, NegatedZeroScorePrintsWithoutSign) {
    std::string report = analyze("(1. e4) {+0.00} *\n");
    EXPECT_EQ(report.substr(0, 45), "    no-score-to-evaluate       0.00    1. e4\n") << report;
}

// Equal scores of 0 give errors of 0 - 0 after the sign steps, which must
// not print as "-0.00"; nor must a score written "-0.00" in the debug lines.
TEST_F(PgnAnalysisTest, ZeroErrorPrintsWithoutSign) {
    const char* pgn = "1. e4 {+0.00} (1. d4) e5 {+0.00} (1... c5) 2. Nf3 {-0.00} *\n";
    const std::string report =
        HEADER + "1. e4                .          0.00       0.00    1. d4\n" +
        ".....e5              .          0.00       0.00    1... c5\n" + "2. Nf3          \n" +
        "                                           0.00\n" +
        summary_block("0.00       0.00", "  1          1", "0.000      0.000", "3400       3400",
                      "3400       3400") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze(pgn, &console), report);
    EXPECT_NE(console.find(" move=.....e5         error=     .           0.00      score=0.00     "
                           "line=1... c5 \n"),
              std::string::npos)
        << console;
    std::string debug = analyze(pgn, nullptr, PGN_DEBUG_ON);
    EXPECT_EQ(debug.find("-0.00"), std::string::npos) << debug;
}

// No move evaluated: both sides get the count 999 and rate 3400.
TEST_F(PgnAnalysisTest, GameWithoutEvaluatedMoves) {
    const std::string report =
        "1. e4           \n" +
        summary_block("0.00       0.00", "999        999", "0.000      0.000", "3400       3400",
                      "3400       3400") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze("1. e4 *\n", &console), report);
    EXPECT_NE(console.find(" white  error=0.00      moves=999    avg=0.000\n"), std::string::npos);
}

TEST_F(PgnAnalysisTest, RatingFormula) {
    const struct {
        double error;
        int rating;
    } cases[] = {{0.0, 3400}, {0.1, 2733},  {0.26, 1777}, {0.4, 1327},
                 {0.5, 1105}, {0.21, 1999}, {1.5, 0}};
    for (const auto& c : cases) EXPECT_EQ(pgn_rating(c.error), c.rating) << c.error;
}

TEST_F(PgnAnalysisTest, RatingsInTheSummary) {
    std::vector<double> game1, game2;
    for (int i = 0; i < 10; i++) {
        game1.insert(game1.end(), {0.1, 0.26});
        game2.insert(game2.end(), {0.4, 0.5});
    }
    std::string report = analyze(mls_game(game1) + "\n" + mls_game(game2));
    EXPECT_EQ(summary(report, 0),
              summary_block("1.00       2.60", " 10         10", "0.100      0.260",
                            "2733       1777", "2733       1777"));
    EXPECT_EQ(summary(report, 1),
              summary_block("4.00       5.00", " 10         10", "0.400      0.500",
                            "1327       1105", "1327       1105"));
}

// One error of 5 among ten moves counts as 3 and is no positional error;
// king_centre 351 switches the cap off.
TEST_F(PgnAnalysisTest, ErrorCap) {
    std::vector<double> errors;
    for (int i = 0; i < 10; i++) errors.insert(errors.end(), {i == 4 ? 5.0 : 0.1, 0.0});
    std::string report = analyze(mls_game(errors));
    EXPECT_NE(report.find("5. Nf3          ooooooooo       3.00"), std::string::npos) << report;
    EXPECT_EQ(summary(report),
              summary_block("3.90       0.00", " 10         10", "0.390      0.000",
                            "1349       3400", "2733       3400"));
    king_centre = KING_CENTRE_NO_CAP;
    report = analyze(mls_game(errors));
    EXPECT_NE(report.find("5. Nf3          ooooooooooo     5.00"), std::string::npos) << report;
    EXPECT_EQ(summary(report),
              summary_block("5.90       0.00", " 10         10", "0.590      0.000",
                            " 905       3400", "2733       3400"));
}

// A mate score in the preferred line: +20 against -0.20 counts as 3.
TEST_F(PgnAnalysisTest, MateScoreInTheLine) {
    const char* pgn = "1. e4 (1. Qf3) {+M3} e5 (1... c5) {-0.20} *\n";
    const std::string report =
        HEADER + "1. e4           ooooooooo       3.00       20.00    1. Qf3\n" +
        ".....e5         no-score-to-evaluate       -0.20    1... c5\n" +
        summary_block("3.00       0.00", "  1        999", "3.000      0.000", "   0       3400",
                      "3400       3400") +
        CLOSING;
    EXPECT_EQ(analyze(pgn), report);
    king_centre = KING_CENTRE_NO_CAP;
    EXPECT_NE(analyze(pgn).find("1. e4           ooooooooooooooo 19.80       20.00"),
              std::string::npos);
}

TEST_F(PgnAnalysisTest, BarCharacters) {
    std::vector<double> errors = {0.3, 0.0, 0.7, 0.04, 17.0};
    king_centre = KING_CENTRE_NO_CAP;
    std::string report = analyze(mls_game(errors));
    EXPECT_NE(report.find("1. Nf3          oooo .          0.30"), std::string::npos) << report;
    EXPECT_NE(report.find("1... Nf6             .          0.00"), std::string::npos);
    EXPECT_NE(report.find("2. Nf3          oooooo          0.70"), std::string::npos);
    EXPECT_NE(report.find("2... Nf6             .          0.04"), std::string::npos);
    EXPECT_NE(report.find("3. Nf3          ooooooooooooooo 17.00"), std::string::npos);
    // A rating below 0 shows as 0; 0.70 is no positional error.
    EXPECT_EQ(summary(report),
              summary_block("18.00       0.04", "  3          2", "6.000      0.020",
                            "   0       3266", "1599       3266"));
}

TEST_F(PgnAnalysisTest, GamesAndTagsFollowInOrder) {
    std::string two = std::string(MLS_GAME) + "\n" + MLS_GAME;
    EXPECT_EQ(analyze(two), std::string(MLS_REPORT) + MLS_REPORT + CLOSING);
}

TEST_F(PgnAnalysisTest, DebugReport) {
    std::string report = analyze("1. e4 {+0.30} *\n", nullptr, PGN_DEBUG_ON);
    EXPECT_FALSE(exists(PGN_REPORT_NAME));
    EXPECT_NE(report.find("MOVEDEBUG: movf=1 scof=0 linf=0 mfolm=0 justfm=1 msl=0 lsm=0 setF=0 "
                          "mls=0 m2=1. e4        sc2=-0.20 l2=e4.\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("SCORDEBUG: movf=1 scof=0 linf=0 mfolm=0 justfm=1 msl=1 lsm=0 setF=0 "
                          "mls=0 m2=1. e4        sc2=0.30 l2=e4.\n"),
              std::string::npos);
}

// The state lines after a line and after an evaluated move, in a game whose
// first line starts with Black's reply.
TEST_F(PgnAnalysisTest, DebugLinesOfLineAndMove) {
    std::string report = analyze("1. e4 (1... e5) {-0.30} *\n", nullptr, PGN_DEBUG_ON);
    const std::string tail = " mls=0 m2=1. e4        ";
    EXPECT_NE(report.find("\nLINEDEBUG: movf=0 scof=0 linf=1 mfolm=0 justfm=0 msl=0 lsm=1 setF=3" +
                          tail + "sc2=-0.20 l2=1... e5\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("1. e4           ooooo.          0.50       0.20    e4.\n"
                          "DEBUG: movf=0 scof=1 linf=1 mfolm=0 justfm=0 msl=0 lsm=1 setF=0" +
                          tail + "sc2=-0.30 l2=1... e5\n"),
              std::string::npos);
}

TEST_F(PgnAnalysisTest, ConsoleEchoesEveryLine) {
    std::string console;
    analyze("[Event \"x\"]\n1. e4 *\n", &console);
    EXPECT_EQ(console.rfind("\nfgets=[Event \"x\"]\n\n[Event \"x\"]\n", 0), 0u) << console;
    EXPECT_NE(console.find("\nfgets=1. e4 *\n\n"), std::string::npos);
    EXPECT_NE(console.find("\n   last move=1. e4" + std::string(7, ' ') + "\n\n"),
              std::string::npos);
}

// The console shows each line read and the parser's trace words: a line, a
// score, the pairing, a skipped comment and a skipped "(-" variation.
TEST_F(PgnAnalysisTest, ConsoleTrace) {
    const std::string movetext =
        "1. e4 (1. d4) {+0.30} {%clk 1} e5 (- 1... c5) (1... c5) {-0.20} 1-0\n";
    const std::string expected =
        "\nfgets=[Event \"t\"]\n\n[Event \"t\"]\n"
        "\nfgets=" +
        movetext +
        "\n"
        "   line2=1. d4  \n"
        " score-blop=0 - score2=30\n"
        " 3 x 2--->1 blop-end2 parcount=0  right2par--end   line2=1... c5  \n"
        " score-blop=0 - score2=-20\n"
        " print-blop  x=63\n"
        " move=1. e4           error=oo   .           0.10      score=0.30     line=1. d4 \n"
        " 3 x 2--->1\n"
        "   last move=.....e5     \n\n"
        " white  error=0.10      moves=1    avg=0.100\n"
        " black  error=0.00      moves=999    avg=0.000\n";
    std::string console;
    analyze("[Event \"t\"]\n" + movetext, &console);
    EXPECT_EQ(console, expected);
}

TEST_F(PgnAnalysisTest, MissingFile) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pgn_analyze_file("no-such-file.pgn", 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad OPEN of file...");
    EXPECT_FALSE(exists(PGN_REPORT_NAME));
}

// A name that is no regular file is refused at once: a FIFO without a writer
// blocked the open, a device (/dev/zero) was read without end.
TEST_F(PgnAnalysisTest, FilesThatNeverEndAreRefused) {
    ASSERT_EQ(mkfifo("pipe.pgn", 0600), 0);
    for (const char* name : {"pipe.pgn", "/dev/zero", "."}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(pgn_analyze_file(name, 0)) << name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Bad OPEN of file... (not a regular file)")
            << name;
    }
    EXPECT_FALSE(exists(PGN_REPORT_NAME));
    remove("pipe.pgn");
}

// An unclosed comment runs into the next game's tags, where "[" ends it.
TEST_F(PgnAnalysisTest, UnclosedCommentEndsAtTheNextGame) {
    std::string pgn = std::string("[Event \"a\"]\n\n1. e4 {never closed\n\n") + MLS_GAME;
    std::string console;
    std::string report = analyze(pgn, &console);
    EXPECT_NE(console.find("\nUnexpected end of game - a new game seems to start..."),
              std::string::npos);
    EXPECT_NE(report.find("[Event \"a\"]\n1. e4           \n"), std::string::npos) << report;
    size_t second = report.find("[Event \"mls\"]");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(report.substr(second), MLS_REPORT + CLOSING);
}

// Broken files are read to their end: every kind of unclosed or oversized
// element, binary bytes, and files cut off anywhere.
TEST_F(PgnAnalysisTest, MalformedFilesAreReadToTheEnd) {
    std::string long_line = "1. e4 {+0.30} (1. d4) " + std::string(10000, 'x') + " e5\n";
    std::string long_token = std::string(5000, 'N') + " " + std::string(300, '.') + "\n";
    std::string long_number = "{" + std::string(200, '9') + "} {+" + std::string(119, '1') + "}\n";
    std::string long_line_in_comment = "{ " + std::string(9000, '(') + "\n";
    std::string binary;
    for (int i = 0; i < 512; i++) binary += static_cast<char>(i * 37 % 256);
    const std::vector<std::string> files = {
        "1. e4 {+0.30 (1. d4 d5",         // unclosed comment and line
        "1. e4 (1. d4 {+0.30} d5 2. c4",  // unclosed line
        "1. e4 (- 1. d4 ((( {",           // unclosed skipped variation
        "1. e4 {%clk {{{ 1-0\n",          // unclosed skipped comment
        long_line + MLS_GAME,
        long_token + long_number + long_line_in_comment,
        binary + "\n" + binary,
        std::string(3000, '(') + std::string(3000, ')'),
        "[Event \"no newline\"",
        "1.\n2.\n3.\n" + std::string(1000, '.'),
        std::string("1. e4\0{+0.3}\0(\0", 16) + "\r\n\r\n",
    };
    for (const auto& f : files) {
        std::string report = analyze(f);
        ASSERT_GE(report.size(), CLOSING.size()) << f.substr(0, 60);
        EXPECT_EQ(report.substr(report.size() - CLOSING.size()), CLOSING) << f.substr(0, 60);
    }
    // Every prefix of an annotated game, cut off at any character.
    const std::string game = std::string(MLS_GAME) + MLS_GAME;
    for (size_t n = 0; n <= game.size(); n++) {
        std::string report = analyze(game.substr(0, n));
        ASSERT_GE(report.size(), CLOSING.size()) << n;
        EXPECT_EQ(report.substr(report.size() - CLOSING.size()), CLOSING) << n;
    }
}

TEST_F(PgnAnalysisTest, LongLinesAreCutAndTheirRestDropped) {
    // Only the first 121 characters are looked at: the score beyond them is
    // not read, and the rest of the line is not taken for a line of its own.
    std::string pgn = "1. e4 {+0.30}" + std::string(200, ' ') + "{+0.50}" + std::string(300, ' ') +
                      "[Event \"not a tag\"]\n*\n";
    std::string report = analyze(pgn);
    EXPECT_EQ(report.find("not a tag"), std::string::npos) << report;
    EXPECT_NE(report.find("                                           0.30\n"), std::string::npos);

    // The 121st character is the last one looked at: a digit there is read,
    // one place later it is not (and the comment goes on on the next line).
    for (int last : {120, 121}) {
        std::string line = "1. e4 {+0.30}";
        line += std::string(last - 5 - line.size(), ' ') + "{+0.55";
        ASSERT_EQ(line.size(), static_cast<size_t>(last + 1));
        report = analyze(line + "} \n} *\n");
        const char* score = last == 120 ? "0.55" : "0.50";
        EXPECT_EQ(report.substr(0, 65),
                  "1. e4           \n                                           " +
                      std::string(score) + "\n")
            << last;
    }
}

// ---- glyphs, marks and brackets in the older layouts -----------------------

// Numeric glyphs and move-quality marks, wherever they stand, are no moves
// and no part of a move or a line: each variant reads as the plain game.
TEST_F(PgnAnalysisTest, GlyphsAndMarksAreSkipped) {
    const char* const variants[] = {
        // glyphs after moves, scores and lines
        "1. e4 $1 (1. d4 d5) {+0.30} $14 e5 $2 (1... c5) {-0.20} 2. Nf3 $3 (2. d4) {+0.40}\n"
        "Nc6 $6 (2... d6) $132 {-0.10} $19 1-0\n",
        // marks on the moves and inside the lines
        "1. e4! (1. d4!? d5) {+0.30} e5?! (1... c5!!) {-0.20} 2. Nf3?? (2. d4!) {+0.40}\n"
        "Nc6? (2... d6?!) {-0.10} 1-0\n",
        // marks standing alone, glyphs inside the lines
        "1. e4 !? (1. d4 $1 d5 $2) {+0.30} e5 ?? (1... c5 $1) {-0.20} 2. Nf3 $0 (2. d4 !)\n"
        "{+0.40} Nc6 ?! (2...$10 d6) {-0.10} 1-0\n",
    };
    for (const char* movetext : variants) {
        std::string pgn = std::string("[Event \"mls\"]\n[White \"A\"]\n\n") + movetext;
        EXPECT_EQ(analyze(pgn), MLS_REPORT + CLOSING) << movetext;
        EXPECT_EQ(pgn_layout, PGN_LAYOUT_FLAGS);
    }
}

// Clock commands and other brackets inside a comment neither end the game
// nor give a score; the score beside a clock is read.
TEST_F(PgnAnalysisTest, BracketsInsideCommentsAreText) {
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"{+0.30}", "{[%clk 0:01:00] +0.30}"},
        {"{+0.30}", "{+0.30 [%clk 0:01:00]}"},
        {"{+0.30}", "{[%clk 0:01:00]} {+0.30} {[%emt 0:00:03]}"},
        {"{+0.30}", "{see [note]: +0.30}"},
        {"{-0.20}", "{[%clk 0:00:5\n9] -0.20}"},  // a command going on on the next line
    };
    for (const auto& c : cases) {
        std::string pgn = MLS_GAME;
        pgn.replace(pgn.find(c.from), strlen(c.from), c.to);
        EXPECT_EQ(analyze(pgn), MLS_REPORT + CLOSING) << c.to;
    }
}

// ---- the newer layouts -----------------------------------------------------

// One line of the report: the move, its bar, its error, the score of the
// best line from the mover's side, and the line.
std::string row(const char* move, const char* bar, const char* error, const char* score,
                const char* line = "") {
    char buf[160];
    snprintf(buf, sizeof buf, "%-12s    %-15s %s      %s%s    %s\n", move, bar, error,
             score[0] == '-' ? "" : " ", score, line);
    return buf;
}

// Move, score, then a line that carries its own score, as analysing programs
// write it. Scores are White's; the error is the line's score minus the
// move's score from the mover's side; a scored move without a line has the
// error 0 and a move without a score is not evaluated. Remarks around the
// scores give none.
TEST_F(PgnAnalysisTest, ScoredLineLayout) {
    const char* pgn =
        "[Event \"scored lines\"]\n"
        "\n"
        "1. e4 {+0.30} (1. d4 {+0.45 - Engine}) e5 $2 {+0.60} (1... c5 {+0.35 - Engine})\n"
        "2. Nf3 {+0.50} Nc6? {Dubious, Nf6 is safer.} {+0.90} (2... d6 3. d4 {+0.40})\n"
        "3. Bb5 $1 {+0.20} (3. Bc4 {+0.10}) 3... a6 (3... Nf6 {+0.10}) 1-0\n";
    const std::string report =
        "[Event \"scored lines\"]\n" + HEADER +
        row("1. e4", "ooo  .", "0.15", "0.45", "1. d4") +              // 0.45 - 0.30
        row(".....e5", "xxxx .", "0.25", "-0.35", "1... c5") +         // -(0.35 - 0.60)
        row("2. Nf3", "     .", "0.00", "0.50") +                      // no line
        row(".....Nc6", "xxxxx.", "0.50", "-0.40", "2... d6 3. d4") +  // -(0.40 - 0.90)
        row("3. Bb5", "     .", "0.00", "0.10", "3. Bc4") +            // 0.10 - 0.20 < 0
        // 3... a6 has no score. White 0.15 / 3, Black 0.75 / 2.
        summary_block("0.15       0.75", "  3          2", "0.050      0.375", "3066       1382",
                      "3066       1382") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze(pgn, &console), report);
    EXPECT_EQ(pgn_layout, PGN_LAYOUT_SCORED_LINE);
    EXPECT_NE(console.find("\n layout=move-score-(line score)\n"), std::string::npos);
    EXPECT_NE(console.find(" move=.....Nc6        error=xxxxx.           0.50      score=-0.40     "
                           "line=2... d6 3. d4 \n"),
              std::string::npos)
        << console;
}

// Game-server scores: "[%eval]" beside clocks, mates "#n" as +-20, and the
// lines that carry an "[%eval]" of their own. Clock digits and remarks are
// no scores.
TEST_F(PgnAnalysisTest, EvalScoresWithLines) {
    const char* pgn =
        "1. e4 { [%eval 0.20] [%clk 0:05:00] } 1... e5 { [%clk 0:05:00] [%eval 0.25] }\n"
        "2. Nf3 { [%eval 0.20] [%clk 0:04:58] } 2... d6?! { Mistake. Nc6 was best. }\n"
        "{ [%eval 0.70] [%clk 0:04:55] } (2... Nc6 { [%eval 0.22] } 3. Bb5 { [%eval 0.3] })\n"
        "3. d4 { [%eval 0.65] } 3... Bg4?? { [%eval #4] } (3... exd4 { [%eval 0.60] })\n"
        "4. dxe5 { [%eval #-3] } (4. Qd3 { [%eval #6] }) 0-1\n";
    const std::string report =
        HEADER + row("1. e4", "     .", "0.00", "0.20") +
        row("1... e5", "     .", "0.00", "-0.25") + row("2. Nf3", "     .", "0.00", "0.20") +
        row("2... d6", "xxxxx.", "0.48", "-0.22", "2... Nc6 3. Bb5") +  // -(0.22 - 0.70)
        row("3. d4", "     .", "0.00", "0.65") +
        row("3... Bg4", "xxxxxxxxx", "3.00", "-0.60", "3... exd4") +  // -(0.60 - 20)
        row("4. dxe5", "ooooooooo", "3.00", "20.00", "4. Qd3") +      // 20 - -20
        summary_block("3.00       3.48", "  4          3", "0.750      1.160", " 549          0",
                      "3400       1866") +
        CLOSING;
    EXPECT_EQ(analyze(pgn), report);
    EXPECT_EQ(pgn_layout, PGN_LAYOUT_SCORED_LINE);
}

// "[%eval]" scores and no lines: the error is the score before the move
// minus the score after it, from the mover's side. The first move has no
// score before it, a move without a score is not evaluated and leaves the
// next move without one; each move counts for its own side.
TEST_F(PgnAnalysisTest, EvalScoresWithoutLines) {
    const char* pgn =
        "[Event \"blitz\"]\n"
        "\n"
        "1. f3 { [%eval -0.60] [%clk 0:03:00] } 1... e5 { [%eval -0.55] [%clk 0:03:00] }\n"
        "2. g4?? { [%eval #-1] [%clk 0:02:58] } 2... Nc6? { [%eval 2.10] [%clk 0:02:55] }\n"
        "3. Nc3 { [%eval #6] [%clk 0:02:50] } 3... Qh4+ { [%clk 0:02:49] }\n"
        "4. Kf2 { [%eval 1.50] [%clk 0:02:40] } 4... d6 { [%eval 1.60] [%clk 0:02:35] } 1-0\n";
    const std::string report =
        "[Event \"blitz\"]\n" + HEADER +
        row("1... e5", "o    .", "0.05", "0.60") +       // -0.55 - -0.60
        row("2. g4", "xxxxxxxxx", "3.00", "-0.55") +     // -0.55 - -20
        row("2... Nc6", "ooooooooo", "3.00", "20.00") +  // 2.10 - -20
        row("3. Nc3", "     .", "0.00", "2.10") +        // 2.10 - 20 < 0
        row("4... d6", "oo   .", "0.10", "-1.50") +      // 1.60 - 1.50
        // White 3.00 / 2 (positional 0 / 1), Black 3.15 / 3 (positional 0.15 / 2)
        summary_block("3.00       3.15", "  2          3", "1.500      1.050", "   0          0",
                      "3400       2900") +
        CLOSING;
    std::string console;
    EXPECT_EQ(analyze(pgn, &console), report);
    EXPECT_EQ(pgn_layout, PGN_LAYOUT_EVAL_STEPS);
    EXPECT_NE(console.find("\n layout=scores without lines\n"), std::string::npos);
}

// The side of a move comes from its move number, not from the count of
// evaluated moves: a game that starts with Black's move, a castling written
// with zeros, and a move number parted from its move by a comment.
TEST_F(PgnAnalysisTest, SideOfAMoveFromItsNumber) {
    const char* pgn =
        "12... Nf6 {[%eval 0.30]} 13. O-O {[%eval 0.20]} 0-0 {[%eval 0.50]}\n"
        "14. {[%clk 0:01:00]} Re1 {[%eval 0.40]} *\n";
    const std::string report =
        HEADER + row("13. O-O", "oo   .", "0.10", "0.30") + row("0-0", "xxxx .", "0.30", "-0.20") +
        row(".....Re1", "oo   .", "0.10", "0.50") +
        summary_block("0.20       0.30", "  2          1", "0.100      0.300", "2733       1599",
                      "2733       1599") +
        CLOSING;
    EXPECT_EQ(analyze(pgn), report);
}

// The look over a game puts the reader back: a game of the newer layouts,
// cut off by the next game's tags, is followed by a game of the older ones
// read exactly as on its own, and the other way round.
TEST_F(PgnAnalysisTest, LayoutIsDecidedPerGame) {
    const std::string scored = "1. e4 {+0.30} (1. d4 {+0.45})\n";
    const std::string scored_report =
        HEADER + row("1. e4", "ooo  .", "0.15", "0.45", "1. d4") +
        summary_block("0.15       0.00", "  1        999", "0.150      0.000", "2400       3400",
                      "2400       3400");
    std::string console;
    EXPECT_EQ(analyze(scored + MLS_GAME + "\n" + scored, &console),
              scored_report + MLS_REPORT + scored_report + CLOSING);
    EXPECT_NE(console.find("Unexpected end of game"), std::string::npos);
    EXPECT_EQ(pgn_layout, PGN_LAYOUT_SCORED_LINE);
}

// Broken games of the newer layouts are read to the end of the file.
TEST_F(PgnAnalysisTest, MalformedNewerLayoutsAreReadToTheEnd) {
    const std::string eval_game =
        "1. e4 { [%eval 0.2] [%clk 0:01:00] } 1... e5 { [%eval #-3] } 2. Nf3 $1 { [%eval 0.1] }\n"
        "(2. d4 { [%eval 0.4] } (2. c4 { [%eval #2] }) 2... d5) 2... Nc6 *\n";
    const std::string line_game =
        "1. e4 {+0.3} (1. d4 {+0.5 - Engine} $1) e5!? {-M2} (1... c5 {0})\n";
    const std::vector<std::string> files = {
        "1. e4 { [%eval 0.2",                 // unclosed command and comment
        "1. e4 { [%eval #",                   // a mate cut off
        "1. e4 { [%",                         // a command without a name
        "1. e4 {+0.3} (1. d4 {+0.5}",         // unclosed scored line
        "1. e4 {+0.3} (1. d4 {+0.5} ((((((",  // unclosed nested lines
        "1. e4 {[%eval 0.2]} (-",             // unclosed "(-"
        "1. e4 {[%eval 0.2]} 2. $",           // glyph at the end
        "1. {+0.3} (1. {+0.5}) 2. 3... 0-0 {+M}\n",
        "{[%eval 1]} (1. d4 {[%eval 2]}) ) } ]\n",
        std::string(200, '(') + "{+0.5}" + std::string(100, ')') + "\n",
        "1. e4 {" + std::string(300, '[') + "%eval 0.1]}\n",
    };
    for (const auto& f : files) {
        std::string report = analyze(f);
        ASSERT_GE(report.size(), CLOSING.size()) << f.substr(0, 60);
        EXPECT_EQ(report.substr(report.size() - CLOSING.size()), CLOSING) << f.substr(0, 60);
    }
    // Cut off anywhere, a game of the newer layouts leaves the next game as
    // it is. (Cut before its first score, it is read by the older rules.)
    for (const std::string& game : {eval_game, line_game}) {
        for (size_t n = 0; n <= game.size(); n++) {
            std::string console;
            std::string report = analyze(game.substr(0, n) + "\n" + MLS_GAME, &console);
            ASSERT_GE(report.size(), CLOSING.size()) << n;
            EXPECT_EQ(report.substr(report.size() - CLOSING.size()), CLOSING) << n;
            if (console.find("\n layout=") == std::string::npos) continue;
            const std::string tail = MLS_REPORT + CLOSING;
            ASSERT_GE(report.size(), tail.size()) << n;
            EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << game.substr(0, n);
        }
    }
}

// Replaces standard input with a pipe holding `text` for the dialogue.
class PgnDialogueTest : public PgnAnalysisTest {
protected:
    int saved_stdin = -1;
    void SetUp() override {
        PgnAnalysisTest::SetUp();
        saved_stdin = dup(STDIN_FILENO);
    }
    void TearDown() override {
        dup2(saved_stdin, STDIN_FILENO);
        close(saved_stdin);
        reset_input();
        PgnAnalysisTest::TearDown();
    }
    std::string talk(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds[1]);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        reset_input();
        testing::internal::CaptureStdout();
        pgnxxx();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(PgnDialogueTest, ShortcutAndDebugSwitch) {
    write_file("all.pgn", MLS_GAME);
    std::string console = talk("debug\na\n");
    const std::string prompt =
        "\n\n\n\nType in a filename [example: ana.pgn]\n(must be in engine folder)\n"
        "(debug=turns debugging in file on)\n";
    EXPECT_EQ(console.rfind(prompt + "\n\ndebugging in file is on\n" + prompt, 0), 0u) << console;
    EXPECT_STREQ(filnavn, "all.pgn");
    EXPECT_FALSE(exists(PGN_REPORT_NAME));
    std::string report = read_file(PGN_DEBUG_REPORT_NAME);
    EXPECT_NE(report.find("SCORDEBUG: "), std::string::npos);
    EXPECT_NE(report.find("1. e4           oo   .          0.10"), std::string::npos);
}

TEST_F(PgnDialogueTest, TypedFileNameWithoutDebug) {
    write_file("mine.pgn", MLS_GAME);
    talk("mine.pgn\n");
    EXPECT_EQ(pgn_debug, 0);
    EXPECT_EQ(read_file(PGN_REPORT_NAME), MLS_REPORT + CLOSING);
    std::string console = talk("nothing.pgn\n");
    EXPECT_NE(console.find("Bad OPEN of file..."), std::string::npos);
    EXPECT_EQ(talk("").find("Bad OPEN"), std::string::npos);  // end of input: nothing opened
}

}  // namespace
