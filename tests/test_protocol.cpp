// The engine protocol: a scripted front-end session through the real
// binary, and the levels and move texts at the unit level.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/protocol.h"
#include "engine/uci.h"
#include "long_game.h"
#include "pipe_client.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search_setup.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

namespace {

struct Session {
    int status;
    std::string output;
    std::string record;  // games.txt
};

// Runs the engine on `input` in a fresh folder with a shallow search.
Session run_session(const std::string& input,
                    const std::string& settings = "*brute_force_depth 2\n", int bound = 120) {
    char dir[] = "/tmp/thessik-xb-XXXXXX";
    if (mkdtemp(dir) == nullptr) return {-1, "", ""};
    const std::string d = dir;
    std::ofstream(d + "/in.txt") << input;
    std::ofstream(d + "/thessik.ini") << settings;
    // a bound for an engine that hangs
    const std::string command = "cd " + d + " && timeout " + std::to_string(bound) + " " +
                                THESSIK_BINARY + " < in.txt > out.txt 2>&1";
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

// The lines of a session that a front end would misread: all but protocol
// commands, "#" comments and thinking lines whose line is moves.
std::vector<std::string> misread_lines(const std::string& output) {
    static const std::regex protocol(
        "(feature |move |pong |Illegal move|Error \\(|tellusererror |resign$|offer draw$|#|"
        "stat01: ).*");
    static const std::regex thinking(
        "-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][qrbn]?)*");
    std::vector<std::string> misread;
    if (output.find("feature done=0\n") == std::string::npos) return {"<no feature done=0>"};
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (!std::regex_match(line, protocol) && !std::regex_match(line, thinking))
            misread.push_back(line);
    }
    return misread;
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
        "feature variants=\"normal,nightrider,knightmate,chancellor,archbishop,knightwazir,"
        "knightferz,knightthessik,knightalfil,extinction,grid,rooksquare,shatranj,fischerandom,"
        "nocastle,wildcastle,fairy\"\n"
        "feature option=\"Use Book -check 0\"\n"
        "feature option=\"Book File -file \"\n"
        "feature option=\"Search -combo *classic /// strong\"\n"
        "feature option=\"Brute Force Depth -spin 2 1 48\"\n"
        "feature option=\"Selective Depth -spin 3 0 5\"\n"
        "feature option=\"Open Random Moves Weight -spin 0 0 100\"\n"
        "feature option=\"Mobility Weight -spin 19 0 200\"\n"
        "feature option=\"King Safety Weight -spin 14 0 200\"\n"
        "feature option=\"Pawn Structure Weight -spin 12 0 200\"\n"
        "feature memory=1 smp=1\n"
        "feature done=1\n";
    // the start-up texts and the prompt before "xboard" are comments
    EXPECT_NE(s.output.find("\n# > \n" + features), std::string::npos) << s.output;
    // no prompt under the front end, "accepted" draws no reply
    EXPECT_EQ(s.output.find("> ", s.output.find(features)), std::string::npos);
    EXPECT_EQ(s.output.find("accepted"), std::string::npos);
    EXPECT_EQ(misread_lines(s.output), std::vector<std::string>{});

    // The engine answers e2e4 as Black and, after two take-backs, plays
    // White's first move itself.
    const std::vector<std::string> moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 2u) << testing::PrintToString(moves);
    EXPECT_EQ(moves[0], "move e7e5 ");
    EXPECT_EQ(moves[1], "move e2e4 ");
    // each move comes right after its thinking line: depth, score, time,
    // nodes and a line that starts with the move
    for (const std::string& move : moves) {
        const size_t at = s.output.find("\n" + move + "\n");
        ASSERT_NE(at, std::string::npos) << move;
        const size_t begin = s.output.rfind('\n', at - 1) + 1;
        const std::string thinking = s.output.substr(begin, at - begin);
        int depth = 0, score = 0, time = 0, nodes = 0;
        char first[8] = "";
        ASSERT_EQ(sscanf(thinking.c_str(), "%d %d %d %d %7s", &depth, &score, &time, &nodes, first),
                  5)
            << thinking;
        EXPECT_EQ(depth, 2) << thinking;
        EXPECT_GT(nodes, 0) << thinking;
        EXPECT_EQ(first, move.substr(5, 4)) << thinking;
    }

    EXPECT_NE(s.output.find("\npong 1\n"), std::string::npos);
    EXPECT_NE(s.output.find("\nIllegal move: e2e5\n"), std::string::npos);
    EXPECT_NE(s.output.find("\nError (unknown command): foo\n"), std::string::npos);
    // the record holds the opponent's move and the engine's reply
    EXPECT_NE(s.record.find(" e2e4 e7e5  "), std::string::npos) << s.record;
}

