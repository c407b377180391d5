// Clocks, levels and the time allotted to a move.
//
// The clock is read in centiseconds from process start; allotments are in
// seconds; the time tests compare the time used with the allotment as a
// percentage, and with a hard limit that keeps the engine's clock from
// running out whatever the allotment says.
#include "timecontrol/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "eval/patterns.h"
#include "movegen/movegen.h"
#include "search/driver.h"
#include "search/search.h"
#include "settings/settings.h"

// -- read by move generation --

// -- read by the transposition table and move ordering --

// -- read by the evaluation --
int32_t gameinxmin = 0;
double time_left = 0;
double gameinxlimit1 = 0, gameinxlimit2 = 0;

// -- read by the search --
double secprmove = 0;
int32_t moves_inxmin = 0;
int32_t Fischerstartmin = 0;
int32_t mateinx = 0;
double timeused = 0;
double timemovestart = 0;
double timeusedthismove = 0;
double tv_henttid = 0;
int32_t seconds_per_move = 0;
int32_t Fischersecmove = 0;
int32_t max_time = 0;
int32_t speedfactor = 0;
int32_t tpct_it_zero = 0;
int32_t pctmsf = 0;
double tv_nodesmsf = -1;

// -- read by the game flow, the protocol and the displays --
double wtid = 0, btid = 0;
int32_t min_forxmoves = 0;
int32_t moves_left = 0;
int32_t more_time_first_move = 0;
double spm1 = 0, spm2 = 0, spm3 = 0, spm4 = 0;
int32_t zq1 = 0, zq2 = 0, zq3 = 0, zq4 = 0, zq5 = 0;
double pctid = 0;

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

static constexpr double ONE_HOUR_CS = 360000;            // longer intervals are implausible
static constexpr double IMPLAUSIBLE_CHARGE_S = 30;       // what such an interval is charged
static constexpr int8_t TIME_LEVEL_LAST_ITERATION = 48;  // under a time level the clock ends it

// The hard stop keeps the engine's clock from running out whatever the
// allotment says; both time tests apply it in every iteration, before their
// other rules, once the root has a score.
// - The limit: under "st N" 95 % of N; under a clock level a third of the
//   remaining clock, plus 80 % of an increment (which comes back after the
//   move), never more than half of it: each move leaves at least half the
//   clock, and with an increment the share settles near the increment.
//   Less a margin for the move's way to the front end.
// - No iteration is begun past half the limit (the root test).
// - Near the limit the in-tree clock readings come closer (checkpoint_spacing).
static constexpr double HARD_STOP_MARGIN_CS = 10;
static constexpr double ST_SHARE_PCT = 85;
static constexpr double INCREMENT_SHARE_PCT = 80;
static constexpr double MIN_CHECK_SPACING = 1000;  // nodes

// The clock's zero: the first reading, taken during start-up.
static const std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();

double henttid() {
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    const double cs = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10);
    tv_henttid += 1;
    timeused = cs;
    timeusedthismove = cs - timemovestart;
    return cs;
}

// ---- charging and showing time -------------------------------------------

void add_movetime(double cs) {
    double seconds = cs / 100;
    if (cs < -1 || cs > ONE_HOUR_CS) {
        // a clock that jumped (midnight, a suspended machine): charge a guess
        seconds = IMPLAUSIBLE_CHARGE_S;
        happens[3] = '3';
        if (save_games == 1 && pgn != nullptr) fprintf(pgn, " {midnight-30!?} ");
    }
    if (intern == 1)
        wtid += seconds;
    else
        btid += seconds;
}

void p99_seconds_used() {
    snprintf(p99, sizeof p99, "\ntime: white:%6.2f black:%6.2f %s", wtid, btid, happens);
}

void p99_secsofar() {
    snprintf(p99, sizeof p99, "\n%8.2f sec.   ", (henttid() - timemovestart) / 100);
}

void writesecsofar() {
    p99_secsofar();
    if (fp != nullptr) fputs(p99, fp);
}

void writesecsofar_gi() {
    p99_secsofar();
    if (gi != nullptr) fputs(p99, gi);
}

int32_t timepctmovesofar() {
    if (tv_nodesmsf >= tv_nodes) return pctmsf;
    tv_nodesmsf = tv_nodes;
    // centiseconds over seconds: a percentage
    double pct = (henttid() - timemovestart) / (secprmove + 0.01);
    if (!(pct < 1e9)) pct = 1e9;  // no allotment at all, or a clock gone wrong
    if (pct < -1e9) pct = -1e9;
    pctmsf = static_cast<int32_t>(pct);
    return pctmsf;
}

// ---- levels and the allotment --------------------------------------------

void clear_levels() {
    gameinxmin = 0;
    Fischerstartmin = 0;
    Fischersecmove = 0;
    mateinx = 0;
    moves_inxmin = 0;
    min_forxmoves = 0;
    seconds_per_move = 0;
    secprmove = 0;
}

