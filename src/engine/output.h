// Standard output under a front end. From the word "xboard" on, every
// complete line the engine writes is looked at before it goes out: a
// protocol line (a command of the protocol, a thinking line whose
// principal variation is moves, a "#" comment) goes out as it is; any
// other text, which the console shows, goes out as a "# " comment, and
// empty lines are dropped. A protocol line never continues a console line:
// such a line is ended first.
#pragma once

#include <cstddef>

// ---- functions -----------------------------------------------------------

// Standard output becomes the protocol's (only the command loop calls it,
// on "xboard"; a second call changes nothing).
void enter_protocol_output();

// Back to the plain standard output (for tests and the hosts that run the
// loop in their own process).
void leave_protocol_output();

// True from enter_protocol_output on.
bool protocol_output_on();

// Ends the line standard output has open, so that what follows starts a
// line of its own. Under the protocol an open console line goes out as a
// comment; at the console nothing is written.
void output_end_line();

// The start-up texts (settings, table, speed test, banner, prompt) are
// held until the first command shows who reads them, when standard input is
// no terminal: a front end's first word is "xboard" or "uci".
enum class HeldOutput { AS_IS, COMMENTS, DROP };
void hold_start_up_output();
// Writes what was held: as it is (a console), as "# " comments under the
// protocol's output (xboard), or not at all (UCI). Nothing after the first
// call; the end of the program writes it as it is.
void release_start_up_output(HeldOutput how);

// Whether `line` (no line end) is one a front end reads as protocol.
bool is_protocol_line(const char* line, size_t length);
