// The test-position runner and the built-in positions.
#include "console/testrun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "console/display.h"
#include "console/epd.h"
#include "console/menus.h"
#include "console/readfile.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "eval/patterns.h"
#include "ordering/see.h"
#include "pgnanalysis/pgnanalysis.h"
#include "record/san.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// Holds the built-in positions and runs files of test positions, comparing the engine's move with
// the solution given in the line. run_test_file asks for the file and the options, then hands each
// chosen line over in xxx to search_test_position, which sets up the board, searches and has the
// answer judged. EPD lines are judged by judge_epd_answer from their SAN moves, other lines by the
// from-to solution of the position string. The running number solu ties the parts together:
// mark_position uses it to find the place in solution_xxx, which print_report shows with the
// counters.
int normal_epd = 1;
char solution_xxx[TEST_POSITIONS + 1] = "..................................................";
// A shorter string would compile silently and leave zero bytes at the end of the array, so this
// check keeps the dots in step with TEST_POSITIONS.
static_assert(sizeof("..................................................") == TEST_POSITIONS + 1);
int solu = 0;
int solved = 0, unsolved = 0, unsolu = 0;
double scoresum = 0;
double filtrc_error = 0;

// Printed directly above solution_xxx in the report, so that column n names the mark of position
// n.
static constexpr char RULER[] = "\n12345678901234567890123456789012345678901234567890";

// ---- built-in positions -----------------------------------------------------------

struct TestPosition {
    // Compared with the result of read_menu_key, so letters must be upper case. In positions_menu
    // the keys '1' and 'X' are taken before the table is searched.
    char key;
    // Only positions_menu prints titles, so the quick positions leave this nullptr.
    const char* title;
    const char* position;  // nullptr: typed in by the user
};

// The text after the side to move is the expected move by its squares, and its '!' is the mark
// that check_test_solution looks for. An entry without a move, such as 'A', gives nothing to
// compare with.
static constexpr TestPosition builtin_positions[] = {
    {'2', "The matesearch finds g4+!! in a few seconds. (1,0,0)",
     "q7/1p2pppb/7p/1P5k/4PP1b/2P3PP/1N1N3K/6B1/w g3-g4+!"},
    {'3', "Mate in 3 - 1.Nh6++ (4,4,0)",
     "3B1rk1/1B2bNpp/1pP2p2/pp5n/5n1r/RQP3Pq/R4P1P/6K1/w Nf7-h6+!"},
    {'4', "1.b7. quiet deep move: 4.Kb6! (4,6,0). Mate in 5 moves.",
     "k1b5/P1P5/PPpP4/2K5/8/8/2p5/8/w  b6-b7+!"},
    {'5', "Mate in 12!! - in one second by the matesearch.",
     "3nn3/2p2p1k/1p1pp1p1/p2B3p/r2B2N1/4P2N/3PKPP1/6q1/w  Nh3-g5+!"},
    {'6', "Mate in 2 moves by 1.Bb1!  (4,4,0)", "Q7/8/8/8/4B3/2K5/b7/k7/w  Be4-b1!"},
    {'7', "Mate in 4 moves by 1.Rb6! (6,2,0)", "1R6/2p5/p1K5/k7/8/1P6/2P5/8/w Rb8-b6!"},
    {'8', "Colditz-test 30: 1.Bxe5! (2,6,0)", "Q7/p4rkp/3q4/2p1p1N1/P1P5/8/7B/7K/w Bh2xe5!"},
    {'9', "P. Hovmark <> Brisolt.  1.Bh4! (6,4,0) - yet too hard...",
     "1r3kr1/1bR1bp2/p3p3/3pP3/Rn4p1/6B1/1P2BPP1/3N2K1/w Bg3-h4!"},
    {'A', "Mate in 6 by 1.Kc2+ (discovered check...) (2,10,0)",
     "3r2bk/5p1p/4p3/8/1PP5/1PK4r/1Q6/B3b3/w"},
    {'B', "Kf6! (6,4,0) threat to a piece should extend the search",
     "8/6n1/2p4p/R1P1K3/2P5/4P3/P6P/r5k1/w Ke5-f6!"},
    {'C', "Rg7+! - draw by repetition", "8/4bK1k/npp4p/3p4/4p3/5nR1/8/8/w Rg3-g7+!"},
    {'D', "1. Qf1+# (6!,8!,0) - when is the mate in 7 seen?",
     "8/8/p5q1/1p6/1P6/5K2/5Q1p/7k/w Qf2-f1+!"},
    {'E', "Type or copy/paste in a position", nullptr},
    {'F', "Rd6 stalemate", "K2R4/8/k6q/8/8/8/8/8/w Rd8-d6! "},
    {'G', "-,Rd6 stalemate", "k2r4/8/K6Q/8/8/8/8/8/b Rd8-d6! "},
    {'H', "-,Qc6 with mate", "K2R4/8/k6q/8/8/8/8/8/b Qh6-c6! "},
    {'I', "Qc6 with mate", "k2r4/8/K6Q/8/8/8/8/8/w Qh6-c6! "},
    {'J', "Rh8+! mate in 6", "r3rbk1/ppq2pp1/2p3P1/8/2n3P1/2N5/PPP2P2/1KQR3R/w Rh1-h8!"},
    {'K', "Re8+! (2,2,0) check-search/matesearch finds this", "7k/n7/8/8/4Rp2/8/8/7K/w Re4-e8+!"},
    {'L', "Rxf4! (2,2,0) check-search/matesearch test...", "7k/n6r/8/8/4Rp2/8/8/6KN/w Re4xf4+!"},
    {'M', "Position: 1.d7 mate in 2", "k7/8/1K1P4/8/8/8/8/8/w d6-d7!"},
    {'N', "Position: 1.d6 mate in 3", "k7/8/1K6/3P4/8/8/8/8/w d5-d6!"},
};

