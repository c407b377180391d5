// The clocks: charging time, the levels, the allotment, the time tests with
// their hard stop, the percentage cache, the texts and the PC speed test.
// "Time used" is faked by moving timemovestart back; nothing sleeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "eval/patterns.h"
#include "eval_position.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w";
// Both black knights out: six men left on Black's back rank.
const char* const kKnightsOut = "r1bqkb1r/pppppppp/2n2n2/8/8/5N2/PPPPPPPP/RNBQKB1R/w";
// Black's queen gone: material phase 8.
const char* const kQueenDown = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w";
// No queens, but more than 2000 of material besides the kings.
const char* const kQueenless = "r1b1kb1r/pppppppp/8/8/8/8/PPPPPPPP/R1B1KB1R/w";
// No queens and 800 of material.
const char* const kPawnEnding = "4k3/pppp4/8/8/8/8/PPPP4/4K3/w";

std::string read_back(FILE* f) {
    std::string s;
    rewind(f);
    for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_eval_modules();
        reset_search();
        reset_clock();
        two_kings = 2 * men_value[KING];
        load(kStart);
        // a search in progress at ply 1 with a score and an ordinary root move
        check_time_at_nodes = 10000;
        tv_nodes = 20000;
        most_recent_best_score = 20;
        easymove_factor = 0.5;  // x = 0.1: stop past 82 %, 28 % at the first move
        move_pointer[0] = 3;
        ply = 1;
    }
    void TearDown() override {
        if (fp != nullptr) fclose(fp);
        if (gi != nullptr) fclose(gi);
        if (pgn != nullptr) fclose(pgn);
        fp = gi = pgn = nullptr;
        save_games = 0;
    }

    static void load(const char* position) {
        load_position(position);
        mpc = 0;
    }
    // `used_cs` into the search, with nodes made since the last percentage.
    static void clock_at(double used_cs) {
        tv_nodes += 1000;
        timemovestart = henttid() - used_cs;
    }
    // A level with a hard limit far away, so that only the percentage rules
    // decide; `allotted` seconds are allotted (p = used / allotted, about).
    static void far_hard_limit(double allotted) {
        seconds_per_move = 100;
        secprmove = allotted;
        max_time = 100000;
    }
};

// ---- the allotment -----------------------------------------------------------

struct AllotmentCase {
    const char* what;
    const char* position;
    int32_t st, game_in, moves_in, base, inc, clock_cs, half_moves;
    bool first_search;
    double base_seconds;  // spm1
    double allotted;      // secprmove at the end
    int32_t moves_left;
    double time_left;
};

const AllotmentCase allotment_cases[] = {
    {"st 10, back rank 6, first search", kKnightsOut, 10, 0, 0, 0, 0, 0, 0, true, 10, 25.5, 0, 0},
    {"st 10, back rank 6, later search", kKnightsOut, 10, 0, 0, 0, 0, 0, 0, false, 10, 17, 0, 0},
    {"st 10, back rank 8: times 6/12", kStart, 10, 0, 0, 0, 0, 0, 0, false, 10, 8.5, 0, 0},
    {"level 40 5 0, time 30000, 20 half-moves played", kStart, 0, 0, 40, 0, 0, 30000, 20, false,
     9.375, 9.375 * 6 / 12 * 17 / 10, 32, 300},
    {"level 0 5 0, time 30000, full material", kKnightsOut, 0, 5, 0, 0, 0, 30000, 0, false,
     300.0 / 34, 300.0 / 34 * 17 / 10, 34, 300},
    {"level 0 2 12, time 12000, phase 10", kKnightsOut, 0, 0, 0, 2, 12, 12000, 0, false, 528.0 / 34,
     528.0 / 34 * 17 / 10, 34, 528},
    {"level 0 2 12, time 12000, phase 8", kQueenDown, 0, 0, 0, 2, 12, 12000, 0, false, 456.0 / 28,
     456.0 / 28 * 7 / 12 * 17 / 10, 28, 456},
    {"increment level, clock not above 3 increments + 9 s", kKnightsOut, 0, 0, 0, 1, 12, 4500, 0,
     false, 45.0 / 4, 45.0 / 4 * 17 / 10, 4, 45},
    {"0.05 s becomes 0.1", kStart, 0, 0, 38, 0, 0, 200, 0, false, 0.05, 0.1, 40, 2},
    {"exactly 0.1 s stays", kStart, 0, 0, 38, 0, 0, 400, 0, false, 0.1, 0.1, 40, 4},
    {"0.1 s with the first-move bonus", kStart, 0, 0, 38, 0, 0, 200, 0, true, 0.05, 0.15, 40, 2},
};

