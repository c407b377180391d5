// The engine protocol: a scripted front-end session through the real
// binary, and the levels and move texts at the unit level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/protocol.h"
#include "search/driver.h"
#include "search_setup.h"
#include "timecontrol/clock.h"

namespace {

struct Session {
    int status;
    std::string output;
    std::string record;  // games.txt
};

// Runs the engine on `input` in a fresh folder with a shallow search.
Session run_session(const std::string& input,
                    const std::string& settings = "*brute_force_depth 2\n") {
    char dir[] = "/tmp/thessik-xb-XXXXXX";
    if (mkdtemp(dir) == nullptr) return {-1, "", ""};
    const std::string d = dir;
    std::ofstream(d + "/in.txt") << input;
    std::ofstream(d + "/thessik.ini") << settings;
    const std::string command = "cd " + d + " && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1";
    const int raw = std::system(command.c_str());
    std::stringstream out, record;
    out << std::ifstream(d + "/out.txt").rdbuf();
    record << std::ifstream(d + "/games.txt").rdbuf();
    std::system(("rm -rf " + d).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.str(), record.str()};
}

// The lines of `text` that begin with `head`.
std::vector<std::string> lines_with(const std::string& text, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0) found.push_back(line);
    return found;
}

TEST(ProtocolSession, FeaturesMovesAndReplies) {
    const Session s = run_session(
        "xboard\nprotover 2\naccepted done\nnew\nsd 2\npost\ntime 30000\notim 30000\n"
        "e2e4\nping 1\ne2e5\nfoo\nforce\nundo\nundo\ngo\nquit\n");
    EXPECT_EQ(s.status, 0);
    const std::string features =
        "feature done=0\n"
        "feature colors=0 myname=\"Thessik 7.49k (PGN1.5) QV by the Thessik developers\"\n"
        "feature time=1 pause=0 name=1 reuse=0 draw=1 analyze=1 setboard=1\n"
        "feature sigint=0 sigterm=0 ics=1\n"
        "feature variants=\"normal,knightmate,fairy,shatranj,fischerandom,nocastle,wildcastle\"\n"
        "feature done=1\n";
    EXPECT_NE(s.output.find("> " + features), std::string::npos) << s.output;
    // no prompt under the front end, "accepted" draws no reply
    EXPECT_EQ(s.output.find("> ", s.output.find(features)), std::string::npos);
    EXPECT_EQ(s.output.find("accepted"), std::string::npos);

    // The engine answers e2e4 as Black and, after two take-backs, plays
    // White's first move itself.
    const std::vector<std::string> moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 2u) << testing::PrintToString(moves);
    EXPECT_EQ(moves[0], "move e7e5 ");
    EXPECT_EQ(moves[1], "move e2e4 ");
    // each move is followed by its thinking line: depth, score, time, nodes, move
    std::vector<std::string> thinking;
    for (const std::string& line : lines_with(s.output, "2 "))
        if (line.find(" mline1a") != std::string::npos) thinking.push_back(line);
    ASSERT_EQ(thinking.size(), 2u);
    int depth = 0, score = 0, time = 0, nodes = 0;
    char move[8] = "";
    ASSERT_EQ(sscanf(thinking[0].c_str(), "%d %d %d %d %7s", &depth, &score, &time, &nodes, move),
              5);
    EXPECT_EQ(depth, 2);
    EXPECT_GT(nodes, 0);
    EXPECT_STREQ(move, "e7e5");

    EXPECT_NE(s.output.find("\npong 1\n"), std::string::npos);
    EXPECT_NE(s.output.find("\nIllegal move: e2e5\n"), std::string::npos);
    EXPECT_NE(s.output.find("\nError (unknown command): foo\n"), std::string::npos);
    // the record holds the opponent's move and the engine's reply
    EXPECT_NE(s.record.find(" e2e4 e7e5  "), std::string::npos) << s.record;
}

