// The search: node decisions, score backup and the driver's rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/history.h"
#include "search/make_move.h"
#include "search/search.h"
#include "search_setup.h"
#include "settings/settings.h"

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override { reset_search_modules(); }
    void TearDown() override {
        draw_score = 0;
        if (fp != nullptr) fclose(fp);
        fp = nullptr;
        discztrace = 0;
    }

    // The root of a hand-driven line: keys, start scores and a root list,
    // with the selective zone from `first` and the leaf at `leaf`.
    static void root(const std::string& position, int first = 5, int leaf = 8) {
        load_position(position);
        iteration = 1;
        nulstil();
        initialize_best_score();
        gen_moves_ply_zero();
        first_sel_ply = static_cast<int8_t>(first);
        last_ply = static_cast<int8_t>(leaf);
        qdynamic = it4_qdyn + 16;
    }
    // Makes the move of the current ply's list, as the driver does: the
    // list entry is the move in progress.
    static void play(int8_t from, int8_t to) {
        int i = 0;
        while (move_fr[ply][i] != END_OF_MOVES &&
               !(move_fr[ply][i] == from && move_to[ply][i] == to))
            i++;
        ASSERT_NE(move_fr[ply][i], END_OF_MOVES)
            << int(from) << "-" << int(to) << " at ply " << int(ply);
        move_pointer[ply] = static_cast<int8_t>(i);
        testing::internal::CaptureStdout();
        make_move(from, to, 0);
        testing::internal::GetCapturedStdout();
    }
};

// ---- scores of the walk ---------------------------------------------------------

TEST_F(SearchTest, MateScoresCountThePly) {
    struct Case {
        const char* position;
        int depth;
        const char* move;
        int32_t score;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1/w", 2, "d1d8", 29999},   // mated at ply 1
        {"3r2k1/5ppp/8/8/8/8/5PPP/6K1/b", 2, "d8d1", -29999},  // the mirror for Black
        {"k7/8/1K1P4/8/8/8/8/8/w", 3, "d6d7", 29997},          // d7, Kb8, d8=Q mate
        {"Q7/8/8/8/4B3/2K5/b7/k7/w", 3, "e4b1", 29997},
    };
    for (const Case& c : cases) {
        SetUp();
        search_position(c.position, c.depth);
        EXPECT_EQ(best_root_move(), c.move) << c.position;
        EXPECT_EQ(best_score[0], c.score) << c.position;
    }
}

TEST_F(SearchTest, SolvesTestPositionsAtTheDefaultDepth) {
    const char* positions[] = {
        "Q7/8/8/8/4B3/2K5/b7/k7/w  Be4-b1!",
        "1R6/2p5/p1K5/k7/8/1P6/2P5/8/w Rb8-b6!",
        "k7/8/1K1P4/8/8/8/8/8/w d6-d7!",
        "k7/8/1K6/3P4/8/8/8/8/w d5-d6!",
        "3B1rk1/1B2bNpp/1pP2p2/pp5n/5n1r/RQP3Pq/R4P1P/6K1/w Nf7-h6+!",
    };
    for (const char* position : positions) {
        SetUp();
        ASSERT_EQ(last_iteration, 7);
        ASSERT_EQ(ant_sel_ply, 3);
        search_position(position, last_iteration);
        ASSERT_NE(solution_to, 0) << position;
        EXPECT_EQ(best_move_fr[0], solution_fr) << position;
        EXPECT_EQ(best_move_to[0], solution_to) << position;
        EXPECT_GT(best_score[0], 29900) << position;  // each is a mate
    }
}

TEST_F(SearchTest, StalemateScoresTheDrawScore) {
    // Qc5-b6 stalemates at once; with a draw worth more than the win in
    // sight the search steers for a stalemate, scored as the draw score.
    draw_score = 5000;
    search_position("k7/8/8/2Q5/8/8/8/7K/w", 2);
    EXPECT_EQ(best_score[0], 5000) << best_root_move();
    EXPECT_GT(tv_pat, 0);
}