TEST_F(ClockTest, AllotmentCases) {
    for (const auto& c : allotment_cases) {
        SCOPED_TRACE(c.what);
        reset_clock();
        load(c.position);
        mpc = c.half_moves;
        seconds_per_move = c.st;
        secprmove = c.st;
        gameinxmin = c.game_in;
        moves_inxmin = c.moves_in;
        Fischerstartmin = c.base;
        Fischersecmove = c.inc;
        max_time = c.clock_cs;
        more_time_first_move = c.first_search ? 0 : 1;
        last_iteration = 7;
        check_search = 1;

        time_allotment();
        EXPECT_DOUBLE_EQ(spm1, c.base_seconds);
        EXPECT_DOUBLE_EQ(secprmove, c.allotted);
        EXPECT_DOUBLE_EQ(spm4, secprmove);
        EXPECT_EQ(moves_left, c.moves_left);
        EXPECT_DOUBLE_EQ(time_left, c.time_left);
        EXPECT_EQ(more_time_first_move, 1);
        EXPECT_EQ(last_iteration, 48);  // the clock, not the depth, ends the search
        EXPECT_EQ(check_search, 0);
    }
}

TEST_F(ClockTest, GameInXMovesLeftAndLimitsFollowTheMaterial) {
    // moves left by the material phase: 0..11 tenths of the start material
    const int32_t expected[] = {20, 24, 28, 32, 40, 40, 34, 28, 28, 28, 34, 34};
    gameinxmin = 5;
    max_time = 30000;
    for (int32_t n = 0; n <= 11; n++) {
        w_materiel[0] = two_kings + n * (startmateriel / 10);
        b_materiel[0] = 0;
        more_time_first_move = 1;
        time_allotment();
        EXPECT_EQ(zq5, n);
        EXPECT_EQ(moves_left, expected[n]) << "phase " << n;
        EXPECT_DOUBLE_EQ(spm1, 300.0 / expected[n]) << "phase " << n;
    }
    EXPECT_DOUBLE_EQ(gameinxlimit1, 12);
    EXPECT_DOUBLE_EQ(gameinxlimit2, 6);
    gameinxmin = 1;  // 60/25 and 60/50 are raised to their floors
    time_allotment();
    EXPECT_DOUBLE_EQ(gameinxlimit1, 4);
    EXPECT_DOUBLE_EQ(gameinxlimit2, 2);
}

TEST_F(ClockTest, AllotmentStagesAndWhatItLeavesAlone) {
    // back rank 7 and adjust_time 50 under "st"
    load("r1bqkbnr/pppppppp/2n5/8/8/8/PPPPPPPP/RNBQKBNR/w");
    ASSERT_EQ(count_black_8_row(), 7);
    seconds_per_move = 12;
    time_adjust = 50;
    more_time_first_move = 1;
    time_allotment();
    EXPECT_DOUBLE_EQ(spm1, 12);
    EXPECT_DOUBLE_EQ(spm2, 7);
    EXPECT_DOUBLE_EQ(spm3, 3.5);
    EXPECT_DOUBLE_EQ(secprmove, 5.95);
    EXPECT_EQ(zq1, w_materiel[0]);
    EXPECT_EQ(zq2, b_materiel[0]);
    EXPECT_EQ(zq3, two_kings);
    EXPECT_EQ(zq4, 8120);
    EXPECT_EQ(zq5, 10);

    // the table off: no bonus, and it stays for the game's next search
    time_adjust = 100;
    more_time_first_move = 0;
    swhash = 0;
    time_allotment();
    EXPECT_DOUBLE_EQ(secprmove, 12 * 7.0 / 12 * 17 / 10);
    EXPECT_EQ(more_time_first_move, 0);

    // only negative values: the current allotment gets margin and bonus
    reset_clock();
    swhash = 1;
    seconds_per_move = -3;
    secprmove = 2;
    time_allotment();
    EXPECT_DOUBLE_EQ(secprmove, 2 * 1.7 * 1.5);
    EXPECT_EQ(last_iteration, 48);

    // no level, or a mate level: nothing is allotted
    for (int32_t mate : {0, 3}) {
        reset_clock();
        mateinx = mate;
        secprmove = 0;
        last_iteration = 7;
        check_search = 1;
        time_allotment();
        EXPECT_EQ(secprmove, 0) << "mateinx " << mate;
        EXPECT_EQ(last_iteration, 7);
        EXPECT_EQ(check_search, 1);
        EXPECT_EQ(more_time_first_move, 0);
    }
    gameinxmin = 5;  // a mate level wins over any other
    mateinx = 3;
    time_allotment();
    EXPECT_EQ(secprmove, 0);
}

