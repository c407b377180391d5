// The command loop: one cycle per position, lines read and dispatched by
// their first word in a fixed order.
#include "engine/engine.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "engine/game.h"
#include "engine/input.h"
#include "eval/patterns.h"

uint8_t status;
int xboard;
int analyze_on;
int gameplay;
uint8_t gameplay_info;
int info_out;
FILE* gi;
double startmovetime;
int keyboard_stop;
int show_pv;
int evermoves_160 = 160;
double w_ever, b_ever;

// Commands in the order the loop tests them.
// clang-format off
enum class Command {
    GO, EXIT, QUIT, NEW, SETBOARD, PROTOVER, PING, DRAW, RESULT, FORCE, WHITE, BLACK,
    SD, ST, OTIM, TIME, LEVEL, COMPUTER, HELP, HARD, EASY, ANALYZE, POST, NOPOST, TOLD,
    ICS, RATING, QUESTION, XBOARD
};
// clang-format on

struct CommandWord {
    const char* word;
    Command command;
};

// clang-format off
static constexpr CommandWord command_words[] = {
    {"go", Command::GO},         {"exit", Command::EXIT},       {"quit", Command::QUIT},
    {"new", Command::NEW},       {"setboard", Command::SETBOARD}, {"protover", Command::PROTOVER},
    {"ping", Command::PING},     {"draw", Command::DRAW},       {"result", Command::RESULT},
    {"force", Command::FORCE},   {"white", Command::WHITE},     {"black", Command::BLACK},
    {"sd", Command::SD},         {"st", Command::ST},           {"otim", Command::OTIM},
    {"time", Command::TIME},     {"level", Command::LEVEL},     {"computer", Command::COMPUTER},
    {"help", Command::HELP},     {"hard", Command::HARD},       {"easy", Command::EASY},
    {"analyze", Command::ANALYZE}, {"post", Command::POST},     {"nopost", Command::NOPOST},
    {"told", Command::TOLD},     {"ics", Command::ICS},         {"rating", Command::RATING},
    {"?", Command::QUESTION},    {"xboard", Command::XBOARD},
};
// clang-format on

// Short forms of the series commands; some also set the length of a game.
struct ShortForm {
    const char* word;
    const char* full;
    int moves;  // engine moves per game, 0 = unchanged
};

static constexpr ShortForm short_forms[] = {
    {"sg", "savegames", 0},  {"e16", "everplay", 16}, {"e2", "everplay", 2},
    {"e60", "everplay", 60}, {"e", "everplay", 0},    {"s", "selfplay", 0},
};

static int saved_info_out;  // the menus' information level outside the loop

static LineResult other_word();

// Runs a recognised command. A few words ("ping", "told", "quit" in analysis
// mode) go on through the remaining tests, where only the move reader is
// left to answer them.
static LineResult run_command(Command command) {
    switch (command) {
        case Command::GO:
            status = STATUS_PLAY;
            return LineResult::ENGINE_MOVE;
        case Command::EXIT:
            if (analyze_on) {
                analyze_on = 0;
                return LineResult::NEXT_LINE;
            }
            exit(0);
        case Command::QUIT:
            if (analyze_on) return other_word();  // not a command in analysis mode
            exit(0);
        case Command::NEW:
            if (analyze_on) {
                intern = -1;
                return LineResult::NEW_CYCLE;
            }
            status = STATUS_PLAY;
            move_count = 0;
            select_variant();
            new_game();
            intern = -1;
            // The ICS greeting joins here with the protocol module.
            return LineResult::NEW_CYCLE;
        case Command::FORCE:
            status = STATUS_FORCE;
            return LineResult::NEXT_LINE;
        case Command::XBOARD:
            // The protocol module answers with its feature line here.
            xboard = 1;
            return LineResult::NEXT_LINE;
        case Command::WHITE:
        case Command::BLACK:
        case Command::COMPUTER:
        case Command::QUESTION:
            return LineResult::NEXT_LINE;
        // Protocol commands and the menus: their modules answer them here.
        case Command::SETBOARD:
        case Command::ANALYZE:
            return LineResult::NEW_CYCLE;
        case Command::PING:
        case Command::TOLD:
            return other_word();
        case Command::PROTOVER:
        case Command::DRAW:
        case Command::RESULT:
        case Command::SD:
        case Command::ST:
        case Command::OTIM:
        case Command::TIME:
        case Command::LEVEL:
        case Command::HELP:
        case Command::HARD:
        case Command::EASY:
        case Command::POST:
        case Command::NOPOST:
        case Command::ICS:
        case Command::RATING:
            return LineResult::NEXT_LINE;
    }
    return LineResult::NEXT_LINE;
}