TEST_F(SearchTest, StalematedRootHasNoMoveToPlay) {
    // a7, b7 and b8 are attacked: the king moves the ordering pass refuses
    // leave the root list, so no stale move can be played.
    search_position("k7/8/1Q6/8/8/8/8/7K/b", 3);
    EXPECT_EQ(move_fr[0][0], END_OF_MOVES);
    EXPECT_EQ(iteration, last_iteration + 1);
    EXPECT_EQ(best_move_fr[0], 1);
}

TEST_F(SearchTest, CastlingThroughAttackIsNoRootMove) {
    // f1 is attacked: e1-g1 never enters the list, also in the first search.
    search_position("4k3/8/8/8/8/6p1/5r2/4K2R/w", 1);
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++)
        EXPECT_FALSE(move_fr[0][i] == 25 && move_to[0][i] == 27);
}

TEST_F(SearchTest, IllegalRootMovesLeaveTheList) {
    // The e2 knight is pinned against the king.
    search_position("4r2k/8/8/8/8/8/4N3/4K3/w", 3);
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++) EXPECT_NE(move_fr[0][i], 35) << i;
    EXPECT_NE(best_move_fr[0], 35);
}

TEST_F(SearchTest, RootBestMoveOfAnEarlierSearchIsNotReused) {
    search_position("6k1/5ppp/8/8/8/8/5PPP/3R2K1/w", 2);
    ASSERT_EQ(best_root_move(), "d1d8");
    // A new position where d1-d8 does not exist: the result is its own.
    search_position("6k1/5ppp/8/8/8/8/5PPP/R5K1/w", 2);
    EXPECT_EQ(best_root_move(), "a1a8");
}

// ---- node decisions ---------------------------------------------------------------

TEST_F(SearchTest, FiftyMovesDrawOnlyForLegalMovesAndNotOverAMate) {
    // With the count at 99 a quiet king move draws at once.
    root("4r3/8/8/8/8/7k/4N3/4K3/w");
    p[0].fifty_count = 99;
    play(25, 24);
    EXPECT_EQ(make_move_status, 3);
    EXPECT_EQ(best_score[1], draw_score);
    undo_move();
    // The pinned knight's check is illegal, not a draw.
    play(35, 56);
    EXPECT_EQ(make2_move_status, 1);
    EXPECT_NE(make_move_status, 3);
    undo_move();
    // A mate on the hundredth half-move is a mate.
    SetUp();
    strlcpy(xxx, "6k1/5ppp/8/8/8/8/5PPP/3R2K1/w");
    ASSERT_TRUE(make_array_ply_zero());
    p[0].fifty_count = 99;
    testing::internal::CaptureStdout();
    last_iteration = 2;
    computer_and_display();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(best_root_move(), "d1d8");
    EXPECT_EQ(best_score[0], 29999);
}

TEST_F(SearchTest, FiftyMovesDrawAlsoAfterACheck) {
    // Every move draws; Qh7+ gives the queen away but the reply is a draw.
    strlcpy(xxx, "7k/8/8/8/8/8/8/KQR5/w");
    ASSERT_TRUE(make_array_ply_zero());
    p[0].fifty_count = 99;
    testing::internal::CaptureStdout();
    last_iteration = 4;
    computer_and_display();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(best_score[0], draw_score);
}

TEST_F(SearchTest, BareKingInFrontOfThePawnIsADraw) {
    root("8/8/8/3k4/3P4/8/8/4K3/w");
    play(25, 24);
    EXPECT_EQ(make_move_status, 3);
    EXPECT_EQ(best_score[1], draw_score);
    // On the eighth rank the king in front is no draw by this rule.
    SetUp();
    root("3k4/3P4/8/8/8/8/8/4K3/w");
    play(25, 24);
    EXPECT_NE(make_move_status, 3);
}