TEST(ProtocolSession, SetboardDrawVariantAndPromotion) {
    const Session s = run_session(
        "xboard\nprotover 2\nnew\nsd 2\nforce\n"
        "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ndraw\ngo\n"
        "setboard nonsense w - - 0 1\n"
        "new\nvariant nocastle\nforce\ne2e4\ne7e5\nvariant bughouse\n"
        "setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1\nforce\nb7b8n\nquit\n");
    // no echo under the front end: it would read it as a position sent to it
    EXPECT_EQ(s.output.find("setboard that Thessik detected"), std::string::npos) << s.output;
    // a draw offer at the first move is declined
    EXPECT_NE(s.output.find("draw offer declined!\nThessik is still optimistic about it's chances"
                            "\nto win!\n"),
              std::string::npos);
    // the engine plays White in the set-up position
    const std::vector<std::string> moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 1u) << s.output;
    // a position the loader rejects is said so
    EXPECT_NE(s.output.find("\ntellusererror Illegal position\n"), std::string::npos);
    // nocastle is played; an unknown variant is refused
    EXPECT_NE(s.output.find("\nplaying nocastle"), std::string::npos);
    EXPECT_NE(s.output.find("Error (unsupported variant): bughouse"), std::string::npos);
    // the opponent's knight promotion is made and recorded with its letter
    EXPECT_EQ(s.output.find("Illegal move: b7b8n"), std::string::npos) << s.output;
    EXPECT_NE(s.record.find(" b7b8N "), std::string::npos) << s.record;
}

TEST(ProtocolSession, TimeLevelsAnswerWithALegalMove) {
    // Under "st" and "level" with "time" the engine answers in time; the
    // set-up positions leave it a single legal move (Kh1-g1 and Kh1-g2).
    const Session s = run_session(
        "xboard\nprotover 2\nnew\nforce\nst 1\n"
        "setboard 7k/8/8/8/8/8/r7/7K w - - 0 1\ngo\n"
        "force\nlevel 40 1 0\ntime 500\notim 500\n"
        "setboard 6rk/8/8/8/8/8/8/7K w - - 0 1\ngo\nquit\n");
    EXPECT_EQ(s.status, 0);
    const std::vector<std::string> moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 2u) << s.output;
    EXPECT_EQ(moves[0], "move h1g1 ");
    EXPECT_EQ(moves[1], "move h1h2 ");
}

TEST(ProtocolSession, EditSetsUpThePositionSquareBySquare) {
    // Front ends that do not know "setboard" send the old edit commands.
    const Session s = run_session(
        "xboard\nprotover 2\nnew\nforce\nedit\n#\nKa1\nRc1\nPa2\nc\nKa8\nRh8\nxh8\n.\n"
        "go\nquit\n");
    const std::vector<std::string> moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 1u) << s.output;
    EXPECT_EQ(moves[0].substr(0, 7), "move c1") << moves[0];  // the rook: the king has no better
    EXPECT_EQ(s.output.find("Error"), std::string::npos) << s.output;
}

TEST(ProtocolSession, SetboardIsEchoedAtTheConsole) {
    const Session s = run_session("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nquit\n");
    EXPECT_NE(s.output.find("setboard that Thessik detected is: 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 \n"
                            "buf2 is: w \n"),
              std::string::npos)
        << s.output;
}

TEST(ProtocolSession, PositionLoadedInTheMenusIsPlayed) {
    // Built-in position M (d6-d7 mates in two), then back to the loop: the
    // typed move belongs to the new position and the engine answers it.
    const Session s = run_session("help\n3\nM\n\nX\n!\nd6d7\nquit\n");
    EXPECT_EQ(s.status, 0);
    EXPECT_NE(s.output.find("\nmove Ka8-b8 \n"), std::string::npos) << s.output;
}

TEST(ProtocolSession, AnalyzeEndsOnInputAndExitLeavesIt) {
    // "analyze" searches until input waits; "exit" leaves analysis mode and
    // "quit" ends the process.
    const Session s = run_session("xboard\nprotover 2\nanalyze\nexit\nquit\n");
    EXPECT_EQ(s.status, 0);
}

