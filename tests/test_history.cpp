// Best moves and repetition history: the root list's services, the
// plausibility test of a move and the game history of position keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "diagnostic_stop.h"
#include "board/board.h"
#include "board_position.h"
#include "console/display.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/search.h"
#include "settings/settings.h"

namespace {

// Exercises the plausibility test of a move, the lookup in the root list, the step that brings the
// best move to its head, and the store of game position keys. These functions work on shared
// globals, so the fixture puts them in a known state before each test and the tests fill the
// arrays directly. Squares are numbered 10 * (rank + 1) + file: a1 is 21, e2 is 35, h8 is 98. A
// failed lookup shows up as printed text and as marks in happens, so tests that provoke or rule
// one out capture stdout.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w";

// One entry of the root list, which the engine keeps as four parallel arrays sharing an index.
struct RootMove {
    int8_t fr, to;
    int32_t value, premat;
};

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board_modules();
        reset_settings();
        load_position(START);
        mainline_out_ply_zero = 0;
        // With -1 the first stored position lands at index 0.
        game_pointer = -1;
        // 1 is no board square, so no listed move can match until a test sets a best move.
        best_move_fr[0] = best_move_to[0] = 1;
    }

    // Writes the root list, its end marker after the last move.
    static void set_root_list(std::initializer_list<RootMove> moves) {
        // Only move_fr receives the end marker. Older entries behind it stay in the arrays, so a
        // reader has to stop at the marker.
        int i = 0;
        for (const RootMove& m : moves) {
            move_fr[0][i] = m.fr;
            move_to[0][i] = m.to;
            move_value[0][i] = m.value;
            move_premat[0][i] = m.premat;
            i++;
        }
        move_fr[0][i] = END_OF_MOVES;
    }

    // Compares all four columns, since a reordering that moves the squares but leaves value or
    // premat behind would corrupt the list.
    static void expect_root_entry(int i, const RootMove& m) {
        EXPECT_EQ(move_fr[0][i], m.fr) << i;
        EXPECT_EQ(move_to[0][i], m.to) << i;
        EXPECT_EQ(move_value[0][i], m.value) << i;
        EXPECT_EQ(move_premat[0][i], m.premat) << i;
    }
};

// ---- hashmove_is_wrong --------------------------------------------------------

TEST_F(HistoryTest, PlausibilityOfMovesOnTheBoard) {
    // The expected 0 means plausible, not legal: a pawn's diagonal step onto an empty square
    // passes, while castling e1-g1 is rejected although it can be a real move.
    const struct {
        const char* position;
        int8_t from, to;
        int8_t wrong;
        const char* what;
    } cases[] = {
        {START, 35, 55, 0, "e2-e4"},
        {START, 35, 65, 1, "e2-e5: three steps"},
        {START, 27, 46, 0, "g1-f3"},
        {START, 26, 53, 1, "f1-c4: blocked on e2"},
        {START, 25, 27, 1, "e1-g1: castling"},
        {START, 35, 46, 0, "e2xf3 onto an empty square"},
        {START, 35, 44, 0, "e2xd3 onto an empty square"},
        {START, 21, 31, 1, "a1xa2: own man"},
        {START, 24, 43, 1, "d1-c3: a queen does not leap"},
        {START, 85, 65, 0, "e7-e5"},
        {START, 85, 75, 0, "e7-e6"},
        {START, 85, 55, 1, "e7-e4"},
        {START, 85, 74, 0, "e7xd6 onto an empty square"},
        {"4k3/4p3/4N3/8/8/8/8/4K3/b", 85, 65, 1, "e7-e5 over a man on e6"},
        {"4k3/4p3/8/4N3/8/8/8/4K3/b", 85, 65, 1, "e7-e5 onto a man"},
        {"4k3/8/4p3/8/8/8/8/4K3/b", 75, 55, 1, "e6-e4: no double step off the home rank"},
        {"4k3/8/4p3/8/8/8/8/4K3/b", 75, 85, 1, "e6-e7: a black pawn backwards"},
        {"4k3/8/8/8/8/4P3/8/4K3/w", 45, 65, 1, "e3-e5: no double step off the home rank"},
        {"4k3/8/8/8/8/8/8/R3K2B/w", 21, 91, 0, "Ra1-a8"},
        {"4k3/8/8/8/8/8/8/R3K2B/w", 21, 43, 1, "Ra1-c3: a rook on a diagonal"},
        {"4k3/8/8/8/8/8/8/R3K2B/w", 21, 27, 1, "Ra1-g1: through the king"},
        {"4k3/8/8/8/8/8/8/R3K2B/w", 28, 91, 0, "Bh1-a8"},
        {"4k3/8/8/8/8/8/8/R3K2B/w", 28, 68, 1, "Bh1-h5: a bishop on a file"},
        {"4k3/8/8/8/8/8/8/R3K2B/w", 25, 45, 1, "Ke1-e3: two steps"},
    };
    for (const auto& c : cases) {
        // hashmove_is_wrong gets only two squares and reads the man and its blockers from the
        // global board, so the position must be loaded first.
        load_position(c.position);
        EXPECT_EQ(hashmove_is_wrong(c.from, c.to), c.wrong) << c.what;
    }
}

