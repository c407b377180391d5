// The console menus driven by scripted input: the main menu, its keys and
// questions, the level and special-options menus, and the end of input.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "console_session.h"
#include "settings/settings.h"

namespace {

constexpr char MAIN_MENU[] =
    "\n"
    "\n 0  Level: fixed depth - see next line"
    "\n -  Brute-force depth: 7  selektive depth: 3"
    "\n 1  Quit"
    "\n 2  Compute a single move in the current testposition"
    "\n 3  Menu: positions"
    "\n 4  Menu: Special options"
    "\n 5  Chesspositions in files"
    "\n 6  selektiv search dynamic limit: 90"
    "\n 7  Iterativ search : 1   simple-kill : 3   always-cutoff it. 2: 1"
    "\n 8  Thessik List PGN Analyze"
    "\n A  screen-info: 1  full evaluation: 1"
    "\n C  Weights - mobility : 19   centre : 13   opening-tips : 3  king safety : 14"
    "\n D  hash : 1  random : 0"
    "\n E  Bishop pair......: 20"
    "\n J  Magic number.....: 1    weight pawnstruct. : 12"
    "\n K  King centre: 350    King corner: 1    P near K: 14    Rook: 14"
    "\n\n? ";

class MenusTest : public ConsoleSession {};

TEST_F(MenusTest, MainMenuShowsEverySettingAndLeavesOnBang) {
    info_out = 0;
    EXPECT_EQ(menus("!\n"), MAIN_MENU);
    EXPECT_EQ(info_out, 1);  // the menus show the search information
}

TEST_F(MenusTest, MagicNumberIsReadWithoutPromptThenPawnWeight) {
    // The key is taken in either case; the first number has no prompt.
    std::string out = menus("j\n5\n12\n!\n");
    EXPECT_EQ(magic, 5);
    EXPECT_EQ(wpawn, 12);
    EXPECT_NE(out.find("\n\n? \n\n weight pawn structure\n\n? \n"), std::string::npos);
    EXPECT_NE(out.find("\n J  Magic number.....: 5    weight pawnstruct. : 12"), std::string::npos);
}

TEST_F(MenusTest, NonNumericAnswerLeavesTheSettingAlone) {
    menus("e\nabc\n6\n\n!\n");
    EXPECT_EQ(bishoppair, 20);
    EXPECT_EQ(it4_qdyn, 90);  // an empty line holds no number either
}

TEST_F(MenusTest, LevelMenuChoices) {
    std::string out = menus("0\n5\n-3\n!\n");
    EXPECT_NE(out.find("\n 1. x seconds pr. move\n 2. game in x minutes\n 3. y moves in x "
                       "minutes\n 4. fixed depth\n 5. mate in x moves\n\n? \nnumber of moves\n? "),
              std::string::npos);
    EXPECT_EQ(mateinx, 3);
    EXPECT_EQ(last_iteration, 5);
    EXPECT_EQ(ant_sel_ply, 1);
    EXPECT_EQ(full_evalu, 0);
    EXPECT_EQ(mate_search, 0);
    EXPECT_EQ(check_search, 0);
    EXPECT_NE(out.find("\n 0  Level:  Mate in 3 moves\n 1  Quit"), std::string::npos);

    // Any other choice clears every level: fixed depth with the depths in force.
    out = menus("0\n1\n4\n0\n9\n!\n");
    EXPECT_EQ(seconds_per_move, 0);
    EXPECT_EQ(mateinx, 0);
    EXPECT_EQ(secprmove, 0);
    EXPECT_NE(out.find("\n 0  Level:  4 seconds pr. move\n"), std::string::npos);
    EXPECT_NE(out.rfind("\n 0  Level: fixed depth - see next line\n -  Brute-force depth: 5  "
                        "selektive depth: 1"),
              std::string::npos);

    menus("0\n4\n9\n2\n!\n");
    EXPECT_EQ(last_iteration, 9);
    EXPECT_EQ(ant_sel_ply, 2);
}

TEST_F(MenusTest, HiddenSwitchesGoBackOnTheSecondPress) {
    wrand = 5;
    menus("r\n!\n");
    EXPECT_EQ(wrand, 0);  // from any non-zero value the first press gives 0
    menus("r\n!\n");
    EXPECT_EQ(wrand, 8);
    menus("R\n!\n");
    EXPECT_EQ(wrand, 0);
    mate_search = 0;
    menus("s\n!\n");
    EXPECT_EQ(mate_search, 10);
    menus("s\n!\n");
    EXPECT_EQ(mate_search, 0);
    menus("t\n!\n");
    EXPECT_EQ(last_iteration, 2);
    EXPECT_EQ(check_search, 2);
}

TEST_F(MenusTest, SpecialOptionsLettersSwitchTwiceAndValues) {
    std::string out = menus("4\n1\n1\n4\n900\n6\n300\n7\n-15\nx\n!\n");
    EXPECT_STREQ(men_letter, "P  NBRQK");
    EXPECT_NE(out.find("\n 1  Danish=German / English letters   B  SLTDK"), std::string::npos);
    EXPECT_EQ(men_value[QUEEN], 900);
    EXPECT_EQ(p[0].fifty_count, 44);  // 300 stored as a byte
    EXPECT_EQ(draw_score, -15);
    EXPECT_NE(out.find("\n    avg seconds for the        0 moves in this session: 0"
                       "\n    max value reached for pawnstructure: "),
              std::string::npos);

    menus("4\n1\nX\n!\n");
    EXPECT_STREQ(men_letter, "B  SLTDK");
}

TEST_F(MenusTest, EndOfInputInsideAnyMenuReturns) {
    // Each script stops in the middle of a menu or a question.
    for (const char* script : {"", "0\n", "0\n3\n", "4\n", "4\n4\n", "3\n", "3\ne\n", "j\n",
                               "5\n", "5\nmissing.epd\n", "8\n"}) {
        menu_input_ended = false;
        menus(script);
        EXPECT_TRUE(menu_input_ended) << script;
    }
}

TEST_F(MenusTest, KeyWaitReadsNothingUnderXboard) {
    xboard = 1;
    std::string rest;
    std::string out = with_input("usermove e2e4\n", [&] {
        press_any_key_to_continue();
        char line[64];
        if (read_input_line(line, sizeof line)) rest = line;
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(rest, "usermove e2e4\n");
    // At the console the wait takes a whole line, so a typed key leaves
    // nothing behind for the next menu.
    xboard = 0;
    out = with_input("abc\n!\n", [&] {
        press_any_key_to_continue();
        EXPECT_EQ(read_menu_key(), '!');
    });
    EXPECT_EQ(out, "\n\n Press any key to continue...");
}

TEST_F(MenusTest, BuiltInPositionLoadedAndSearchedWithTwo) {
    std::string out = menus("3\n7\n\nX\n2\n!\n");
    EXPECT_NE(out.find("\n 7  Mate in 4 moves by 1.Rb6! (6,2,0)"), std::string::npos);
    EXPECT_NE(out.find("\nposition loaded.\nto analyze this position now,\ngo back to main menu "
                       "and select (2)\n\n\n Press any key to continue..."),
              std::string::npos);
    EXPECT_NE(out.find("\nRight move, THESSIK!"), std::string::npos);
    EXPECT_EQ(best_move_fr[0], 92);
    EXPECT_EQ(best_move_to[0], 72);
    // The level and switches are put back after the search.
    EXPECT_EQ(last_iteration, 7);
    EXPECT_EQ(swhash, 1);
}

TEST_F(MenusTest, QuickLoadKeySetsUpItsPosition) {
    std::string out = menus("w\n\n!\n");
    EXPECT_STREQ(gem_xxx, "8/8/5pk1/6p1/7p/3K3P/1r4P1/6R1 w");
    EXPECT_EQ(sq[44], KING);  // d3
    EXPECT_NE(out.find(" show_board \n white 0-0"), std::string::npos);
}

}  // namespace
