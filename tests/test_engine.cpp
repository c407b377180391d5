// The command loop end to end (the real binary with scripted input in a
// temporary directory) and the input poll.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "engine/engine.h"
#include "engine/input.h"

namespace {

// One finished engine process, seen from outside: how it ended and what it printed. Nothing in
// here refers to the temporary directory, which is gone by the time a test looks at the result.
struct EngineRun {
    // Exit code as the shell passed it on; -1 when the directory could not be made or the shell
    // itself did not end normally.
    int status;
    // Standard output and standard error together, in the order they reached the one file.
    std::string output;
};

// Runs the engine in a fresh temporary directory with `input` as its
// standard input and, when given, a settings file.
EngineRun run_engine(const std::string& input, const std::string& settings = "") {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/thessik-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) return {-1, ""};
    std::string d = dir;
    // The stream is a temporary, destroyed at the end of the statement; that flushes and closes
    // the file before the engine is started.
    std::ofstream(d + "/in.txt") << input;
    // Empty settings write no file at all, which is how a test gets the engine's built-in values.
    if (!settings.empty()) std::ofstream(d + "/thessik.ini") << settings;
    // The engine runs inside the new directory, so the files it opens by relative name land there;
    // THESSIK_BINARY must therefore still be valid after the cd. If the cd fails, && keeps the
    // engine from starting.
    std::string command = "cd " + d + " && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1";
    int raw = std::system(command.c_str());
    std::stringstream out;
    out << std::ifstream(d + "/out.txt").rdbuf();
    // Removed only after the output has been copied into memory; a test that wants to look at
    // files the engine wrote cannot use this helper.
    std::system(("rm -rf " + d).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.str()};
}

// What the loop printed after the banner line.
std::string after_banner(const std::string& output) {
    // The leading newline ties the match to the start of a line, and the search for the line end
    // begins one past it so as not to find that same newline again. Under xboard the banner starts
    // with "# ", so this helper would answer "<no banner>" there.
    size_t at = output.find("\nThessik 7.49k (PGN1.5) QV");
    if (at == std::string::npos) return "<no banner>";
    size_t end = output.find('\n', at + 1);
    return output.substr(end + 1);
}