// The main menu's position keys.
static constexpr TestPosition quick_positions[] = {
    {'Y', nullptr, "K1k4/8/P1r5/4rR2/5B2/4P1b1/7q/5Q2 w"},
    {'Z', nullptr, "r3k2r/1ppq1ppp/p2bpn2/3pP3/P7/2N1P3/1PPBbPPP/R2Q1RK1 w "},
    {'L', nullptr, "r3k2r/1ppq1ppp/p2bpn2/3pP3/P7/2N1P3/1PPBbPPP/R2Q1RK1 w "},
    {'M', nullptr, "8/8/2p5/P1N2ppk/8/4K1PP/6b1/8 b "},
    {'N', nullptr, "1k4rr/1bpnqp2/1pnpp3/p5p1/2PPP3/1NP2P2/PKQ1BBP1/3R3R b "},
    {'O', nullptr, "2r5/pp1qrpk1/2n2np1/1P1p3p/N2P4/P3NP2/3Q2PP/2R1R1K1 b "},
    {'P', nullptr, "bq4k1/5pbp/p2r2p1/2pPp3/P1P1P3/r1BR1BPQ/5P1P/3R2K1 w "},
    {'U', nullptr, "K1k1r3/8/P1r5/4RR2/5B2/4P1b1/7q/5Q2 b"},
    {'V', nullptr, "1k4rr/1bpnqp2/1pnpp3/6p1/p1PPP3/2P2P2/PKQNBBP1/3R3R b "},
    {'X', nullptr, "r3brk1/p6p/2p2p2/2Pp1p2/3QqP2/P2N4/1P4PP/R4RK1 w "},
    {'W', nullptr, "8/8/5pk1/6p1/7p/3K3P/1r4P1/6R1 w"},
};

static void load_and_show(const char* position) {
    // xxx is the input of the position loader, so it has to be filled before make_array_ply_zero;
    // the board can be shown only after that.
    strlcpy(xxx, position);
    make_array_ply_zero();
    show_board();
    loaded_pos();
}

void quick_load(char key) {
    // A key found in no entry falls out of the loop and changes nothing, which lets main_menu_key
    // pass on any unknown key.
    for (const TestPosition& t : quick_positions)
        if (t.key == key) return load_and_show(t.position);
}

static void type_in_position() {
    printf("\n Type or copy/paste in a position - be careful!");
    printf("\n [example:] the startposition look like this");
    printf("\n  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w\n? ");
    // Only the first blank-delimited word reaches xxx, and the rest of the line is dropped. That
    // is why the example joins the side to move with "/w" instead of a blank.
    scanf_string();
    // At the end of input xxx is empty, so the loader is not called and the board stays as it was.
    if (menu_input_ended) return;
    make_array_ply_zero();
    show_board();
    loaded_pos();
}

