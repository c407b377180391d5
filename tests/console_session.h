// A console session for the menu and runner tests: every module as at
// start-up, standard input replaced by a script, the run in a temporary
// working directory, and what was printed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "console/display.h"
#include "console/menus.h"
#include "console/testrun.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/protocol.h"
#include "search_setup.h"
#include "timecontrol/clock.h"

class ConsoleSession : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_modules();
        reset_clock();
        reset_engine();
        reset_protocol();
        reset_testrun();
        reset_display();
        menu_input_ended = false;
        gameplay = 1;  // the menus run inside the command loop
        char dir[] = "/tmp/thessik-console-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        work_dir = dir;
        ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        saved_stdin = dup(STDIN_FILENO);
    }
    void TearDown() override {
        dup2(saved_stdin, STDIN_FILENO);
        close(saved_stdin);
        reset_input();
        menu_input_ended = false;
        ASSERT_EQ(chdir(old_dir), 0);
        std::system(("rm -rf " + work_dir).c_str());
        reset_engine();
    }

    void write_file(const std::string& name, const std::string& text) {
        std::ofstream(work_dir + "/" + name) << text;
    }

    // Runs `call` with `input` as standard input; returns what it printed.
    template <typename Call>
    std::string with_input(const std::string& input, Call call) {
        write_file("script.txt", input);
        int fd = open((work_dir + "/script.txt").c_str(), O_RDONLY);
        dup2(fd, STDIN_FILENO);
        close(fd);
        reset_input();
        menu_input_ended = false;
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    std::string menus(const std::string& input) {
        return with_input(input, [] { helpmenu(); });
    }

    std::string work_dir;
    char old_dir[4096];
    int saved_stdin = -1;
};

// The text between the first `from` and the following `to` (both kept).
inline std::string between(const std::string& text, const std::string& from,
                           const std::string& to) {
    size_t a = text.find(from);
    if (a == std::string::npos) return "<" + from + " missing>";
    size_t b = text.find(to, a + from.size());
    if (b == std::string::npos) return "<" + to + " missing>";
    return text.substr(a, b + to.size() - a);
}
