// A client of the real binary on pipes, for the protocol sessions: it
// starts the engine in a fresh folder, sends lines and waits for the
// engine's lines before it goes on.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// ---- a client on pipes -----------------------------------------------------------

// Safety net only: every wait ends on the line it waits for.
inline constexpr int LINE_TIMEOUT_S = 120;

struct Client {
    pid_t pid = -1;
    int to_engine = -1, from_engine = -1;
    std::string dir;
    std::string pending;             // read, not yet a whole line
    std::vector<std::string> lines;  // every whole line so far
    size_t next = 0;                 // the first line no wait has passed yet
};

// Starts the engine in a fresh folder with `settings` as its settings file;
// `address_space_mb` above 0 limits its address space.
inline void start(Client& c, const std::string& settings, long address_space_mb = 0) {
    char dir[] = "/tmp/thessik-pipe-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    c.dir = dir;
    std::ofstream(c.dir + "/thessik.ini") << settings;
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    c.pid = fork();
    ASSERT_GE(c.pid, 0);
    if (c.pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        if (address_space_mb > 0) {
            const rlim_t bytes = static_cast<rlim_t>(address_space_mb) << 20;
            rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (chdir(c.dir.c_str()) != 0) _exit(127);
        execl(THESSIK_BINARY, THESSIK_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c.to_engine = in[1];
    c.from_engine = out[0];
    signal(SIGPIPE, SIG_IGN);
}

inline void send(Client& c, const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(c.to_engine, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Reads until a line that begins with `head` has come, and returns it; the
// lines before it are kept in c.lines. "" when the engine ended or the
// safety net ran out.
inline std::string wait_for(Client& c, const std::string& head) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(LINE_TIMEOUT_S);
    for (;;) {
        while (c.next < c.lines.size()) {
            const std::string& line = c.lines[c.next++];
            if (line.rfind(head, 0) == 0) return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd pfd{c.from_engine, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return "";
        char buffer[4096];
        const ssize_t n = read(c.from_engine, buffer, sizeof buffer);
        if (n <= 0) return "";
        c.pending.append(buffer, static_cast<size_t>(n));
        for (size_t at; (at = c.pending.find('\n')) != std::string::npos;) {
            c.lines.push_back(c.pending.substr(0, at));
            c.pending.erase(0, at + 1);
        }
    }
}

// The lines read since `from` (an index into c.lines) up to the last wait.
inline std::vector<std::string> lines_since(const Client& c, size_t from) {
    return std::vector<std::string>(c.lines.begin() + static_cast<long>(from),
                                    c.lines.begin() + static_cast<long>(c.next));
}

// Sends "quit" and returns the exit status.
inline int finish(Client& c) {
    send(c, "quit");
    close(c.to_engine);
    int raw = 0;
    waitpid(c.pid, &raw, 0);
    close(c.from_engine);
    std::system(("rm -rf " + c.dir).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