void positions_menu() {
    for (;;) {
        printf("\n");
        printf("\n 1  Quit");
        for (const TestPosition& t : builtin_positions) printf("\n %c  %s", t.key, t.title);
        printf("\n X  Back to the main menu");
        printf("\n\n? ");
        const int key = read_menu_key();
        if (key < 0 || key == 'X') return;
        if (key == '1') quit_program(0);
        for (const TestPosition& t : builtin_positions) {
            if (t.key != key) continue;
            if (t.position == nullptr)
                type_in_position();
            else
                load_and_show(t.position);
            // Leaves only the search through the table; the menu is then shown again for another
            // key.
            break;
        }
        if (menu_input_ended) return;
    }
}

// ---- the search of the position set up last ---------------------------------------

void analyse_loaded_position() {
    // xxx also receives typed answers and test lines, so the position is set up afresh from
    // gem_xxx and not from whatever xxx holds now.
    strlcpy(xxx, gem_xxx);
    make_array_ply_zero();
    // The search settings are saved before the search and put back after it, so the values chosen
    // in the menus hold again for the next one. use_book is kept separately in the same way.
    const SearchSettings kept = save_search_settings();
    mpc = 0;
    score_previous_move = 0;
    init_hash();
    // the position is analysed, not played: no book move
    const int32_t kept_book = use_book;
    use_book = 0;
    computer_and_display();
    use_book = kept_book;
    restore_search_settings(kept);
}

// ---- the solution check at the end of a search ---------------------------------

// Marks the position of the run in progress; outside a file run there is
// none to mark.
static void mark_position(char mark) {
    // solu counts from 1 and the marks from 0: position 3 is marked at index 2. The range test
    // keeps solu = 0, the state before a first position, from writing in front of the array.
    if (solu >= 1 && solu <= TEST_POSITIONS) solution_xxx[solu - 1] = mark;
}

void check_test_solution() {
    // Judges only from-to solutions marked '!'. A position without a solution or with another mark
    // passes silently and is dealt with in search_test_position, as are EPD lines, whose
    // solution_to has been set to 0.
    if (solution_mark != '!' || solution_to == 0) return;
    if (best_move_fr[0] == solution_fr && best_move_to[0] == solution_to) {
        printf("\nRight move, THESSIK!");
        if (discztrace > 0 && fp != nullptr) fprintf(fp, "\nCorrect solution!\n\n");
        mark_position('+');
        return;
    }
    printf("\nWrong, THESSIK...  The right move is ");
    if (normal_epd == 1) {
        printf("-");
        print_kqrbnp(sq[solution_fr]);
        print_a1_h8(solution_fr);
    } else {
        print_kqrbnp(sq[solution_fr]);
        print_a1_h8(solution_fr);
        print_a1_h8(solution_to);
    }
    printf("\n");
    // A missed '!' solution is counted here, because search_test_position adds only to solved and
    // unsolu for such lines. Counting it there as well would count it twice.
    unsolved++;
    mark_position('-');
    if (discztrace > 0 && fp != nullptr) fprintf(fp, "\nIncorrect solution!\n\n");
}

// ---- the file run --------------------------------------------------------------------

struct Shortcut {
    const char* word;
    const char* file;
};

static constexpr Shortcut shortcuts[] = {
    {"b", "badmoves.epd"}, {"bt", "bt2630.epd"}, {"c", "Colditz.epd"},  {"e", "endgmate.epd"},
    {"i", "insufmat.epd"}, {"rb", "rookbish.epd"}, {"l", "Brisolt1.epd"}, {"m", "matesrch.epd"},
    {"h", "hash.epd"},     {"t", "timetest.epd"}, {"s", "start.epd"},    {"a", "a.epd"},
    {"w", "work.epd"},
};

