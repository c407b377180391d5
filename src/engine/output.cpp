// Standard output under a front end: protocol lines only.
//
// stdout is replaced by a stream whose writes are gathered into lines; each
// complete line is classified and written to descriptor 1 at once (the
// stream is unbuffered, as at the console). A write that fails fails the
// stream, so the input poll still sees a front end that has gone.
#include "engine/output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static FILE* console_stdout = nullptr;  // the stream before the protocol's
static FILE* protocol_stdout = nullptr;

static constexpr size_t PENDING_SIZE = 4096;
static char pending[PENDING_SIZE];  // the open line, not yet written
static size_t pending_length = 0;

// ---- classifying -----------------------------------------------------------

// The beginnings of the lines an engine sends under the protocol.
static constexpr const char* protocol_heads[] = {
    "move ",   "feature ",      "Illegal move", "Error",    "tellusererror ", "telluser ",
    "tellics", "tellopponent ", "tellothers ",  "tellall ", "askuser ",       "pong",
    "1-0",     "0-1",           "1/2-1/2",      "hint: ",   "setup ",         "piece ",
    "stat01:", "#",
};

// Lines that are protocol only as a whole ("resign in lost position = yes"
// is a settings line).
static constexpr const char* protocol_words[] = {"resign", "offer draw"};

static bool starts_with(const char* s, size_t n, const char* head) {
    const size_t k = strlen(head);
    return n >= k && memcmp(s, head, k) == 0;
}

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A move in coordinate notation: file letter and rank digits twice, an
// optional piece letter (promotion), or castling as O-O / O-O-O.
static bool is_move_token(const char* s, size_t n) {
    if ((n == 3 && memcmp(s, "O-O", 3) == 0) || (n == 5 && memcmp(s, "O-O-O", 5) == 0)) return true;
    size_t i = 0;
    for (int square = 0; square < 2; square++) {
        if (i >= n || s[i] < 'a' || s[i] > 'l') return false;
        i++;
        const size_t digits = i;
        while (i < n && is_digit(s[i])) i++;
        if (i == digits || i - digits > 2) return false;
    }
    if (i < n && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) i++;
    return i == n;
}

// "depth score time nodes" then moves only.
static bool is_thinking_line(const char* s, size_t n) {
    size_t i = 0;
    int numbers = 0;
    for (; numbers < 4; numbers++) {
        while (i < n && s[i] == ' ') i++;
        if (numbers == 1 && i < n && s[i] == '-') i++;
        const size_t digits = i;
        while (i < n && is_digit(s[i])) i++;
        if (i == digits || (i < n && s[i] != ' ')) return false;
    }
    for (;;) {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) i++;
        if (i == n) return true;
        const size_t start = i;
        while (i < n && s[i] != ' ' && s[i] != '\t') i++;
        if (!is_move_token(s + start, i - start)) return false;
    }
}

bool is_protocol_line(const char* line, size_t length) {
    for (const char* head : protocol_heads)
        if (starts_with(line, length, head)) return true;
    size_t n = length;
    while (n > 0 && line[n - 1] == ' ') n--;
    for (const char* word : protocol_words)
        if (n == strlen(word) && memcmp(line, word, n) == 0) return true;
    return is_thinking_line(line, length);
}

// ---- writing ---------------------------------------------------------------

