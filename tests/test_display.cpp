// The search display: squares and men as text, the board, and the running
// statistics of the end-of-search display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_position.h"
#include "console/display.h"
#include "engine/engine.h"
#include "search/driver.h"
#include "search/search.h"
#include "search_setup.h"
#include "timecontrol/clock.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_modules();
        reset_clock();
        reset_engine();
        reset_display();
    }
    void TearDown() override { reset_engine(); }

    static std::string board(const std::string& position) {
        load_position(position);
        testing::internal::CaptureStdout();
        show_board();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(DisplayTest, SquareNames) {
    const struct {
        int8_t square;
        const char* text;
    } cases[] = {{21, "a1"}, {28, "h1"}, {55, "e4"}, {65, "e5"}, {91, "a8"}, {98, "h8"}};
    for (const auto& c : cases) {
        p99_a1_h8(c.square);
        EXPECT_STREQ(p99, c.text);
    }
}

TEST_F(DisplayTest, StartPositionBoard) {
    const std::string blanks(29, ' ');
    const std::string expected =
        " show_board "
        "\n white 0-0 & 0-0-0: +   +      black 0-0 & 0-0-0: +   +    e.p. :  no"
        "\n     white to move    Ke1 Ke8"
        "\n" + blanks + " r n b q k b n r"
        "\n" + blanks + " p p p p p p p p"
        "\n" + blanks + "   *   *   *   *"
        "\n" + blanks + " *   *   *   *  "
        "\n" + blanks + "   *   *   *   *"
        "\n" + blanks + " *   *   *   *  "
        "\n" + blanks + " P P P P P P P P"
        "\n" + blanks + " R N B Q K B N R"
        "\n ply=0 first_sel_ply=0 last_ply=0 sel_ply_now=0";
    EXPECT_EQ(board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w"), expected);
}

TEST_F(DisplayTest, BoardUnderXboardIsOneWord) {
    xboard = 1;
    EXPECT_EQ(board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w"), " show_board ");
}

TEST_F(DisplayTest, DanishLettersAndEnPassantSquare) {
    strcpy(men_letter, "B  SLTDK");
    load_position("4k3/p7/8/8/4P3/8/8/1N2K3/b");
    p[0].ep_square = 45;
    testing::internal::CaptureStdout();
    show_board();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" e.p. : e3\n     black to move    Ke1 Ke8"), std::string::npos) << out;
    // A black pawn shows as "b", a white knight as "S".
    EXPECT_NE(out.find("\n" + std::string(29, ' ') + " b   *   *   *  "), std::string::npos);
    EXPECT_NE(out.find("\n" + std::string(29, ' ') + " * S *   K   *  "), std::string::npos);
}

TEST_F(DisplayTest, StatisticsOfNoCutOffAndNoTime) {
    // Outside the command loop the statistics are printed; a search of no
    // cut-offs shows its node count per cut-off, and no time counts 1 cs.
    load_position("7k/8/6K1/8/8/8/8/6Q1/w");
    gameplay = 0;
    noprint = 0;
    magic = 0;
    tv_nodes = 250;
    tv_cutoff = 0;
    timemovestart = henttid() + 1000;
    best_move_fr[0] = 22;  // Qg1-g7 from the root list of a dummy search
    best_move_to[0] = 87;
    testing::internal::CaptureStdout();
    make_display();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\n    250.0 nodes/cut-off."), std::string::npos) << out;
    EXPECT_EQ(tv_sessionmoves, 1);
    EXPECT_EQ(tv_sessionmovetime, 1);
    EXPECT_EQ(maxmovetime, 1);
}

}  // namespace
