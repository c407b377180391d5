// Standard input through a buffer of our own, so that the non-blocking poll
// sees both what the kernel holds and what we have already read ahead.
#pragma once

// ---- functions -----------------------------------------------------------

// Reads one line of at most size-1 characters, the line end included when
// it fits (a longer line is returned in pieces), and a terminating zero.
// CR, LF and CR LF all end a line; the line end is handed on as one LF.
// Returns the number of characters read (zero bytes of the input count
// too), 0 at end of input.
int read_input_line(char* line, int size);

// What read_whole_line found.
enum class LineRead {
    LINE,       // a line that fits, its line end included where the input had one
    TOO_LONG,   // a line that does not fit in `size` - 1 characters with its line end: read over
    ZERO_BYTE,  // a line with a zero byte in it
    END,        // the end of input
};

// Reads one line as read_input_line does, but a line is taken or refused
// whole: one that does not fit is read to its end and refused, and so is
// a line with a zero byte. `line` holds what was read (the start only of a
// long line).
LineRead read_whole_line(char* line, int size);

// Reads one whitespace-delimited word of at most size-1 characters (the rest
// of a longer word is skipped). False at end of input.
bool read_input_word(char* word, int size);

// Number of input bytes waiting without blocking: 0 when none, otherwise a
// positive count (1 when the input has failed or ended, or a write to
// standard output has failed, so that a search polling it stops and the
// reader sees the end).
int bioskey();

// What waits for a search under a front end, looked at without taking
// anything from the input.
enum class FrontEndInput {
    NONE,      // nothing
    OTHER,     // lines for the command loop
    QUIT,      // a line "quit" among the complete lines waiting
    MOVE_NOW,  // a line "?" among them
    GONE,      // the input has ended or standard output has failed
};

// Reads on without blocking what the kernel holds behind our buffer and
// reports what waits. A front end whose output pipe is closed (a write to
// standard output has failed, or nobody reads it any more) is gone: what it
// left unread is dropped and the input reads as ended from then on. Input
// from a file is a script, not a live front end: only a failed output
// counts there, its lines and its end wait for the command loop.
FrontEndInput front_end_input();

// Takes the first waiting line from a live input when it holds just
// `word` (blanks around it allowed); false, and nothing taken, otherwise.
bool take_waiting_line(const char* word);

// True once the input has ended (or failed) and everything read is taken.
bool input_has_ended();

// Interrupt handler: re-installs itself, so an interrupt changes nothing.
void catch_sigint(int sig);

// Called once bioskey() has reported waiting input: true when the waiting
// input begins with "s", the key that stops a search. A line holding just
// "s" is taken from the input; anything longer is left for the command loop.
bool take_stop_key();

// Forgets any read-ahead input (tests that swap standard input use it).
void reset_input();