TEST_F(ClockTest, ClearLevelsClearsEveryLevelButNotTheClock) {
    seconds_per_move = gameinxmin = moves_inxmin = min_forxmoves = 4;
    Fischerstartmin = Fischersecmove = mateinx = 4;
    secprmove = 4;
    max_time = 12345;
    clear_levels();
    for (int32_t level : {seconds_per_move, gameinxmin, moves_inxmin, min_forxmoves,
                          Fischerstartmin, Fischersecmove, mateinx})
        EXPECT_EQ(level, 0);
    EXPECT_EQ(secprmove, 0);
    EXPECT_EQ(max_time, 12345);
    last_iteration = 7;
    time_allotment();  // fixed depth again
    EXPECT_EQ(secprmove, 0);
    EXPECT_EQ(last_iteration, 7);
}

// ---- charging time ------------------------------------------------------------

TEST_F(ClockTest, AddMovetimeChargesTheSideAndGuessesImplausibleIntervals) {
    struct Case {
        int8_t side;
        double cs;
        double white, black;
        bool marked;
    } cases[] = {
        {1, 250, 2.5, 0, false},   {-1, 250, 0, 2.5, false},    {0, 250, 0, 2.5, false},
        {1, -1, -0.01, 0, false},  {1, 360000, 3600, 0, false}, {1, -5, 30, 0, true},
        {-1, 360001, 0, 30, true},
    };
    for (const auto& c : cases) {
        reset_clock();
        happens[3] = '.';
        intern = c.side;
        add_movetime(c.cs);
        EXPECT_DOUBLE_EQ(wtid, c.white) << c.cs << " cs for side " << int(c.side);
        EXPECT_DOUBLE_EQ(btid, c.black) << c.cs << " cs for side " << int(c.side);
        EXPECT_EQ(happens[3], c.marked ? '3' : '.') << c.cs;
    }
}

TEST_F(ClockTest, ImplausibleIntervalIsNotedInTheOpenGameRecord) {
    pgn = tmpfile();
    ASSERT_NE(pgn, nullptr);
    intern = 1;
    save_games = 0;
    add_movetime(-5);
    EXPECT_EQ(read_back(pgn), "");
    save_games = 1;
    add_movetime(-5);
    add_movetime(100);
    EXPECT_EQ(read_back(pgn), " {midnight-30!?} ");
    EXPECT_DOUBLE_EQ(wtid, 61);
}

// ---- texts --------------------------------------------------------------------

TEST_F(ClockTest, P99Texts) {
    wtid = 1.5;
    btid = 30;
    happens[3] = '3';
    p99_seconds_used();
    EXPECT_EQ(std::string(p99), "\ntime: white:  1.50 black: 30.00 " + std::string(happens));

    const std::regex secs("\n {4}3\\.(0[5-9]|[1-4][0-9]) sec\\. {3}");
    timemovestart = henttid() - 305;
    p99_secsofar();
    EXPECT_TRUE(std::regex_match(p99, secs)) << p99;

    fp = tmpfile();
    gi = tmpfile();
    writesecsofar();
    EXPECT_TRUE(std::regex_match(read_back(fp), secs)) << read_back(fp);
    EXPECT_EQ(read_back(gi), "");
    writesecsofar_gi();
    EXPECT_TRUE(std::regex_match(read_back(gi), secs)) << read_back(gi);
    fclose(fp);
    fclose(gi);
    fp = gi = nullptr;
    writesecsofar();  // no file open: nothing written, no fault
    writesecsofar_gi();
}