// Moves left by the material phase n (tenths of the start material) when
// the clock must last the game.
static int32_t moves_left_by_phase(int32_t n) {
    int32_t m = n >= 6 && n <= 9 ? 34 : 40;
    if (n > 6) m -= 6;
    return m;
}

// The allotment before its margin: the base seconds from the level and the
// clock, then the opening and adjust factors.
static void base_allotment() {
    const int32_t secs_left = max_time / 100;  // whole seconds on the clock
    time_left = 0;
    moves_left = 0;
    if (moves_inxmin > 0) {
        time_left = secs_left;
        moves_left = moves_inxmin - ((mpc / 2) % moves_inxmin) + 2;
    }

    // material phase: 10 at the start
    zq1 = w_materiel[0];
    zq2 = b_materiel[0];
    zq3 = two_kings;
    zq4 = startmateriel;
    zq5 = (w_materiel[0] + b_materiel[0] - two_kings) / (startmateriel / 10);
    const int32_t n = zq5;

    if (Fischerstartmin > 0) {
        const int32_t inc = Fischersecmove;
        if (3 * inc + 9 < secs_left) {
            moves_left = moves_left_by_phase(n);
            time_left = secs_left + static_cast<double>(inc) * moves_left;
        } else {
            time_left = secs_left;
            moves_left = inc == 0 ? 30 : 4;
        }
    }
    if (gameinxmin > 0) {
        time_left = secs_left;
        gameinxlimit1 = gameinxmin * 60 / 25;
        if (gameinxlimit1 < 4) gameinxlimit1 = 4;
        gameinxlimit2 = gameinxmin * 60 / 50;
        if (gameinxlimit2 < 2) gameinxlimit2 = 2;
        moves_left = moves_left_by_phase(n);
        if (n <= 3) moves_left = 4 * n + 20;
    }

    secprmove = seconds_per_move != 0 ? seconds_per_move : time_left / moves_left;
    spm1 = secprmove;
    // in the opening, while Black's back rank is still full, spend less
    const int32_t black_home = count_black_8_row();
    if (black_home > 6 && secprmove > 1) secprmove = secprmove * (14 - black_home) / 12;
    spm2 = secprmove;
    if (seconds_per_move > 0) secprmove = secprmove * time_adjust / 100;
    spm3 = secprmove;
}

void time_allotment() {
    // A new search restarts the node count, so the percentage cached by the
    // last search would be returned until the count passed the old one.
    pctmsf = 0;
    tv_nodesmsf = -1;
    if (mateinx > 0) return;
    if (seconds_per_move == 0 && gameinxmin == 0 && moves_inxmin == 0 && Fischerstartmin == 0)
        return;
    // a level whose only values are negative keeps the current secprmove
    if (seconds_per_move > 0 || gameinxmin > 0 || moves_inxmin > 0 || Fischerstartmin > 0)
        base_allotment();

    // safety margin; a tenth of a second at least
    if (secprmove > 0.1)
        secprmove = secprmove * 17 / 10;
    else if (secprmove < 0.1)
        secprmove = 0.1;
    // the game's first search fills the table for the later ones
    if (more_time_first_move == 0 && swhash > 0) {
        secprmove = secprmove * 3 * 0.5;
        more_time_first_move = 1;
    }
    spm4 = secprmove;
    last_iteration = TIME_LEVEL_LAST_ITERATION;
    check_search = 0;
}

// ---- the time tests ------------------------------------------------------

double hard_time_limit_cs() {
    if (seconds_per_move > 0)
        return 100.0 * seconds_per_move * ST_SHARE_PCT / 100 - HARD_STOP_MARGIN_CS;
    if (gameinxmin <= 0 && moves_inxmin <= 0 && Fischerstartmin <= 0) return -1;
    const double clock_cs = max_time > 0 ? max_time : 0;
    double share = clock_cs / 3;
    if (Fischerstartmin > 0 && Fischersecmove > 0)
        share += 100.0 * Fischersecmove * INCREMENT_SHARE_PCT / 100;
    if (share > clock_cs / 2) share = clock_cs / 2;
    share -= HARD_STOP_MARGIN_CS;
    return share > 0 ? share : 0;
}

// Whether the root test's percentage rules apply in this iteration.
static bool root_test_applies() {
    if (iteration >= 5) return true;
    if (iteration == 4) {
        const bool queens = piliwq[0] != 0 || pilibq[0] != 0;
        if (queens || w_materiel[0] + b_materiel[0] - two_kings > 2000) return true;
    }
    if (iteration == 3 || iteration == 4) return max_time <= 299;
    return false;
}

