// The command loop: one cycle per position, lines read and dispatched by
// their first word in a fixed order.
#include "engine/engine.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "book/book.h"
#include "console/display.h"
#include "console/menus.h"
#include "engine/game.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/protocol.h"
#include "engine/uci.h"
#include "engine/version.h"
#include "eval/endgame.h"
#include "eval/patterns.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "record/pgn_record.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

uint8_t status;
int xboard;
int analyze_on;
int gameplay;
uint8_t gameplay_info;
int info_out;
FILE* gi;
double startmovetime;
int keyboard_stop;
void (*quit_host)(int exit_status) = nullptr;
int32_t series_move_limit = 0;
int show_pv = 1;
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
static int series_moves;    // engine moves since the series began
static int32_t series_moves_in_all;  // engine moves of every series, for series_move_limit
static bool command_read;   // a command has been read since start-up
static bool analysis_stopped;  // the last analysis was stopped by input

// The rest of the line after its first word.
static const char* arguments(const char* line) {
    while (*line == ' ' || *line == '\t') line++;
    while (*line != 0 && *line != ' ' && *line != '\t' && *line != '\n') line++;
    return line;
}

static LineResult other_word(bool passed_on);

// Runs a recognised command. A few words ("ping", "told", a declined
// "draw", "quit" in analysis mode) go on through the remaining tests, where
// only the move reader is left to answer them.
static LineResult run_command(Command command, const char* args) {
    switch (command) {
        case Command::GO:
            // an analysis plays no move: it goes on
            if (analyze_on) return LineResult::NEW_CYCLE;
            status = STATUS_PLAY;
            return LineResult::ENGINE_MOVE;
        case Command::EXIT:
            if (analyze_on) {
                leave_analysis();
                return LineResult::NEXT_LINE;
            }
            quit_program(0);
        case Command::QUIT:
            quit_program(0);
        case Command::NEW: {
            // In analysis mode the new game's start position is analysed.
            const int analysing = analyze_on;
            analyze_on = 0;
            status = analysing ? STATUS_FORCE : STATUS_PLAY;
            move_count = 0;
            opponent_computer = 0;  // xboard says "computer" again for each game
            pgn_finish_game();  // while the game's variant is still in force
            select_settings_variant();
            new_game();
            analyze_on = analysing;
            intern = -1;
            if (icc) printf("tellics say Thanks for playing me!\n");
            return LineResult::NEW_CYCLE;
        }
        case Command::SETBOARD:
            pgn_finish_game();
            command_setboard(args);
            return LineResult::NEW_CYCLE;
        case Command::PROTOVER:
            print_features();
            return LineResult::NEXT_LINE;
        case Command::PING: {
            int n = 0;
            if (sscanf(args, "%d", &n) == 1)
                printf("\npong %d", n);
            else
                printf("\npong");
            return other_word(true);
        }
        case Command::DRAW:
            if (command_draw()) return LineResult::NEXT_LINE;
            return other_word(true);
        case Command::RESULT:
            pgn_note_result_line(args);
            pgn_finish_game();
            return LineResult::NEXT_LINE;
        case Command::FORCE:
            status = STATUS_FORCE;
            return LineResult::NEXT_LINE;
        case Command::SD:
            command_sd(args);
            return LineResult::NEXT_LINE;
        case Command::ST:
            command_st(args);
            return LineResult::NEXT_LINE;
        case Command::TIME:
            command_time(args);
            return LineResult::NEXT_LINE;
        case Command::LEVEL:
            command_level(args);
            pgn_note_level(args);
            return LineResult::NEXT_LINE;
        case Command::XBOARD:
            // the console's prompt stands open: the protocol starts on a line of its own
            if (!protocol_output_on()) printf("\n");
            enter_protocol_output();
            printf("feature done=0\n");
            xboard = 1;
            return LineResult::NEXT_LINE;
        case Command::COMPUTER:
            opponent_computer = 1;
            return LineResult::NEXT_LINE;
        case Command::WHITE:
        case Command::BLACK:
        case Command::QUESTION:
        case Command::OTIM:
        case Command::HARD:
        case Command::EASY:
        case Command::RATING:
            return LineResult::NEXT_LINE;
        case Command::HELP:
            helpmenu();
            // A position set up in the menus needs its own root list and the
            // side the engine plays.
            intern = static_cast<int8_t>(-wh_bl);
            return LineResult::NEW_CYCLE;
        case Command::ANALYZE:
            command_analyze();
            return LineResult::NEW_CYCLE;
        case Command::POST:
            show_pv = 1;
            return LineResult::NEXT_LINE;
        case Command::NOPOST:
            show_pv = 0;
            return LineResult::NEXT_LINE;
        case Command::TOLD:
            command_told(args);
            return other_word(true);
        case Command::ICS:
            command_ics(args);
            return LineResult::NEXT_LINE;
    }
    return LineResult::NEXT_LINE;
}