static void choose_file() {
    printf("Type in an epd filename [example: wac.epd]\n");
    printf("(must be in engine folder)\n");
    printf("or choose from below:\n\n");
    printf("  (e=endgame, i=insufmat, rb=rookbish\n");
    printf("  b=badmoves, bt=bt2630, c=Colditz, l=Brisolt1,");
    printf(" m=matesrch, t=timetest, s=start, w=work)\n\n? ");
    scanf_string();
    // A name longer than the buffer is cut.
    strncpy(filnavn, xxx, sizeof filnavn - 1);
    filnavn[sizeof filnavn - 1] = 0;
    normal_epd = 1;
    for (const Shortcut& s : shortcuts) {
        // The whole name must match, so "b" and "bt" are kept apart whatever their order in the
        // table, and "wac.epd" passes through unchanged.
        if (strcmp(filnavn, s.word) != 0) continue;
        snprintf(filnavn, sizeof filnavn, "%s", s.file);
        // Tells the rest of the run that a listed file is in use: search_test_position then marks
        // the from-to answers itself, and a wrong answer is reported with both squares of the
        // right move.
        normal_epd = 0;
        break;
    }
}

// The next line of the file into xxx without its line end; the rest of a
// longer line is skipped. False at the end of the file.
static bool read_test_line(FILE* file) {
    // cleared first: a zero byte in the line must not hide its line end
    char line[TEST_LINE_LENGTH + 1] = {};
    if (fgets(line, sizeof line, file) == nullptr) return false;
    // No line end means a line longer than the buffer or a last line without one. In the second
    // case the loop meets EOF at once and the text read so far is still used.
    if (memchr(line, '\n', sizeof line) == nullptr) {
        int c;
        while ((c = fgetc(file)) != EOF && c != '\n') {
        }
    }
    size_t n = strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
    strlcpy(xxx, line);
    return true;
}

// The exchange values of the men of the position (magic_number 44).
static void print_exchange_values() {
    printf("\n");
    for (int8_t s = A1; s <= H8; s++) {
        if (!is_man(sq[s])) continue;
        const int32_t v = find_SEE_value(s);
        const bool e5 = s == square_of(5, 5);
        // Men with an exchange value of 0 are left out, except a man on e5, whose value is printed
        // even then.
        if (!e5 && v == 0) continue;
        printf(" ** SEE %d ", men_value[abs(sq[s])]);
        printf(" %1c%1c", file_letter(s), rank_digit(s));
        if (e5)
            printf("\ne5e5e5e5e5e5e5e5e5e5e5 e5 e5 e5 = %d \n", v);
        else
            printf(" %d ** \n", v);
    }
}

// The answers of one run.
struct RunChoice {
    int32_t number = 0;  // n > 0 only position n; 0 all; -k all after the first k
    int32_t pause = 0;
    bool traced = false;  // this run writes the trace file
};

static bool ask_run_questions(RunChoice& run) {
    printf("Which position number do you want (0=all)\n? ");
    scanf_int(&run.number);
    // A single position is always paused at, so the question is put only for a run over several.
    // An empty answer to the first question leaves number at 0, which means all.
    if (run.number <= 0) {
        printf("Pause at every position (1=yes)\n? ");
        scanf_int(&run.pause);
    }
    run.pause = run.number > 0 || run.pause == 1;
    printf("Make a tracefile (thessik.trc) (depth/0=no)\n? ");
    scanf_int(&discztrace);
    if (discztrace > 0) {
        // A trace file still open is closed before fp is replaced, or its handle would be lost.
        if (fp != nullptr) fclose(fp);
        fp = fopen("thessik.trc", "w");
        // Notes that this run opened the file, so that run_test_file closes it at the end. If the
        // open fails, fp is nullptr, which is why the writers here test fp as well as discztrace.
        run.traced = fp != nullptr;
        printf("Print read and write hash (1=yes/0=no)\n? ");
        scanf_int(&printhash);
        printf("Print prevalue of moves (1=yes/0=no)\n? ");
        scanf_int(&printpreval);
    }
    printf("Exit position when right move is found (1=yes)\n? ");
    scanf_int(&exitsolfound);
    printf("Show full info? (1=yes)\n? ");
    int32_t full = 0;
    scanf_int(&full);
    info_out = filztrace = full != 0 ? 1 : 0;
    // False when the input ended during the questions; the caller then searches nothing and prints
    // no report, but still goes through its clean-up.
    return !menu_input_ended;
}

// A standard-EPD line's position is set up from its FEN fields; its
// solutions are judged here, after the search, by their SAN.
static EpdLine epd_line;
// True from the moment a line is recognised as EPD until its answer is judged or the line is
// skipped. epd_line describes the current position only while this is set.
static bool epd_active = false;

