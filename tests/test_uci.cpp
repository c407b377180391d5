// The UCI protocol: sessions with the real binary on pipes, where the test
// plays the client and waits for the engine's lines before it goes on; and
// the positions, move texts, limits and table sizes at the unit level.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/uci.h"
#include "long_game.h"
#include "pipe_client.h"
#include "search/hash.h"
#include "search/search.h"
#include "search_setup.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

namespace {

// The move of a "bestmove MOVE [ponder MOVE]" line.
std::string played(const std::string& best) {
    if (best.size() <= 9) return "";
    return best.substr(9, best.find(' ', 9) - 9);
}

// "go ...", then its bestmove, then an isready whose readyok shows that no
// second bestmove followed. Returns the move.
std::string go_and_wait(Client& c, const std::string& go) {
    send(c, go);
    const std::string best = wait_for(c, "bestmove ");
    EXPECT_NE(best, "") << go;
    const size_t after = c.next;
    send(c, "isready");
    EXPECT_EQ(wait_for(c, "readyok"), "readyok");
    for (const std::string& line : lines_since(c, after))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << go << ": a second " << line;
    return played(best);
}

bool is_uci_line(const std::string& line) {
    for (const char* head : {"id ", "option name ", "uciok", "readyok", "info ", "bestmove "})
        if (line.rfind(head, 0) == 0) return true;
    return false;
}

const std::string shallow = "*brute_force_depth 3\n";

// ---- sessions -------------------------------------------------------------------

TEST(UciSession, StartLinesAndOnlyUciLinesFollow) {
    Client c;
    start(c, "*brute_force_depth 5\n*mobility_weight 25\n");
    send(c, "uci");
    ASSERT_EQ(wait_for(c, "id name"), "id name Thessik 7.49k (PGN1.5) QV");
    const size_t first = c.next - 1;
    EXPECT_EQ(wait_for(c, "id author"), "id author the Thessik developers");
    ASSERT_EQ(wait_for(c, "uciok"), "uciok");
    const std::vector<std::string> start_lines = lines_since(c, first);
    auto has = [&](const std::string& line) {
        for (const std::string& l : start_lines)
            if (l == line) return true;
        return false;
    };
    EXPECT_TRUE(has("option name Hash type spin default 24 min 1 max 2048"));
    EXPECT_TRUE(
        has("option name UCI_Variant type combo default chess var chess var nightrider "
            "var knightmate var chancellor var archbishop var knightwazir var knightferz "
            "var knightthessik var knightalfil var extinction var grid var rooksquare "
            "var shatranj var fischerandom var nocastle var wildcastle var fairy"));
    EXPECT_TRUE(has("option name UCI_Chess960 type check default false"));
    EXPECT_TRUE(has("option name Search type combo default classic var classic var strong"));
    // the settings file's values are the defaults
    EXPECT_TRUE(has("option name Brute Force Depth type spin default 5 min 1 max 48"));
    EXPECT_TRUE(has("option name Mobility Weight type spin default 25 min 0 max 200"));

    send(c, "isready");
    EXPECT_EQ(wait_for(c, "readyok"), "readyok");
    send(c, "ucinewgame");
    send(c, "position startpos moves e2e4");
    EXPECT_EQ(go_and_wait(c, "go depth 2").size(), 4u);
    // From "uci" on, standard output holds UCI lines only: the console's
    // texts, prompts and the search's own lines are gone.
    for (size_t i = first; i < c.next; i++) EXPECT_TRUE(is_uci_line(c.lines[i])) << c.lines[i];
    EXPECT_EQ(finish(c), 0);
}

TEST(UciSession, PositionMovesAndEveryGoForm) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    // Castling both ways, en-passant captures and under-promotions in the
    // replayed moves; each move after them needs their result on the board
    // (c7d6 takes the pawn that took en passant and d6d5 passes the square
    // it emptied, g1h1 needs the rook gone from h1 and f1e1 finds it on f1,
    // the knight from b8 goes on to c6).
    const size_t before = c.next;
    send(c,
         "position startpos moves e2e4 g8f6 e4e5 d7d5 e5d6 c7d6 g1f3 b8c6 f1c4 c8g4 e1g1 d8d7 "
         "g1h1 e8c8 f1e1 d6d5");
    send(c, "position fen r3k3/8/8/8/8/8/8/4K3 b q - 0 1 moves e8c8 e1e2 c8b8 e2e3 d8d7");
    send(c, "position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n e8e7 b8c6");
    send(c, "position fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1 moves a2a1r e1e2 a1a8");
    send(c, "isready");
    wait_for(c, "readyok");
    for (const std::string& line : lines_since(c, before))
        EXPECT_EQ(line.find("illegal"), std::string::npos) << line;
    const std::string after_promotion = go_and_wait(c, "go depth 2");
    EXPECT_EQ(after_promotion.substr(0, 2), "e2") << "the king is White's only man";