static bool write_all(const char* s, size_t n) {
    while (n > 0) {
        const ssize_t w = write(STDOUT_FILENO, s, n);
        if (w <= 0) return false;
        s += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The open line goes out, as it is or as a comment; an empty one is dropped.
static bool emit_pending() {
    size_t n = pending_length;
    pending_length = 0;
    while (n > 0 && pending[n - 1] == '\r') n--;
    size_t first = 0;
    while (first < n && pending[first] == ' ') first++;
    if (first == n) return true;  // blanks only
    char text[PENDING_SIZE + 4];
    size_t k = 0;
    if (!is_protocol_line(pending, n)) {
        // a console text: a comment, without the blanks it began with
        text[k++] = '#';
        text[k++] = ' ';
        memcpy(text + k, pending + first, n - first);
        k += n - first;
    } else {
        memcpy(text, pending, n);
        k = n;
    }
    text[k++] = '\n';
    return write_all(text, k);
}

static bool starts_protocol_line(const char* s, size_t n) {
    for (const char* head : protocol_heads)
        if (head[0] != '#' && starts_with(s, n, head)) return true;
    for (const char* word : protocol_words)
        if (starts_with(s, n, word)) return true;
    return false;
}

static ssize_t protocol_write(void*, const char* buffer, size_t size) {
    // a protocol line written while a console line is open starts afresh
    if (pending_length > 0 && starts_protocol_line(buffer, size) && !emit_pending()) return -1;
    for (size_t i = 0; i < size; i++) {
        const char c = buffer[i];
        if (c == '\n') {
            if (!emit_pending()) return -1;
            continue;
        }
        if (pending_length == PENDING_SIZE && !emit_pending()) return -1;  // cut a long line
        pending[pending_length++] = c;
    }
    return static_cast<ssize_t>(size);
}

void enter_protocol_output() {
    if (protocol_stdout != nullptr) return;
    fflush(stdout);
    cookie_io_functions_t functions{nullptr, protocol_write, nullptr, nullptr};
    FILE* stream = fopencookie(nullptr, "w", functions);
    if (stream == nullptr) return;  // the plain output stays
    setvbuf(stream, nullptr, _IONBF, 0);
    console_stdout = stdout;
    protocol_stdout = stream;
    pending_length = 0;
    stdout = stream;
}

void leave_protocol_output() {
    if (protocol_stdout == nullptr) return;
    emit_pending();
    stdout = console_stdout;
    fclose(protocol_stdout);
    protocol_stdout = nullptr;
    console_stdout = nullptr;
}

// ---- the start-up texts ----------------------------------------------------

static constexpr size_t HELD_SIZE = 65536;
static char held[HELD_SIZE];
static size_t held_length = 0;
static FILE* held_stream = nullptr;
static FILE* stdout_before_hold = nullptr;
static bool held_overflow = false;  // too much to hold: written as it came

static ssize_t held_write(void*, const char* buffer, size_t size) {
    if (!held_overflow && held_length + size > HELD_SIZE) {
        held_overflow = true;
        if (!write_all(held, held_length)) return -1;
        held_length = 0;
    }
    if (held_overflow) return write_all(buffer, size) ? static_cast<ssize_t>(size) : -1;
    memcpy(held + held_length, buffer, size);
    held_length += size;
    return static_cast<ssize_t>(size);
}

static void release_at_exit() {
    release_start_up_output(HeldOutput::AS_IS);
}

void hold_start_up_output() {
    if (held_stream != nullptr || isatty(STDIN_FILENO)) return;
    fflush(stdout);
    cookie_io_functions_t functions{nullptr, held_write, nullptr, nullptr};
    FILE* stream = fopencookie(nullptr, "w", functions);
    if (stream == nullptr) return;
    setvbuf(stream, nullptr, _IONBF, 0);
    stdout_before_hold = stdout;
    held_stream = stream;
    held_length = 0;
    held_overflow = false;
    stdout = stream;
    atexit(release_at_exit);
}

void release_start_up_output(HeldOutput how) {
    if (held_stream == nullptr || stdout != held_stream) return;
    stdout = stdout_before_hold;
    fclose(held_stream);
    held_stream = nullptr;
    if (how == HeldOutput::AS_IS) {
        write_all(held, held_length);
    } else if (how == HeldOutput::COMMENTS) {
        enter_protocol_output();
        fwrite(held, 1, held_length, stdout);
    }
    held_length = 0;
}

bool protocol_output_on() {
    return protocol_stdout != nullptr;
}

void output_end_line() {
    // a failed write shows at the next one, which fails the stream
    if (protocol_stdout != nullptr && pending_length > 0) emit_pending();
}