static void judge_epd_answer() {
    int8_t bm_fr[EPD_MOVES], bm_to[EPD_MOVES], am_fr[EPD_MOVES], am_to[EPD_MOVES];
    // The root is the position set up; the search has put it back.
    const int bms = resolve_epd_moves(epd_line.bm, bm_fr, bm_to, EPD_MOVES);
    // The SAN words can be resolved only against the position on the board, so this has to come
    // after the set-up and before the next line is loaded.
    const int ams = resolve_epd_moves(epd_line.am, am_fr, am_to, EPD_MOVES);
    char played[SAN_SIZE] = "?";
    move_to_san(best_move_fr[0], best_move_to[0], played);
    printf("\n%s", epd_line.id[0] != 0 ? epd_line.id : "(no id)");
    if (bms > 0) printf("  bm %s", epd_line.bm);
    if (ams > 0) printf("  am %s", epd_line.am);
    // Also true when the line has bm or am words but none of them names a legal move; such a
    // position counts as one without a solution.
    if (bms == 0 && ams == 0) {
        printf("  played %s: no solution", played);
        unsolu++;
        mark_position('?');
        return;
    }
    // Without bm moves an answer is right unless it is to be avoided: with only "am Qxb2", Nf3 is
    // right and Qxb2 wrong. With bm moves it must match one of them. The am loop runs last, so a
    // move to avoid is wrong in either case.
    bool right = bms == 0;
    for (int i = 0; i < bms; i++)
        if (best_move_fr[0] == bm_fr[i] && best_move_to[0] == bm_to[i]) right = true;
    for (int i = 0; i < ams; i++)
        if (best_move_fr[0] == am_fr[i] && best_move_to[0] == am_to[i]) right = false;
    printf("  played %s: %s", played, right ? "right" : "wrong");
    if (right)
        solved++;
    else
        unsolved++;
    mark_position(right ? '+' : '-');
}

// Searches the position set up in xxx and judges the answer. A line that
// holds no position the loader takes is skipped: false, and nothing is
// searched or asked.
static bool search_test_position(bool pause) {
    // Tried on each line first. An EPD line has its operations cut off, so that the loader sees
    // only the position fields; any other line goes to the loader as it stands.
    epd_active = read_epd_line(xxx, epd_line);
    if (epd_active) {
        strlcpy(xxx, epd_line.position);
        if (epd_line.id[0] != 0) printf("\nid \"%s\"", epd_line.id);
    }
    if (!make_array_ply_zero()) {
        printf("\nline skipped: no position\n");
        // Cleared here too, because this way out never reaches judge_epd_answer.
        epd_active = false;
        return false;
    }
    // The EPD solutions are not the position string's from-to solution.
    if (epd_active) solution_fr = solution_to = 0;
    if (magic == 44) print_exchange_values();
    printf("\n%s", solution_xxx);
    if (pause) {
        // The breakdown reads the root's count of Black's home men, which
        // otherwise only the search sets.
        black_8 = count_black_8_row();
        show_delvurderinger();
        shop();
        printf("\nComputing a move now.....");
    }
    run_test = 1;
    // These values and the hash table are set up anew for each position, so that a search does not
    // start from the score or the table of the one before.
    mpc = 0;
    score_previous_move = 0;
    init_hash();
    computer_and_display();
    scoresum += best_score[0];
    filtrc_error += tv_error;
    // EPD lines end here. Their from-to solution was set to 0 before the search, so the code below
    // would otherwise count them as having no solution.
    if (epd_active) {
        judge_epd_answer();
        epd_active = false;
        return true;
    }
    const bool same = best_move_fr[0] == solution_fr && best_move_to[0] == solution_to;
    bool right = false;
    if (solution_to == 0) {
        unsolu++;
        mark_position('?');
    } else if (solution_mark == '!') {
        right = same;
    } else if (solution_mark == '?') {
        // With '?' the given move is the one to avoid, so any other move is right; with '!' only
        // the given move is.
        right = !same;
    }
    if (right) solved++;
    if (normal_epd == 0 && solution_to != 0) mark_position(right ? '+' : '-');
    return true;
}