    // Every go form answers with one bestmove, its last info line naming it.
    send(c, "position startpos moves e2e4 e7e5");
    const std::vector<std::string> forms = {
        "go depth 3",
        "go nodes 20000",
        "go movetime 300",
        "go wtime 20000 btime 20000 winc 500 binc 500",
        "go wtime 20000 btime 20000 movestogo 5",
        "go wtime 3000 btime 3000",
        "go mate 1",
        "go searchmoves d2d4 g1f3 depth 2",
    };
    for (const std::string& form : forms) {
        const size_t at = c.next;
        const std::string move = go_and_wait(c, form);
        EXPECT_EQ(move.size(), 4u) << form;
        // the last info line before the move names it in its pv
        std::string last_info;
        for (const std::string& line : lines_since(c, at))
            if (line.rfind("info depth", 0) == 0) last_info = line;
        EXPECT_NE(last_info.find(" score "), std::string::npos) << form;
        EXPECT_NE(last_info.find(" nodes "), std::string::npos) << form;
        EXPECT_NE(last_info.find(" nps "), std::string::npos) << form;
        EXPECT_NE(last_info.find(" time "), std::string::npos) << form;
        EXPECT_NE(last_info.find(" pv " + move), std::string::npos) << form << ": " << last_info;
    }

    // A mate in one is found and reported as such.
    send(c, "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    const size_t at = c.next;
    EXPECT_EQ(go_and_wait(c, "go depth 3"), "a1a8");
    bool mate_line = false;
    for (const std::string& line : lines_since(c, at))
        mate_line = mate_line || line.find(" score mate 1 ") != std::string::npos;
    EXPECT_TRUE(mate_line);

    // Ponder: nothing is played before "ponderhit", then the clock decides.
    send(c, "position startpos moves e2e4");
    const size_t pondering = c.next;
    send(c, "go ponder wtime 4000 btime 4000");
    ASSERT_NE(wait_for(c, "info depth 3"), "");
    send(c, "isready");
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    for (const std::string& line : lines_since(c, pondering))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << "before ponderhit: " << line;
    send(c, "ponderhit");
    const std::string best = wait_for(c, "bestmove ");
    EXPECT_EQ(played(best).size(), 4u) << best;
    EXPECT_EQ(finish(c), 0);
}

// Node limits that stop the search inside an iteration, at points where
// the last info once gave a depth no root move had finished, with the
// score of the iteration's start, a mate.
TEST(UciSession, TheLastInfoIsTheDepthAndScoreOfTheMovePlayed) {
    Client c;
    start(c, "");
    send(c, "uci");
    wait_for(c, "uciok");
    for (const char* nodes : {"30000", "80000", "120000", "450000"}) {
        send(c, "position startpos");
        const size_t at = c.next;
        send(c, std::string("go nodes ") + nodes);
        const std::string result = wait_for(c, "bestmove ");
        ASSERT_NE(result, "") << nodes;
        std::vector<std::string> infos;
        for (const std::string& line : lines_since(c, at))
            if (line.rfind("info depth ", 0) == 0) infos.push_back(line);
        ASSERT_GE(infos.size(), 2u) << nodes;
        for (const std::string& line : infos)
            EXPECT_EQ(line.find("score mate"), std::string::npos) << nodes << ": " << line;
        // "depth D ... score cp S": the last one was reported before, for
        // the move played, when a root move finished at that depth
        auto depth_and_score = [](const std::string& line) {
            const size_t score = line.find(" score ");
            return line.substr(11, line.find(' ', 11) - 11) + " " +
                   line.substr(score, line.find(" nodes") - score);
        };
        auto first_move = [](const std::string& line) {
            const size_t pv = line.find(" pv ");
            return pv == std::string::npos ? "" : line.substr(pv + 4, 4);
        };
        const std::string& last = infos.back();
        const std::string move = played(result);
        EXPECT_EQ(first_move(last), move) << nodes << ": " << last;
        bool seen = false;
        for (size_t i = 0; i + 1 < infos.size(); i++)
            seen = seen || (depth_and_score(infos[i]) == depth_and_score(last) &&
                            first_move(infos[i]) == move);
        EXPECT_TRUE(seen) << nodes << ": " << last;
        // the move to ponder is the line's second move
        const size_t pv = last.find(" pv ");
        ASSERT_NE(pv, std::string::npos);
        EXPECT_EQ(result, "bestmove " + move + " ponder " + last.substr(pv + 9, 4)) << last;
    }
    EXPECT_EQ(finish(c), 0);
}

TEST(UciSession, StopEndsGoInfiniteAndIsreadyIsAnsweredWhileSearching) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    send(c, "position startpos");
    send(c, "go infinite");
    ASSERT_NE(wait_for(c, "info depth 4"), "");
    const size_t searching = c.next;
    send(c, "isready");
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    for (const std::string& line : lines_since(c, searching))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << "before stop: " << line;
    // commands the search does not take are kept, or read over, not lost
    send(c, "xyzzy 1 2 3");
    send(c, "setoption name Brute Force Depth value 1");
    send(c, "stop");
    const std::string best = wait_for(c, "bestmove ");
    EXPECT_EQ(played(best).size(), 4u) << best;

