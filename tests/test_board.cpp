// Piece-list operations and the board's invariants.
#include <gtest/gtest.h>

#include <vector>

#include "diagnostic_stop.h"
#include "board/board.h"

namespace {

// Checks the piece lists, which hold the squares of the men by man code, and the board array those
// squares index. Lists and board are globals, so the fixture resets them before each test. The
// tests add, change or delete squares by code, then read the raw arrays: squares from element 0, a
// 0 behind the last one, and the count and the code in elements of their own.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { reset_board(); }

    // Stops at the terminating 0 and ignores PILI_COUNT, so the tests check the count separately.
    static std::vector<int> entries(const int8_t* list) {
        std::vector<int> out;
        for (int i = 0; list[i] != 0; i++) out.push_back(list[i]);
        return out;
    }
};

TEST_F(BoardTest, ResetGivesBorderAndEmptySquares) {
    for (int s = 0; s < 120; s++) {
        // Ten numbers make a rank: 21 is a1, 28 is h1, 31 is a2. The columns 0 and 9, such as 29
        // and 30, are border between two ranks.
        bool board = s >= 21 && s <= 98 && s % 10 != 0 && s % 10 != 9;
        EXPECT_EQ(sq[s], board ? EMPTY : BORDER) << s;
    }
    EXPECT_EQ(piliwq[PILI_CODE], 6);
    EXPECT_EQ(pilibp[PILI_CODE], -2);
}

TEST_F(BoardTest, ManTestFollowsTheCodeArithmetic) {
    for (int code = -7; code <= 7; code++)
        EXPECT_EQ(is_man(static_cast<int8_t>(code)), code > 1 || code < -1) << code;
}

TEST_F(BoardTest, AddSelectsListByCode) {
    const struct {
        int8_t code;
        int8_t* list;
    } cases[] = {{2, piliwp},  {3, piliwn},  {4, piliwb},  {5, piliwr},  {6, piliwq},
                 {-2, pilibp}, {-3, pilibn}, {-4, pilibb}, {-5, pilibr}, {-6, pilibq}};
    for (const auto& c : cases) {
        // The same square goes in under ten codes. An add to a wrong list would leave its own list
        // empty or raise another's count to 2.
        add_pili(44, c.code);
        EXPECT_EQ(c.list[0], 44) << int(c.code);
        EXPECT_EQ(c.list[PILI_COUNT], 1) << int(c.code);
    }
}

// Codes of no list (kings, empty, border, anything else) fall to the queens'
// list of the colour the sign names, codes above 1 to White's.
TEST_F(BoardTest, CodesWithoutAListGiveTheQueensList) {
    for (int code : {7, 8, 100, 127})
        EXPECT_EQ(pili_for(static_cast<int8_t>(code)), piliwq) << code;
    for (int code : {1, 0, -1, -7, -8, -100, -128})
        EXPECT_EQ(pili_for(static_cast<int8_t>(code)), pilibq) << code;
    for (int code : {2, 3, 4, 5, 6, -2, -3, -4, -5, -6})
        EXPECT_EQ(pili_for(static_cast<int8_t>(code))[PILI_CODE], code);
}

TEST_F(BoardTest, DeleteMovesLastEntryIntoTheGap) {
    for (int8_t s : {22, 43, 27}) add_pili(s, KNIGHT);  // b1, c3, g1
    // 43 stands at element 1, so the last entry, 27, moves there and element 2 becomes the new
    // terminator.
    delete_pili(43, KNIGHT);
    EXPECT_EQ(entries(piliwn), (std::vector<int>{22, 27}));
    EXPECT_EQ(piliwn[PILI_COUNT], 2);
    EXPECT_EQ(piliwn[2], 0);
}

TEST_F(BoardTest, DeleteOfLastEntryLeavesOthersInPlace) {
    for (int8_t s : {22, 43, 27}) add_pili(s, KNIGHT);
    // Here the gap is the last entry itself, so no other entry may move.
    delete_pili(27, KNIGHT);
    EXPECT_EQ(entries(piliwn), (std::vector<int>{22, 43}));
    EXPECT_EQ(piliwn[PILI_COUNT], 2);
}