// Protocol words that need no action: accepted without a reply under a
// front end.
static constexpr const char* silent_words[] = {
    "accepted", "rejected", "name",   "random", "nps",  "memory", "cores",   "egtpath",
    "option",   "hint",     "bk",     "pause",  "resume", ".",    "playother", "lift",
    "put",      "hover",    "setscore", "exclude", "include",
};

static bool is_silent_word(const char* word) {
    for (const char* w : silent_words)
        if (strcmp(word, w) == 0) return true;
    return false;
}

// The line of a word that is neither a command nor a legal move.
static LineResult no_move(bool shaped, bool passed_on) {
    if (xboard && !passed_on) {
        if (shaped)
            printf("Illegal move: %s\n", xxx);
        else
            printf("Error (unknown command): %s\n", xxx);
        return LineResult::NEW_CYCLE;
    }
    puts("\n");
    return LineResult::NEW_CYCLE;
}

// The line read last, for the words that take arguments.
static const char* current_args = "";

// Words that are no command: the console's series commands and their
// short forms, take-backs and the variant, else a move.
static LineResult other_word(bool passed_on) {
    intern = static_cast<int8_t>(-intern);
    add_movetime(henttid() - startmovetime);
    intern = static_cast<int8_t>(-intern);
    startmovetime = henttid();

    // The short forms are typed at the console; from a front end they are
    // no commands (a cut-off "e2" must not start a series).
    for (const ShortForm& form : short_forms) {
        if (xboard || strcmp(xxx, form.word) != 0) continue;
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
        series_moves = 0;
        return LineResult::ENGINE_MOVE;
    }
    if (strcmp(xxx, "everplay") == 0) {
        w_ever = b_ever = 0;
        status = STATUS_EVERPLAY;
        if (gi) fclose(gi);
        gi = nullptr;
        gameplay_info = 255;
        series_moves = 0;
        return LineResult::ENGINE_MOVE;
    }
    // A take-back replays the game, so the front end's board and ours stay
    // the same.
    if (strcmp(xxx, "undo") == 0 || strcmp(xxx, "remove") == 0) {
        if (!take_back(strcmp(xxx, "undo") == 0 ? 1 : 2))
            printf("Error (command not legal now): %s\n", xxx);
        return LineResult::NEW_CYCLE;
    }
    if (strcmp(xxx, "edit") == 0) {
        pgn_finish_game();
        command_edit();
        return LineResult::NEW_CYCLE;
    }
    if (strcmp(xxx, "variant") == 0) {
        if (command_variant(current_args) || !xboard) return LineResult::NEW_CYCLE;
        char name[32] = "";
        sscanf(current_args, " %31s", name);
        printf("Error (unsupported variant): %s\n", name);
        return LineResult::NEW_CYCLE;
    }
    if (analyze_on && strcmp(xxx, ".") == 0) {
        print_analysis_status();
        return LineResult::NEXT_LINE;
    }
    if (xboard && !passed_on && strcmp(xxx, "name") == 0) pgn_note_opponent_name(current_args);
    if (xboard && !passed_on && strcmp(xxx, "option") == 0 && book_xboard_option(current_args))
        return LineResult::NEXT_LINE;
    if (xboard && !passed_on && strcmp(xxx, "option") == 0) {
        command_option(current_args);
        return LineResult::NEXT_LINE;
    }
    if (xboard && !passed_on && strcmp(xxx, "memory") == 0) {
        command_memory(current_args);
        return LineResult::NEXT_LINE;
    }
    if (xboard && !passed_on && is_silent_word(xxx)) return LineResult::NEXT_LINE;

    // A move is looked up among the legal moves of the root, which the
    // cycle's dummy search lists.
    int8_t from, to;
    bool shaped = false;
    if (passed_on || !read_move_text(xxx, from, to, shaped)) return no_move(shaped, passed_on);
    if (gi) fprintf(gi, "\n Opponent move: %s\n", xxx);
    record_opponent_move(xxx);
    last_ply = 77;
    pgn_note_opponent_move(from, to);
    play_game_move(from, to);
    intern = static_cast<int8_t>(-intern);
    if (status == STATUS_FORCE) return LineResult::NEW_CYCLE;
    return LineResult::ENGINE_MOVE;
}

