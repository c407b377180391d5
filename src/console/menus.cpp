// The console menus and their input helpers.
#include "console/menus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "console/display.h"
#include "console/testrun.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "eval/eval.h"
#include "pgnanalysis/pgnanalysis.h"
#include "search/driver.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// Runs the text menus that show and change the engine's settings, load positions and start its
// tools. helpmenu prints the main menu, reads a key and passes it to main_menu_key, which asks for
// new values itself or hands over to a submenu, the position loader or the test runner. Answers
// are taken as whole lines through read_menu_line, or as one word through scanf_string. Whichever
// reader meets the end of input sets menu_input_ended, and the menu loops leave on that flag or on
// the key -1 instead of prompting again and again. A numeric question keeps the old value when its
// answer holds no number.
bool menu_input_ended = false;

static constexpr int MENU_LINE_SIZE = 256;
// The place in the string is the piece code, so both sets need the same layout, blanks included: N
// and S stand at index 3, both K at index 7.
inline constexpr char ENGLISH_LETTERS[] = "P  NBRQK";
inline constexpr char DANISH_LETTERS[] = "B  SLTDK";
// special_menu copies either set over men_letter with strcpy, which checks no length; equal sizes
// make sure the letters and the closing zero fit.
static_assert(sizeof(ENGLISH_LETTERS) == sizeof(men_letter), "one letter per piece code");
static_assert(sizeof(DANISH_LETTERS) == sizeof(men_letter), "one letter per piece code");

// ---- input ---------------------------------------------------------------------

// The next input line without its line end; a longer line is cut, its rest
// discarded. False (and the end noted) when the input has ended.
static bool read_menu_line(char* line) {
    const int read = read_input_line(line, MENU_LINE_SIZE);
    if (read == 0) {
        line[0] = 0;
        menu_input_ended = true;
        return false;
    }
    // Reached with a cut line, but also with a last line that has no line end. Then skipgarbage
    // meets the end of input and sets menu_input_ended, while the line itself still counts as an
    // answer. The byte count is used because strlen would stop at a zero byte inside the line.
    if (line[read - 1] != '\n') skipgarbage();
    // the answer ends at its line end (or at a zero byte in it)
    size_t n = strlen(line);
    // The order matters: "2\r\n" first becomes "2\r", and only then is the '\r' the last character
    // that the next test can remove.
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
    return true;
}

void skipgarbage() {
    char piece[MENU_LINE_SIZE];
    for (;;) {
        const int n = read_input_line(piece, MENU_LINE_SIZE);
        if (n == 0) {
            menu_input_ended = true;
            return;
        }
        // A piece that does not end in '\n' is part of a longer line, so the loop reads on until
        // the line end or the end of input.
        if (piece[n - 1] == '\n') return;
    }
}

void scanf_string() {
    // Emptied first, so that at the end of input a caller finds "" and not the text of an earlier
    // answer.
    xxx[0] = 0;
    if (!read_input_word(xxx, XXX_SIZE)) {
        menu_input_ended = true;
        return;
    }
    // This counts on the word reader leaving the line end unread; otherwise the next line would be
    // swallowed here.
    skipgarbage();
}

void scanf_int(int32_t* v) {
    char line[MENU_LINE_SIZE];
    if (!read_menu_line(line)) return;
    int value;
    // Only the start of the line has to be a number: "12 moves" gives 12, while "abc" or an empty
    // line leaves *v alone.
    if (sscanf(line, "%d", &value) == 1) *v = value;
}