TEST_F(SearchTest, RepetitionThroughTheLineAndTheGameHistory) {
    // Four plies that bring back the root position.
    root("6k1/8/8/8/8/8/8/R5K1/w");
    play(27, 28);
    play(97, 98);
    play(28, 27);
    EXPECT_NE(make_move_status, 3);
    play(98, 97);
    EXPECT_EQ(make_move_status, 3);
    EXPECT_EQ(best_score[4], draw_score);
    EXPECT_EQ(tv_repeat, 1);

    // The position after Kg1-h1 stood in the game three plies before the
    // root: the move repeats it.
    SetUp();
    root("6k1/8/8/8/8/8/8/R5K1/w");
    play(27, 28);
    const PlyRecord after = p[1];
    undo_move();
    p[0].fifty_count = 10;
    game_pointer = 5;
    game_id[2] = after.id;
    game_idx[2] = after.idx;
    game_idx2[2] = after.idx2;
    play(27, 28);
    EXPECT_EQ(make_move_status, 3);
    EXPECT_EQ(best_score[1], draw_score);
    undo_move();
    // with a count below 4 nothing is looked for
    p[0].fifty_count = 0;
    play(27, 28);
    EXPECT_NE(make_move_status, 3);
}

TEST_F(SearchTest, StandPatCutsAtEqualValues) {
    // Black moves at the root into a quiet position evaluated at ply 1.
    const char* position = "6k1/5ppp/8/8/8/8/5PPP/6K1/b";
    root(position, 1, 4);
    play(97, 98);
    ASSERT_EQ(is_this_a_sel_ply[1], 1);
    const int32_t v = mms[1];
    undo_move();

    for (int32_t bound : {v, v + 1}) {
        SetUp();
        root(position, 1, 4);
        best_score[0] = bound;  // what Black has secured at the root
        play(97, 98);
        EXPECT_EQ(make_move_status, bound == v ? 2 : 0) << bound;
        undo_move();
    }
}

TEST_F(SearchTest, MateDistanceHorizonShortensTheLine) {
    // (the full-width zone ends at ply 2, so no reduction moves the plies)
    root("6k1/5ppp/8/8/8/8/5PPP/3R2K1/w", 2, 10);
    best_score[0] = 29997;  // a mate at ply 3 is secured for White
    play(27, 28);
    EXPECT_EQ(last_ply, 10);
    play(97, 98);
    EXPECT_EQ(last_ply, 4);
    EXPECT_EQ(gem_last_ply[2], 4);
}

// ---- the driver ----------------------------------------------------------------------

TEST_F(SearchTest, NarrowWindowGivesUpNodeAndParent) {
    // Every give-up in a traced search obeys the 5-point window.
    fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    discztrace = 12;
    search_position("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R/b", 3);
    rewind(fp);
    std::string trace;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0) trace.append(buffer, n);
    int seen = 0;
    for (size_t at = trace.find(" ScAgree2="); at != std::string::npos;
         at = trace.find(" ScAgree2=", at + 1)) {
        int a = 0, b = 0;
        ASSERT_EQ(sscanf(trace.c_str() + at, " ScAgree2=%d,%d", &a, &b), 2);
        EXPECT_LE(std::abs(a - b), 5);
        seen++;
    }
    EXPECT_GT(seen, 0);
}

TEST_F(SearchTest, OddSettingsStillEndTheSearch) {
    // A selective depth beyond the ply rows keeps the leaf within them.
    ant_sel_ply = 44;
    search_position("8/8/4k3/8/8/3K4/4P3/8/w", 1);
    EXPECT_LE(gem_last_ply[0], 48);
    EXPECT_NE(best_move_fr[0], 1);

    // An extension threshold of 0 never used the credit up: the extensions
    // stop at the last leaf ply.
    SetUp();
    root("8/8/4k3/8/8/3K4/4P3/8/w", 5, 8);
    qdynamic = 0;
    play(35, 45);
    EXPECT_EQ(last_ply, 48);
    undo_move();
}

TEST_F(SearchTest, TypedSKeyStopsTheSearchFromIterationThree) {
    const int saved_stdin = dup(STDIN_FILENO);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    reset_input();
    ASSERT_EQ(write(fds[1], "s\n", 2), 2);
    search_position("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R/b", 7);
    EXPECT_EQ(keyboard_stop, 1);
    EXPECT_EQ(iteration, 4);  // iteration 3 was begun and ended at its first root move
    EXPECT_EQ(best_score[0], most_recent_best_score);
    EXPECT_NE(best_move_fr[0], 1);
    EXPECT_EQ(bioskey(), 0);  // the key was taken
    close(fds[1]);
    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
    reset_input();
}

