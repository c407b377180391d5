// Game flow: committing moves, take-backs and the game record.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/position.h"
#include "engine/game.h"
#include "search/hash.h"
#include "search/make_move.h"
#include "search/search.h"
#include "search_setup.h"

namespace {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_modules();
        search_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w", 1);
        start_game_moves();
    }
};

TEST_F(GameTest, CommittedMoveBecomesTheRootWithItsHistory) {
    play_game_move(35, 55);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(mpc, 1);
    EXPECT_EQ(wh_bl, -1);
    EXPECT_EQ(sq[55], PAWN);
    EXPECT_EQ(p[0].ep_square, 0);  // no black pawn beside e4
    EXPECT_EQ(game_pointer, 1);
    EXPECT_EQ(game_id[1], p[0].id);
    EXPECT_EQ(happens[2], '.');  // the carried keys were right
}

TEST_F(GameTest, WrongKeysAreRepairedAndMarked) {
    ply = 0;
    ply_1 = -1;
    make_move(35, 55, 1);
    p[1].id ^= 0x5a5a;  // a key that went wrong on the way
    const uint32_t wrong = p[1].id;
    make_real_move();
    EXPECT_EQ(happens[2], '2');
    EXPECT_NE(p[0].id, wrong);
    wh_bl = static_cast<int8_t>(-wh_bl);
    calculate_hashkey();
    wh_bl = static_cast<int8_t>(-wh_bl);
    EXPECT_EQ(p[0].id, uli_id);
    EXPECT_EQ(game_id[game_pointer], p[0].id);  // the history holds the repaired key
}

TEST_F(GameTest, TakeBackReplaysTheGame) {
    play_game_move(35, 55);
    const PlyRecord after_e4 = p[0];
    play_game_move(85, 65);
    EXPECT_TRUE(take_back(1));
    EXPECT_EQ(game_moves, 1);
    EXPECT_EQ(sq[85], -PAWN);
    EXPECT_EQ(sq[55], PAWN);
    EXPECT_EQ(wh_bl, -1);
    EXPECT_EQ(intern, 1);  // between searches: the side to move negated
    EXPECT_EQ(p[0].id, after_e4.id);
    EXPECT_EQ(mpc, 1);
    EXPECT_TRUE(take_back(1));
    EXPECT_EQ(sq[35], PAWN);
    EXPECT_EQ(wh_bl, 1);
    EXPECT_FALSE(take_back(1));  // nothing left to take back
}

// A game longer than the record is followed move by move: the board stays
// the game's, the engine says once that take-backs end there, and refuses
// them from then on rather than replay a part of the game.
TEST_F(GameTest, AGameLongerThanTheRecordIsFollowedAndTakeBacksRefused) {
    const int8_t knights[4][2] = {{square_of(7, 1), square_of(6, 3)},
                                  {square_of(7, 8), square_of(6, 6)},
                                  {square_of(6, 3), square_of(7, 1)},
                                  {square_of(6, 6), square_of(7, 8)}};
    testing::internal::CaptureStdout();
    for (int k = 0; k < GAME_MOVES; k++) play_game_move(knights[k % 4][0], knights[k % 4][1]);
    EXPECT_TRUE(take_back(1));  // still within the record
    for (int k = GAME_MOVES - 1; k < GAME_MOVES + 8; k++)
        play_game_move(knights[k % 4][0], knights[k % 4][1]);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mpc, GAME_MOVES + 8);
    EXPECT_EQ(game_moves_dropped, 8);
    // every move was made: the knights are home, White to move
    EXPECT_EQ(sq[square_of(7, 1)], KNIGHT);
    EXPECT_EQ(sq[square_of(7, 8)], -KNIGHT);
    EXPECT_EQ(wh_bl, 1);
    EXPECT_FALSE(take_back(1));
    EXPECT_FALSE(replay_game());
    EXPECT_EQ(mpc, GAME_MOVES + 8);  // nothing was replayed
    const std::string note = "no take-back from here on";
    ASSERT_NE(said.find(note), std::string::npos) << said.substr(0, 300);
    EXPECT_EQ(said.find(note, said.find(note) + 1), std::string::npos);
    start_game_moves();  // a new position has the whole record again
    EXPECT_EQ(game_moves_dropped, 0);
}

}  // namespace