    // The depth option set during the search is in force for the next "go".
    const size_t at = c.next;
    go_and_wait(c, "go");
    for (const std::string& line : lines_since(c, at))
        EXPECT_EQ(line.find("info depth 2"), std::string::npos) << line;

    // A search that ends on its own (no legal move at all) still waits for
    // "stop", and answers isready meanwhile.
    send(c, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    send(c, "go infinite");
    send(c, "isready");
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    send(c, "stop");
    EXPECT_EQ(wait_for(c, "bestmove "), "bestmove 0000");
    EXPECT_EQ(finish(c), 0);
}

TEST(UciSession, VariantThroughUciVariantAndChess960) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    // The royal knight of knightmate leaps from e1; in orthodox chess that
    // move is no move.
    const size_t orthodox = c.next;
    send(c, "position startpos moves e1f3");
    send(c, "isready");
    wait_for(c, "readyok");
    bool refused = false;
    for (const std::string& line : lines_since(c, orthodox))
        refused =
            refused || line == "info string illegal move e1f3, the position is the one before it";
    EXPECT_TRUE(refused);

    send(c, "setoption name UCI_Variant value knightmate");
    send(c, "ucinewgame");
    const size_t knightmate = c.next;
    send(c, "position startpos moves e1f3 e8f6");
    const std::string move = go_and_wait(c, "go depth 2");
    for (const std::string& line : lines_since(c, knightmate))
        EXPECT_EQ(line.find("illegal"), std::string::npos) << line;
    EXPECT_EQ(move.size(), 4u);

    // Every variant by its name, orthodox chess as "chess": the nightrider
    // rides g1-e5, a knight does not.
    for (const char* name : {"nightrider", "chess"}) {
        send(c, std::string("setoption name UCI_Variant value ") + name);
        send(c, "ucinewgame");
        const size_t from = c.next;
        send(c, "position startpos moves g1e5");
        send(c, "isready");
        wait_for(c, "readyok");
        bool g1e5_refused = false;
        for (const std::string& line : lines_since(c, from))
            g1e5_refused = g1e5_refused || line.find("illegal move g1e5") != std::string::npos;
        EXPECT_EQ(g1e5_refused, strcmp(name, "chess") == 0) << name;
    }