// A key is the first character of its line. An empty line is a key of its
// own, so that it never takes the next line with it.
int read_menu_key() {
    char line[MENU_LINE_SIZE];
    if (!read_menu_line(line)) return -1;
    // Taken as unsigned, a byte above 127 stays positive and cannot be mistaken for the -1 that
    // reports the end of input.
    const unsigned char c = static_cast<unsigned char>(line[0]);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

void press_any_key_to_continue() {
    if (xboard) return;
    printf("\n");
    printf("\n Press any key to continue...");
    if (menu_input_ended) return;
    char line[MENU_LINE_SIZE];
    read_menu_line(line);
}

void loaded_pos() {
    printf("\nposition loaded.\n");
    printf("to analyze this position now,\n");
    printf("go back to main menu and select (2)\n");
    press_any_key_to_continue();
}

// Reads an answer into a byte-sized setting.
static void scanf_byte(int8_t* v) {
    // scanf_int writes a whole int32_t, so the byte goes through a wider variable. That starts
    // with the current setting, which therefore survives an answer without a number.
    int32_t value = *v;
    scanf_int(&value);
    *v = static_cast<int8_t>(value);
}

static void ask(const char* prompt, int32_t* v) {
    printf("%s", prompt);
    scanf_int(v);
}

// ---- the main menu -------------------------------------------------------------

static void show_level() {
    printf("\n 0  Level: ");
    if (seconds_per_move > 0) printf(" %d seconds pr. move", seconds_per_move);
    if (gameinxmin > 0) printf(" Game in %d minutes", gameinxmin);
    if (moves_inxmin > 0) printf(" %d moves in %d minutes", moves_inxmin, min_forxmoves);
    if (mateinx > 0) printf(" Mate in %d moves", mateinx);
    // The depths are shown only when no time, move or mate level is set, since they then define
    // the level by themselves.
    if (seconds_per_move == 0 && gameinxmin == 0 && mateinx == 0 && moves_inxmin == 0 &&
        Fischerstartmin == 0) {
        printf("fixed depth - see next line");
        printf("\n -  Brute-force depth: %d", last_iteration);
        printf("  selektive depth: %d", ant_sel_ply);
    }
}

// The keys R, S, T and "!" and the position keys of quick_load work here too, although the menu
// does not list them.
static void show_main_menu() {
    printf("\n");
    show_level();
    printf("\n 1  Quit");
    printf("\n 2  Compute a single move in the current testposition");
    printf("\n 3  Menu: positions");
    printf("\n 4  Menu: Special options");
    printf("\n 5  Chesspositions in files");
    printf("\n 6");
    printf("  selektiv search dynamic limit: %d", it4_qdyn);
    printf("\n 7  Iterativ search : %d", iterativ);
    printf("   simple-kill : %d", s_kill);
    printf("   always-cutoff it. 2: %d", always_cut);
    printf("\n 8  Thessik List PGN Analyze");
    printf("\n A  screen-info: %d", info_out);
    printf("  full evaluation: %d", full_evalu);
    printf("\n C  Weights - mobility : %d", wmobil);
    printf("   centre : %d", wcentr);
    printf("   opening-tips : %d", wopen);
    printf("  king safety : %d", weightkingsaf);
    printf("\n D  hash : %d  random : %d", swhash, wrand);
    printf("\n E  Bishop pair......: %d", bishoppair);
    printf("\n J  Magic number.....: %d", magic);
    printf("    weight pawnstruct. : %d", wpawn);
    printf("\n K  King centre: %d", king_centre);
    printf("    King corner: %d", king_corner);
    printf("    P near K: %d", P_near_enemy_K);
    printf("    Rook: %d", rook_placement);
    printf("\n\n? ");
}

// Level menu: every level is cleared first, so any answer but 1..5 leaves
// fixed depth with the depths in force.
static void level_menu() {
    printf("\n 1. x seconds pr. move");
    printf("\n 2. game in x minutes");
    printf("\n 3. y moves in x minutes");
    printf("\n 4. fixed depth");
    printf("\n 5. mate in x moves\n\n? ");
    clear_levels();
    int32_t choice = 0;
    scanf_int(&choice);
    switch (choice) {
        case 1:
            ask("\nseconds pr. move\n? ", &seconds_per_move);
            // The chosen time is held twice, in the level that show_level prints and in secprmove,
            // so both have to be changed together.
            secprmove = seconds_per_move;
            break;
        case 2:
            ask("\nminutes pr. game\n? ", &gameinxmin);
            break;
        case 3:
            ask("\nnumber of moves\n? ", &moves_inxmin);
            ask("\nin minutes\n? ", &min_forxmoves);
            break;
        case 4:
            printf("Brute-force depth\n? ");
            scanf_byte(&last_iteration);
            printf("selektive depth\n? ");
            scanf_byte(&ant_sel_ply);
            break;
        case 5:
            ask("\nnumber of moves\n? ", &mateinx);
            if (mateinx < 0) mateinx = -mateinx;
            full_evalu = 0;
            mate_search = 0;
            // A mate in n moves takes n moves of the attacker and n - 1 replies, counted in plies:
            // mate in 3 gives 2 * 3 - 1 = 5. The result fits the int8_t up to n = 64, which gives
            // 127.
            last_iteration = static_cast<int8_t>(2 * mateinx - 1);
            ant_sel_ply = 1;
            check_search = 0;
            break;
        default:
            break;
    }
}

static void show_special_menu() {
    printf("\n 1  Danish=German / English letters   %s", men_letter);
    printf("\n 4  Value of queen : %d", men_value[QUEEN]);
    printf("\n 5  Value of knight: %d", men_value[KNIGHT]);
    printf("\n 6  Moves without capture/pawnmove: %d", p[0].fifty_count);
    printf("\n 7  Give draw a score of: %d", draw_score);
    printf("\n    total nodes in this session: %8.0f", tv_allnodes);
    printf("\n    max seconds for a move in this session: %6.2f", maxmovetime / 100);
    printf("\n    avg seconds for the %8.0f moves in this session: ", tv_sessionmoves);
    // Guards the division before any search has been displayed. The times are in centiseconds,
    // hence the 100: 1500 over 3 moves prints 1500 / 300 = 5.00 seconds.
    if (tv_sessionmoves > 0)
        printf("%4.2f", tv_sessionmovetime / (100 * tv_sessionmoves));
    else
        printf("0");
    printf("\n    max value reached for pawnstructure: %d ", maxpawn);
    printf("\n--------------------------------------");
    print_pc_speed();
    printf("\n--------------------------------------\n");
    printf("\n X  Back to the main menu");
    printf("\n\n? ");
}

static void special_menu() {
    for (;;) {
        show_special_menu();
        const int key = read_menu_key();
        if (key < 0 || key == 'X') return;
        switch (key) {
            case '1':
                // Switches between the two sets by comparing the text in use; anything other than
                // the Danish letters changes to Danish.
                strcpy(men_letter, strcmp(men_letter, DANISH_LETTERS) == 0 ? ENGLISH_LETTERS
                                                                           : DANISH_LETTERS);
                break;
            case '4':
                ask("queen value ? ", &men_value[QUEEN]);
                break;
            case '5':
                ask("knight value ? ", &men_value[KNIGHT]);
                break;
            case '6':
                printf("number of halfmoves ? ");
                scanf_byte(&p[0].fifty_count);
                break;
            case '7':
                ask("draw value ? ", &draw_score);
                break;
            default:
                break;
        }
    }
}

// Runs one main-menu key; false when the menus are left.
static bool main_menu_key(int key) {
    switch (key) {
        case '0':
            level_menu();
            break;
        case '1':
            // There is no break, because quit_program ends the process; if it ever returned,
            // control would run on into the analysis of key 2.
            quit_program(0);
        case '2':
            analyse_loaded_position();
            break;
        case '3':
            positions_menu();
            break;
        case '4':
            special_menu();
            break;
        case '5':
            run_test_file();
            break;
        case '6':
            ask("selektiv search DYNAMIC limit (999=no)\n? ", &it4_qdyn);
            break;
        case '7':
            ask("iterative search (1=yes)\n? ", &iterativ);
            ask("simple killers (0=no, 1,2(mate) (3='advanced'...) )\n? ", &s_kill);
            ask("always cut off (0=no,1=yes,2=auto)\n? ", &always_cut);
            break;
        case '8':
            pgnxxx();
            break;
        case 'A':
            ask("information on screen (1=yes, 2=delvurderinger, 0=no)\n? ", &info_out);
            ask("full evaluation (1=yes, 0=no=only materiel)\n? ", &full_evalu);
            break;
        case 'C':
            ask("mobility\n? ", &wmobil);
            ask("centre\n? ", &wcentr);
            ask("opening-tips\n? ", &wopen);
            ask("king safety\n? ", &weightkingsaf);
            break;
        case 'D':
            ask("use hashtables (0=no, 1=prevalue, 78=use scores)\n? ", &swhash);
            ask("weight random opening moves\n? ", &wrand);
            break;
        case 'E':
            ask("bishoppair weight\n? ", &bishoppair);
            break;
        case 'J':
            // Key J takes two answers on two lines. The first, for magic, is read without a
            // prompt; the second sets the pawn structure weight.
            scanf_int(&magic);
            ask("\n\n weight pawn structure\n\n? ", &wpawn);
            break;
        case 'R':
            // A switch between 0 and 8: any other weight set with key D goes to 0 first, and the
            // next press gives 8.
            wrand = wrand == 0 ? 8 : 0;
            break;
        case 'S':
            mate_search = mate_search == 0 ? 10 : 0;
            break;
        case 'T':
            last_iteration = 2;
            check_search = 2;
            mate_search = 0;
            wrand = 0;
            secprmove = 0;
            break;
        case '!':
            return false;
        default:
            // Keys without a case of their own are tried as quick positions. A new case above
            // therefore hides a quick position with the same key.
            quick_load(static_cast<char>(key));
            break;
    }
    return true;
}

void helpmenu() {
    info_out = 1;
    qtrace = 0;
    for (;;) {
        show_main_menu();
        const int key = read_menu_key();
        if (key < 0) return;
        if (!main_menu_key(key)) return;
        // The action may have used up the input, or the key may have come from a last line without
        // a line end. Leaving here avoids printing the menu once more for nobody to answer.
        if (menu_input_ended) return;
    }
}