LineResult dispatch_line(const char* line) {
    current_args = arguments(line);
    for (const CommandWord& entry : command_words) {
        if (strcmp(xxx, entry.word) == 0) return run_command(entry.command, current_args);
    }
    return other_word(false);
}

// Reads lines until one starts a new cycle or asks for an engine move.
// False at end of input.
static bool read_commands(LineResult& result) {
    char line[LINE_SIZE];
    for (;;) {
        const LineRead read = read_whole_line(line, LINE_SIZE);
        if (read == LineRead::END) return false;
        if (read != LineRead::LINE) {
            // refused whole: named by its first word, cut for the message
            char word[32] = "";
            sscanf(line, "%31s", word);
            printf("Error (%s): %s\n",
                   read == LineRead::TOO_LONG ? "line too long" : "zero byte in line", word);
            continue;
        }
        if (line[0] == '\n') continue;
        // A line of blanks only carries no word: skip it like an empty one.
        if (sscanf(line, "%255s", xxx) != 1) continue;
        // The first word tells who reads the start-up texts.
        if (!command_read)
            release_start_up_output(strcmp(xxx, "xboard") == 0 ? HeldOutput::COMMENTS
                                    : strcmp(xxx, "uci") == 0  ? HeldOutput::DROP
                                                               : HeldOutput::AS_IS);
        // "uci" as the first command hands the rest of the input to the UCI loop.
        if (!command_read && strcmp(xxx, "uci") == 0) {
            uci_loop();
            return false;
        }
        command_read = true;
        result = dispatch_line(line);
        if (result != LineResult::NEXT_LINE) return true;
        // An analysis that input has stopped goes on once the input is
        // answered.
        if (analyze_on && analysis_stopped && bioskey() == 0) {
            result = LineResult::NEW_CYCLE;
            return true;
        }
    }
}

// ---- the cycle ---------------------------------------------------------------

void dummy_search_pass() {
    const SearchSettings kept = save_search_settings();
    dummy_search = 1;
    last_iteration = 1;
    ant_sel_ply = 1;
    check_search = 0;
    mate_search = 0;
    iterativ = 0;
    sel_delay[0] = -500;
    info_out = 0;
    secprmove = 0;
    gameinxmin = mateinx = moves_inxmin = min_forxmoves = 0;
    Fischerstartmin = Fischersecmove = seconds_per_move = 0;
    swhash = 0;
    noprint = 1;
    intern = static_cast<int8_t>(-intern);
    computer_and_display();
    intern = static_cast<int8_t>(-intern);
    noprint = 0;
    dummy_search = 0;
    restore_search_settings(kept);
}

static bool root_list_empty() {
    return move_fr[0][0] == END_OF_MOVES;
}

// What follows a game, a move or a series.
enum class Next { CYCLE, READ_ON };

// The engine has just moved, so `intern` already holds the side to move
// negated; the root list is refreshed for the position now on the board,
// against which the next typed move is matched.
static void end_of_series() {
    info_out = saved_info_out;
    if (gi) fclose(gi);
    gi = nullptr;
    gameplay = 0;
    dummy_search_pass();
}

// The end of a game outside everplay: a new one is set up. A position set
// up whose game is already over is kept and its result given instead, so
// the front end's board and ours stay the same.
static Next game_is_over(bool repeat_result) {
    if (set_up_position && report_set_up_result(repeat_result)) {
        series_moves = 0;
        return Next::READ_ON;
    }
    if (xboard) print_result_line();
    new_game();
    intern = -1;
    printf("\n Oh, the game is over...   ");
    series_moves = 0;
    return Next::CYCLE;
}

// Scores the everplay game that has ended from the last root score and
// sets up the next; false when a key ended the series.
static bool everplay_next_game() {
    if (keyboard_stop) {
        end_of_series();
        return false;
    }
    const int32_t score = best_score[0];
    const int32_t m = score < 0 ? (-score < 300 ? -score : 300) : (score < 300 ? score : 300);
    const double g = (m + (300 - m) / 2.0) / 300;
    if (score > 0) {
        w_ever += g;
        b_ever += 1 - g;
    } else {
        b_ever += g;
        w_ever += 1 - g;
    }
    new_game();
    series_moves = 0;
    intern = -1;
    return true;
}

