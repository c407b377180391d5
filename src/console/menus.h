// The console menus: the main menu of settings and tools ("help"), the
// level menu, the special options and the input helpers they share.
//
// Every question is answered on a line of its own. When standard input
// ends inside a menu, the menus return to the command loop at once, which
// then meets the same end.
#pragma once

#include <cstdint>

// ---- state ---------------------------------------------------------------

extern bool menu_input_ended;  // standard input ended while a menu read it

// ---- functions -----------------------------------------------------------

// Runs the menus until "!" (back to the command loop); "1" ends the process.
void helpmenu();

// Discards the rest of the current input line, its line end included.
void skipgarbage();
// One blank-delimited word into xxx, then the rest of its line.
void scanf_string();
// One integer from the next line into *v; *v is unchanged when the line
// holds none.
void scanf_int(int32_t* v);
// Waits for a key (a line) at the console; under xboard it neither prints
// nor reads, so that no protocol line is swallowed.
void press_any_key_to_continue();
// The note after a position has been loaded from the menus.
void loaded_pos();

// One key from the next line, in upper case; 0 for an empty line, -1 at the
// end of input.
int read_menu_key();