    // Chess960 castling is the king taking its rook, in both directions.
    send(c, "setoption name UCI_Variant value normal");
    send(c, "setoption name UCI_Chess960 value true");
    const size_t frc = c.next;
    send(c, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1 e8a8 f1f2 d8d3");
    send(c, "isready");
    wait_for(c, "readyok");
    for (const std::string& line : lines_since(c, frc))
        EXPECT_EQ(line.find("illegal"), std::string::npos) << line;
    EXPECT_EQ(finish(c), 0);
}

// Positions with one legal move each: Kh1-g1 for White, Kh8-g8 for Black.
const std::string white_only_move = "fen 7k/8/8/8/8/8/r7/7K w - - 0 1";
const std::string black_only_move = "fen 7k/R7/8/8/8/8/8/7K b - - 0 1";

// A game longer than 1024 half-moves is followed to its end, also when a
// position adds moves to the one before; a set-up position whose game is
// over answers with no move of another position; one that is no position
// of a game is refused and the position before it stays.
TEST(UciSession, LongGamesAndPositionsSetUpAreFollowedExactly) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    const auto moves_of = [](size_t count) {
        std::string text;
        for (const std::string& m : long_game_moves(count)) text += " " + m;
        return text;
    };
    const size_t at = c.next;
    send(c, "position startpos moves" + moves_of(1100));
    const std::string best = go_and_wait(c, "go depth 2");
    send(c, "position startpos moves" + moves_of(1100) + " " + best);
    send(c, "position startpos moves" + moves_of(1200));
    send(c, "isready");
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    for (const std::string& line : lines_since(c, at))
        EXPECT_EQ(line.rfind("info string", 0), std::string::npos) << line;
    EXPECT_EQ(go_and_wait(c, "go depth 2").size(), 4u);

    const struct {
        std::string position;
        const char* note;  // the line before the bestmove, or before the kept position's move
        const char* best;
    } cases[] = {
        {"fen 6k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", "info string no legal move: checkmate", "0000"},
        {"fen 7k/8/5KQ1/8/8/8/8/8 b - - 0 1", "info string no legal move: stalemate", "0000"},
        {"startpos moves f2f3 e7e5 g2g4 d8h4", "info string no legal move: checkmate", "0000"},
        {"fen 7k/6Q1/6K1/8/8/8/8/8 w - - 0 1",
         "info string illegal position, the side not to move is in check; kept as it was", "h1g1"},
        {"fen 7k/8/6K1/8/8/8/8/8 x - - 0 1", "info string position not understood, kept as it was",
         "h1g1"},
    };
    for (const auto& k : cases) {
        send(c, "position " + white_only_move);
        const size_t from = c.next;
        send(c, "position " + k.position);
        EXPECT_EQ(go_and_wait(c, "go depth 2"), k.best) << k.position;
        std::vector<std::string> notes;
        for (const std::string& line : lines_since(c, from))
            if (line.rfind("info string", 0) == 0) notes.push_back(line);
        EXPECT_EQ(notes, std::vector<std::string>{k.note}) << k.position;
    }
    EXPECT_EQ(finish(c), 0);
}

// Commands sent while a search runs are kept in their order and all
// answered: ten searches asked for during the first give ten moves, each
// of the position set up just before it.
TEST(UciSession, CommandsSentDuringASearchAreAllAnsweredInOrder) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    std::string burst = "position startpos\ngo depth 6";
    for (int k = 0; k < 10; k++)
        burst += "\nposition " + (k % 2 == 0 ? white_only_move : black_only_move) + "\ngo depth 3";
    send(c, burst);
    std::vector<std::string> moves;
    for (int k = 0; k < 11; k++) {
        const std::string best = wait_for(c, "bestmove ");
        ASSERT_NE(best, "") << "after " << k << " answers";
        moves.push_back(played(best));
    }
    for (int k = 0; k < 10; k++) EXPECT_EQ(moves[k + 1], k % 2 == 0 ? "h1g1" : "h8g8") << k;
    EXPECT_EQ(finish(c), 0);
}

// Numbers at the integer limits are read saturating: the searches they
// ask for answer (before, the clock mapping overflowed).
TEST(UciSession, NumbersAtTheIntegerLimitsAreAnswered) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    send(c, "setoption name Hash value 99999999999999999999999");
    send(c, "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 99999999999999999999 1");
    for (const char* go :
         {"go wtime 9223372036854775800 btime 9223372036854775800",
          "go wtime 9223372036854775807 btime -9223372036854775808 winc 9223372036854775807 "
          "binc 9223372036854775807 movestogo 9223372036854775807",
          "go movetime 99999999999999999999999999", "go nodes 99999999999999999999999999",
          "go mate 9223372036854775807"}) {
        send(c, go);
        ASSERT_NE(wait_for(c, "info depth 2"), "") << go;
        send(c, "stop");
        EXPECT_NE(wait_for(c, "bestmove "), "") << go;
    }
    send(c, "go depth 9223372036854775807");
    EXPECT_NE(wait_for(c, "bestmove "), "");
    EXPECT_EQ(finish(c), 0);
}