// The engine plays; in a series it goes on playing until the series ends.
static Next engine_moves() {
    // Everplay games over before their first move, one after the other: the
    // series' start position has no game left, and the series ends.
    int games_without_move = 0;
    for (;;) {
        // a position set up without a move is not searched
        if (game_over() == 1 || (set_up_position && root_list_empty())) {
            printf("\n");
            move_fr[0][0] = END_OF_MOVES;
            if (status != STATUS_EVERPLAY) return game_is_over(true);
            if (++games_without_move > 1) keyboard_stop = 1;
            if (!everplay_next_game()) return Next::READ_ON;
            continue;
        }
        intern = static_cast<int8_t>(-intern);
        if (magic == 22) init_hash();
        computer_and_display();
        add_movetime(henttid() - startmovetime);
        if (status != STATUS_SELFPLAY) {
            p99_seconds_used();
            printf("%s", p99);
        }
        if (root_list_empty()) {
            intern = static_cast<int8_t>(-intern);  // as between searches
            if (status != STATUS_EVERPLAY) return game_is_over(true);
            if (++games_without_move > 1) keyboard_stop = 1;
            if (!everplay_next_game()) return Next::READ_ON;
            continue;
        }
        games_without_move = 0;
        printf(" mline4");
        series_moves++;
        last_ply = 1;
        mainline();
        if (status == STATUS_SELFPLAY && series_moves % 8 == 0) printf("\n");
        record_engine_move();
        pgn_note_engine_move(best_move_fr[0], best_move_to[0], book_move_played != 0);
        play_game_move(best_move_fr[0], best_move_to[0]);
        if (status != STATUS_SELFPLAY && status != STATUS_EVERPLAY) return Next::CYCLE;
        // A search that ended before its third iteration has not looked for
        // the stop key: a series at a low depth is stopped here. At the end
        // of the input no key can come, and the series ends too.
        if (keyboard_stop == 0 && bioskey() != 0 && (take_stop_key() || input_has_ended()))
            keyboard_stop = 1;
        if (series_move_limit > 0 && ++series_moves_in_all >= series_move_limit) keyboard_stop = 1;
        if (series_moves < evermoves_160 && (keyboard_stop == 0 || magic > 999)) {
            startmovetime = henttid();
            continue;
        }
        // the series game has ended
        if (root_list_empty() && status != STATUS_EVERPLAY) return game_is_over(true);
        if (status == STATUS_SELFPLAY) {
            status = STATUS_PLAY;
            p99_seconds_used();
            printf("%s", p99);
            end_of_series();
            return Next::READ_ON;
        }
        if (!everplay_next_game()) return Next::READ_ON;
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
    save_variant_settings();
    if (count_black_8_row() < 8) new_game();
    intern = static_cast<int8_t>(-intern);

    bool cycle = true;
    for (;;) {
        if (cycle) {
            dummy_search_pass();
            const bool over = game_over() == 1 || root_list_empty();
            analysis_stopped = false;
            // A position without a game left to play is not analysed: the
            // loop waits for the next command.
            if (analyze_on) {
                if (!over) analysis_stopped = analysis_search();
            } else if (over) {
                if (status == STATUS_EVERPLAY) {
                    cycle = everplay_next_game() ? engine_moves() == Next::CYCLE : false;
                    continue;
                }
                if (game_is_over(false) == Next::CYCLE) continue;
            }
            startmovetime = henttid();
            signal(SIGINT, catch_sigint);
            if (xboard == 0) printf("> ");
        }
        LineResult result;
        if (!read_commands(result)) break;
        cycle = true;
        if (result == LineResult::ENGINE_MOVE) cycle = engine_moves() == Next::CYCLE;
    }
}

void set_up_orthodox_board() {
    intern = 1;
    reset_board();
    reset_attack();
    install_orthodox_descriptors();
    chess_variant = VARIANT_ORTHODOX;
    variant = 0;
    is_castle_allowed();
    two_kings = 2 * men_value[KING];
}

void set_up_first_game() {
    set_up_orthodox_board();
    status = STATUS_PLAY;

    if (save_games == 0) turn_gamesaving_on();
    new_game();

    build_tab_dir();
    filztrace = 0;

    printf("\nThessik %s  %s  %s\n", THESSIK_VERSION, THESSIK_DATE, THESSIK_AUTHOR);

    apply_settings_piece_values();
    // The first game was set up with the compiled-in values: count its root
    // material again in the values now in force.
    strlcpy(xxx, gem_xxx);
    make_array_ply_zero();
    start_game_moves();
}

void quit_program(int exit_status) {
    pgn_finish_game();
    if (quit_host != nullptr) quit_host(exit_status);
    exit(exit_status);
}

void reset_engine() {
    leave_protocol_output();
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
    show_pv = 1;
    series_moves = 0;
    series_moves_in_all = 0;
    series_move_limit = 0;
    command_read = false;
    analysis_stopped = false;
    evermoves_160 = 160;
    w_ever = b_ever = 0;
}