// The settings a front end may change: option lines in, values kept within
// their ranges, the table resized by "memory", "cores" taken.
TEST(ProtocolSession, OptionsMemoryAndCores) {
    const Session s = run_session(
        "xboard\nprotover 2\noption Brute Force Depth=1\noption Mobility Weight=999\n"
        "option Selective Depth=-5\noption No Such Option=3\nmemory 8\nmemory 0\ncores 4\n"
        "protover 2\nnew\npost\ngo\nquit\n",
        "*brute_force_depth 4\n*pawn_structure_weight 300\n");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(misread_lines(s.output), std::vector<std::string>{});
    EXPECT_EQ(s.output.find("Error"), std::string::npos) << s.output;
    const auto options = lines_with(s.output, "feature option=");
    const auto has = [&](const std::string& line) {
        return std::find(options.begin(), options.end(), line) != options.end();
    };
    // a settings value beyond the range widens it
    EXPECT_TRUE(has("feature option=\"Pawn Structure Weight -spin 300 0 300\"")) << s.output;
    EXPECT_TRUE(has("feature option=\"Brute Force Depth -spin 4 1 48\""));
    // the second announcement shows the values set, cut to their ranges
    EXPECT_TRUE(has("feature option=\"Brute Force Depth -spin 1 1 48\""));
    EXPECT_TRUE(has("feature option=\"Mobility Weight -spin 200 0 200\""));
    EXPECT_TRUE(has("feature option=\"Selective Depth -spin 0 0 5\""));
    // the depth set is the depth searched
    const auto moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 1u) << s.output;
    const size_t at = s.output.find("\n" + moves[0]);
    const size_t begin = s.output.rfind('\n', at - 1) + 1;
    EXPECT_EQ(s.output.substr(begin, 2), "1 ") << s.output.substr(begin, at - begin);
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
    EXPECT_NE(s.output.find("# draw offer declined!\n# Thessik is still optimistic about it's "
                            "chances\n# to win!\n"),
              std::string::npos);
    // the engine plays White in the set-up position
    const std::vector<std::string> moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 1u) << s.output;
    // a position the loader rejects is said so
    EXPECT_NE(s.output.find("\ntellusererror Illegal position\n"), std::string::npos);
    // nocastle is played; an unknown variant is refused
    EXPECT_NE(s.output.find("\n# playing nocastle"), std::string::npos);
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

TEST(ProtocolSession, SearchOptionPlaysWithTheStrongSearch) {
    // The front end's option, and the settings key, choose the strong
    // search: it mates at once in the first position, and under a clock
    // level it answers with its thinking line and a move.
    const struct {
        const char* option;
        const char* settings;
    } choices[] = {
        {"option Search=strong\n", "*brute_force_depth 4\n"},
        {"", "*brute_force_depth 4\n*search_style 1\n"},
    };
    for (const auto& c : choices) {
        const Session s = run_session(std::string("xboard\nprotover 2\n") + c.option +
                                          "new\npost\nforce\n"
                                          "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo\n"
                                          "force\nnew\nlevel 40 0:20 0\ntime 2000\notim 2000\n"
                                          "go\nquit\n",
                                      c.settings);
        EXPECT_EQ(s.status, 0);
        const std::vector<std::string> moves = lines_with(s.output, "move ");
        ASSERT_EQ(moves.size(), 2u) << s.output;
        EXPECT_EQ(moves[0], "move d1d8 ");
        // thinking lines: depth, score, time, nodes and the line itself
        EXPECT_FALSE(lines_with(s.output, "1 ").empty()) << s.output;
    }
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
    // a line longer than the buffer places no man with its tail (a second white king)
    const Session cut = run_session("xboard\nprotover 2\nnew\nforce\nedit\n#\nKa1\n" +
                                    std::string(255, 'z') + "Kb2\nc\nKa8\n.\nquit\n");
    EXPECT_EQ(cut.output.find("Illegal position"), std::string::npos) << cut.output;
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
    // "quit" ends the process, in analysis mode too.
    for (const char* input :
         {"xboard\nprotover 2\nanalyze\nexit\nquit\n", "xboard\nprotover 2\nanalyze\nquit\n"})
        EXPECT_EQ(run_session(input, "*brute_force_depth 2\n", 20).status, 0) << input;
}

// The first moves of the thinking lines, one list per analysis (a new one
// starts where the depth falls back).
std::vector<std::vector<std::string>> analyses(const std::string& output) {
    static const std::regex thinking("(-?[0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ([a-h][1-8][a-h][1-8]).*");
    std::vector<std::vector<std::string>> runs;
    int last_depth = 1000;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, thinking)) continue;
        const int depth = std::stoi(m[1]);
        if (depth < last_depth) runs.emplace_back();
        last_depth = depth;
        runs.back().push_back(m[2]);
    }
    return runs;
}

// Analysis follows the game, with either search: the moves made in force
// mode, a move during the analysis, undo and new each start an analysis of
// the engine's board, whose lines begin with a move of the side to move
// there; "." gets a status line; its lines stream without "post". The
// analysis once searched the start position, White to move, whatever had
// been played.
TEST(ProtocolSession, AnalysisFollowsTheGame) {
    for (const char* settings : {"*brute_force_depth 4\n", "*search_style 1\n"}) {
        const Session s = run_session(
            "xboard\nprotover 2\nnew\nforce\ne2e4\ne7e5\ng1f3\nanalyze\nb8c6\nundo\n"
            ".\nnew\nexit\nquit\n",
            settings, 60);
        EXPECT_EQ(s.status, 0) << settings;
        EXPECT_EQ(misread_lines(s.output), std::vector<std::string>{}) << settings;
        const auto runs = analyses(s.output);
        ASSERT_EQ(runs.size(), 4u) << settings << s.output;
        // the side to move by the rank the move starts from: Black's men
        // stand on ranks 5, 7 and 8 there, White's on 1 to 4
        const char* sides[] = {"578", "1234", "578", "12"};
        for (size_t r = 0; r < runs.size(); r++)
            for (const std::string& move : runs[r])
                EXPECT_NE(strchr(sides[r], move[1]), nullptr)
                    << settings << "analysis " << r << ": " << move;
        EXPECT_EQ(lines_with(s.output, "stat01: ").size(), 1u) << settings << s.output;
        EXPECT_EQ(lines_with(s.output, "move ").size(), 0u) << "an analysis plays no move";
    }
}