// ---- the percentage -----------------------------------------------------------

TEST_F(ClockTest, PercentageIsReadAfreshOnlyWhenTheNodeCountGrew) {
    secprmove = 9.99;  // p = used cs / 10
    clock_at(305);
    EXPECT_EQ(timepctmovesofar(), 30);
    timemovestart -= 400;  // the clock runs on, the node count does not
    EXPECT_EQ(timepctmovesofar(), 30);
    tv_nodes += 1;
    EXPECT_EQ(timepctmovesofar(), 70);
    EXPECT_EQ(pctmsf, 70);
}

TEST_F(ClockTest, EachSearchStartsItsPercentageAfresh) {
    // the last search ended at 90 % after many nodes; this one has just
    // begun and zeroed its node count
    secprmove = 9.99;
    tv_nodes = 5e6;
    clock_at(905);
    ASSERT_EQ(timepctmovesofar(), 90);
    gameinxmin = 5;
    max_time = 30000;
    time_allotment();
    tv_nodes = 0;
    secprmove = 9.99;
    timemovestart = henttid() - 305;
    EXPECT_EQ(timepctmovesofar(), 30);
}

// ---- the root test ------------------------------------------------------------

TEST_F(ClockTest, RootTestRules) {
    struct Case {
        const char* what;
        const char* position;
        int8_t iteration;
        int32_t clock_cs;
        double used_cs;
        int8_t root_move;
        int32_t extended;
        double easy;
        int expected;
    } cases[] = {
        {"iteration 2: never", kStart, 2, 100000, 900, 3, 0, 0.5, 0},
        {"iteration 3, clock above 299: no", kStart, 3, 100000, 900, 3, 0, 0.5, 0},
        {"iteration 3, clock 299", kStart, 3, 299, 900, 3, 0, 0.5, 1},
        {"iteration 4 with queens", kStart, 4, 100000, 900, 3, 0, 0.5, 1},
        {"iteration 4, no queens, over 2000", kQueenless, 4, 100000, 900, 3, 0, 0.5, 1},
        {"iteration 4, pawn ending: as iteration 3", kPawnEnding, 4, 100000, 900, 3, 0, 0.5, 0},
        {"iteration 4, pawn ending, clock 299", kPawnEnding, 4, 299, 900, 3, 0, 0.5, 1},
        {"iteration 5, 70 %", kStart, 5, 100000, 700, 3, 0, 0.5, 0},
        {"iteration 5, 90 %", kStart, 5, 100000, 900, 3, 0, 0.5, 1},
        {"a clear best move stops at 50 %", kStart, 5, 100000, 600, 3, 0, 2.5, 1},
        {"first root move, 45 %, 35 of it since iteration 1", kStart, 5, 100000, 450, 0, 0, 0.5, 1},
        {"not the first root move: 45 % goes on", kStart, 5, 100000, 450, 3, 0, 0.5, 0},
        {"extended: on up to 150 %", kStart, 5, 100000, 1400, 3, 1, 0.5, 0},
        {"extended: stop past 150 %", kStart, 5, 100000, 1600, 3, 1, 0.5, 1},
        {"extended, but clock 99", kStart, 5, 99, 900, 3, 1, 0.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.position);
        ply = 0;
        far_hard_limit(9.99);
        max_time = c.clock_cs;
        iteration = c.iteration;
        move_pointer[0] = c.root_move;
        extended_search_this_iteration = c.extended;
        easymove_factor = c.easy;
        tpct_it_zero = 10;
        clock_at(c.used_cs);
        EXPECT_EQ(root_time_stop(), c.expected);
    }

    // no score yet: the stop is dropped; no allotment: no test
    iteration = 5;
    extended_search_this_iteration = 0;
    for (int32_t score : {30000, -30000}) {
        most_recent_best_score = score;
        clock_at(900);
        EXPECT_EQ(root_time_stop(), 0) << score;
    }
    most_recent_best_score = 20;
    secprmove = 0;
    EXPECT_EQ(root_time_stop(), 0);
}