// The shortest session: one prompt, then a regular end. The other tests build on this, as their
// last line is usually "quit" and its prompt is the last "> " in their expected text.
TEST(EngineEndToEnd, QuitPrintsBannerAndExitsZero) {
    EngineRun run = run_engine("quit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(after_banner(run.output), "> ");
}

TEST(EngineEndToEnd, SettingsFileIsReadBeforeTheBanner) {
    EngineRun without = run_engine("quit\n");
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(without.output.rfind(
                  "\nNo thessik.ini file found - setting internal default values.\n\n", 0),
              0u);
    EngineRun with = run_engine("quit\n", "*bishop_pair 30\n");
    EXPECT_EQ(
        with.output.rfind(
            "\nthessik.ini found. Loading values....   \n\nbishop pair                  = 30\n", 0),
        0u);
    // Compares positions in the output: the end of loading must come before the banner. If "done"
    // were not printed, find would give npos, the largest value, and the check would fail.
    EXPECT_LT(with.output.find("\ndone. \n"), with.output.find("\nThessik 7.49k"));
}

TEST(EngineEndToEnd, NewAppliesTheVariantOfTheSettings) {
    const struct {
        const char* key;
        const char* name;
    } variants[] = {
        {"variant_nightrider", "nightrider"},
        {"variant_knightmate", "knightmate"},
        {"variant_chancellor", "chancellor"},
        {"variant_archbishop", "archbishop"},
        {"variant_knight_as_wazir", "knightwazir"},
        {"variant_knight_as_ferz", "knightferz"},
        {"variant_knight_as_thessik", "knightthessik"},
        {"variant_knight_as_alfil", "knightalfil"},
        {"variant_extinct", "extinct"},
        {"variant_gridchess", "gridchess"},
        {"variant_rooksquare", "rooksquare"},
        {"variant_shatranj", "shatranj"},
        {"variant_fischerandom", "fischerandom"},
        {"variant_nocastle", "nocastle"},
        {"variant_wildcastle", "wildcastle"},
    };
    // A separate process per variant, so that no variant setting is carried over from the one
    // before.
    for (const auto& v : variants) {
        EngineRun run = run_engine("new\nquit\n", std::string("*") + v.key + " 1\n");
        // (a variant with its own start position starts its first game
        // before the first prompt)
        std::string played = after_banner(run.output);
        // Drops whatever a first game printed ahead of the prompt, leaving text that starts with
        // the prompt at which "new" was read.
        played = played.substr(played.find("> "));
        EXPECT_EQ(played.rfind(std::string("> \nplaying ") + v.name, 0), 0u)
            << v.key << ": " << played;
        // Nothing is applied before the first "new".
        EXPECT_GT(run.output.find("\nplaying "), run.output.find("\nThessik 7.49k")) << v.key;
    }
    // The counter-check: without a variant in the settings, "new" announces nothing.
    EXPECT_EQ(after_banner(run_engine("new\nquit\n").output).find("playing"), std::string::npos);
}

// Running out of input gives status 1, unlike the 0 of "quit" and "exit"; blank lines before the
// end make no difference.
TEST(EngineEndToEnd, EndOfInputExitsOne) {
    EXPECT_EQ(run_engine("").status, 1);
    EXPECT_EQ(run_engine("\n\n").status, 1);
}

TEST(EngineEndToEnd, ExitAlsoEndsWithZero) {
    EXPECT_EQ(run_engine("force\nexit\n").status, 0);
}

// Three blank lines, one of them only spaces, and still a single "> ": they are read past within
// the same cycle.
TEST(EngineEndToEnd, EmptyLinesAreSkippedWithoutPrompt) {
    EngineRun run = run_engine("\n   \n\nquit\n");
    EXPECT_EQ(after_banner(run.output), "> ");
}

TEST(EngineEndToEnd, UnknownWordGetsEmptyLineAndNewPrompt) {
    EngineRun run = run_engine("nonsense\nquit\n");
    EXPECT_EQ(after_banner(run.output), "> \n\n> ");
}

// The message has no line end of its own, so the next prompt follows it directly. Three prompts
// stand for three cycles: two for "info", one for "quit".
TEST(EngineEndToEnd, InfoTogglesAndStartsNewCycle) {
    EngineRun run = run_engine("info\ninfo\nquit\n");
    EXPECT_EQ(after_banner(run.output), "> \nInfo is now ON> \nInfo is now OFF> ");
}

// Five command words before "quit" and only the first prompt: these words go on to the next line
// without starting a new cycle.
TEST(EngineEndToEnd, CommandsThatReadOnDoNotPrompt) {
    EngineRun run = run_engine("force\nwhite\nblack\ncomputer\n?\nquit\n");
    EXPECT_EQ(after_banner(run.output), "> ");
}

TEST(EngineEndToEnd, XboardTurnsThePromptOff) {
    EngineRun run = run_engine("xboard\nnew\nnonsense\nquit\n");
    // the start-up texts, the prompt among them, and every console text
    // after them are comments; the protocol starts on a line of its own
    const size_t banner = run.output.find("\n# Thessik 7.49k (PGN1.5) QV");
    // Fatal rather than a mere expectation, because the positions below are computed from it.
    ASSERT_NE(banner, std::string::npos) << run.output;
    EXPECT_EQ(run.output.rfind("# No thessik.ini file found", 0), 0u) << run.output;
    EXPECT_EQ(run.output.substr(run.output.find('\n', banner + 1) + 1),
              "# > \nfeature done=0\n# Ready for a new game now...\n"
              "Error (unknown command): nonsense\n");
    // Takes the start-up text up to and including the newline before the banner, then checks it
    // line by line; an empty line without "# " would fail too.
    std::istringstream lines(run.output.substr(0, banner + 1));
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("# ", 0), 0u) << line;
}

TEST(EngineEndToEnd, GameRecordIsCreated) {
    // Does the directory work by hand, since run_engine deletes its directory before the game
    // record could be read.
    char dir[] = "/tmp/thessik-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // A pipeline's exit status is that of its last command, so the status checked next is the
    // engine's and not printf's.
    std::string command = "cd " + d + " && printf 'quit\\n' | " + THESSIK_BINARY + " > /dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::stringstream record;
    record << std::ifstream(d + "/games.txt").rdbuf();
    // opened, then the first new game's clock line and header
    EXPECT_EQ(record.str(),
              "\n\n\n[Event \"x\"]\n\n\ntime: white:  0.00 black:  0.00 "
              "...................\n\n[Event \"x\"]\n");
    EXPECT_TRUE(std::ifstream(d + "/gameinfo.trc").good());
    std::system(("rm -rf " + d).c_str());
}