int root_time_stop() {
    if (secprmove <= 0) return 0;
    const double used = henttid() - timemovestart;
    const double limit = hard_time_limit_cs();
    if (limit >= 0 && root_has_score()) {
        if (used >= limit) return 1;
        // An iteration takes longer than all before it: one begun past half
        // the limit could not end in time, and a line of its first root
        // move could run past the limit before the clock is read again.
        if (iteration >= 2 && move_pointer[0] == 0 && used >= limit / 2) return 1;
    }
    if (aspiration != ASPIRATION_ROOT_TESTS || !root_test_applies()) return 0;
    const int32_t pct = timepctmovesofar();

    // an allotment this small leaves the percentage rules too slow
    if (secprmove <= 0.25) {
        if (gameinxmin > 0 || Fischersecmove == 1) {
            if (max_time <= 799) return 1;
            if (max_time <= 999) {
                if (used > 20) return 1;
            } else if (max_time <= 1999) {
                if (used > 30) return 1;
            }
        } else if (max_time <= 199) {
            return 1;
        }
    }

    const double x = easymove_factor / 5;  // a clear best move stops sooner
    const bool candidate =
        pct > 90 - 80 * x || (move_pointer[0] == 0 && pct - tpct_it_zero > 30 - 20 * x);
    if (!candidate) return 0;
    // a dropped score deserves more time, up to half as much again
    if (extended_search_this_iteration != 0 && max_time > 99 && pct <= 150) return 0;
    if (!root_has_score()) return 0;
    return 1;
}

// Nodes to the next in-tree clock reading: 50 x speedfactor, but near the
// hard limit at most half the nodes that this search's node rate leaves
// before it, so that a speed test that rates the machine fast cannot space
// the readings past the limit.
static double checkpoint_spacing(double used_cs) {
    double spacing = 50.0 * speedfactor;
    const double limit = hard_time_limit_cs();
    if (limit < 0 || used_cs <= 0) return spacing;
    const double nodes_to_limit = (limit - used_cs) * tv_nodes / used_cs;
    return std::min(spacing, std::max(nodes_to_limit / 2, MIN_CHECK_SPACING));
}

int tree_time_stop() {
    if (secprmove <= 0 || ply != 1 || tv_nodes <= check_time_at_nodes) return 0;
    const double used = henttid() - timemovestart;
    check_time_at_nodes = tv_nodes + checkpoint_spacing(used);
    if (!root_has_score()) return 0;
    const double limit = hard_time_limit_cs();
    if (limit >= 0 && used >= limit) return 1;
    if (iteration < 3) return 0;
    const int32_t pct = timepctmovesofar();
    const double x = easymove_factor / 5;
    const bool extended = extended_search_this_iteration != 0;
    if (pct > 90 - 80 * x && !extended) return 1;
    // the first root move, the last iteration's best, takes most of an
    // iteration: past these shares the iteration cannot end in time
    if (move_pointer[0] == 0 && ((pct > 30 - 20 * x && !extended) || pct > 50)) return 1;
    return 0;
}

// Nodes between two clock readings of the hard stop, at any ply.
static constexpr double HARD_CHECK_NODES = 2048;
static double hard_check_at_nodes = 0;

int hard_time_stop() {
    if (secprmove <= 0) return 0;
    if (tv_nodes < hard_check_at_nodes && hard_check_at_nodes - tv_nodes <= HARD_CHECK_NODES)
        return 0;
    hard_check_at_nodes = tv_nodes + HARD_CHECK_NODES;
    // (without a root score the search plays its first root move)
    const double limit = hard_time_limit_cs();
    return limit >= 0 && henttid() - timemovestart >= limit ? 1 : 0;
}

// ---- the PC speed test ---------------------------------------------------

void pc_speed_test() {
    printf("running PC-speedtest...");
    char kept_xxx[XXX_SIZE];
    memcpy(kept_xxx, xxx, sizeof kept_xxx);
    // the set-up works on xxx in place: each round starts from a fresh copy
    char position[GEM_XXX_SIZE];
    strlcpy(position, gem_xxx[0] != 0 ? gem_xxx : xxx);
    const double start = henttid();
    for (int32_t i = 0; i < SPEED_TEST_SETUPS; i++) {
        strlcpy(xxx, position);
        if (!make_array_ply_zero()) break;  // rejected: said once, not 112000 times
    }
    pctid = (henttid() - start) / 100;
    if (pctid == 0) pctid = 0.01;
    speedfactor = static_cast<int32_t>(500 / pctid);
    print_pc_speed();
    memcpy(xxx, kept_xxx, sizeof kept_xxx);
}

void print_pc_speed() {
    printf("\nPC-timetest:%5.2f ", pctid);
    printf("\nPC-speedfactor: %d ", speedfactor);
    if (pctid <= 0) {
        speedfactor = 500;
        printf("\n\n\n\nPC-timetest failed - leave Thessik and restart.");
    }
}

void reset_clock() {
    clear_levels();
    time_left = 0;
    gameinxlimit1 = gameinxlimit2 = 0;
    timeused = timemovestart = timeusedthismove = 0;
    tv_henttid = 0;
    max_time = 0;
    speedfactor = 0;
    tpct_it_zero = 0;
    pctmsf = 0;
    tv_nodesmsf = -1;
    wtid = btid = 0;
    moves_left = 0;
    more_time_first_move = 0;
    spm1 = spm2 = spm3 = spm4 = 0;
    zq1 = zq2 = zq3 = zq4 = zq5 = 0;
    pctid = 0;
}
