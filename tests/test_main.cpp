// The program's command line: the two conventional options print and exit
// without starting the engine or touching its files; other words are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/version.h"
#include "settings/settings.h"

namespace {

struct ProgramRun {
    int status;
    std::string output;
    bool wrote_record;  // games.txt appeared in the working directory
};

ProgramRun run_with(const std::string& arguments) {
    char dir[] = "/tmp/thessik-main-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // Input that would start a game if the engine ran.
    std::string command = "cd " + d + " && printf 'e2e4\\nquit\\n' | " + THESSIK_BINARY + " " +
                          arguments + " > out.txt 2>&1";
    int raw = std::system(command.c_str());
    std::stringstream out;
    out << std::ifstream(d + "/out.txt").rdbuf();
    bool record = std::ifstream(d + "/games.txt").good();
    std::system(("rm -rf " + d).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.str(), record};
}

}  // namespace

TEST(CommandLine, VersionAndHelpPrintAndExit) {
    for (const char* option : {"--version", "-V"}) {
        ProgramRun run = run_with(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.output,
                  std::string("thessik ") + THESSIK_VERSION + "  " + THESSIK_DATE + "\n");
        EXPECT_FALSE(run.wrote_record) << option;
    }
    for (const char* option : {"--help", "-h"}) {
        ProgramRun run = run_with(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.output.rfind("Usage: thessik", 0), 0u) << option;
        for (const char* file : {"thessik.ini", "games.txt", "games.pgn", "gameinfo.trc"})
            EXPECT_NE(run.output.find(file), std::string::npos) << file;
        EXPECT_EQ(run.output.find("Thessik 7.49k"), std::string::npos) << "no banner";
        EXPECT_FALSE(run.wrote_record) << option;
    }
}

TEST(CommandLine, UnknownOptionIsRefusedAndNoArgumentStartsTheEngine) {
    ProgramRun unknown = run_with("--hepl");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown option --hepl"), std::string::npos);
    EXPECT_FALSE(unknown.wrote_record);

    ProgramRun plain = run_with("");
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.output.find("Thessik 7.49k"), std::string::npos);
    EXPECT_TRUE(plain.wrote_record);
}

// The example settings file names every key the engine reads, each switched
// off: the file holds no star, so copied as it is it changes nothing.
TEST(ShippedFiles, ExampleSettingsListEveryKeySwitchedOff) {
    std::stringstream text;
    text << std::ifstream(std::string(THESSIK_SOURCE_DIR) + "/thessik.ini.example").rdbuf();
    const std::string example = text.str();
    ASSERT_FALSE(example.empty());
    EXPECT_EQ(example.find('*'), std::string::npos);
    std::vector<std::string> keys;
    for (int i = 0; i < INI_KEY_SLOTS && iniKeys[i][0] != 0; i++) keys.push_back(iniKeys[i]);
    keys.push_back("book_file");
    keys.push_back("use_book");
    for (const std::string& key : keys)
        EXPECT_NE(example.find("\n#" + key + " "), std::string::npos) << key;
    std::stringstream readme;
    readme << std::ifstream(std::string(THESSIK_SOURCE_DIR) + "/README.md").rdbuf();
    for (const std::string& key : keys)
        EXPECT_NE(readme.str().find("`" + key + "`"), std::string::npos) << "README: " << key;
}