// A promotion is stored with its code in place of the to-square; the test
// judges the pawn's real step.
TEST_F(HistoryTest, PlausibilityOfPromotionCodes) {
    // The code gives the step and its offset the new man: +0 queen, +1 rook, +3 knight. From b7
    // (82) PROMO_DIAG9 leads to 82 + 9 = 91, a8. For Black the step is subtracted, so from g2 (37)
    // it leads to 37 - 9 = 28, h1.
    const struct {
        const char* position;
        int8_t from, to;
        int8_t wrong;
        const char* what;
    } cases[] = {
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, PROMO_STRAIGHT, 0, "b7-b8=Q"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, PROMO_STRAIGHT + 3, 0, "b7-b8=N"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, PROMO_DIAG9, 0, "b7xa8=Q"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, PROMO_DIAG11 + 1, 0, "b7xc8=R"},
        {"rn2k3/1P6/8/8/8/8/8/4K3/w", 82, PROMO_STRAIGHT, 1, "b7-b8=Q onto a knight"},
        {"R3k3/1P6/8/8/8/8/8/4K3/w", 82, PROMO_DIAG9, 1, "b7xa8=Q onto its own rook"},
        {"4k3/8/8/8/8/8/6p1/4K2R/b", 37, PROMO_STRAIGHT, 0, "g2-g1=Q"},
        {"4k3/8/8/8/8/8/6p1/4K2R/b", 37, PROMO_DIAG9, 0, "g2xh1=Q"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, 115, 1, "code 115 stands for no move"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, 120, 1, "code 120 stands for no move"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, 105, 1, "no square and no code"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 82, 125, 1, "beyond the codes"},
        {"r3k3/1P6/8/8/8/8/8/4K3/w", 72, PROMO_STRAIGHT, 1, "no man to promote"},
    };
    for (const auto& c : cases) {
        load_position(c.position);
        EXPECT_EQ(hashmove_is_wrong(c.from, c.to), c.wrong) << c.what;
    }
}

// ---- find_move_index ----------------------------------------------------------

TEST_F(HistoryTest, FindMoveIndexReturnsTheFirstMatch) {
    // 35-55 stands at 1 and again at 3; the lower index must win.
    set_root_list({{62, 43, 0, 0}, {35, 55, 0, 0}, {36, 56, 0, 0}, {35, 55, 0, 0}});
    EXPECT_EQ(find_move_index(35, 55), 1);
    EXPECT_EQ(find_move_index(62, 43), 0);
    EXPECT_EQ(find_move_index(36, 56), 2);
}

TEST_F(HistoryTest, MissingMoveIsReportedAndGivesMinusOne) {
    set_root_list({{35, 55, 0, 0}, {36, 56, 0, 0}});
    int stops = 0;
    // The lookup runs inside the lambda so that its message and its diagnostic stop are caught and
    // counted instead of reaching the console.
    EXPECT_EQ(capture_messages([] { EXPECT_EQ(find_move_index(35, 45), -1); }, &stops),
              "\nLooooooooooop! find-move-index 35 45 \n\n");
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(happens[1], '!');
}

// Entries behind the end marker, and the next row after a full one, are
// left over from other lists.
TEST_F(HistoryTest, FindMoveIndexStaysInsideTheList) {
    set_root_list({{35, 55, 0, 0}});
    move_fr[0][2] = 36;  // stale, beyond the marker at 1
    move_to[0][2] = 56;
    // Both failing lookups below print a report; the capture keeps it out of the test output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(find_move_index(36, 56), -1);

    for (int i = 0; i < MOVE_ROW; i++) {  // a row without end marker
        move_fr[0][i] = 31;
        move_to[0][i] = 41;
    }
    // Only the last slot holds 32-42, so finding it proves that the scan covers the full row.
    move_fr[0][MOVE_ROW - 1] = 32;
    move_to[0][MOVE_ROW - 1] = 42;
    // Row 1 follows row 0 directly in memory, so a scan bounded by the marker alone would run on
    // and find this entry.
    move_fr[1][0] = 33;
    move_to[1][0] = 43;
    EXPECT_EQ(find_move_index(32, 42), MOVE_ROW - 1);
    EXPECT_EQ(find_move_index(33, 43), -1);
    testing::internal::GetCapturedStdout();
}

// ---- mainline -------------------------------------------------------------------

class MainlineTest : public HistoryTest {
protected:
    void SetUp() override {
        // The base setup must come first, because it overwrites the best move with 1.
        HistoryTest::SetUp();
        set_root_list({e2e4, d2d4, g1f3});
        best_move_fr[0] = g1f3.fr;
        best_move_to[0] = g1f3.to;
        move_pointer[0] = 2;
        best_score[0] = 35;
    }

    // Runs mainline and returns what it printed.
    static std::string run_mainline() {
        testing::internal::CaptureStdout();
        mainline();
        return testing::internal::GetCapturedStdout();
    }

    // Value and premat differ in each move, so a column left behind by the exchange is noticed.
    static constexpr RootMove e2e4{35, 55, 10, 1}, d2d4{34, 54, 20, 2}, g1f3{27, 46, 30, 3};
};

