// The test-position runner: files of test positions searched one by one
// with their answers checked, the menu of built-in positions, the positions
// loaded by single keys and the search of the position set up last.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

constexpr int TEST_POSITIONS = 50;      // positions one file run searches at most
constexpr int TEST_LINE_LENGTH = 239;   // characters of a position line read

// ---- state ---------------------------------------------------------------

// The file of the current run is `filnavn`, shared with the game analysis.
extern int normal_epd;                        // 1: the name was typed in full; 0: a shortcut
extern char solution_xxx[TEST_POSITIONS + 1];  // progress: '.', '+', '-' or '?' per position
extern int solu;                              // positions met in the file so far
extern int solved, unsolved, unsolu;          // right; wrong "!" answers; without a solution
extern double scoresum;                       // root scores of the searched positions
extern double filtrc_error;                   // errors the searches counted

// ---- functions -----------------------------------------------------------

// Main-menu choice 5: the questions, the run over the file and the report.
void run_test_file();
// Main-menu choice 3: the built-in positions.
void positions_menu();
// The main menu's position keys; any other key does nothing.
void quick_load(char key);
// Main-menu choice 2: one search of the position set up last, the settings
// put back afterwards and the move not played.
void analyse_loaded_position();

// The end-of-search check of a "!" solution: its message, the progress
// mark and the count of wrong answers.
void check_test_solution();

// Restores the start-up values of the runner's state.
void reset_testrun();