static void print_report(double seconds) {
    printf("\n [+ :solved]  [- :wrong]  [? :no solution in the input-position]");
    printf("%s", RULER);
    printf("\n%s\n", solution_xxx);
    printf("\n The test lasted for %8.2f sec.     %d positions solved", seconds, solved);
    printf("\n %d positions wrong solution  |  %d positions unsolved/without a solution\n",
           unsolved, unsolu + unsolved);
    printf(" Sumscore = %10.0f\n", scoresum);
    if (filtrc_error > 0) printf("\n*** %8.0f errors found ***", filtrc_error);
}

void run_test_file() {
    // Kept because the run changes all three: qtrace and wrand just below, info_out through the
    // question about full info.
    const int32_t keep_qtrace = qtrace, keep_info_out = info_out, keep_wrand = wrand;
    filtrc_error = 0;
    scoresum = 0;
    qtrace = -30000;
    wrand = 0;
    unsolu = solved = unsolved = solu = 0;

    choose_file();
    // Only a regular file ends: a FIFO or a device would be read forever.
    const char* why = nullptr;
    FILE* file = menu_input_ended ? nullptr : open_regular_file(filnavn, why);
    if (file == nullptr) {
        // When why is nullptr the chosen format has no %s, and printf ignores the surplus
        // argument, so the null pointer is never read as a string.
        printf(why != nullptr ? "Bad OPEN of file... (%s)" : "Bad OPEN of file...", why);
        wrand = keep_wrand;
        return;
    }
    memset(solution_xxx, '.', TEST_POSITIONS);
    solution_xxx[TEST_POSITIONS] = 0;
    run_test = 1;
    init_hash();
    mpc = 0;
    score_previous_move = 0;

    RunChoice run;
    const bool asked = ask_run_questions(run);
    double start = henttid();
    if (asked) {
        // A negative number skips lines from the front: -10 passes over the first ten that are not
        // comments. They do not raise solu, so the eleventh becomes position 1.
        int32_t to_skip = run.number < 0 ? -run.number : 0;
        bool more = read_test_line(file);
        // Taken again after the questions, so that the time spent typing answers is not part of
        // the report. Pauses between positions still count.
        start = henttid();
        // solu is raised inside the loop, so this lets it reach TEST_POSITIONS and no more, which
        // is the last place in solution_xxx.
        while (more && solu <= TEST_POSITIONS - 1) {
            printf("\n%s", xxx);
            // Lines starting with '#' are shown but neither counted nor searched, and "#x" ends
            // the run before the end of the file.
            if (xxx[0] == '#') {
                if (xxx[1] == 'x') break;
                more = read_test_line(file);
                continue;
            }
            if (to_skip > 0) {
                to_skip--;
                more = read_test_line(file);
                continue;
            }
            solu++;
            if (run.number > 0 && solu != run.number) {
                more = read_test_line(file);
                continue;
            }
            if (!search_test_position(run.pause != 0)) {
                // If position 3 was asked for and the third line does not load, solu falls back to
                // 2 and the next line is tried as number 3.
                solu--;  // not a position: the numbering goes on without it
                more = read_test_line(file);
                continue;
            }
            if (run.pause) press_any_key_to_continue();
            if (menu_input_ended) break;
            more = read_test_line(file);
            // A run for one position stops after its search. Otherwise the run goes on until
            // keyboard_stop is 1 or the lines or places run out.
            if (run.number > 0 || keyboard_stop == 1) break;
        }
        // henttid counts in centiseconds, so the difference is divided by 100 to give the seconds
        // that print_report shows.
        print_report((henttid() - start) / 100);
        if (run.number <= 0) press_any_key_to_continue();
    }
    run_test = 0;
    qtrace = keep_qtrace;
    info_out = keep_info_out;
    fclose(file);
    wrand = keep_wrand;
    // Only a trace opened by this run is closed here. fp is then set to nullptr and the depth to
    // 0, so that later searches do not write to a closed file.
    if (run.traced && fp != nullptr) {
        fprintf(fp, "\n%8.2f sec.   End of Disc-ztrace\n", (henttid() - start) / 100);
        fclose(fp);
        fp = nullptr;
        discztrace = 0;
    }
}

void reset_testrun() {
    normal_epd = 1;
    // memset fills only the places for marks, so the closing zero is set separately to keep the
    // text printable with %s.
    memset(solution_xxx, '.', TEST_POSITIONS);
    solution_xxx[TEST_POSITIONS] = 0;
    solu = solved = unsolved = unsolu = 0;
    scoresum = 0;
    filtrc_error = 0;
}