TEST(ProtocolSession, ConsoleGoAndSelfplay) {
    const Session s = run_session("go\ne7e5\ns\nquit\n", "*brute_force_depth 1\n");
    EXPECT_EQ(s.status, 0);
    // at the console the move is written with its piece letter and "-"
    EXPECT_NE(s.output.find("\nmove  e2-e4 \n"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("\n Oh, the game is over...   "), std::string::npos);
}

// ---- units ---------------------------------------------------------------------

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override { reset_clock(); }
};

TEST_F(LevelTest, LevelCommandsSetTheirLevels) {
    command_level("40 5 0");
    EXPECT_EQ(moves_inxmin, 40);
    EXPECT_EQ(min_forxmoves, 5);
    EXPECT_EQ(gameinxmin, 0);
    command_level("0 5 0");
    EXPECT_EQ(gameinxmin, 5);
    EXPECT_EQ(moves_inxmin, 0);
    command_level("0 2 12");
    EXPECT_EQ(Fischerstartmin, 2);
    EXPECT_EQ(Fischersecmove, 12);
    EXPECT_EQ(gameinxmin, 0);
    command_level("40 0:30 0");  // minutes:seconds is read as its minutes
    EXPECT_EQ(moves_inxmin, 40);
    EXPECT_EQ(min_forxmoves, 0);
    command_st("7");
    EXPECT_EQ(seconds_per_move, 7);
    EXPECT_EQ(secprmove, 7);
    EXPECT_EQ(moves_inxmin, 0);
    command_sd("8");
    EXPECT_EQ(mateinx, 3);
    EXPECT_EQ(secprmove, 0);
    command_sd("1");
    EXPECT_EQ(mateinx, 0);
    command_time("12345");
    EXPECT_EQ(max_time, 12345);
    command_time("");  // a missing number leaves the clock
    EXPECT_EQ(max_time, 12345);
}

class MoveTextTest : public ::testing::Test {
protected:
    void SetUp() override { reset_search_modules(); }
    static void root(const char* position) {
        search_position(position, 1);  // the root list holds the legal moves
    }
};

TEST_F(MoveTextTest, PromotionsTakeTheNamedPieceAndOnlyLegalMovesMatch) {
    root("4k3/1P6/8/8/8/8/8/4K3/w");
    const struct {
        const char* text;
        bool legal;
        int8_t to;
        const char* recorded;
    } cases[] = {
        {"b7b8", true, PROMO_STRAIGHT, "b7b8Q"},
        {"b7b8q", true, PROMO_STRAIGHT, "b7b8Q"},
        {"b7b8r", true, PROMO_STRAIGHT + 1, "b7b8R"},
        {"b7b8b", true, PROMO_STRAIGHT + 2, "b7b8B"},
        {"b7b8n", true, PROMO_STRAIGHT + 3, "b7b8N"},
        {"B7B8N", true, PROMO_STRAIGHT + 3, "B7B8N"},
        {"e1e2", true, 35, "e1e2"},
        {"e1e3", false, 0, "e1e3"},
        {"b7a8q", false, 0, "b7a8q"},
        {"e1d2x", true, 34, "e1d2x"},
    };
    for (const auto& c : cases) {
        char text[16];
        strlcpy(text, c.text);
        int8_t from = 0, to = 0;
        bool shaped = false;
        EXPECT_EQ(read_move_text(text, from, to, shaped), c.legal) << c.text;
        EXPECT_TRUE(shaped) << c.text;
        if (c.legal) {
            EXPECT_EQ(to, c.to) << c.text;
        }
        EXPECT_STREQ(text, c.recorded);
    }
    char word[16] = "foo";
    int8_t from, to;
    bool shaped = true;
    EXPECT_FALSE(read_move_text(word, from, to, shaped));
    EXPECT_FALSE(shaped);
}

}  // namespace