// "go depth" is a limit under a clock too (the clock's level set the last
// iteration to its own and the search went on to depth 8).
TEST(UciSession, DepthIsALimitUnderAClockToo) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    send(c, "position startpos");
    const size_t at = c.next;
    EXPECT_EQ(go_and_wait(c, "go wtime 100000 btime 100000 depth 3").size(), 4u);
    int deepest = 0;
    for (const std::string& line : lines_since(c, at))
        if (line.rfind("info depth ", 0) == 0)
            deepest = std::max(deepest, std::stoi(line.substr(11)));
    EXPECT_EQ(deepest, 3);
    EXPECT_EQ(finish(c), 0);
}

// The settings file's variant is played, and offered as the default, until
// the front end names another.
TEST(UciSession, SettingsVariantIsTheDefault) {
    Client c;
    start(c, shallow + "*variant_nightrider 1\n");
    send(c, "uci");
    const size_t from = c.next;
    wait_for(c, "uciok");
    bool offered = false;
    for (const std::string& line : lines_since(c, from))
        offered =
            offered || line.rfind("option name UCI_Variant type combo default nightrider ", 0) == 0;
    EXPECT_TRUE(offered);
    send(c, "position startpos moves g1e5");  // the nightrider's ride
    EXPECT_EQ(go_and_wait(c, "go depth 2").size(), 4u);
    for (const std::string& line : lines_since(c, from))
        EXPECT_EQ(line.find("illegal"), std::string::npos) << line;
    EXPECT_EQ(finish(c), 0);
}

// A game that the rule of its variant has ended has no move, as after a
// mate; the same position in chess is played on.
TEST(UciSession, GameEndedByTheVariantsRuleHasNoMove) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    const struct {
        const char* variant;
        const char* fen;
        bool over;
    } cases[] = {
        {"extinction", "rnbqk3/pppp4/8/8/8/8/PPPP4/RNBQK3 w - - 0 1", false},
        {"extinction", "rnbqk3/pppp4/8/8/8/8/PPPP4/RN1QK3 b - - 0 1", true},
        {"rooksquare", "R3k3/8/8/8/8/8/8/4K3 b - - 0 1", true},
        {"chess", "R3k3/8/8/8/8/8/8/4K3 b - - 0 1", false},
    };
    for (const auto& v : cases) {
        send(c, std::string("setoption name UCI_Variant value ") + v.variant);
        send(c, "ucinewgame");
        send(c, std::string("position fen ") + v.fen);
        EXPECT_EQ(go_and_wait(c, "go depth 2") == "0000", v.over) << v.variant << " " << v.fen;
    }
    EXPECT_EQ(finish(c), 0);
}

TEST(UciSession, MalformedCommandsAreIgnoredAndNothingIsLost) {
    Client c;
    start(c, shallow);
    send(c, "uci");
    wait_for(c, "uciok");
    const size_t at = c.next;
    for (const char* bad :
         {"foo bar", "position", "position fen", "position sideways", "position startpos moves",
          "setoption", "setoption name NoSuchOption value 3", "setoption name Hash value lots",
          "setoption name UCI_Variant value bughouse", "setoption name UCI_Chess960 value maybe",
          "stop", "ponderhit", "debug on", "   "})
        send(c, bad);
    // lines with a zero byte, a long one and a command
    send(c, std::string(20000, 'x') + std::string(1, '\0') + "rest");
    send(c, std::string("ucinewgame") + std::string(1, '\0') + "rest");
    send(c, "position startpos moves e2e4 e7e5 e1e3 g1f3");
    send(c, "isready");
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    // only the illegal move and the unknown variant are answered, by a note
    std::vector<std::string> notes;
    for (const std::string& line : lines_since(c, at))
        if (line != "readyok") notes.push_back(line);
    const std::vector<std::string> expected = {
        "info string position not understood, kept as it was",
        "info string position not understood, kept as it was",
        "info string position not understood, kept as it was",
        "info string unknown variant bughouse",
        "info string line with a zero byte refused",
        "info string line with a zero byte refused",
        "info string illegal move e1e3, the position is the one before it",
    };
    EXPECT_EQ(notes, expected);
    // the position stands after e7e5: White is to move
    const std::string move = go_and_wait(c, "go depth 2");
    EXPECT_TRUE(move[1] == '1' || move[1] == '2') << move;
    EXPECT_EQ(finish(c), 0);
}