// Words that are no command: the console's series commands and their
// short forms, else a move.
static LineResult other_word() {
    // The elapsed time is charged to the side to move here (clock module).
    for (const ShortForm& form : short_forms) {
        if (strcmp(xxx, form.word) != 0) continue;
        strlcpy(xxx, form.full);
        if (form.moves != 0) evermoves_160 = form.moves;
        break;
    }

    if (strcmp(xxx, "savegames") == 0) {
        if (save_games == 0) turn_gamesaving_on();
        return LineResult::NEW_CYCLE;
    }
    if (strcmp(xxx, "info") == 0) {
        if (gameplay_info == 1) {
            gameplay_info = 0;
            printf("\nInfo is now OFF");
        } else {
            gameplay_info = 1;
            printf("\nInfo is now ON");
        }
        return LineResult::NEW_CYCLE;
    }
    if (strcmp(xxx, "selfplay") == 0) {
        status = STATUS_SELFPLAY;
        gameplay_info = 255;
        return LineResult::ENGINE_MOVE;
    }
    if (strcmp(xxx, "everplay") == 0) {
        w_ever = b_ever = 0;
        status = STATUS_EVERPLAY;
        if (gi) fclose(gi);
        gi = nullptr;
        gameplay_info = 255;
        return LineResult::ENGINE_MOVE;
    }
    // A move is looked up among the legal moves of the root, which the
    // search's dummy pass lists; a word that matches none gets an empty line.
    puts("\n");
    return LineResult::NEW_CYCLE;
}

LineResult dispatch_line(const char* line) {
    (void)line;  // commands with arguments read the rest of the line
    for (const CommandWord& entry : command_words) {
        if (strcmp(xxx, entry.word) == 0) return run_command(entry.command);
    }
    return other_word();
}

// Reads lines until one starts a new cycle or asks for an engine move.
// False at end of input.
static bool read_commands(LineResult& result) {
    char line[LINE_SIZE];
    for (;;) {
        if (!read_input_line(line, LINE_SIZE)) return false;
        if (line[0] == '\n') continue;
        // A line of blanks only carries no word: skip it like an empty one.
        if (sscanf(line, "%255s", xxx) != 1) continue;
        result = dispatch_line(line);
        if (result != LineResult::NEXT_LINE) return true;
    }
}

void play_a_game() {
    // Put back when a series ends.
    saved_info_out = info_out;
    info_out = 0;
    gameplay = 1;
    // qtrace is cleared here once the test tools have it.
    analyze_on = 0;
    gi = fopen("gameinfo.trc", "w");
    status = STATUS_PLAY;
    solution_mark = 0;
    if (count_black_8_row() < 8) new_game();
    intern = static_cast<int8_t>(-intern);

    for (;;) {
        // Each cycle begins with the dummy search that lists the legal root
        // moves and with the game-end test, once the search exists; then
        // the side to move's clock starts (startmovetime = henttid()).
        signal(SIGINT, catch_sigint);
        if (xboard == 0) printf("> ");
        LineResult result;
        if (!read_commands(result)) break;
        // An engine move (and a series) is played here by the search driver.
    }
}

void reset_engine() {
    status = STATUS_PLAY;
    xboard = 0;
    analyze_on = 0;
    gameplay = 0;
    gameplay_info = 0;
    info_out = 0;
    if (gi) fclose(gi);
    gi = nullptr;
    startmovetime = 0;
    keyboard_stop = 0;
    evermoves_160 = 160;
    w_ever = b_ever = 0;
}