TEST_F(ClockTest, RootTestGuardsASmallAllotment) {
    // game in x, or an increment of exactly 1 s: by the clock and the time
    // used; any other level: only a clock of 199 or less
    struct Case {
        int32_t game_in, inc;
        int32_t clock_cs;
        double used_cs;
        int expected;
    } cases[] = {
        {5, 0, 700, 0, 1},   {5, 0, 900, 25, 1},  {5, 0, 900, 15, 0}, {5, 0, 1500, 31, 1},
        {5, 0, 1500, 25, 0}, {5, 0, 2500, 35, 0}, {0, 1, 700, 0, 1},  {0, 2, 700, 0, 0},
        {0, 0, 150, 0, 1},   {0, 0, 250, 0, 0},
    };
    for (const auto& c : cases) {
        clear_levels();
        if (c.game_in > 0) {
            gameinxmin = c.game_in;
        } else if (c.inc > 0) {
            Fischerstartmin = 2;
            Fischersecmove = c.inc;
        } else {
            seconds_per_move = 100;
        }
        secprmove = 0.25;
        max_time = c.clock_cs;
        iteration = 5;
        ply = 0;
        // extended: the percentage rules alone would go on up to 150 %
        extended_search_this_iteration = 1;
        clock_at(c.used_cs);
        EXPECT_EQ(root_time_stop(), c.expected)
            << "game in " << c.game_in << ", increment " << c.inc << ", clock " << c.clock_cs
            << ", " << c.used_cs << " cs used";
    }
}

// ---- the in-tree test ---------------------------------------------------------

TEST_F(ClockTest, TreeTestRulesAndCheckpoint) {
    far_hard_limit(9.99);
    speedfactor = 100;
    iteration = 3;
    clock_at(900);
    tv_nodes = check_time_at_nodes;  // not yet past the checkpoint
    EXPECT_EQ(tree_time_stop(), 0);
    EXPECT_EQ(check_time_at_nodes, 10000);
    tv_nodes = 10001;
    EXPECT_EQ(tree_time_stop(), 1);
    EXPECT_EQ(check_time_at_nodes, 10001 + 50 * 100);

    struct Case {
        const char* what;
        int8_t iteration;
        double used_cs;
        int8_t root_move;
        int32_t extended;
        int expected;
    } cases[] = {
        {"iteration 2", 2, 900, 3, 0, 0},
        {"iteration 3, 90 %", 3, 900, 3, 0, 1},
        {"iteration 3, 70 %", 3, 700, 3, 0, 0},
        {"extended", 3, 900, 3, 1, 0},
        {"first root move, 35 %", 3, 350, 0, 0, 1},
        {"first root move, 35 %, extended", 3, 350, 0, 1, 0},
        {"first root move, 55 %, extended", 3, 550, 0, 1, 1},
        {"later root move, 35 %", 3, 350, 3, 0, 0},
    };
    for (const auto& c : cases) {
        iteration = c.iteration;
        move_pointer[0] = c.root_move;
        extended_search_this_iteration = c.extended;
        clock_at(c.used_cs);
        check_time_at_nodes = tv_nodes - 1;
        EXPECT_EQ(tree_time_stop(), c.expected) << c.what;
    }

    // not at ply 1, or no score yet: nothing is tested
    iteration = 3;
    move_pointer[0] = 3;
    extended_search_this_iteration = 0;
    clock_at(900);
    check_time_at_nodes = tv_nodes - 1;
    ply = 2;
    EXPECT_EQ(tree_time_stop(), 0);
    ply = 1;
    most_recent_best_score = -30000;
    EXPECT_EQ(tree_time_stop(), 0);
}

// ---- the hard stop ------------------------------------------------------------