TEST_F(BoardTest, DeleteOnlyManThenAddStartsAtElementZero) {
    add_pili(95, -QUEEN);
    delete_pili(95, -QUEEN);
    EXPECT_EQ(pilibq[0], 0);
    EXPECT_EQ(pilibq[PILI_COUNT], 0);
    add_pili(31, -QUEEN);
    EXPECT_EQ(pilibq[0], 31);
    EXPECT_EQ(pilibq[PILI_COUNT], 1);
}

TEST_F(BoardTest, FullListKeepsTerminator) {
    // 31 to 40 serve only as ten distinct numbers. They fill elements 0 to 9, and element 10 must
    // stay 0 or a reader would run on.
    for (int8_t s = 31; s < 41; s++) add_pili(s, QUEEN);
    EXPECT_EQ(piliwq[PILI_COUNT], 10);
    EXPECT_EQ(piliwq[10], 0);
    EXPECT_EQ(entries(piliwq).size(), 10u);
}

TEST_F(BoardTest, ChangeRewritesEntryInPlace) {
    for (int8_t s : {81, 82, 83}) add_pili(s, -PAWN);
    change_pili(82, 72, -PAWN);
    EXPECT_EQ(entries(pilibp), (std::vector<int>{81, 72, 83}));
}

TEST_F(BoardTest, ChangeOfKingTouchesOnlyKingSquare) {
    // A king's code leads to the queens' list, so a king change that searched a list would find
    // this 25 and rewrite it to 26.
    add_pili(25, QUEEN);
    change_pili(25, 26, KING);
    change_pili(95, 94, -KING);
    EXPECT_EQ(sqwk, 26);
    EXPECT_EQ(sqbk, 94);
    EXPECT_EQ(piliwq[0], 25);
}

TEST_F(BoardTest, CastleChangeMovesTheRookEntry) {
    add_pili(H1, ROOK);
    change_castle_pili(H1, 26, ROOK);
    EXPECT_EQ(piliwr[0], 26);
    change_castle_pili(26, H1, ROOK);
    EXPECT_EQ(piliwr[0], H1);
}

// A square missing from its list is reported and changes no list. The
// square stands in every other list, so a search running past the end of its
// own list would meet it in whichever list lies next.
TEST_F(BoardTest, SquareMissingFromItsListChangesNoList) {
    int8_t* lists[10] = {piliwp, piliwn, piliwb, piliwr, piliwq,
                         pilibp, pilibn, pilibb, pilibr, pilibq};
    for (int8_t* list : lists) {
        add_pili(61, list[PILI_CODE]);
        // Only the white rooks' list lacks 44; its 61 keeps it from being empty.
        if (list != piliwr) add_pili(44, list[PILI_CODE]);
    }
    std::vector<std::vector<int8_t>> before;
    // Copies the whole array, so a changed count, code or terminator shows as well.
    for (const int8_t* list : lists) before.emplace_back(list, list + PILI_SIZE);

    const struct {
        void (*operation)();
        const char* what;
    } cases[] = {
        {[] { delete_pili(44, ROOK); }, "delete"},
        {[] { change_pili(44, 45, ROOK); }, "change"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a 'P' left by the delete cannot pass for the change.
        happens[6] = '.';
        int stops = 0;
        EXPECT_EQ(capture_messages(c.operation, &stops), " pili-error: square 44 not in list of 5")
            << c.what;
        EXPECT_EQ(stops, 1) << c.what;
        EXPECT_EQ(happens[6], 'P') << c.what;
        for (int k = 0; k < 10; k++)
            EXPECT_EQ(std::vector<int8_t>(lists[k], lists[k] + PILI_SIZE), before[k])
                << c.what << " list " << int(lists[k][PILI_CODE]);
    }
}

}  // namespace