// A live front end on pipes, with either search: "." is answered while the
// analysis goes on (the status names a legal root move), and a move stops it
// at once and starts the analysis of the new position.
TEST(ProtocolSession, LiveAnalysisAnswersTheStatusAndRestartsOnAMove) {
    for (const char* settings : {"", "*search_style 1\n"}) {
        SCOPED_TRACE(settings);
        Client c;
        start(c, settings);
        send(c, "xboard\nprotover 2\nnew\nforce\ne2e4\nanalyze");
        ASSERT_NE(wait_for(c, "5 "), "");  // a thinking line of depth 5
        send(c, ".");
        const std::string status = wait_for(c, "stat01: ");
        ASSERT_NE(status, "");
        int used = 0, nodes = 0, depth = 0, left = -1, total = 0;
        char root_move[8] = "";
        ASSERT_EQ(sscanf(status.c_str(), "stat01: %d %d %d %d %d %7s", &used, &nodes, &depth, &left,
                         &total, root_move),
                  6)
            << status;
        EXPECT_EQ(total, 20) << status;  // Black's moves after e2e4
        EXPECT_TRUE(left >= 0 && left < total) << status;
        EXPECT_NE(strchr("78", root_move[1]), nullptr) << status;
        const size_t after_status = c.next;
        ASSERT_NE(wait_for(c, std::to_string(depth + 1) + " "), "");  // the same analysis, deeper
        for (const std::string& line : lines_since(c, after_status))
            EXPECT_NE(line.rfind("1 ", 0), 0u) << "restarted after the status line: " << line;
        send(c, "e7e5");
        // the new analysis begins at depth 1 with a move of White
        const std::string first = wait_for(c, "1 ");
        int score = 0, time = 0;
        char move[8] = "";
        ASSERT_EQ(sscanf(first.c_str(), "%d %d %d %d %7s", &depth, &score, &time, &nodes, move), 5)
            << first;
        EXPECT_NE(strchr("1234", move[1]), nullptr) << first;
        for (const std::string& line : c.lines)
            EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << "an analysis plays no move";
        EXPECT_EQ(finish(c), 0);
    }
}

// Leaving analysis puts the playing level back: after "sd 4" the analysis
// level (depth 48, no clock) stayed in force and "go" never returned.
TEST(ProtocolSession, ExitFromAnalysisRestoresThePlayingLevel) {
    const Session s = run_session("xboard\nprotover 2\nnew\nsd 4\nanalyze\nexit\ngo\nquit\n",
                                  "*brute_force_depth 4\n", 30);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(lines_with(s.output, "move ").size(), 1u) << s.output;
}

// A finished position set up during an analysis is not analysed, and the
// loop reads on (it once printed the game-over line without end and never
// read "exit" or "quit").
TEST(ProtocolSession, AnalysisOfAFinishedPositionWaitsForInput) {
    for (const char* position : {"k7/8/8/8/8/8/8/7K b - - 0 1", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",
                                 "k7/8/1Q6/8/8/8/8/7K b - - 0 1"}) {
        const Session s = run_session(
            std::string("xboard\nprotover 2\nanalyze\nsetboard ") + position + "\nexit\nquit\n",
            "*brute_force_depth 2\n", 20);
        EXPECT_EQ(s.status, 0) << position;
        EXPECT_EQ(s.output.find("game is over"), std::string::npos) << position;
        EXPECT_LT(s.output.size(), 20000u) << position;
    }
}

// After an analysis the engine plays on from the analysed position: the
// side to move was left as if the other side were to move, and the engine
// searched it and played no move at all.
TEST(ProtocolSession, EngineMovesAfterAnAnalysis) {
    const Session s = run_session("xboard\nprotover 2\nanalyze\nexit\nst 1\ngo\nquit\n");
    EXPECT_EQ(s.status, 0);
    const auto moves = lines_with(s.output, "move ");
    ASSERT_EQ(moves.size(), 1u) << s.output;
    EXPECT_TRUE(moves[0][6] == '2' || moves[0][6] == '1') << moves[0];  // a White move
    EXPECT_EQ(s.output.find("Looooo"), std::string::npos) << s.output;
}

