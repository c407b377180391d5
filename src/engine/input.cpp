// Unbuffered-looking standard input with a read-ahead buffer of our own.
#include "engine/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "record/pgn_record.h"

static constexpr int INPUT_BUFFER_SIZE = 4096;
static char input_buffer[INPUT_BUFFER_SIZE];
static int input_start, input_end;
static bool input_ended;
// The last line ended in a CR: a LF right after it is the same line end.
static bool skip_linefeed;

// The front end has gone: what it left unread is dropped and the input
// reads as ended.
static void front_end_gone() {
    input_start = input_end = 0;
    input_ended = true;
}

// A write to standard output has failed: SIGPIPE is ignored, so a closed
// pipe shows as EPIPE and the stream's error flag (stdout is unbuffered).
static bool output_failed() {
    if (!input_ended && ferror(stdout)) front_end_gone();
    return input_ended;
}

// Refills the buffer with one read; false when nothing more will come.
static bool fill_input() {
    if (output_failed()) return false;
    input_start = input_end = 0;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, input_buffer, INPUT_BUFFER_SIZE);
        if (n > 0) {
            input_end = static_cast<int>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        input_ended = true;
        return false;
    }
}

// Next byte of input, -1 at the end.
static int next_input_char() {
    if (input_start == input_end && !fill_input()) return -1;
    return static_cast<unsigned char>(input_buffer[input_start++]);
}

static int peek_input_char() {
    if (input_start == input_end && !fill_input()) return -1;
    return static_cast<unsigned char>(input_buffer[input_start]);
}

int read_input_line(char* line, int size) {
    int n = 0;
    while (n < size - 1) {
        int c = next_input_char();
        if (c < 0) break;
        if (skip_linefeed) {
            skip_linefeed = false;
            if (c == '\n') continue;
        }
        // CR, LF and CR LF each end a line; the line is handed on with a LF.
        // The LF of a CR LF is not waited for: it is dropped when it comes.
        if (c == '\r') {
            skip_linefeed = true;
            c = '\n';
        }
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = 0;
    return n;
}

LineRead read_whole_line(char* line, int size) {
    const int n = read_input_line(line, size);
    if (n == 0) return LineRead::END;
    if (line[n - 1] != '\n' && n == size - 1) {
        // The line does not fit: the rest is read over, and the whole line
        // is refused, so that no piece of it runs as a command of its own.
        char rest[256];
        for (int k; (k = read_input_line(rest, sizeof rest)) > 0;)
            if (rest[k - 1] == '\n') break;
        return LineRead::TOO_LONG;
    }
    if (memchr(line, 0, static_cast<size_t>(n)) != nullptr) return LineRead::ZERO_BYTE;
    return LineRead::LINE;
}

static bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool read_input_word(char* word, int size) {
    skip_linefeed = false;  // blanks are read over here anyway
    int c;
    while ((c = peek_input_char()) >= 0 && is_blank(c)) next_input_char();
    if (c < 0) return false;
    int n = 0;
    while ((c = peek_input_char()) >= 0 && !is_blank(c)) {
        next_input_char();
        if (n < size - 1) word[n++] = static_cast<char>(c);
    }
    word[n] = 0;
    return true;
}

int bioskey() {
    output_failed();
    if (input_end > input_start) return input_end - input_start;
    if (input_ended) return 1;
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&pfd, 1, 0);
    if (ready < 0) return 1;
    if (ready == 0) return 0;
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) < 0) return 1;
    if (waiting > 0) return waiting;
    // Readable with nothing to read: the input has ended or failed.
    return 1;
}

bool take_stop_key() {
    if (input_start == input_end && (input_ended || !fill_input())) return false;
    if (input_buffer[input_start] != 's') return false;
    // A line of its own ("s" and its line end) is the key and is taken; the
    // first letter of a longer command stays for the command loop.
    int next = input_start + 1;
    if (next < input_end && input_buffer[next] == '\r') {
        input_start = next + 1;
        skip_linefeed = true;  // a LF that follows belongs to this line end
    } else if (next < input_end && input_buffer[next] == '\n') {
        input_start = next + 1;
    }
    return true;
}