TEST_F(MainlineTest, BestMoveGoesToTheHeadAndThePointerToZero) {
    fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    discztrace = 1;
    EXPECT_EQ(run_mainline(), " mainline=");
    rewind(fp);
    char trace[64] = {0};
    // One byte less than the buffer is read, so the zero fill still ends the string.
    fread(trace, 1, sizeof trace - 1, fp);
    fclose(fp);
    // The trace is switched off and the closed file forgotten, so that later calls cannot write to
    // it.
    fp = nullptr;
    discztrace = 0;
    EXPECT_STREQ(trace, " mainline mainlineExit");

    // The best move from index 2 changes places with the head and d2-d4 stays at 1. Shifting the
    // entries down would give g1-f3, e2-e4, d2-d4 instead.
    expect_root_entry(0, g1f3);
    expect_root_entry(1, d2d4);
    expect_root_entry(2, e2e4);
    EXPECT_EQ(move_fr[0][3], END_OF_MOVES);
    EXPECT_EQ(move_pointer[0], 0);
    EXPECT_EQ(best_score[0], 35);
    EXPECT_STREQ(happens, "...................");
}

TEST_F(MainlineTest, PendingChangeKeepsThePointerAndClearsTheFlag) {
    // The flag holds back the pointer reset for one call only; the best move is brought to the
    // head all the same.
    mainline_out_ply_zero = 1;
    run_mainline();
    EXPECT_EQ(move_pointer[0], 2);
    EXPECT_EQ(mainline_out_ply_zero, 0);
    expect_root_entry(0, g1f3);
    run_mainline();  // nothing pending any more
    EXPECT_EQ(move_pointer[0], 0);
}

// A best move the root list does not hold is marked and reported. A move of
// the list is never reported: the table's plausibility test took castling
// and the shatranj alfil's leap for wrong moves.
TEST_F(MainlineTest, BestMoveOutsideTheRootListIsOnlyMarked) {
    best_move_fr[0] = 36;  // f2-f4 is not in the list
    best_move_to[0] = 56;
    std::string text = run_mainline();
    EXPECT_NE(text.find("Looooooooooop!"), std::string::npos);
    EXPECT_NE(text.find("wrong mainline-move: 36 56 "), std::string::npos);
    EXPECT_EQ(happens[5], '5');
    EXPECT_EQ(happens[0], 'M');
    expect_root_entry(0, e2e4);
    expect_root_entry(2, g1f3);

    // Marks persist between calls, so the 'M' of the first half would spoil the check of
    // happens[0] below.
    std::memcpy(happens, "...................", sizeof happens);
    // hashmove_is_wrong rejects e1-g1, so this passes only if membership in the list decides.
    set_root_list({e2e4, {25, 27, 40, 4}});  // castling e1-g1
    best_move_fr[0] = 25;
    best_move_to[0] = 27;
    EXPECT_EQ(run_mainline(), " mainline=");
    EXPECT_EQ(happens[0], '.');
    EXPECT_EQ(move_fr[0][0], 25);
    EXPECT_EQ(move_to[0][0], 27);
    // The value 10 belongs to e2-e4, which shows that it took the slot castling left.
    EXPECT_EQ(move_value[0][1], 10);
}

// ---- game history -----------------------------------------------------------------

TEST_F(HistoryTest, HistoryKeepsTheNewest103Positions) {
    // The offsets 1000 and 2000 tell the three key arrays apart: position 5 is stored as 5, 1005
    // and 2005.
    auto record = [](uint32_t n) {
        p[0].id = n;
        p[0].idx = n + 1000;
        p[0].idx2 = n + 2000;
        store_hash_for_3xrepeat();
    };
    record(0);
    EXPECT_EQ(game_pointer, 0);
    // With position 0 this makes 103 entries, indices 0 to 102, and the history is full without
    // having lost any.
    for (uint32_t n = 1; n <= 102; n++) record(n);
    EXPECT_EQ(game_pointer, 102);
    EXPECT_EQ(game_id[0], 0u);
    EXPECT_EQ(game_idx2[102], 2102u);

    // From here each store moves the entries down by one and writes the newest at 102, so the
    // pointer stays put. Position 102 moves from index 102 to 101.
    record(103);  // the oldest goes
    EXPECT_EQ(game_pointer, 102);
    EXPECT_EQ(game_id[0], 1u);
    EXPECT_EQ(game_idx[0], 1001u);
    EXPECT_EQ(game_idx2[0], 2001u);
    EXPECT_EQ(game_id[101], 102u);
    EXPECT_EQ(game_id[102], 103u);
    EXPECT_EQ(game_idx[102], 1103u);
    EXPECT_EQ(game_idx2[102], 2103u);

    // A second overflow shows that the shift repeats: index 0 now holds 104 - 102 = 2.
    record(104);
    EXPECT_EQ(game_pointer, 102);
    EXPECT_EQ(game_id[0], 2u);
    EXPECT_EQ(game_id[101], 103u);
    EXPECT_EQ(game_id[102], 104u);
}

}  // namespace
