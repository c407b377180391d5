// Clocks, levels and the time allotted to a move.
#include "timecontrol/clock.h"

#include <chrono>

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

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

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