TEST(UciSession, HashSizeThatCannotBeHadKeepsTheTable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space limit leaves no room for the sanitizer";
#endif
    Client c;
    start(c, shallow, 600);
    send(c, "uci");
    wait_for(c, "uciok");
    send(c, "setoption name Hash value 2048");
    send(c, "isready");
    const size_t at = c.next;
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    const std::vector<std::string> refused = {
        "info string Hash of 2048 MB cannot be allocated, the table keeps 24 MB", "readyok"};
    EXPECT_EQ(lines_since(c, at), refused);
    send(c, "setoption name hash value 64");
    send(c, "isready");
    const size_t resized = c.next;
    ASSERT_EQ(wait_for(c, "readyok"), "readyok");
    EXPECT_EQ(lines_since(c, resized), std::vector<std::string>{"readyok"});
    send(c, "position startpos");
    EXPECT_EQ(go_and_wait(c, "go depth 3").size(), 4u);
    EXPECT_EQ(finish(c), 0);
}

// ---- units -----------------------------------------------------------------------

class UciUnit : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_modules();
        reset_settings();
        reset_variants();
        reset_clock();
        speedfactor = 500;  // no speed test at a new game
        reset_uci();
        reset_engine();
    }
};

TEST_F(UciUnit, SearchOptionChoosesTheSearch) {
    const struct {
        const char* option;
        int32_t style;
    } cases[] = {
        {"name Search value strong", SEARCH_STRONG},
        {"name Search value nonsense", SEARCH_STRONG},  // an unknown value changes nothing
        {"name search value classic", SEARCH_CLASSIC},
        {"name Search value Strong", SEARCH_STRONG},
    };
    for (const auto& c : cases) {
        uci_setoption(c.option);
        EXPECT_EQ(search_style, c.style) << c.option;
    }
    search_style = SEARCH_CLASSIC;
}

