// The game records in PGN: SAN of the moves of a position (and back), the
// FEN of a position, and games.pgn of real engine runs read back by chess.js.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board_position.h"
#include "record/san.h"

// ---- SAN and FEN ---------------------------------------------------------

class SanTest : public ::testing::Test {
protected:
    void SetUp() override { reset_board_modules(); }

    // The SAN of the coordinate move ("e7e8q" names the queen promotion).
    std::string san_of(const std::string& move) {
        // square_of takes file and rank counted from 1, so "e7" becomes 5 and 7.
        int8_t from = square_of(move[0] - 'a' + 1, move[1] - '0');
        int8_t to = square_of(move[2] - 'a' + 1, move[3] - '0');
        SanList list;
        EXPECT_TRUE(list_san_moves(list));
        for (int i = 0; i < list.count; i++) {
            if (list.from[i] != from) continue;
            int8_t direction, man;
            // A promotion's list entry is a code for direction and man, not a square, so it cannot
            // be compared with the target directly.
            const bool promotion = unpack_promotion(list.to[i], direction, man);
            // White adds the direction to the pawn's square and Black subtracts it. On the
            // ten-wide board a7-a8 is 81 + 10 = 91.
            const int8_t target =
                promotion ? static_cast<int8_t>(from + (sq[from] > 0 ? 1 : -1) * direction)
                          : list.to[i];
            if (target != to) continue;
            // The man's code is the index into the letters, with the pawn at 2 and the knight at
            // 3. If the move has no fifth letter, the first promotion to that square is taken.
            if (promotion && move.size() > 4 && "??pnbrqk"[man] != move[4]) continue;
            return list.san[i];
        }
        // A text that is no SAN, so a move missing from the list makes the comparison fail and
        // names the reason.
        return "<not legal>";
    }
};

