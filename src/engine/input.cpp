// Unbuffered-looking standard input with a read-ahead buffer of our own.
#include "engine/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/engine.h"

static constexpr int INPUT_BUFFER_SIZE = 4096;
static char input_buffer[INPUT_BUFFER_SIZE];
static int input_start, input_end;
static bool input_ended;

// Refills the buffer with one read; false when nothing more will come.
static bool fill_input() {
    if (input_ended) return false;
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

bool read_input_line(char* line, int size) {
    int n = 0;
    while (n < size - 1) {
        int c = next_input_char();
        if (c < 0) break;
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = 0;
    return n > 0;
}

static bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool read_input_word(char* word, int size) {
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
    if (next < input_end && input_buffer[next] == '\r') next++;
    if (next < input_end && input_buffer[next] == '\n') input_start = next + 1;
    return true;
}

void catch_sigint(int sig) {
    signal(sig, catch_sigint);
}

void reset_input() {
    input_start = input_end = 0;
    input_ended = false;
}