TEST_F(SearchTest, LimitBeforeAnyRootScorePlaysTheFirstRootMove) {
    // Without iterations the first root move is searched to the full depth
    // at once; a limit reached before it has its score must still leave a
    // move to play (and end the search there).
    iterativ = 0;
    search_node_limit = 1000;
    search_position("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R/w", 7);
    EXPECT_LT(tv_nodes, 1000 + 100);
    EXPECT_EQ(best_move_fr[0], move_fr[0][0]);
    EXPECT_EQ(best_move_to[0], move_to[0][0]);
    EXPECT_EQ(best_score[0], 0);
}

TEST_F(SearchTest, RootWhereTheKingCanBeTakenHasNoMove) {
    // Black to move can take the white king: searching it would take a
    // king off the board; the position has no move, like a mate.
    search_position("1k6/8/1Kr5/8/8/8/8/8/b", 3);
    EXPECT_EQ(move_fr[0][0], END_OF_MOVES);
    EXPECT_EQ(make2_move_status, 0);
}

// Grid chess, found by the soak: White is mated, but the root list holds
// Kf1-g1, which the attack table leaves to the search (the f2 queen takes
// on g1 across a grid line). A search stopped before it refuted the step,
// or a non-iterative one whose next iteration brought it back, played it.
// Whatever stops the search, no move is played.
TEST_F(SearchTest, AStoppedSearchNeverPlaysAKingStepIntoAttack) {
    const char* mated = "r1b1kb1r/pp1p1ppp/4p3/4n3/2P2N2/1Q2P3/PP1n1qPP/R1BR1K2/w";
    for (int32_t iterative : {1, 0}) {
        for (double limit : {1.0, 2.0, 5.0, 20.0, 0.0}) {
            SetUp();
            gridchess_variant = 1;
            testing::internal::CaptureStdout();
            select_variant();
            testing::internal::GetCapturedStdout();
            iterativ = iterative;
            search_node_limit = limit;
            search_position(mated, 3);
            search_node_limit = 0;
            EXPECT_EQ(move_fr[0][0], END_OF_MOVES)
                << "iterative " << iterative << " node limit " << limit << " played "
                << best_root_move();
            reset_variants();
        }
    }
}

TEST_F(SearchTest, ExtinctionInTwoPliesStillLeavesARootMove) {
    // Extinction chess, found by the soak: the e3 knight forks White's only
    // queen and only bishop, so every move loses a kind at ply 2. Such a
    // loss must score above the root's start score, or no root move becomes
    // the best and the engine has no move to play.
    extinct_variant = 1;
    testing::internal::CaptureStdout();
    select_variant();
    testing::internal::GetCapturedStdout();
    search_position("r4rk1/pp3ppp/1bp5/4p3/2b1P2q/1NP1n1NP/PPQ3P1/R2B1R1K/w", 3);
    bool listed = false;
    for (int i = 0; move_fr[0][i] != END_OF_MOVES; i++)
        listed = listed || (move_fr[0][i] == best_move_fr[0] && move_to[0][i] == best_move_to[0]);
    EXPECT_TRUE(listed) << best_root_move();
    EXPECT_LT(best_score[0], -MATE_BOUND);
    EXPECT_GT(best_score[0], start_best_score[0]);
    reset_variants();
}

TEST_F(SearchTest, SearchesTheDefaultIterations) {
    search_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w", 3);
    EXPECT_EQ(iteration, 4);
    EXPECT_EQ(gem_first_sel_ply[0], 3);
    EXPECT_EQ(gem_last_ply[0], 6);
    EXPECT_GT(tv_nodes, 0);
    // only the last iteration with iterativ_search other than 1
    SetUp();
    iterativ = 0;
    search_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w", 3);
    EXPECT_EQ(tv_depth[1], mobilitet[0]);
}

}  // namespace