TEST(ProtocolSession, ConsoleGoAndSelfplay) {
    const Session s = run_session("go\ne7e5\ns\nquit\n", "*brute_force_depth 1\n");
    EXPECT_EQ(s.status, 0);
    // at the console the move is written with its piece letter and "-"
    EXPECT_NE(s.output.find("\nmove  e2-e4 \n"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("\n Oh, the game is over...   "), std::string::npos);
}

// A search that starts at its last depth and finds the stop key waiting
// ends before any root move has its score: it plays the first legal move.
// It showed the move "a/xa/", paused for a key that took the next line, and
// its take-back broke the piece lists.
TEST(ProtocolSession, SearchStoppedBeforeItsFirstScorePlaysALegalMove) {
    for (const char* input : {"go\ns\nping 2\nquit\n", "e16\ns\nping 2\nquit\n"}) {
        const Session s = run_session(input, "*iterativ_search 0\n*brute_force_depth 3\n");
        EXPECT_EQ(s.status, 0) << input;
        EXPECT_NE(s.output.find("\nmove Ng1-f3 \n"), std::string::npos) << input << s.output;
        EXPECT_NE(s.output.find("pong 2"), std::string::npos) << input;
        EXPECT_EQ(s.output.find("Press any key"), std::string::npos) << input << s.output;
    }
}

// At the console the stop key ends a search without a time limit from its
// third iteration on, in either search: the strong search once ran on to
// its last depth and read the key only after it.
TEST(ProtocolSession, StopKeyEndsEitherSearchAtTheConsole) {
    for (const char* settings :
         {"*brute_force_depth 40\n", "*brute_force_depth 40\n*search_style 1\n"}) {
        const Session s = run_session("go\ns\nping 2\nquit\n", settings, 60);
        EXPECT_EQ(s.status, 0) << settings;
        EXPECT_EQ(lines_with(s.output, "move ").size(), 1u) << settings << s.output;
        EXPECT_NE(s.output.find("pong 2"), std::string::npos) << settings;
    }
}

// At depth 2 the search never reaches the third iteration, where it looks
// for the stop key: the series reads it between its moves, and ends at the
// end of the input, after which no key can come.
TEST(ProtocolSession, SeriesAtALowDepthStopsOnTheKeyAndAtTheEndOfInput) {
    const struct {
        const char* input;
        int status;
    } cases[] = {{"s\ns\nquit\n", 0}, {"e2\ns\nquit\n", 0}, {"s\n", 1}, {"e2\n", 1}};
    for (const auto& c : cases) {
        const Session s = run_session(c.input);
        EXPECT_EQ(s.status, c.status) << c.input;
        EXPECT_EQ(s.output.find(" Oh, the game is over"), std::string::npos) << c.input;
    }
}

// After a series stopped by the key the position is played on: the typed
// reply is taken and the engine answers it with a legal move (a wrong side
// to move had it play no move at all and corrupt the board).
TEST(ProtocolSession, SeriesStoppedByTheKeyIsPlayedOn) {
    const Session s = run_session("s\ns\ne7e5\nquit\n");
    EXPECT_EQ(s.status, 0);
    for (const char* fault : {"Looooo", "pili-error", "fr-is-wrong", "ingen brik"})
        EXPECT_EQ(s.output.find(fault), std::string::npos) << fault << s.output;
    std::istringstream record(s.record);
    std::vector<std::string> moves;
    for (std::string w; record >> w;)
        if (w.size() == 4 && w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8')
            moves.push_back(w);
    ASSERT_EQ(moves.size(), 3u) << s.record;
    EXPECT_EQ(moves[1], "e7e5");
}

// A series through a mate, in each search: the engine mates, and the mated
// side's search has no move. Showing that search's line looked for its
// move in the root list, and the diagnostic's pause read the next waiting
// line as its key (here "ping 2", or the series' stop key), which was lost.
// Every search of an everplay series starts with the score of its games.
TEST(ProtocolSession, SeriesThroughAMateLosesNoWaitingLine) {
    const std::string mate = "setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1\n";
    for (const char* settings :
         {"*brute_force_depth 2\n", "*brute_force_depth 2\n*search_style 1\n"}) {
        SCOPED_TRACE(settings);
        {
            // every line at once, then the end of input
            Client c;
            start(c, settings);
            send(c, mate + "selfplay\nping 2");
            close(c.to_engine);
            EXPECT_NE(wait_for(c, " Oh, the game is over"), "");
            EXPECT_NE(wait_for(c, "pong 2"), "");
            int raw = 0;
            waitpid(c.pid, &raw, 0);
            close(c.from_engine);
            std::system(("rm -rf " + c.dir).c_str());
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;  // the end of input
        }
        {
            // the mated game is scored, the next game's search shows it,
            // and the key then ends the series
            Client c;
            start(c, settings);
            send(c, mate + "e2");
            EXPECT_NE(wait_for(c, "Everplay score - white:  1.00  black:  0.00"), "");
            send(c, "s\nping 2");
            EXPECT_NE(wait_for(c, "pong 2"), "");
            for (const std::string& line : c.lines)
                EXPECT_EQ(line.find("Press any key"), std::string::npos) << line;
            EXPECT_EQ(finish(c), 0);
        }
    }
}

// "remove" needs two half-moves, "undo" one; else the take-back is refused
// aloud and the position stays.
TEST(ProtocolSession, TakeBacksThatCannotBeDoneAreRefused) {
    const Session s = run_session(
        "xboard\nprotover 2\nnew\nforce\nundo\nremove\ne2e4\nremove\nundo\nundo\n"
        "e7e5\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nundo\nquit\n");
    const std::vector<std::string> errors = lines_with(s.output, "Error");
    const std::vector<std::string> expected = {
        "Error (command not legal now): undo",   "Error (command not legal now): remove",
        "Error (command not legal now): remove", "Error (command not legal now): undo",
        "Error (command not legal now): undo",
    };
    EXPECT_EQ(errors, expected) << s.output;
    // the one take-back that could be done was: e7e5 is then not Black's move
    EXPECT_NE(s.output.find("Illegal move: e7e5"), std::string::npos) << s.output;
}

// A game longer than 1024 half-moves (the record's old size) is followed
// exactly: two take-backs after 1100 half-moves leave the board of 1098
// half-moves, in which the engine's move is legal.
TEST(ProtocolSession, TakeBacksAfterALongGameLeaveTheFrontEndsBoard) {
    std::string moves;
    for (const std::string& m : long_game_moves(1100)) moves += m + "\n";
    const Session s = run_session("xboard\nprotover 2\nnew\nforce\n" + moves + "undo\nundo\ngo\n");
    EXPECT_EQ(s.output.find("Illegal move"), std::string::npos) << s.output.substr(0, 2000);
    const std::vector<std::string> answer = lines_with(s.output, "move ");
    ASSERT_EQ(answer.size(), 1u);
    const std::string move = answer[0].substr(5, 4);
    std::string before;
    for (const std::string& m : long_game_moves(1098)) before += m + "\n";
    const Session check = run_session("xboard\nprotover 2\nnew\nforce\n" + before + move + "\n");
    EXPECT_EQ(check.output.find("Illegal move"), std::string::npos) << move;
    EXPECT_NE(check.record.find(" " + move + " "), std::string::npos) << move;
}

// Each input line is one command or is refused whole: a line longer than
// the buffer and a line with a zero byte get one error line each, and no
// piece of them runs; CR, LF and CR LF each end a line; the console's short
// forms are no commands under a front end.
TEST(ProtocolSession, InputLinesAreTakenOrRefusedWhole) {
    const std::string input = std::string("xboard\rprotover 2\rnew\r\nping 1\r\n") + "told " +
                              std::string(250, 'z') + "e2e4\n" + std::string(100000, 'x') + "\n" +
                              std::string("e2\0e4\n", 6) + "e2\ns\ne\ne16\nsg\nping 2\n";
    const Session s = run_session(input);
    const std::string features = "feature done=0\nfeature colors=0";
    EXPECT_NE(s.output.find(features), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("feature done=1\n"), std::string::npos);
    const std::vector<std::string> errors = lines_with(s.output, "Error");
    const std::vector<std::string> expected = {
        "Error (line too long): told",   "Error (line too long): " + std::string(31, 'x'),
        "Error (zero byte in line): e2", "Error (unknown command): e2",
        "Error (unknown command): s",    "Error (unknown command): e",
        "Error (unknown command): e16",  "Error (unknown command): sg",
    };
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(lines_with(s.output, "move ").size(), 0u) << s.output;
    EXPECT_EQ(s.output.find("Everplay"), std::string::npos);
    // nothing swallowed: both pings are answered, the last after all the rest
    EXPECT_NE(s.output.find("\npong 1\n"), std::string::npos);
    EXPECT_NE(s.output.find("\npong 2\n"), std::string::npos);
    EXPECT_EQ(s.status, 1);  // the end of input, not a "quit" from a piece of a line
}

// A set-up position whose game is over is kept and its result given; one
// whose side not to move is in check is refused and the game before it
// goes on (h1g1 is the only move there).
TEST(ProtocolSession, SetUpPositionsThatAreOverOrIllegal) {
    const std::string only_move = "setboard 7k/8/8/8/8/8/r7/7K w - - 0 1\n";
    const struct {
        const char* setboard;
        const char* answer;  // the line that follows the set-up and "go"
    } cases[] = {
        {"6k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", "0-1 {Black mates}"},
        {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}"},
        {"7k/8/5KQ1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
        {"7k/6Q1/6K1/8/8/8/8/8 w - - 0 1", "tellusererror Illegal position"},
        {"7k/7R/8/8/8/8/8/K7 w - - 0 1", "tellusererror Illegal position"},
    };
    for (const auto& c : cases) {
        const Session s = run_session("xboard\nprotover 2\nnew\nforce\nsd 2\n" + only_move +
                                      "setboard " + c.setboard + "\ngo\n");
        const std::vector<std::string> answers = lines_with(s.output, c.answer);
        const std::vector<std::string> moves = lines_with(s.output, "move ");
        if (std::string(c.answer).rfind("tellusererror", 0) == 0) {
            EXPECT_EQ(answers.size(), 1u) << c.setboard << s.output;
            ASSERT_EQ(moves.size(), 1u) << c.setboard << s.output;
            EXPECT_EQ(moves[0], "move h1g1 ") << c.setboard;
        } else {
            // given after the set-up and again for "go"; no move of another position
            EXPECT_EQ(answers.size(), 2u) << c.setboard << s.output;
            EXPECT_EQ(moves.size(), 0u) << c.setboard << s.output;
        }
        EXPECT_EQ(s.output.find("Oh, the game is over"), std::string::npos) << c.setboard;
    }
}

// The record is on disk after every move: an engine killed in the middle of
// a game leaves the game behind.
TEST(ProtocolSession, RecordSurvivesAKilledEngine) {
    char dir[] = "/tmp/thessik-kill-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::ofstream(std::string(dir) + "/thessik.ini") << "*brute_force_depth 2\n";
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir) != 0) _exit(127);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        execl(THESSIK_BINARY, THESSIK_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    const std::string script = "xboard\nprotover 2\nnew\nforce\ne2e4\ngo\n";
    ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    // the engine's move is announced, then "ping" shows it is committed
    std::string output;
    const auto wait_for = [&](const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (output.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd pfd{out[0], POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
        }
        return output.find(text) != std::string::npos;
    };
    EXPECT_TRUE(wait_for("\nmove "));
    ASSERT_EQ(write(in[1], "ping 1\n", 7), 7);
    EXPECT_TRUE(wait_for("pong 1"));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(in[1]);
    close(out[0]);
    std::stringstream record;
    record << std::ifstream(std::string(dir) + "/games.txt").rdbuf();
    std::system(("rm -rf " + std::string(dir)).c_str());
    const size_t at = output.find("\nmove ");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string reply = output.substr(at + 6, 4);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_NE(record.str().find("[Event \"x\"]\n e2e4 " + reply + " "), std::string::npos)
        << record.str();
}

// ---- a front end that goes away --------------------------------------------------

// What a front end does to the engine half a second into a long search.
struct Hangup {
    const char* name;
    const char* send;               // lines written to the engine
    bool close_output;              // the front end closes its end of our output
    const char* close_input_after;  // input closed: at once (""), once the output shows
                                    // this text, or never (nullptr)
};

struct LiveRun {
    bool ended;  // within the bound
    int wait_status;
    double seconds;  // from the hang-up to the end
    std::string output;
    std::string record;  // games.txt
};

// Runs the engine through pipes in a fresh folder: `script`, then half a
// second into the search the hang-up, then up to `bound` seconds for the
// process to end (killed after).
LiveRun run_live(const std::string& script, const Hangup& hangup, double bound = 5) {
    LiveRun run{false, 0, 0, "", ""};
    char dir[] = "/tmp/thessik-fe-XXXXXX";
    if (mkdtemp(dir) == nullptr) return run;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir) != 0) _exit(127);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        execl(THESSIK_BINARY, THESSIK_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    void (*old_pipe)(int) = signal(SIGPIPE, SIG_IGN);  // writes to an engine that died
    int input = in[1], output = out[0];
    const auto drain = [&] {
        char buffer[4096];
        pollfd pfd{output, POLLIN, 0};
        while (output >= 0 && poll(&pfd, 1, 0) > 0) {
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0) break;
            run.output.append(buffer, n);
        }
    };
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // a write that fails shows as an engine that has already ended
    const auto send = [&](const char* text, size_t size) { return write(input, text, size); };
    send(script.data(), script.size());
    // the search is under way once it shows a thinking line (depth 1 first);
    // half a second on
    auto searching = Clock::now();
    while (Clock::now() - searching < std::chrono::milliseconds(500)) {
        drain();
        if (run.output.find("\n1 ") == std::string::npos &&
            Clock::now() - started < std::chrono::seconds(30))
            searching = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto hung_up = Clock::now();
    send(hangup.send, strlen(hangup.send));
    if (hangup.close_output) close(output), output = -1;
    for (;;) {
        drain();
        if (input >= 0 && hangup.close_input_after != nullptr &&
            run.output.find(hangup.close_input_after) != std::string::npos)
            close(input), input = -1;
        if (waitpid(pid, &run.wait_status, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
        if (Clock::now() - hung_up > std::chrono::duration<double>(bound)) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.wait_status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - hung_up).count();
    drain();
    if (input >= 0) close(input);
    if (output >= 0) close(output);
    signal(SIGPIPE, old_pipe);
    std::stringstream record;
    record << std::ifstream(std::string(dir) + "/games.txt").rdbuf();
    run.record = record.str();
    std::system(("rm -rf " + std::string(dir)).c_str());
    return run;
}

// A game record with its moves and clock lines masked.
std::string record_shape(const std::string& record) {
    const std::string s = std::regex_replace(record, std::regex("time:[^\n]*"), "time:");
    return std::regex_replace(s, std::regex("[a-h][1-8][a-h][1-8]"), "move");
}

TEST(ProtocolSession, EngineEndsWhenTheFrontEndGoesOrQuitsDuringALongSearch) {
    // The engine answers e2e4 with a minute to think; half a second in, the
    // front end goes. The record is left as a normal end of input leaves it
    // (the engine's move and the next game's header) or, after "quit", as a
    // "quit" leaves it.
    const std::string game = "xboard\nprotover 2\nnew\npost\n";
    const std::string at_end = record_shape(run_session(game + "sd 2\ne2e4\n").record);
    const std::string at_quit = record_shape(run_session(game + "force\ne2e4\nquit\n").record);
    ASSERT_NE(at_end, at_quit);
    const struct {
        Hangup hangup;
        int status;  // the exit status
        const std::string& record;
    } cases[] = {
        {{"input closed", "", false, ""}, 1, at_end},
        {{"output closed, input open", "", true, nullptr}, 1, at_end},
        {{"output and input closed", "", true, ""}, 1, at_end},
        {{"quit", "quit\n", false, nullptr}, 0, at_quit},
        {{"quit after other lines", "result 1-0 {x}\nforce\nquit\n", false, nullptr}, 0, at_quit},
        // "?" plays the move at once; the line before it waits for the loop
        {{"move now", "ping 7\n?\n", false, "pong 7"}, 1, at_end},
    };
    for (const auto& c : cases) {
        const LiveRun run = run_live(game + "st 60\ne2e4\n", c.hangup);
        ASSERT_TRUE(run.ended) << c.hangup.name << ": still running after " << run.seconds << " s\n"
                               << run.output;
        ASSERT_TRUE(WIFEXITED(run.wait_status))
            << c.hangup.name << ": signal " << WTERMSIG(run.wait_status);
        EXPECT_EQ(WEXITSTATUS(run.wait_status), c.status) << c.hangup.name;
        EXPECT_EQ(record_shape(run.record), c.record) << c.hangup.name << "\n" << run.record;
        if (c.hangup.close_output) continue;
        const size_t move = run.output.find("\nmove ");
        if (c.status == 0)
            EXPECT_EQ(move, std::string::npos) << c.hangup.name;  // "quit" plays no move
        else  // the move is played, and before the reply to the ping
            EXPECT_LT(move, run.output.find("pong 7")) << c.hangup.name;
    }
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

// The values of the search settings, to compare two of them.
std::vector<double> fields(const SearchSettings& s) {
    return {double(s.check_search),     double(s.mate_search),
            double(s.iterativ),         double(s.info_out),
            double(s.mateinx),          double(s.swhash),
            double(s.sel_delay0),       double(s.gameinxmin),
            double(s.moves_inxmin),     double(s.min_forxmoves),
            double(s.Fischerstartmin),  double(s.Fischersecmove),
            double(s.seconds_per_move), s.secprmove,
            double(s.last_iteration),   double(s.ant_sel_ply)};
}

// Every variable analysis mode changes is back at its playing value after
// "exit", under each kind of level.
TEST_F(LevelTest, AnalysisLeavesThePlayingLevelAsItWas) {
    ensure_search_table();
    const char* levels[] = {"sd 4", "st 7", "level 40 5 0", "level 0 2 12"};
    for (const char* level : levels) {
        reset_clock();
        if (level[1] == 'd') command_sd(level + 3);
        if (level[1] == 't') command_st(level + 3);
        if (level[0] == 'l') command_level(level + 6);
        command_time("4321");
        last_iteration = 6;
        check_search = 1;
        const SearchSettings before = save_search_settings();
        const int32_t time_before = max_time, depth_before = max_depth;
        command_analyze();
        EXPECT_EQ(analyze_on, 1) << level;
        EXPECT_EQ(last_iteration, 48) << level;
        EXPECT_EQ(secprmove + gameinxmin + moves_inxmin + Fischerstartmin + mateinx, 0) << level;
        leave_analysis();
        const SearchSettings after = save_search_settings();
        EXPECT_EQ(fields(before), fields(after)) << level;
        EXPECT_EQ(max_time, time_before) << level;
        EXPECT_EQ(max_depth, depth_before) << level;
        EXPECT_EQ(analyze_on, 0) << level;
        EXPECT_EQ(discztrace, 0) << level;
    }
}

// "memory N" sizes the table as UCI's Hash does: N megabytes, at least one.
TEST_F(LevelTest, MemorySizesTheTable) {
    ensure_search_table();
    const int32_t start_up = hash_maxindex;
    int32_t sizes[3];
    const char* megabytes[] = {"8", "0", "2"};
    for (int k = 0; k < 3; k++) {
        command_memory(megabytes[k]);
        sizes[k] = hash_maxindex + 1;
    }
    EXPECT_EQ(sizes[0], 4 * sizes[2]);
    EXPECT_EQ(sizes[2], 2 * sizes[1]);  // "0" is one megabyte
    ASSERT_TRUE(resize_hash(UCI_HASH_DEFAULT_MB));
    EXPECT_EQ(hash_maxindex, start_up);
}

TEST_F(LevelTest, HugeNumbersAreCutAndTheAllotmentStaysInRange) {
    // 99999999 minutes once overflowed the allotment's arithmetic
    command_level("0 99999999 0");
    EXPECT_EQ(gameinxmin, 10000000);
    command_time("-99999999999");
    EXPECT_EQ(max_time, -10000000);
    command_time("99999999999");
    EXPECT_EQ(max_time, 10000000);
    testing::internal::CaptureStdout();
    time_allotment();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(secprmove, 0);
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

// Fischer random castling as xboard writes it, read and written; the rights
// of rooks not in the corners are dropped, so a rook that comes there later
// gives none.
TEST(ProtocolSession, FischerRandomCastlingInXboardNotation) {
    const Session s = run_session(
        "xboard\nprotover 2\nnew\nvariant fischerandom\nforce\n"
        "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1\nO-O\ne8a8\n"
        "new\nvariant fischerandom\nforce\n"
        "setboard r3k1r1/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 w GAga - 0 1\ng1h1\ng8h8\nO-O\nquit\n");
    const std::vector<std::string> refused = lines_with(s.output, "Illegal move");
    ASSERT_EQ(refused.size(), 1u) << s.output;
    EXPECT_EQ(refused[0], "Illegal move: O-O");
    EXPECT_NE(s.record.find(" e1g1 "), std::string::npos) << s.record;
    EXPECT_NE(s.record.find(" e8c8 "), std::string::npos) << s.record;
}

TEST_F(MoveTextTest, FischerRandomCastlingIsWrittenForXboardAsOO) {
    root("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R/w");
    xboard = 1;
    const struct {
        uint8_t code;
        int8_t to;
        const char* text;
    } cases[] = {
        {VARIANT_FISCHERANDOM, 27, "O-O "},
        {VARIANT_FISCHERANDOM, 23, "O-O-O "},
        {VARIANT_FISCHERANDOM, 26, "e1f1 "},
        {VARIANT_ORTHODOX, 27, "e1g1 "},
    };
    for (const auto& c : cases) {
        chess_variant = c.code;
        best_move_fr[0] = E1;
        best_move_to[0] = c.to;
        testing::internal::CaptureStdout();
        print_best_move_ply_zero();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
    xboard = 0;
    chess_variant = VARIANT_ORTHODOX;
}

// ---- variants by name ------------------------------------------------------------

TEST(ProtocolSession, VariantByNameTellsXboardAndIsKeptOverNew) {
    // g1e5 is a nightrider's ride, no knight's move
    const Session s = run_session(
        "xboard\nprotover 2\nnew\nvariant nightrider\nforce\ng1e5\n"
        "new\nforce\ng1e5\nvariant knightmate\nvariant normal\nforce\ng1e5\nquit\n");
    const std::string told =
        "\nsetup (PNBRQKpnbrqk) 8x8+0_fairy rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - "
        "0 1\npiece N& N0\n";
    const size_t at = s.output.find(told);
    ASSERT_NE(at, std::string::npos) << s.output;
    // once: xboard knows knightmate and normal chess itself
    EXPECT_EQ(s.output.find("\nsetup", at + 1), std::string::npos);
    EXPECT_EQ(s.output.find("\npiece", at + told.size()), std::string::npos);
    // the nightrider's move is legal in both nightrider games, not after "variant normal"
    const std::vector<std::string> refused = lines_with(s.output, "Illegal move");
    ASSERT_EQ(refused.size(), 1u) << s.output;
    EXPECT_GT(s.output.find("Illegal move: g1e5"), s.output.find("playing knightmate"));
}

TEST(ProtocolSession, FairyTellsXboardTheVariantOfTheSettings) {
    const Session s = run_session("xboard\nprotover 2\nnew\nvariant fairy\nforce\nd1c3\nquit\n",
                                  "*brute_force_depth 2\n*variant_chancellor 1\n");
    EXPECT_NE(s.output.find("8x8+0_fairy rnbqkbnr/"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("\npiece Q& RN\n"), std::string::npos);
    EXPECT_EQ(s.output.find("Illegal move"), std::string::npos);  // the chancellor's leap

    // with no variant in the settings, xboard's fairy board is replaced by the orthodox one
    const Session plain = run_session("xboard\nprotover 2\nnew\nvariant fairy\nquit\n");
    EXPECT_NE(plain.output.find("\nsetup (PNBRQKpnbrqk) 8x8+0_fairy rnbqkbnr/pppppppp/"),
              std::string::npos)
        << plain.output;
    EXPECT_EQ(plain.output.find("\npiece "), std::string::npos);
}

// Each end of a game reaches the front end as a result line: the engine's
// own winning move, or the opponent's move made in force mode.
TEST(ProtocolSession, EveryEndOfAGameSendsItsResultLine) {
    const struct {
        const char* variant;
        const char* fen;
        const char* moves;  // the opponent's, in force mode; none: the engine moves
        const char* result;
    } cases[] = {
        {"normal", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "", "1-0 {White mates}"},
        {"normal", "k7/8/8/1Q6/8/8/8/7K w - - 0 1", "b5b6", "1/2-1/2 {Stalemate}"},
        {"normal", "7k/8/8/8/8/8/5N2/K6r w - - 0 1", "f2h1", "1/2-1/2 {Insufficient material}"},
        {"normal", "7k/8/8/8/8/8/8/KR6 w - - 0 1", "b1b2 h8g8 b2b1 g8h8 b1b2 h8g8 b2b1 g8h8",
         "1/2-1/2 {Draw by repetition}"},
        {"knightmate", "7k/8/8/8/8/8/5Q2/K7 w - - 0 1", "f2f6", "1-0 {White mates}"},
        {"rooksquare", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "", "1-0 {White reaches a corner"},
        {"rooksquare", "4k2r/8/8/8/8/8/8/4K3 b - - 0 1", "h8h1", "0-1 {Black reaches a corner"},
        {"extinction", "rn1qk3/p3b3/8/6B1/8/8/P7/RN1QK3 w - - 0 1", "", "1-0 {Black has no "},
        {"extinction", "rn1qk3/p3b3/8/6B1/8/8/P7/RN1QK3 b - - 0 1", "e7g5",
         "0-1 {White has no bishops left}"},
    };
    for (const auto& c : cases) {
        std::string input = std::string("xboard\nprotover 2\nnew\nvariant ") + c.variant +
                            "\nforce\nsetboard " + c.fen + "\n";
        if (*c.moves == 0) {
            input += "go\n";
        } else {
            std::istringstream moves(c.moves);
            for (std::string m; moves >> m;) input += m + "\n";
        }
        const Session s = run_session(input + "quit\n");
        const std::vector<std::string> results = lines_with(s.output, c.result);
        EXPECT_EQ(results.size(), 1u) << c.variant << " " << c.fen << "\n" << s.output;
    }
}

// Against another engine xboard forfeits a win it cannot confirm when the
// winner claims it: the loser's engine says it instead.
TEST(ProtocolSession, AgainstAnEngineTheLoserClaimsAWinOfTheVariantRules) {
    const std::string start =
        "xboard\nprotover 2\nnew\nvariant rooksquare\ncomputer\nforce\n"
        "setboard 4k3/8/8/8/8/8/8/4K2R w - - 0 1\n";
    const Session won = run_session(start + "go\nquit\n");
    EXPECT_TRUE(lines_with(won.output, "1-0").empty()) << won.output;
    EXPECT_EQ(lines_with(won.output, "move h1h8").size(), 1u) << won.output;
    const Session lost = run_session(start + "h1h8\nquit\n");
    EXPECT_EQ(lines_with(lost.output, "1-0 {White reaches a corner").size(), 1u) << lost.output;
}

// A variant chosen by name is the variant its settings key chooses: the same
// rules, pieces, values, letters, weights and start position.
class VariantChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/thessik-variant-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
        ASSERT_EQ(chdir(dir), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old_dir_), 0);
        std::system(("rm -rf " + dir_).c_str());
        reset_protocol();
        reset_settings();
        reset_variants();
    }

    // Start-up with `settings` as the file (none when empty), then `commands`.
    template <typename Commands>
    static std::string start(const std::string& settings, Commands commands) {
        reset_search_modules();
        reset_protocol();
        reset_settings();
        speedfactor = 100;
        std::remove("thessik.ini");
        if (!settings.empty()) std::ofstream("thessik.ini") << settings;
        testing::internal::CaptureStdout();
        ReadINIFile();
        variant = 0;
        save_variant_settings();
        commands();
        std::string state = std::to_string(chess_variant) + " " + std::to_string(variant) + " " +
                            std::to_string(var_extinct) + " |";
        for (const int8_t* d : {king, queen, rook, bishop, knight})
            for (int i = 0; i == 0 || d[i - 1] != DESC_END; i++)
                state += " " + std::to_string(d[i]);
        state += " |";
        for (int k = PAWN; k <= KING; k++)
            state += " " + std::to_string(men_value[k]) + men_letter[k];
        state += " |";
        for (int32_t w : {wrand, exchf, bishoppair, king_centre, king_corner, P_near_enemy_K,
                          rook_placement, wmobil, wopen, weightkingsaf, wpawn, wcentr})
            state += " " + std::to_string(w);
        state += std::string(" | ") + gem_xxx + " " + std::to_string(p[0].castle_w_short) +
                 std::to_string(p[0].castle_b_long);
        testing::internal::GetCapturedStdout();
        return state;
    }

    std::string dir_;
    char old_dir_[4096];
};

TEST_F(VariantChoiceTest, NameChoosesAsTheSettingsKey) {
    for (const ProtocolVariant& pv : protocol_variants) {
        if (pv.request == nullptr) continue;
        const char* key = nullptr;
        for (const VariantName& v : variant_names)
            if (v.request == pv.request) key = v.name;
        ASSERT_NE(key, nullptr) << pv.name;
        std::string settings_key = std::string("variant_") + key;
        if (settings_key.rfind("variant_knight", 0) == 0 && settings_key != "variant_knightmate")
            settings_key = "variant_knight_as_" + settings_key.substr(14);
        const std::string by_key = start("*" + settings_key + " 1\n", [] {
            select_settings_variant();
            new_game();
        });
        const std::string by_name = start("", [&] { command_variant(pv.name); });
        EXPECT_EQ(by_name, by_key) << pv.name;
        EXPECT_NE(by_name, start("",
                                 [] {
                                     select_settings_variant();
                                     new_game();
                                 }))
            << pv.name;
    }
    // "normal" leaves the settings' variant for orthodox chess; "fairy" takes it
    start("*variant_chancellor 1\n", [] { command_variant("normal"); });
    EXPECT_EQ(chess_variant, VARIANT_ORTHODOX);
    EXPECT_EQ(queen[0], RIDER);
    EXPECT_EQ(queen[5], 1);  // the queen's diagonal steps are back
    EXPECT_EQ(start("*variant_chancellor 1\n", [] { command_variant("fairy"); }),
              start("*variant_chancellor 1\n", [] {
                  select_settings_variant();
                  new_game();
              }));
}

}  // namespace