// Appends what the kernel holds to the buffer without blocking, so that
// lines sent after those already read ahead are seen too.
static void top_up_input() {
    if (input_ended) return;
    if (input_start > 0) {
        memmove(input_buffer, input_buffer + input_start, input_end - input_start);
        input_end -= input_start;
        input_start = 0;
    }
    if (input_end == INPUT_BUFFER_SIZE) return;
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&pfd, 1, 0);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return;
    if (ready < 0) {
        input_ended = true;
        return;
    }
    const ssize_t n = read(STDIN_FILENO, input_buffer + input_end, INPUT_BUFFER_SIZE - input_end);
    if (n > 0)
        input_end += static_cast<int>(n);
    else if (n == 0 || errno != EINTR)
        input_ended = true;
}

// Whether the line from `at` to `end` has `word` as its first word.
static bool first_word_is(int at, int end, const char* word) {
    while (at < end && is_blank(input_buffer[at])) at++;
    const int length = static_cast<int>(strlen(word));
    if (end - at < length || memcmp(input_buffer + at, word, length) != 0) return false;
    return at + length == end || is_blank(input_buffer[at + length]);
}

static void note_waiting_result(int at, int end) {
    char line[LINE_SIZE];
    int n = end - at;
    if (n > LINE_SIZE - 1) n = LINE_SIZE - 1;
    memcpy(line, input_buffer + at, static_cast<size_t>(n));
    line[n] = 0;
    const char* args = strstr(line, "result") + strlen("result");
    pgn_note_result_line(args);
}

// A front end that talks to us live: a pipe, socket or terminal. A file is
// a script, read at our pace: its lines follow one another and its end is
// only the end of the script.
static bool input_is_live() {
    struct stat st;
    return fstat(STDIN_FILENO, &st) == 0 && !S_ISREG(st.st_mode);
}

FrontEndInput front_end_input() {
    if (!output_failed()) {
        // a pipe whose reader has gone, or a terminal hung up
        pollfd pfd{STDOUT_FILENO, 0, 0};
        if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLERR | POLLHUP)) != 0) front_end_gone();
    }
    if (input_ended && input_start == input_end) return FrontEndInput::GONE;  // nothing more
    if (!input_is_live()) return FrontEndInput::NONE;
    top_up_input();
    // the complete lines (and at the end of input the last one) are looked at
    bool move_now = false;
    for (int at = input_start; at < input_end;) {
        int end = at;
        while (end < input_end && input_buffer[end] != '\n' && input_buffer[end] != '\r') end++;
        if (end == input_end && !input_ended) break;
        // The result a front end sends before its quit still reaches the
        // game record, which the quit writes.
        if (first_word_is(at, end, "result")) note_waiting_result(at, end);
        if (first_word_is(at, end, "quit")) return FrontEndInput::QUIT;
        if (first_word_is(at, end, "?")) move_now = true;
        at = end + 1;
    }
    if (input_ended) return FrontEndInput::GONE;
    if (move_now) return FrontEndInput::MOVE_NOW;
    return input_start == input_end ? FrontEndInput::NONE : FrontEndInput::OTHER;
}

bool take_waiting_line(const char* word) {
    if (input_ended || !input_is_live()) return false;
    top_up_input();
    int end = input_start;
    while (end < input_end && input_buffer[end] != '\n') end++;
    if (end == input_end) return false;  // no complete line waits
    int last = end;
    while (last > input_start && is_blank(input_buffer[last - 1])) last--;
    int first = input_start;
    while (first < last && is_blank(input_buffer[first])) first++;
    const int length = static_cast<int>(strlen(word));
    if (last - first != length || memcmp(input_buffer + first, word, length) != 0) return false;
    input_start = end + 1;
    return true;
}

bool input_has_ended() {
    return input_ended && input_start == input_end;
}

void catch_sigint(int sig) {
    signal(sig, catch_sigint);
}

void reset_input() {
    input_start = input_end = 0;
    input_ended = false;
    skip_linefeed = false;
}