// One prompt for each of the two words and one for "quit", with no other text between them.
TEST(EngineEndToEnd, SavegamesAndItsShortFormStartNewCycles) {
    // The record is already open from start-up, so both only prompt again.
    EngineRun run = run_engine("sg\nsavegames\nquit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(after_banner(run.output), "> > > ");
}

// One input line through the dispatch, with what it printed.
class DispatchTest : public ::testing::Test {
protected:
    // The dispatch works on global state such as status, analyze_on and gameplay_info, so each
    // test starts from a reset.
    void SetUp() override {
        reset_board();
        reset_engine();
    }
    void TearDown() override { reset_engine(); }

    // Puts the first word of the line into the global xxx before handing over the whole line, so
    // the two agree. The width 255 leaves room for the terminating zero in 256 bytes. Output is
    // captured per call, so one command's text cannot be mistaken for another's; a line that ends
    // the process does not return here.
    static LineResult dispatch(const char* line, std::string* printed = nullptr) {
        sscanf(line, "%255s", xxx);
        testing::internal::CaptureStdout();
        LineResult result = dispatch_line(line);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return result;
    }
};

TEST_F(DispatchTest, WordsThatReadTheNextLine) {
    // The state is not reset between the lines, so a word that changed the play status would also
    // show up in the checks after it.
    for (const char* line : {"protover 2\n", "result 1-0\n", "sd 8\n", "st 5\n", "otim 100\n",
                             "time 100\n", "level 40 5 0\n", "hard\n", "easy\n", "post\n",
                             "nopost\n", "ics -\n", "rating 2000 1900\n"}) {
        EXPECT_EQ(dispatch(line), LineResult::NEXT_LINE) << line;
        EXPECT_EQ(status, STATUS_PLAY) << line;
    }
    // Ignored words say nothing.
    for (const char* line : {"white\n", "black\n", "computer\n", "?\n"}) {
        std::string out;
        EXPECT_EQ(dispatch(line, &out), LineResult::NEXT_LINE) << line;
        EXPECT_EQ(out, "") << line;
    }
}

// "force" only changes the status and reads on; "go" sets it back to play and asks for a move at
// once.
TEST_F(DispatchTest, PlayStatusOfGoAndForce) {
    EXPECT_EQ(dispatch("force\n"), LineResult::NEXT_LINE);
    EXPECT_EQ(status, STATUS_FORCE);
    EXPECT_EQ(dispatch("go\n"), LineResult::ENGINE_MOVE);
    EXPECT_EQ(status, STATUS_PLAY);
}

// The same two words as outside an analysis with different results: "go" gives a new cycle instead
// of a move and leaves the force status, and "exit" clears analyze_on instead of ending the
// process.
TEST_F(DispatchTest, AnalysisModePlaysNoMoveAndExitLeavesIt) {
    analyze_on = 1;
    status = STATUS_FORCE;
    intern = 1;
    std::string out;
    // "go" plays no move in an analysis
    EXPECT_EQ(dispatch("go\n", &out), LineResult::NEW_CYCLE);
    EXPECT_EQ(status, STATUS_FORCE);
    // "exit" leaves analysis mode and reads on.
    EXPECT_EQ(dispatch("exit\n", &out), LineResult::NEXT_LINE);
    EXPECT_EQ(out, "");
    EXPECT_EQ(analyze_on, 0);
}

TEST_F(DispatchTest, QuitEndsAnAnalysisToo) {
    analyze_on = 1;
    // EXPECT_EXIT runs the line in a child process, so the exit does not end the test program. The
    // empty pattern accepts whatever is on standard error.
    EXPECT_EXIT(dispatch("quit\n"), ::testing::ExitedWithCode(0), "");
}

TEST_F(DispatchTest, ExitAndQuitEndTheProcessWithZero) {
    EXPECT_EXIT(dispatch("exit\n"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(dispatch("quit\n"), ::testing::ExitedWithCode(0), "");
}

// The digits after the "e" become the game length: "e16" gives 16. A bare "e" gives 2, the full
// word 60.
TEST_F(DispatchTest, EverplayShortFormsSetTheGameLength) {
    const struct {
        const char* line;
        int moves;
    } cases[] = {{"e16\n", 16}, {"e2\n", 2}, {"e\n", 2}, {"e60\n", 60}, {"everplay\n", 60}};
    for (const auto& c : cases) {
        // An open file and non-zero counters are set up anew in every round; otherwise the null
        // pointer and the zero sum below could be left over from the round before.
        gi = tmpfile();
        w_ever = b_ever = 3;
        EXPECT_EQ(dispatch(c.line), LineResult::ENGINE_MOVE) << c.line;
        EXPECT_EQ(evermoves_160, c.moves) << c.line;
        EXPECT_EQ(status, STATUS_EVERPLAY) << c.line;
        EXPECT_EQ(gameplay_info, 255) << c.line;
        EXPECT_EQ(gi, nullptr) << c.line;
        EXPECT_EQ(w_ever + b_ever, 0) << c.line;
    }
}

TEST_F(DispatchTest, SelfplayAndItsShortForm) {
    for (const char* line : {"s\n", "selfplay\n"}) {
        // Put back to other values first, so that the second word has to set them itself.
        status = STATUS_PLAY;
        gameplay_info = 0;
        EXPECT_EQ(dispatch(line), LineResult::ENGINE_MOVE) << line;
        EXPECT_EQ(status, STATUS_SELFPLAY) << line;
        EXPECT_EQ(gameplay_info, 255) << line;
        EXPECT_EQ(evermoves_160, 160) << line;
    }
}

// 255 is the value "everplay" and "selfplay" leave behind. It counts as off here: "info" after
// either of them turns the information on with 1, and only from 1 does it turn off.
TEST_F(DispatchTest, InfoTurnsOnFromAnyValueButOne) {
    const struct {
        uint8_t before, after;
        const char* printed;
    } cases[] = {
        {0, 1, "\nInfo is now ON"}, {255, 1, "\nInfo is now ON"}, {1, 0, "\nInfo is now OFF"}};
    for (const auto& c : cases) {
        gameplay_info = c.before;
        std::string out;
        EXPECT_EQ(dispatch("info\n", &out), LineResult::NEW_CYCLE);
        EXPECT_EQ(gameplay_info, c.after);
        EXPECT_EQ(out, c.printed);
    }
}

TEST_F(DispatchTest, WordsThatGoOnAsOtherWords) {
    // Commands end with the move reader, which finds no such move; so do
    // prefixes and other cases of command words.
    const struct {
        // Each expected text ends in the same two newlines that "xyz" gets alone: "ping 7" gives
        // "\npong 7" and then those two. "Quit", "go2" and "ex" show that a command word must
        // match in full and in case.
        const char* line;
        const char* printed;
    } cases[] = {
        {"ping 7\n", "\npong 7\n\n"},
        {"told hello\n", "tellics kibitz hello\n\ntellics draw\n\n\n"},
        {"xyz\n", "\n\n"},
        {"Quit\n", "\n\n"},
        {"go2\n", "\n\n"},
        {"ex\n", "\n\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(dispatch(c.line, &out), LineResult::NEW_CYCLE) << c.line;
        EXPECT_EQ(out, c.printed) << c.line;
    }
}

TEST_F(DispatchTest, SetboardStartsANewCycleAndARejectedPositionIsSaidSo) {
    // (setting up a position, and analyze, run whole games and searches:
    // the end-to-end tests of the protocol show them)
    std::string out;
    // Switched on first because the reply expected below is an error line of the xboard protocol.
    EXPECT_EQ(dispatch("xboard\n"), LineResult::NEXT_LINE);
    EXPECT_EQ(xboard, 1);
    EXPECT_EQ(dispatch("setboard nonsense w - - 0 1\n", &out), LineResult::NEW_CYCLE);
    EXPECT_NE(out.find("\ntellusererror Illegal position\n"), std::string::npos) << out;
}

// On systems where a handler is dropped after its first signal, the second raise would end the
// process. The last call returns the handler that was still installed and restores the default in
// one step.
TEST(InterruptTest, HandlerSurvivesRepeatedInterrupts) {
    signal(SIGINT, catch_sigint);
    raise(SIGINT);
    raise(SIGINT);  // a second interrupt changes nothing either
    EXPECT_EQ(signal(SIGINT, SIG_DFL), &catch_sigint);
}

// Replaces standard input for one test and puts it back afterwards.
class InputPollTest : public ::testing::Test {
protected:
    // Descriptor holding the real standard input while a test has a pipe or terminal in its place.
    int saved_stdin = -1;
    void SetUp() override {
        saved_stdin = dup(STDIN_FILENO);
        // The reader keeps bytes in a buffer of its own; without clearing it here and in TearDown,
        // leftovers would reach the next test.
        reset_input();
    }
    void TearDown() override {
        // dup2 also closes the test's descriptor on standard input; the saved copy is then no
        // longer needed.
        dup2(saved_stdin, STDIN_FILENO);
        close(saved_stdin);
        reset_input();
    }
};

TEST_F(InputPollTest, PipeReportsWaitingBytesAndOwnBuffer) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    EXPECT_EQ(bioskey(), 0);
    // "go\n" is 3 bytes and "quit\n" 5: the poll reports 8, and 5 once the first line has been
    // read.
    ASSERT_EQ(write(fds[1], "go\nquit\n", 8), 8);
    EXPECT_EQ(bioskey(), 8);
    char line[256];
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_STREQ(line, "go\n");
    // "quit\n" now sits in our own buffer, where poll() cannot see it.
    EXPECT_EQ(bioskey(), 5);
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_STREQ(line, "quit\n");
    EXPECT_EQ(bioskey(), 0);
    // Closes the only write end, which makes the pipe report its end. The poll must not answer 0
    // here, or a caller waiting for input would never get to the read that returns false.
    close(fds[1]);
    EXPECT_GT(bioskey(), 0);  // the end of input is news for the reader
    EXPECT_FALSE(read_input_line(line, sizeof line));
}

TEST_F(InputPollTest, StopKeyIsTakenOnlyAsALineOfItsOwn) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    ASSERT_EQ(write(fds[1], "x\n", 2), 2);
    EXPECT_FALSE(take_stop_key());  // another key leaves the input alone
    char line[256];
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_STREQ(line, "x\n");
    ASSERT_EQ(write(fds[1], "s\nsetboard 8/8\n", 16), 16);
    // The first call consumes "s" and its newline. The second sees the "s" of "setboard", answers
    // true as well, but consumes nothing, so the command can still be read whole.
    EXPECT_TRUE(take_stop_key());  // the key "s" is taken with its line end
    EXPECT_TRUE(take_stop_key());  // a command beginning with s stops too ...
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_STREQ(line, "setboard 8/8\n");  // ... and stays for the loop
    close(fds[1]);
    EXPECT_FALSE(take_stop_key());
}

TEST_F(InputPollTest, TerminalReportsCompletedLines) {
    // The test holds the master side and types as a user would; the slave side becomes standard
    // input. The slave can be opened only after grantpt and unlockpt, and O_NOCTTY keeps it from
    // becoming the controlling terminal of the test.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios mode;
    tcgetattr(slave, &mode);
    // Without this the terminal would send the typed text back to the master. The other modes stay
    // as read, including the line mode in which input becomes readable at its newline.
    mode.c_lflag &= ~ECHO;
    tcsetattr(slave, TCSANOW, &mode);
    dup2(slave, STDIN_FILENO);
    close(slave);
    EXPECT_EQ(bioskey(), 0);
    ASSERT_EQ(write(master, "st 5\n", 5), 5);
    int waiting = 0;
    // The line may take a moment to pass through the terminal, so the poll is repeated, for about
    // a second at most, and stops at the first non-zero answer.
    for (int tries = 0; tries < 1000 && waiting == 0; tries++) {
        waiting = bioskey();
        if (waiting == 0) usleep(1000);
    }
    EXPECT_EQ(waiting, 5);
    char line[256];
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_STREQ(line, "st 5\n");
    EXPECT_EQ(bioskey(), 0);
    close(master);
}

TEST_F(InputPollTest, LongLinesComeInPiecesAndWordsAreCut) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    // 300 characters against a buffer of 256: the first read returns 255 and the terminating zero,
    // the second the remaining 45 with the newline. Nothing of a long line is lost.
    std::string text(300, 'x');
    text += "\n  word  " + std::string(50, 'y') + "\n";
    // All 360 bytes are written before anything reads them, which works because they fit into the
    // pipe's buffer.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    char line[256];
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_EQ(std::string(line), std::string(255, 'x'));
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_EQ(std::string(line), std::string(45, 'x') + "\n");
    // Room for 7 characters and the zero. Of the 50 y's the first 7 are returned and the rest
    // dropped, unlike with lines, so the last read finds the end of input and not more y's.
    char word[8];
    ASSERT_TRUE(read_input_word(word, sizeof word));
    EXPECT_STREQ(word, "word");
    ASSERT_TRUE(read_input_word(word, sizeof word));
    EXPECT_STREQ(word, "yyyyyyy");
    EXPECT_FALSE(read_input_word(word, sizeof word));
}

}  // namespace
