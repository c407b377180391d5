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

// Whether `line` (no line end) is one a front end reads as protocol.
bool is_protocol_line(const char* line, size_t length);