TEST_F(ClockTest, HardLimitKeepsTheClockFromRunningOut) {
    struct Case {
        const char* what;
        int32_t st, game_in, base, inc, mate, clock_cs;
        double limit_cs;
    } cases[] = {
        {"st 1", 1, 0, 0, 0, 0, 0, 75},
        {"st 10", 10, 0, 0, 0, 0, 0, 840},
        {"game in 5, 300 s left", 0, 5, 0, 0, 0, 30000, 9990},
        {"2 min + 12 s, 120 s left", 0, 0, 2, 12, 0, 12000, 4000 + 960 - 10},
        {"3 s left, 12 s increment: half the clock", 0, 0, 2, 12, 0, 300, 140},
        {"0.2 s left", 0, 5, 0, 0, 0, 20, 0},
        {"a flag already fallen", 0, 5, 0, 0, 0, -500, 0},
        {"fixed depth", 0, 0, 0, 0, 0, 30000, -1},
        {"mate level", 0, 0, 0, 0, 3, 1000000, -1},
    };
    for (const auto& c : cases) {
        clear_levels();
        seconds_per_move = c.st;
        gameinxmin = c.game_in;
        Fischerstartmin = c.base;
        Fischersecmove = c.inc;
        mateinx = c.mate;
        max_time = c.clock_cs;
        EXPECT_DOUBLE_EQ(hard_time_limit_cs(), c.limit_cs) << c.what;
    }
    // moves in x minutes: a third of the clock too
    clear_levels();
    moves_inxmin = 40;
    max_time = 3000;
    EXPECT_DOUBLE_EQ(hard_time_limit_cs(), 990);
}

// Under "st 2" the allotment gives 3.4 s, and the percentage rules would run
// past 2 s; under "game in 5" with 6 s left they would not look before
// iteration 3. Both tests stop on the hard limit in any iteration, extended
// or not, once the root has a score.
TEST_F(ClockTest, BothTestsStopOnTheHardLimitInEveryIteration) {
    load(kKnightsOut);
    struct Case {
        const char* what;
        int32_t st, game_in, clock_cs;
        double before_cs, after_cs;
    } cases[] = {
        {"st 2", 2, 0, 0, 150, 185},
        {"game in 5, 6 s left", 0, 5, 600, 150, 195},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int8_t it : {1, 2, 5}) {
            for (int32_t extended : {0, 1}) {
                clear_levels();
                seconds_per_move = c.st;
                secprmove = c.st;
                gameinxmin = c.game_in;
                max_time = c.clock_cs;
                more_time_first_move = 1;
                time_allotment();
                ASSERT_GT(secprmove, 0);
                iteration = it;
                extended_search_this_iteration = extended;
                const std::string at = "iteration " + std::to_string(it) + ", extended " +
                                       std::to_string(extended) + ", ";

                ply = 0;
                clock_at(c.before_cs);
                if (it < 5) {
                    EXPECT_EQ(root_time_stop(), 0) << at << "root, before";
                }
                clock_at(c.after_cs);
                EXPECT_EQ(root_time_stop(), 1) << at << "root, after";

                ply = 1;
                clock_at(c.after_cs);
                check_time_at_nodes = tv_nodes - 1;
                EXPECT_EQ(tree_time_stop(), 1) << at << "tree, after";
            }
        }
        // with no score yet there is no move to play: go on
        iteration = 1;
        most_recent_best_score = -30000;
        ply = 0;
        clock_at(c.after_cs);
        EXPECT_EQ(root_time_stop(), 0);
        ply = 1;
        check_time_at_nodes = tv_nodes - 1;
        EXPECT_EQ(tree_time_stop(), 0);
        most_recent_best_score = 20;
    }
}

// An iteration takes longer than all before it: none is begun past half
// the hard limit, while the iteration in progress goes on to the limit.
TEST_F(ClockTest, NoIterationIsBegunPastHalfTheHardLimit) {
    load(kKnightsOut);
    seconds_per_move = 2;  // hard limit 160 cs
    secprmove = 2;
    more_time_first_move = 1;
    time_allotment();
    ply = 0;
    for (int8_t it : {2, 3, 5}) {
        iteration = it;
        move_pointer[0] = 0;
        clock_at(70);
        EXPECT_EQ(root_time_stop(), 0) << "iteration " << int(it) << ", 70 cs";
        clock_at(85);
        EXPECT_EQ(root_time_stop(), 1) << "iteration " << int(it) << ", 85 cs";
        move_pointer[0] = 3;
        EXPECT_EQ(root_time_stop(), 0) << "iteration " << int(it) << ", later root move";
    }
}

