// Standard output under a front end: which lines go out as protocol, which
// as comments, and that a protocol line never continues a console line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/output.h"

namespace {

bool protocol(const char* line) {
    return is_protocol_line(line, strlen(line));
}

TEST(OutputTest, ProtocolLinesAndConsoleLines) {
    const char* protocol_lines[] = {
        "move e2e4 ",
        "move e7e8Q",
        "feature done=1",
        "Illegal move: e2e5",
        "Error (unknown command): foo",
        "tellusererror Illegal position",
        "pong 3",
        "resign",
        "offer draw",
        "# a comment",
        "stat01: 90 108544 6 28 29 g8f6",
        "6 -48 101 122626 g8f6 b1c3 d7d5 f3e5 d5d4 c3b5",
        "3 100004 12 5000 a7a8q",
        "1 -7 0 5",
        "5 12 40 9000 e1g1 O-O-O",
    };
    for (const char* line : protocol_lines) EXPECT_TRUE(protocol(line)) << line;
    const char* console_lines[] = {
        // the console's start-of-iteration line and new-best-move report
        "1 0 0.000000 0.000000 ",
        "1 -78 0 5 g8f6 -78 1/20 happens= .1.....78.......... easyfac=0.50",
        // the end-of-search block and its info line
        "7  -41  3  4  5    ( happens= .1.....78..........",
        "7 -41 166 331689 b8c6  mline1a mainline= score: -41",
        "info depth 7 score cp -41 time 166 nodes 331689 nps 199813 pv b8c6",
        "time: white:  0.00 black:  1.66 .1.....78.......... mline4",
        "Ready for a new game now...",
        "setboard that Thessik detected is: 8/8/8 w",
        "> ",
        "Thessik resigns",
        "computer resigns",
        "resign in lost position      = yes",
        "offer draw now",
    };
    for (const char* line : console_lines) EXPECT_FALSE(protocol(line)) << line;
}

// What the engine prints with the protocol's output on.
template <typename Print>
std::string under_protocol(Print print) {
    testing::internal::CaptureStdout();
    enter_protocol_output();
    print();
    leave_protocol_output();
    return testing::internal::GetCapturedStdout();
}

TEST(OutputTest, ConsoleTextBecomesCommentsAndProtocolLinesStandAlone) {
    const std::string out = under_protocol([] {
        printf("\n\nReady for a new game now...\n");
        // a console line left open, then the protocol's reply to a move
        printf("time: white:  0.00 black:  1.66 .1..... mline4");
        printf(" mainline=");
        printf("Illegal move: e2e5\n");
        printf("\nmove ");
        printf("e2e4");
        printf(" \n");
        printf("7  -41  3  4  5    ( happens= .1...\n");
        // a line ended where a protocol line is to follow
        printf(" open console text");
        output_end_line();
        printf("%d %d %d %d %s\n", 4, 12, 30, 5000, "e2e4 e7e5");
        printf("   \n");  // blanks only: dropped
    });
    EXPECT_EQ(out,
              "# Ready for a new game now...\n"
              "# time: white:  0.00 black:  1.66 .1..... mline4 mainline=\n"
              "Illegal move: e2e5\n"
              "move e2e4 \n"
              "# 7  -41  3  4  5    ( happens= .1...\n"
              "# open console text\n"
              "4 12 30 5000 e2e4 e7e5\n");
}

TEST(OutputTest, OutputEndsAndReturnsAsBefore) {
    EXPECT_FALSE(protocol_output_on());
    const std::string out = under_protocol([] {
        EXPECT_TRUE(protocol_output_on());
        enter_protocol_output();  // a second "xboard" changes nothing
        printf("Ready");          // an open line goes out when the protocol's output ends
    });
    EXPECT_EQ(out, "# Ready\n");
    EXPECT_FALSE(protocol_output_on());
    testing::internal::CaptureStdout();
    printf("plain> ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain> ");
}

}  // namespace
