// Output of code that makes the diagnostic stop: the stop's block (search
// line, board, node count and the wait) cut out of the captured text, so
// that the tests compare the messages themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/menus.h"

// While it lives, the stops print their block but do not wait: input is
// taken as ended, so no test reads the terminal.
struct StopsDoNotWait {
    bool kept = menu_input_ended;
    StopsDoNotWait() { menu_input_ended = true; }
    ~StopsDoNotWait() { menu_input_ended = kept; }
};

// `out` without the blocks of the stops; `stops` receives their number.
inline std::string without_stops(std::string out, int* stops) {
    static const std::string head = "pl##01##", tail = "\n Press any key to continue...";
    *stops = 0;
    for (size_t at; (at = out.find(head)) != std::string::npos;) {
        size_t end = out.find(tail, at);
        if (end == std::string::npos) break;
        out.erase(at, end + tail.size() - at);
        ++*stops;
    }
    return out;
}

// Captures what `call` prints with the stops not waiting; the messages
// without the stops' blocks, and their number in `stops`.
template <typename Call>
std::string capture_messages(Call call, int* stops) {
    StopsDoNotWait no_wait;
    testing::internal::CaptureStdout();
    call();
    return without_stops(testing::internal::GetCapturedStdout(), stops);
}