// In the queens' position a4, c4 and a2 all reach b3: the letter a fits two of them and the rank 4
// fits two, so both are written. In the pin position the bishop on e3 holds the knight on f2 to
// its king on g1, and only legal rivals count when letters are added.
TEST_F(SanTest, NotationOfTheMovesOfPositions) {
    struct Case {
        const char* position;
        const char* move;
        const char* san;
    };
    // clang-format off
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
        // two knights reach d2: the file tells them apart
        {"4k3/8/8/8/8/8/8/1N3NK1 w - - 0 1", "b1d2", "Nbd2"},
        // two rooks on one file: the rank
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        // three queens: neither file nor rank alone
        {"7k/8/8/8/Q1Q5/8/Q7/4K3 w - - 0 1", "a4b3", "Qa4b3"},
        // a pinned knight does not ask for a second letter
        {"k7/8/8/8/8/4b3/1N3N2/6K1 w - - 0 1", "b2d3", "Nd3"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8q", "a8=Q+"},
        {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8n", "a8=N"},
        {"3k4/8/3K4/8/8/8/8/7R w - - 0 1", "h1h8", "Rh8#"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
        {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", "Kxd2"},
    };
    // clang-format on
    for (const Case& c : cases) {
        load_position(c.position);
        EXPECT_EQ(san_of(c.move), c.san) << c.position << " " << c.move;
    }
}

// Listing has to try moves to find out which are legal and which give check or mate, so it works
// on the same globals as the generator. A caller that already has generated moves must find them
// as they were.
TEST_F(SanTest, ListingLeavesTheGeneratorStateAsItWas) {
    load_position("r3k2r/pp1n1ppp/8/3pP3/8/2N5/PP3PPP/R3K2R w KQkq d6 0 1");
    // Fills the move rows of ply 0 first, so that there is something the listing could overwrite.
    generate_after_move();
    int8_t fr[MOVE_ROW], to[MOVE_ROW], pawns[PILI_SIZE], board[120];
    memcpy(fr, move_fr[0], sizeof fr);
    memcpy(to, move_to[0], sizeof to);
    // The pawn list is compared as raw bytes, so a changed order counts as a difference here, even
    // with the same squares in it.
    memcpy(pawns, piliwp, sizeof pawns);
    memcpy(board, sq, sizeof board);
    const PlyRecord root = p[0];
    SanList list;
    ASSERT_TRUE(list_san_moves(list));
    EXPECT_EQ(memcmp(fr, move_fr[0], sizeof fr), 0);
    EXPECT_EQ(memcmp(to, move_to[0], sizeof to), 0);
    EXPECT_EQ(memcmp(pawns, piliwp, sizeof pawns), 0) << "piece-list order kept";
    EXPECT_EQ(memcmp(board, sq, sizeof board), 0);
    EXPECT_EQ(memcmp(&root, &p[0], sizeof root), 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(wh_bl, 1);
}

// Loose spellings are accepted as long as they fit one legal move: a missing or extra capture
// sign, a full start square, check and praise marks, zeros for castling. "Qd1" fails because White
// has no queen, and "e4" because the pawn already stands on e5.
TEST_F(SanTest, TextsResolveToTheOneLegalMoveTheyName) {
    load_position("r3k2r/pp1n1ppp/5n2/3pP3/8/2N5/PP3PPP/R3K2R w KQkq d6 0 1");
    struct Case {
        const char* text;
        const char* move;  // "" when it names no single legal move
    };
    const Case cases[] = {
        {"Nxd5", "c3d5"}, {"Nd5", "c3d5"}, {"Nc3xd5+!", "c3d5"}, {"exd6", "e5d6"},
        {"ed6", "e5d6"},  {"O-O", "e1g1"}, {"0-0-0", "e1c1"},    {"exf6", "e5f6"},
        {"Ke2", "e1e2"},  {"Nb5", "c3b5"}, {"Qd1", ""},          {"e4", ""},
        {"Rd1", "a1d1"},  {"", ""},
    };
    for (const Case& c : cases) {
        int8_t from = 0, to = 0;
        const bool found = san_to_move(c.text, from, to);
        // An empty move in the table means that the text must be refused.
        if (c.move[0] == 0) {
            EXPECT_FALSE(found) << c.text;
            continue;
        }
        ASSERT_TRUE(found) << c.text;
        EXPECT_EQ(from, square_of(c.move[0] - 'a' + 1, c.move[1] - '0')) << c.text;
        EXPECT_EQ(to, square_of(c.move[2] - 'a' + 1, c.move[3] - '0')) << c.text;
    }
    // Two knights reach d2: the text must tell them apart.
    load_position("4k3/8/8/8/8/8/8/1N3NK1 w - - 0 1");
    int8_t from, to;
    // An ambiguous text is refused; neither knight is chosen for the reader. The added f then
    // leaves only the one on f1.
    EXPECT_FALSE(san_to_move("Nd2", from, to));
    EXPECT_TRUE(san_to_move("Nfd2", from, to));
    EXPECT_EQ(from, square_of(6, 1));
    load_position("8/P7/8/8/8/8/8/k3K3 w - - 0 1");
    EXPECT_FALSE(san_to_move("a8", from, to)) << "a promotion names its man";
    for (const char* text : {"a8=N", "a8N", "a8n"}) {
        ASSERT_TRUE(san_to_move(text, from, to)) << text;
        int8_t direction, man;
        // After a promotion "to" holds the code and not the square a8, so the chosen man can only
        // be read by unpacking it.
        ASSERT_TRUE(unpack_promotion(to, direction, man));
        EXPECT_EQ(man, KNIGHT) << text;
    }
}

TEST_F(SanTest, FenOfThePosition) {
    load_position("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    char fen[FEN_SIZE];
    // The loaded text says move 1 and the written one move 2: the number follows the argument, not
    // the position that was read.
    position_fen(fen, true, 2);
    EXPECT_STREQ(fen, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    load_position("4k2r/8/8/3pP3/8/8/8/4K3 w k d6 0 1");
    // Without the counters the text stops after the en passant square.
    position_fen(fen, false, 0);
    EXPECT_STREQ(fen, "4k2r/8/8/3pP3/8/8/8/4K3 w k d6");
    // The key is cut from the same buffer in place and keeps only the men and the side to move;
    // the castling right and the en passant square are gone. A caller that still needs the full
    // text must copy it first.
    position_key(fen);
    EXPECT_STREQ(fen, "4k2r/8/8/3pP3/8/8/8/4K3 w");
}

// ---- games.pgn of the real binary -------------------------------------------

namespace {

// The text of games.pgn, together with the folder it came from, which stays on disk because
// chess.js reads the file itself.
struct PgnRun {
    std::string pgn;
    std::string dir;
};

// Runs the engine with `input` in a fresh folder; games.pgn and the folder
// (removed by the caller with `remove_run`).
PgnRun run_for_pgn(const std::string& input) {
    // mkdtemp writes the chosen letters over the X's, so the template must be a writable array.
    char dir[] = "/tmp/thessik-pgn-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // The temporary stream closes at the end of this statement, so the commands are completely on
    // disk before the engine starts reading them.
    std::ofstream(d + "/in.txt") << input;
    // The engine writes games.pgn to its current folder. The change of folder happens in the shell
    // of this one command, so the test program stays where it is.
    std::system(("cd " + d + " && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1").c_str());
    std::stringstream pgn;
    // If there is no games.pgn the text stays empty, and the checks that look for a tag then fail.
    pgn << std::ifstream(d + "/games.pgn").rdbuf();
    return {pgn.str(), d};
}

void remove_run(const PgnRun& run) {
    std::system(("rm -rf " + run.dir).c_str());
}

const std::string chessjs_dir = std::string(THESSIK_TOOLS_DIR) + "/pgn-check";

// The check by chess.js is an extra: it needs both the installed package and a node program that
// runs. Without them the tests still compare the text of the record.
bool chessjs_present() {
    return std::ifstream(chessjs_dir + "/node_modules/chess.js/package.json").good() &&
           std::system("node --version > /dev/null 2>&1") == 0;
}

// chess.js reads every game of the run's games.pgn; its report.
std::string read_back(const PgnRun& run, int& status) {
    std::string command = "node " + std::string(THESSIK_SOURCE_DIR) + "/tests/pgn_check.js " +
                          chessjs_dir + " " + run.dir + "/games.pgn > " + run.dir +
                          "/check.txt 2>&1";
    int raw = std::system(command.c_str());
    // A process that was ended by a signal has no exit status; -1 keeps that case apart from
    // success.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream out;
    out << std::ifstream(run.dir + "/check.txt").rdbuf();
    return out.str();
}

}  // namespace

// The shortest mate. "force" keeps the engine from playing either side, so both names stay "?",
// and the game from the usual start position needs no FEN tag.
TEST(PgnRecord, ConsoleGameToMateWithTagsResultAndReason) {
    PgnRun run = run_for_pgn("force\nf2f3\ne7e5\ng2g4\nd8h4\nquit\n");
    EXPECT_NE(run.pgn.find("[Event \"Thessik game\"]\n[Site \""), std::string::npos) << run.pgn;
    for (const char* tag : {"[Date \"", "[Round \"1\"]", "[White \"?\"]", "[Black \"?\"]",
                            "[Result \"0-1\"]", "[TimeControl \"-\"]"})
        EXPECT_NE(run.pgn.find(tag), std::string::npos) << tag;
    EXPECT_EQ(run.pgn.find("[FEN"), std::string::npos);
    // The movetext stands between empty lines, and the reason comes as a comment between the last
    // move and the result.
    EXPECT_NE(run.pgn.find("\n\n1. f3 e5 2. g4 Qh4# {Black mates} 0-1\n\n"), std::string::npos)
        << run.pgn;
    if (chessjs_present()) {
        int status;
        const std::string report = read_back(run, status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find("game 1: 4 half-moves 0-1"), std::string::npos) << report;
    }
    remove_run(run);
}

// The engine answers "go" as Black, the opponent plays Nc3 and the engine answers again: three
// half-moves. The name sent by the front end therefore belongs to White. The level of 40 moves in
// 1 minute becomes "40/60", in seconds, and the FEN is written with its counters back at "0 1".
TEST(PgnRecord, FrontEndGameFromASetUpPositionWithScoresAndTheGivenResult) {
    PgnRun run = run_for_pgn(
        "xboard\nprotover 2\nnew\nname Opponent X\nlevel 40 1 0\ntime 6000\notim 6000\nforce\n"
        "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n"
        "go\nb1c3\nresult 1/2-1/2 {Draw agreed}\nquit\n");
    for (const char* tag :
         {"[White \"Opponent X\"]", "[Black \"Thessik ", "[Result \"1/2-1/2\"]", "[SetUp \"1\"]",
          "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1\"]",
          "[TimeControl \"40/60\"]"})
        EXPECT_NE(run.pgn.find(tag), std::string::npos) << tag << "\n" << run.pgn;
    // Black's first move is numbered "1...", the engine's moves carry their
    // score and depth, the reason stands before the result.
    const size_t moves = run.pgn.find("\n\n1... ");
    // The empty line separates tags and moves. If it is missing the test stops here, as the substr
    // below needs a valid position.
    ASSERT_NE(moves, std::string::npos) << run.pgn;
    const std::string text = run.pgn.substr(moves + 2);
    // The brace closes the comment with the score of Black's first move, directly before White's
    // numbered reply.
    EXPECT_NE(text.find("} 2. Nc3 "), std::string::npos) << text;
    // The reason shares the last move's comment (a reader may refuse two
    // comments in a row).
    EXPECT_NE(text.find("; Draw agreed} 1/2-1/2\n"), std::string::npos) << text;
    if (chessjs_present()) {
        int status;
        const std::string report = read_back(run, status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find("game 1: 3 half-moves 1/2-1/2"), std::string::npos) << report;
    }
    remove_run(run);
}

TEST(PgnRecord, EveryGameIsAppendedAndTakeBacksLeaveOnlyThePlayedLine) {
    // Game 1: a move taken back and replaced; game 2 after "new"; the file
    // of an earlier run is kept and appended to.
    char dir[] = "/tmp/thessik-pgn-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // Stands for the record of an earlier run, which the engine must leave unchanged in front of
    // its own games.
    std::ofstream(d + "/games.pgn") << "[Event \"earlier\"]\n[Result \"*\"]\n\n1. e4 *\n\n";
    // "undo" takes back e7-e5 and c7-c5 replaces it. Neither game is finished, so "new" and "quit"
    // close them with the result "*".
    std::ofstream(d + "/in.txt") << "force\ne2e4\ne7e5\nundo\nc7c5\nnew\nforce\nd2d4\nquit\n";
    std::system(("cd " + d + " && " + THESSIK_BINARY + " < in.txt > out.txt 2>&1").c_str());
    std::stringstream pgn;
    pgn << std::ifstream(d + "/games.pgn").rdbuf();
    const std::string text = pgn.str();
    // rfind with start 0 can only match at the very beginning, so this tests that the text starts
    // with the old game followed at once by the new one.
    EXPECT_EQ(
        text.rfind("[Event \"earlier\"]\n[Result \"*\"]\n\n1. e4 *\n\n[Event \"Thessik game\"]", 0),
        0u)
        << text;
    EXPECT_NE(text.find("\n\n1. e4 c5 *\n\n"), std::string::npos) << text;
    // The rounds count the games of this run: the third game in the file is round 2.
    EXPECT_NE(text.find("[Round \"2\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\n1. d4 *\n\n"), std::string::npos) << text;
    // The move taken back may not appear anywhere in the file, not even as a comment.
    EXPECT_EQ(text.find("e5"), std::string::npos) << text;
    if (chessjs_present()) {
        int status;
        // The folder was made by hand here, so the record for read_back is put together from its
        // text and path.
        const std::string report = read_back({text, d}, status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find("3 games"), std::string::npos) << report;
    }
    std::system(("rm -rf " + d).c_str());
}

// The rook on b2 covers a2 and b1, so Kxb2 is the only move. The front end then sends the whole
// line again from the start position, and the record must recognise its own move and keep the
// score instead of starting a new game.
TEST(PgnRecord, UciGameKeepsTheEnginesScoresWhenItsMovesComeBack) {
    // The engine's one legal move comes back in the front end's "position";
    // the game ends with the end of input, in a draw (two bare kings).
    PgnRun run = run_for_pgn(
        "uci\nucinewgame\nposition fen k7/8/8/8/8/8/1r6/K7 w - - 0 1\ngo depth 2\n"
        "position fen k7/8/8/8/8/8/1r6/K7 w - - 0 1 moves a1b2 a8b7\n");
    EXPECT_NE(run.pgn.find("[White \"Thessik "), std::string::npos) << run.pgn;
    EXPECT_NE(run.pgn.find("[Black \"?\"]"), std::string::npos) << run.pgn;
    EXPECT_NE(run.pgn.find("[FEN \"k7/8/8/8/8/8/1r6/K7 w - - 0 1\"]"), std::string::npos);
    EXPECT_NE(run.pgn.find("\n\n1. Kxb2 {"), std::string::npos) << run.pgn;
    // After a comment Black's move is numbered again as "1...". Kb7 came from the front end and
    // has no score, so its comment holds the reason alone.
    EXPECT_NE(run.pgn.find("} 1... Kb7 {Insufficient material} 1/2-1/2\n"), std::string::npos)
        << run.pgn;
    if (chessjs_present()) {
        int status;
        const std::string report = read_back(run, status);
        EXPECT_EQ(status, 0) << report;
    }
    remove_run(run);
}

TEST(PgnRecord, ResultSentDuringASearchBeforeQuitIsWritten) {
    // xboard ends a game while the engine thinks: "result" and "quit"
    // arrive during the search, through a pipe.
    char dir[] = "/tmp/thessik-pgn-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // "st 30" gives a search long enough to be still running after the two seconds. The last sleep
    // holds the pipe open, so the engine has to act on "result" and "quit" and not on the end of
    // its input. The doubled backslashes leave the line ends for printf to make.
    const std::string command =
        "cd " + d +
        " && (printf 'xboard\\nprotover 2\\nnew\\nst 30\\nforce\\ne2e4\\ngo\\n'; "
        "sleep 2; printf 'result 1-0 {Black resigns}\\nquit\\n'; sleep 5) | " +
        THESSIK_BINARY + " > out.txt 2>&1";
    std::system(command.c_str());
    std::stringstream pgn;
    pgn << std::ifstream(d + "/games.pgn").rdbuf();
    EXPECT_NE(pgn.str().find("[Result \"1-0\"]"), std::string::npos) << pgn.str();
    EXPECT_NE(pgn.str().find("[TimeControl \"1/30\"]"), std::string::npos) << pgn.str();
    // The search was cut short, so the record ends with the opponent's e4 and has no move of the
    // engine.
    EXPECT_NE(pgn.str().find("1. e4 {Black resigns} 1-0\n"), std::string::npos) << pgn.str();
    std::system(("rm -rf " + d).c_str());
}

TEST(PgnRecord, TimeControlTagOfTheLevelWithItsSeconds) {
    // The tag is in seconds: 5 minutes with 3 seconds added per move is 5 * 60 = 300, hence
    // "300+3". "st 7" is one move in 7 seconds, and without any level the tag is "-".
    const std::pair<const char*, const char*> cases[] = {
        {"level 40 0:20 0\n", "40/20"},
        {"level 0 5 3\n", "300+3"},
        {"level 0 2 0\n", "120"},
        {"st 7\n", "1/7"},
        {"", "-"},
        // a later level replaces the one given before
        {"level 40 0:20 0\nst 3\n", "1/3"},
    };
    for (const auto& c : cases) {
        // The one move e2-e4 gives the game some content, and the result "*" closes it without a
        // winner.
        PgnRun run = run_for_pgn(std::string("xboard\nprotover 2\nnew\n") + c.first +
                                 "force\ne2e4\nresult *\nquit\n");
        EXPECT_NE(run.pgn.find(std::string("[TimeControl \"") + c.second + "\"]"),
                  std::string::npos)
            << c.first << run.pgn;
        remove_run(run);
    }
}

// Black has a lone pawn against two queens. The first two searches are answered by Kf1 and Ke1,
// and the third ends the game. The command e1d1 that follows comes after the end, so Kd1 must not
// get into the record.
TEST(PgnRecord, ResignationEndsTheGameBeforeTheMoveNotAnnounced) {
    // Black's third hopeless search resigns: its move is not announced, and
    // the record ends before it.
    PgnRun run = run_for_pgn(
        "st 1\nsetboard 7k/p7/8/8/8/8/8/1QQ3K1 b - - 0 1\ngo\ng1f1\nf1e1\ne1d1\nquit\n");
    EXPECT_NE(run.pgn.find("[Result \"1-0\"]"), std::string::npos) << run.pgn;
    EXPECT_NE(run.pgn.find(" 3. Ke1 {Black resigns} 1-0\n"), std::string::npos) << run.pgn;
    EXPECT_EQ(run.pgn.find("Kd1"), std::string::npos) << run.pgn;
    if (chessjs_present()) {
        int status;
        const std::string report = read_back(run, status);
        EXPECT_EQ(status, 0) << report;
    }
    remove_run(run);
}

// The men stand as in orthodox chess, yet the FEN is written because the castling field is "-". A
// reader that does not know the variant tag can still see from it that nobody may castle.
TEST(PgnRecord, VariantGameNamesItsVariantAndStartPosition) {
    PgnRun run =
        run_for_pgn("xboard\nprotover 2\nnew\nvariant nocastle\nforce\ne2e4\nresult *\nquit\n");
    EXPECT_NE(run.pgn.find("[Variant \"nocastle\"]\n[SetUp \"1\"]\n"
                           "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1\"]"),
              std::string::npos)
        << run.pgn;
    EXPECT_NE(run.pgn.find("\n\n1. e4 *\n"), std::string::npos) << run.pgn;
    remove_run(run);
}