TEST_F(UciUnit, ReplayedMovesGoThroughTheGameFlow) {
    uci_position("startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1");
    EXPECT_EQ(sq[square_of(7, 1)], KING);
    EXPECT_EQ(sq[square_of(6, 1)], ROOK);
    EXPECT_EQ(sq[H1], EMPTY);
    EXPECT_EQ(wh_bl, -1);
    EXPECT_EQ(mpc, 7);
    EXPECT_EQ(p[0].castle_w_short + p[0].castle_w_long, 0);
    EXPECT_EQ(game_pointer, 7);  // the start and seven positions after it
    EXPECT_EQ(game_id[game_pointer], p[0].id);
    EXPECT_EQ(p[0].fifty_count, 5);  // five moves since the last pawn move

    // en passant; the FEN's half-move count goes on counting
    uci_position("fen 4k3/8/8/8/3p4/8/4P3/4K1N1 w - - 30 60 moves e2e4 d4e3 g1f3 e8e7");
    EXPECT_EQ(sq[square_of(5, 3)], -PAWN);
    EXPECT_EQ(sq[square_of(5, 4)], EMPTY);
    EXPECT_EQ(sq[square_of(4, 4)], EMPTY);
    EXPECT_EQ(p[0].fifty_count, 2);
    uci_position("fen 4k3/8/8/8/8/8/8/4K1N1 w - - 37 60 moves g1f3 e8e7");
    EXPECT_EQ(p[0].fifty_count, 39);

    // every promotion piece, either colour
    const struct {
        const char* position;
        int8_t square, man;
    } promotions[] = {
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n", square_of(2, 8), KNIGHT},
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8r", square_of(2, 8), ROOK},
        {"fen r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7a8b", A8, BISHOP},
        {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8q", square_of(2, 8), QUEEN},
        {"fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1 moves a2a1r", A1, -ROOK},
        {"fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1 moves a2a1", A1, -QUEEN},
    };
    for (const auto& c : promotions) {
        uci_position(c.position);
        EXPECT_EQ(sq[c.square], c.man) << c.position;
        EXPECT_EQ(mpc, 1) << c.position;
    }
}

TEST_F(UciUnit, APositionThatAddsMovesEqualsOneSetUpAfresh) {
    const char* full = "startpos moves d2d4 d7d5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6";
    uci_position(full);
    const PlyRecord fresh = p[0];
    const int fresh_history = game_pointer;
    const uint32_t fresh_last = game_id[game_pointer];

    reset_uci();
    uci_position("startpos moves d2d4 d7d5 g1f3");
    uci_position("startpos moves d2d4 d7d5 g1f3 g8f6 f3g1 f6g8");
    uci_position(full);
    EXPECT_EQ(p[0].id, fresh.id);
    EXPECT_EQ(p[0].idx, fresh.idx);
    EXPECT_EQ(p[0].fifty_count, fresh.fifty_count);
    EXPECT_EQ(game_pointer, fresh_history);
    EXPECT_EQ(game_id[game_pointer], fresh_last);
    EXPECT_EQ(mpc, 8);

    // a shorter or different line is set up from its start
    uci_position("startpos moves d2d4 d7d5");
    EXPECT_EQ(mpc, 2);
    EXPECT_EQ(sq[square_of(6, 3)], EMPTY);
    uci_position("startpos moves e2e4");
    EXPECT_EQ(sq[square_of(4, 4)], EMPTY);
    EXPECT_EQ(sq[square_of(5, 4)], PAWN);
}

TEST_F(UciUnit, MoveTextsInAndOut) {
    uci_position("fen r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const struct {
        const char* text;
        bool legal;
        int8_t from, to;
    } cases[] = {
        {"e1g1", true, E1, square_of(7, 1)},
        {"e1c1", true, E1, square_of(3, 1)},
        {"e1h1", false, 0, 0},  // king takes rook is castling only in Chess960
        {"b7b8n", true, square_of(2, 7), PROMO_STRAIGHT + 3},
        {"b7a8r", true, square_of(2, 7), PROMO_DIAG9 + 1},
        {"b7b8x", false, 0, 0},
        {"e1e2q5", false, 0, 0},
        {"e1", false, 0, 0},
        {"0000", false, 0, 0},
        {"E1D1", true, E1, square_of(4, 1)},
    };
    for (const auto& c : cases) {
        int8_t from = 0, to = 0;
        EXPECT_EQ(uci_read_move(c.text, from, to), c.legal) << c.text;
        if (!c.legal) continue;
        EXPECT_EQ(from, c.from) << c.text;
        EXPECT_EQ(to, c.to) << c.text;
    }
    const struct {
        int8_t from, to;
        const char* text;
    } written[] = {
        {E1, square_of(7, 1), "e1g1"},
        {square_of(2, 7), PROMO_STRAIGHT + 3, "b7b8n"},
        {square_of(2, 7), PROMO_DIAG9, "b7a8q"},
        {A1, square_of(1, 5), "a1a5"},
    };
    for (const auto& w : written) {
        best_move_fr[0] = w.from;
        best_move_to[0] = w.to;
        char text[8];
        uci_best_move_text(text);
        EXPECT_STREQ(text, w.text);
    }

    // Chess960: castling is written and read as the king taking its rook
    uci_setoption("name UCI_Chess960 value true");
    uci_position("fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    int8_t from = 0, to = 0;
    ASSERT_TRUE(uci_read_move("e1h1", from, to));
    EXPECT_EQ(to, square_of(7, 1));
    ASSERT_TRUE(uci_read_move("e1a1", from, to));
    EXPECT_EQ(to, square_of(3, 1));
    for (const auto& w : {std::pair<int8_t, const char*>{square_of(7, 1), "e1h1"},
                          std::pair<int8_t, const char*>{square_of(3, 1), "e1a1"},
                          std::pair<int8_t, const char*>{square_of(4, 1), "e1d1"}}) {
        best_move_fr[0] = E1;
        best_move_to[0] = w.first;
        char text[8];
        uci_best_move_text(text);
        EXPECT_STREQ(text, w.second);
    }
}

TEST_F(UciUnit, ClockLimitsMapOntoTheLevels) {
    uci_position("startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5");
    // twelve half-moves: six of the engine's moves are behind it
    uci_go_limits("wtime 61000 btime 1000 movestogo 7");
    EXPECT_EQ(max_time, 6100);
    EXPECT_GT(moves_inxmin, 0);
    EXPECT_EQ(gameinxmin + Fischerstartmin, 0);
    time_allotment();
    EXPECT_EQ(moves_left, 7 + 2);  // as the xboard level leaves it with 7 moves to go
    EXPECT_EQ(last_iteration, 48);
    EXPECT_GT(hard_time_limit_cs(), 0);
    EXPECT_LE(hard_time_limit_cs(), 6100 / 3);

    uci_go_limits("btime 5000 wtime 90000 winc 2500 binc 0");
    EXPECT_EQ(max_time, 9000);
    EXPECT_EQ(Fischersecmove, 2);
    EXPECT_EQ(Fischerstartmin, 2);  // the most the clock has shown, in minutes
    uci_go_limits("wtime 30000 btime 30000");
    EXPECT_EQ(gameinxmin, 2);  // the game's base is still 90 seconds
    EXPECT_EQ(max_time, 3000);

    // the limits that are no clock
    uci_go_limits("depth 5");
    EXPECT_EQ(last_iteration, 5);
    EXPECT_EQ(hard_time_limit_cs(), -1);
    uci_go_limits("movetime 1000");
    EXPECT_EQ(hard_time_limit_cs(), -1);
    EXPECT_EQ(last_iteration, 48);
    uci_go_limits("mate 3");
    EXPECT_EQ(mateinx, 3);
    EXPECT_EQ(last_iteration, 8);
    uci_go_limits("infinite wtime 1000 btime 1000");
    EXPECT_EQ(hard_time_limit_cs(), -1);
    uci_go_limits("");
    EXPECT_EQ(last_iteration, 7);  // the settings' depth
    EXPECT_EQ(mateinx, 0);
    // Black to move reads its own clock; one given only for White is none
    uci_position("startpos moves e2e4");
    uci_go_limits("wtime 1000");
    EXPECT_EQ(hard_time_limit_cs(), -1);
    EXPECT_EQ(last_iteration, 7);
}

TEST_F(UciUnit, NumbersAtTheIntegerLimitsSaturate) {
    uci_position("fen 4k3/8/8/8/8/8/4P3/4K3 w - - 9223372036854775808 1");
    EXPECT_EQ(p[0].fifty_count, 100);
    // a clock of some 290 million years is the longest clock the levels hold
    uci_go_limits("wtime 9223372036854775800 btime 9223372036854775800");
    EXPECT_EQ(max_time, 2000000000);
    EXPECT_EQ(gameinxmin, 100000);
    uci_go_limits("wtime 99999999999999999999999 btime 1 winc 99999999999999999999");
    EXPECT_EQ(max_time, 2000000000);
    EXPECT_EQ(Fischersecmove, 100000);
    uci_go_limits("wtime -99999999999999999999999 btime 1000");
    EXPECT_EQ(max_time, 0);  // a clock past zero is an empty clock
    uci_go_limits("mate 9223372036854775807");
    EXPECT_EQ(mateinx, 48);
    EXPECT_EQ(last_iteration, 48);
    uci_go_limits("depth 9223372036854775807");
    EXPECT_EQ(last_iteration, 48);
}

TEST_F(UciUnit, HashSizesKeepTheStartUpMaskAtTwentyFourMegabytes) {
    ASSERT_TRUE(resize_hash(1));
    EXPECT_EQ(hash_maxindex, 16383);
    hash = HashEntry{7, 7, 7, 0, 0, 42, 1, 0, 0, 0};
    write_hash(16383);
    EXPECT_EQ(compa[16383].score, 42);
    ASSERT_TRUE(resize_hash(24));
    EXPECT_EQ(hash_maxindex, 524287);
    EXPECT_EQ(compa[16383].score, 0);  // the new table is empty
    EXPECT_FALSE(resize_hash(0));
    EXPECT_EQ(hash_maxindex, 524287);
}

}  // namespace