TEST_F(ClockTest, InTreeReadingsComeCloserNearTheHardLimit) {
    seconds_per_move = 2;  // hard limit 160 cs
    secprmove = 3.4;
    speedfactor = 8000;  // 400000 nodes between readings
    iteration = 3;

    // far from the limit at this node rate: the usual spacing
    clock_at(10);
    tv_nodes = 1e7;
    check_time_at_nodes = tv_nodes - 1;
    EXPECT_EQ(tree_time_stop(), 0);
    EXPECT_DOUBLE_EQ(check_time_at_nodes - tv_nodes, 400000);

    // at 100 cs and 1000 nodes per cs, about 80000 nodes are left before the
    // limit: the next reading must come well before that
    clock_at(100);
    tv_nodes = 100000;
    check_time_at_nodes = tv_nodes - 1;
    EXPECT_EQ(tree_time_stop(), 0);
    EXPECT_LE(check_time_at_nodes - tv_nodes, 40000);
    EXPECT_GE(check_time_at_nodes - tv_nodes, 1000);
}

// ---- the PC speed test --------------------------------------------------------

TEST_F(ClockTest, SpeedTestLeavesThePositionAsItFoundIt) {
    load(kKnightsOut);
    int8_t board[120];
    std::memcpy(board, sq, sizeof board);
    const PlyRecord root = p[0];
    const int8_t side = wh_bl;
    strlcpy(xxx, "go");

    testing::internal::CaptureStdout();
    pc_speed_test();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(std::memcmp(board, sq, sizeof board), 0);
    EXPECT_EQ(p[0].id, root.id);
    EXPECT_EQ(p[0].idx, root.idx);
    EXPECT_EQ(wh_bl, side);
    EXPECT_STREQ(xxx, "go");
    ASSERT_GT(pctid, 0);
    EXPECT_EQ(speedfactor, static_cast<int32_t>(500 / pctid));
    char lines[80];
    snprintf(lines, sizeof lines, "\nPC-timetest:%5.2f \nPC-speedfactor: %d ", pctid, speedfactor);
    EXPECT_EQ(printed, "running PC-speedtest..." + std::string(lines));
}

TEST_F(ClockTest, SpeedLinesAndAFailedTest) {
    struct Case {
        double seconds;
        int32_t factor;
        const char* printed;
        int32_t factor_after;
    } cases[] = {
        {1.25, 400, "\nPC-timetest: 1.25 \nPC-speedfactor: 400 ", 400},
        {-0.5, -1000,
         "\nPC-timetest:-0.50 \nPC-speedfactor: -1000 \n\n\n\nPC-timetest failed - leave "
         "Thessik and restart.",
         500},
    };
    for (const auto& c : cases) {
        pctid = c.seconds;
        speedfactor = c.factor;
        testing::internal::CaptureStdout();
        print_pc_speed();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(speedfactor, c.factor_after);
    }
}

}  // namespace

namespace {

TEST(HardStopTest, AnywhereInTheTree) {
    reset_clock();
    clear_levels();
    seconds_per_move = 2;  // hard limit 160 cs
    secprmove = 2;
    tv_nodes = 0;
    most_recent_best_score = 0;
    timemovestart = henttid() - 170;
    EXPECT_EQ(hard_time_stop(), 1);
    tv_nodes = 10;  // read again only a few thousand nodes later
    EXPECT_EQ(hard_time_stop(), 0);
    tv_nodes = 5000;
    most_recent_best_score = -30000;  // also before a root move has its score
    EXPECT_EQ(hard_time_stop(), 1);
    tv_nodes = 10000;
    most_recent_best_score = 12;
    timemovestart = henttid() - 100;
    EXPECT_EQ(hard_time_stop(), 0);
    secprmove = 0;  // no time level
    timemovestart = henttid() - 100000;
    tv_nodes = 20000;
    EXPECT_EQ(hard_time_stop(), 0);
}

}  // namespace
