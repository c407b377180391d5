// The settings file: entries, echo lines, overrides and the after-reading steps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/variants.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "search_setup.h"
#include "settings/settings.h"

namespace {

// Writes small settings files, lets ReadINIFile read them, and checks both the printed text and
// the global variables left behind. The path through the fixture is write_ini, then read_ini,
// which captures what the reader prints; echo_of joins the two and keeps just the echo of the
// entries. The settings and variant requests are globals, so the fixture resets them before each
// test, and a test that needs independent readings resets them again in between. Piece values and
// the quiet depth take a further step after reading, the apply_settings calls, and the tests look
// at men_value and quiet_depth after it.
const std::string kFound = "\nthessik.ini found. Loading values....   \n\n";
// Divides the output in two: before it stand the echoes of the entries in the file, in file order,
// after it the echoes of the keys the file left out.
const std::string kDone = "\ndone. \n";

// The echo of every key at its built-in value, in key order; the variant
// keys and depth_quiet print nothing at 0.
const std::vector<std::pair<std::string, std::string>> kBuiltinEcho = {
    {"quiet_experiment", "quiet experiment             = off\n"},
    {"pawn_piece_value", "pawn piece value             = 100\n"},
    {"knight_piece_value", "knight piece value           = 290\n"},
    {"bishop_piece_value", "bishop piece value           = 310\n"},
    {"rook_piece_value", "rook piece value             = 505\n"},
    {"queen_piece_value", "queen piece value            = 1050\n"},
    {"brute_force_depth", "brute force depth            = 7 ply\n"},
    {"selective_depth", "selective_depth              = 3 ply\n"},
    {"mate_search_depth", "mate_search_depth            = 3 thousands of positions to search\n"},
    {"iterativ_search", "iterativ_search              = on\n"},
    {"always_cut_search", "always_cut_search            = yes [always]\n"},
    {"simple_killers", "simple_killers               = 3 [advanced]\n"},
    {"use_hashtables", "use_hashtables               = yes\n"},
    {"magic_number", "magic number                 = 1\n"},
    {"selektiv_search_dynamic", "selektiv search dynamic      = 90\n"},
    {"full_evaluation", "full evaluation              = yes\n"},
    {"exchange_factor", "exchange factor              = 20\n"},
    {"bishop_pair", "bishop pair                  = 20\n"},
    {"king_in_centre", "king in centre               = yes\n"},
    {"king_in_corner", "king in corner               = yes\n"},
    {"pieces_near_enemy_king", "pieces near enemy king       = yes\n"},
    {"rooks_placement", "rooks placement              = yes\n"},
    {"mobility_weight", "mobility weight              = 19\n"},
    {"centre_weight", "centre weight                = 13\n"},
    {"open_weight", "open weight                  = 3\n"},
    {"king_safety_weight", "king safety weight           = 14\n"},
    {"open_random_moves_weight", "open random moves weight     = 0\n"},
    {"pawn_structure_weight", "pawn structure weight        = 12\n"},
    {"resign_in_lost_position", "resign in lost position      = yes\n"},
    {"adjust_time", "adjust time value            = 100\n"},
};

// The built-in echo after "done", without the lines of the keys given.
std::string builtin_tail(std::initializer_list<std::string> given) {
    // Walks the table in its own order, so the expected tail follows key order whatever the order
    // of the keys given. A name in the list that has no row in the table changes nothing.
    std::string out;
    for (const auto& [key, line] : kBuiltinEcho) {
        bool skip = false;
        for (const auto& g : given) skip = skip || g == key;
        if (!skip) out += line;
    }
    return out;
}

// The tests call this next to reset_settings when a file has set a variant key. A request left
// over from one case would act on the next, since a selected variant changes the weights read
// after it.
void clear_variant_requests() {
    for (int* flag :
         {&nightrider_variant, &knightmate_variant, &chancellor_variant, &archbishop_variant,
          &knightwazir_variant, &knightferz_variant, &knightthessik_variant, &knightalfil_variant,
          &extinct_variant, &gridchess_variant, &rooksquare_variant, &shatranj_variant,
          &fischerandom_variant, &nocastle_variant, &wildcastle_variant})
        *flag = 0;
    // Reading a variant key also sets this flag, as the shatranj test checks, so clearing the
    // separate requests is not enough.
    variant = 0;
}

// Runs each test in a fresh temporary directory, where the test writes its
// own thessik.ini.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_board();
        reset_settings();
        clear_variant_requests();
        // The old directory has to be noted before the chdir below, because TearDown returns to
        // it. getcwd gives null when the path does not fit the buffer, which stops the set-up
        // here.
        ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/thessik_settings_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }

    void TearDown() override {
        // The order matters: the file name is relative, so it is removed while the temporary
        // directory is still current, and rmdir takes only an empty directory.
        remove(INI_FILE_NAME);
        EXPECT_EQ(chdir(old_dir_), 0);
        rmdir(dir_.c_str());
    }

    // Mode "w" empties an existing file, so a second call in the same test replaces the text
    // instead of adding to it. Nothing is appended to the text, so an entry can end at the end of
    // the file without a newline. A failed ASSERT leaves this helper, not the calling test.
    static void write_ini(const std::string& text) {
        FILE* f = fopen(INI_FILE_NAME, "w");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    // Reads the file and returns what was printed.
    static std::string read_ini() {
        testing::internal::CaptureStdout();
        ReadINIFile();
        return testing::internal::GetCapturedStdout();
    }

    // Reads `text` as the file and returns the lines echoed before "done".
    static std::string echo_of(const std::string& text) {
        // The result is the text between the two frame strings; the tail of built-in values after
        // "done" is dropped. kFound is 43 characters long, so with "done" found at 63 the echo is
        // the 20 characters from 43 on. If the frame is wrong, the whole output comes back behind
        // a marker, so that the comparison fails and shows it.
        write_ini(text);
        std::string out = read_ini();
        size_t start = out.find(kFound);
        size_t done = out.find(kDone);
        if (start != 0 || done == std::string::npos) return "<bad frame>" + out;
        return out.substr(kFound.size(), done - kFound.size());
    }

    char old_dir_[4096] = {};
    std::string dir_;
};

TEST_F(SettingsTest, NoFileKeepsBuiltinsWithOneMessage) {
    // Without a file the values are not echoed one by one: this message is the whole output.
    EXPECT_EQ(read_ini(), "\nNo thessik.ini file found - setting internal default values.\n\n");
    EXPECT_EQ(bishoppair, 20);
    EXPECT_EQ(last_iteration, 7);
    EXPECT_EQ(pawn_value, 100);
    EXPECT_EQ(time_adjust, 100);
}

// A file with one entry must not zero the others: each missing key keeps its
// built-in value and is echoed with it after "done".
TEST_F(SettingsTest, SingleEntryKeepsEveryOtherBuiltinValue) {
    write_ini("*bishop_pair 30\n");
    EXPECT_EQ(read_ini(), kFound + "bishop pair                  = 30\n" + kDone +
                              builtin_tail({"bishop_pair"}));
    EXPECT_EQ(bishoppair, 30);
    EXPECT_EQ(last_iteration, 7);
    EXPECT_EQ(ant_sel_ply, 3);
    EXPECT_EQ(pawn_value, 100);
    EXPECT_EQ(queen_value, 1050);
    EXPECT_EQ(wmobil, 19);
    EXPECT_EQ(weightkingsaf, 14);
    // The echo shows this setting just as "yes", so the number behind it has to be checked on the
    // variable.
    EXPECT_EQ(king_centre, 350);
    EXPECT_EQ(s_kill, 3);
    EXPECT_EQ(swhash, 1);
    EXPECT_EQ(it4_qdyn, 90);
    EXPECT_EQ(variant, 0);

    // Copies the piece values read into men_value, the table the following lines check; it must
    // come after the reading.
    apply_settings_piece_values();
    EXPECT_EQ(men_value[PAWN], 100);
    EXPECT_EQ(men_value[KNIGHT], 290);
    EXPECT_EQ(men_value[BISHOP], 310);
    EXPECT_EQ(men_value[ROOK], 505);
    EXPECT_EQ(men_value[QUEEN], 1050);
}

TEST_F(SettingsTest, EmptyFileEchoesEveryBuiltin) {
    write_ini("");
    EXPECT_EQ(read_ini(), kFound + kDone + builtin_tail({}));
}

TEST_F(SettingsTest, EchoLinesOfSingleEntries) {
    // Each file holds one entry. A value outside its range is first reported and then echoed as
    // stored, so 300 for selective_depth gives two lines ending in 5 ply. Piece values differ:
    // 2500 is reported but still stored and echoed as 2500. A key without a value counts as 0,
    // which for brute_force_depth is then raised to 1. Cases with an empty echo are keys that
    // print nothing for that value.
    const struct {
        const char* file;
        const char* echo;
    } cases[] = {
        {"*simple_killers 2", "simple_killers               = 2 [mate]\n"},
        {"*simple_killers 1", "simple_killers               = 1 [mate]\n"},
        {"*simple_killers 3", "simple_killers               = 3 [advanced]\n"},
        {"*simple_killers 5",
         "simple_killers 5 lies outside 0..3: 3 is used\nsimple_killers               = 3 "
         "[advanced]\n"},
        {"*simple_killers 0", "simple_killers               = no\n"},
        // A depth is cut to its range, not stored as a byte: 255 was -1 and
        // played no move.
        {"*selective_depth 300",
         "selective_depth 300 lies outside 0..5: 5 is used\n"
         "selective_depth              = 5 ply\n"},
        {"*brute_force_depth 255",
         "brute_force_depth 255 lies outside 1..48: 48 is used\n"
         "brute force depth            = 48 ply\n"},
        {"*brute_force_depth",
         "brute_force_depth 0 lies outside 1..48: 1 is used\n"
         "brute force depth            = 1 ply\n"},
        {"*quiet_experiment 1", "quiet experiment             = on\n"},
        {"*mate_search_depth 0",
         "mate_search_depth            = 0 thousands of positions to search\n"},
        {"*iterativ_search 0", "iterativ_search              = off\n"},
        {"*always_cut_search 0", "always_cut_search            = no [only material]\n"},
        {"*use_hashtables 0", "use_hashtables               = no\n"},
        {"*use_hashtables 77", "use_hashtables               = yes\n"},
        {"*use_hashtables 78", "use_hashtables               = yes\n full use of hash\n"},
        {"*magic_number 22", "magic number                 = 22\n"},
        {"*selektiv_search_dynamic 8",
         "selektiv_search_dynamic 8 lies outside 60..999: 60 is used\n"
         "selektiv search dynamic      = 60\n"},
        {"*selektiv_search_dynamic 100", "selektiv search dynamic      = off\n"},
        {"*full_evaluation 0", "full evaluation              = no/only material\n"},
        {"*king_in_centre 0", "king in centre               = no\n"},
        {"*resign_in_lost_position 0", "resign in lost position      = no\n"},
        {"*queen_piece_value 2500",
         "queen_piece_value 2500 lies outside 0..2000: the built-in piece value stays\n"
         "queen piece value            = 2500\n"},
        {"*adjust_time 80", "adjust time value            = 80\n"},
        // the classic search, the default, is not announced
        {"*search_style 1", "search style                 = strong\n"},
        {"*search_style 0", ""},
        {"*check_search_depth 4", ""},
        {"*selektiv_search_initiative 4", ""},
        {"*variant_pawnfreeze 1", ""},
        {"*variant_knightmate 0", ""},
        {"*variant_knight_as_alfil 1", "\nvariant 'knightalfil' selected"},
    };
    for (const auto& c : cases) {
        // All cases write to the same globals, so without both resets a variant or weight from one
        // case could change the echo of the next.
        reset_settings();
        clear_variant_requests();
        EXPECT_EQ(echo_of(c.file), c.echo) << c.file;
    }
}

TEST_F(SettingsTest, DepthsAreCutToTheirRange) {
    // Both ends of both ranges are covered by the two files: 300 becomes 5 and -2 becomes 1 here,
    // then -1 becomes 0 and 128 becomes 48.
    write_ini("*selective_depth 300 *brute_force_depth -2");
    read_ini();
    EXPECT_EQ(ant_sel_ply, 5);
    EXPECT_EQ(last_iteration, 1);
    reset_settings();
    write_ini("*selective_depth -1 *brute_force_depth 128");
    read_ini();
    EXPECT_EQ(ant_sel_ply, 0);
    EXPECT_EQ(last_iteration, 48);
}

// The shatranj overrides act on the weights read after the variant key.
TEST_F(SettingsTest, ShatranjOverridesDependOnFileOrder) {
    // The variant is already selected when open_weight is read, so the 5 is replaced by 16 in the
    // echo and in wopen. The variant's announcement starts with a newline but ends without one,
    // which is why the next echo follows it directly.
    EXPECT_EQ(echo_of("*variant_shatranj 1\n*open_weight 5\n"),
              "\nvariant 'shatranj' selected"
              "open weight                  = 16\n");
    EXPECT_EQ(wopen, 16);
    EXPECT_EQ(shatranj_variant, 1);
    EXPECT_EQ(variant, 1);

    reset_settings();
    clear_variant_requests();
    // With the order turned round, the weight has been stored before the variant is known, and it
    // is not revisited: 5 stays.
    EXPECT_EQ(echo_of("*open_weight 5\n*variant_shatranj 1\n"),
              "open weight                  = 5\n"
              "\nvariant 'shatranj' selected");
    EXPECT_EQ(wopen, 5);
}

// A weight the shatranj file leaves out gets its shatranj value, and the
// random weight its variant value, as a given weight would.
TEST_F(SettingsTest, ShatranjWeightsApplyToMissingKeys) {
    write_ini("*variant_shatranj 1 *centre_weight 9");
    std::string out = read_ini();
    // Cuts off everything up to and including "done", so the searches below can match just the
    // lines of missing keys, not an echo of an entry in the file.
    std::string tail = out.substr(out.find(kDone) + kDone.size());
    EXPECT_NE(tail.find("exchange factor              = 50\n"), std::string::npos);
    EXPECT_NE(tail.find("king in corner               = no\n"), std::string::npos);
    EXPECT_NE(tail.find("open random moves weight     = 16 [variant selected]\n"),
              std::string::npos);
    EXPECT_EQ(exchf, 50);
    EXPECT_EQ(bishoppair, 10);
    // The missing key gets 1 here in place of the built-in 350, so a shatranj file changes the
    // setting even though it never names it.
    EXPECT_EQ(king_centre, 1);
    EXPECT_EQ(king_corner, 0);
    EXPECT_EQ(P_near_enemy_K, 0);
    EXPECT_EQ(rook_placement, 0);
    EXPECT_EQ(wmobil, 16);
    EXPECT_EQ(wcentr, 9);  // no shatranj value
    EXPECT_EQ(wopen, 16);
    EXPECT_EQ(weightkingsaf, 2);
    EXPECT_EQ(wrand, 16);
    EXPECT_EQ(wpawn, 16);
}

TEST_F(SettingsTest, RandomWeightIsForcedOnlyAfterAVariant) {
    EXPECT_EQ(echo_of("*open_random_moves_weight 5 *variant_nightrider 1"),
              "open random moves weight     = 5\n"
              "\nvariant 'nightrider' selected");
    EXPECT_EQ(wrand, 5);
    EXPECT_EQ(nightrider_variant, 1);

    reset_settings();
    clear_variant_requests();
    // The number given with a variant key is kept as it is: 3 selects the variant and stays 3 in
    // the request. As the variant comes first, the random weight of 5 is then forced to 16.
    EXPECT_EQ(echo_of("*variant_gridchess 3 *open_random_moves_weight 5"),
              "\nvariant 'gridchess' selected"
              "open random moves weight     = 16 [variant selected]\n");
    EXPECT_EQ(wrand, 16);
    EXPECT_EQ(gridchess_variant, 3);
}

TEST_F(SettingsTest, QuietDepthEchoesOnlyAfterTheExperiment) {
    EXPECT_EQ(echo_of("*depth_quiet 4 *quiet_experiment 1"), "quiet experiment             = on\n");
    // The depth is stored even though nothing was echoed; the order in the file decides on the
    // echo, not on whether the value is kept.
    EXPECT_EQ(quiet_depth_ply, 4);

    reset_settings();
    EXPECT_EQ(echo_of("*quiet_experiment 1 *depth_quiet 4"),
              "quiet experiment             = on\n"
              "quiet depth                  = 4\n");
    // Reading fills quiet_depth_ply and leaves quiet_depth alone; the value moves over in the
    // apply step below.
    EXPECT_EQ(quiet_depth, 0);
    apply_settings_quiet_depth();
    EXPECT_EQ(quiet_depth, 4);
}

TEST_F(SettingsTest, QuietDepthStaysOffWithoutTheExperiment) {
    write_ini("*depth_quiet 4");
    read_ini();
    // The apply step looks at the experiment switch, which is off here, so the stored 4 does not
    // reach quiet_depth.
    apply_settings_quiet_depth();
    EXPECT_EQ(quiet_depth, 0);
}

TEST_F(SettingsTest, PieceValuesOutsideTheRangeLeaveCompiledValues) {
    // Two values lie outside 0..2000 and two lie exactly on its ends, which still count as inside.
    write_ini(
        "*queen_piece_value 2500 *knight_piece_value -5 *rook_piece_value 2000 "
        "*bishop_piece_value 0");
    read_ini();
    EXPECT_EQ(queen_value, 2500);
    apply_settings_piece_values();
    // The refused values leave 1200 for the queen and 300 for the knight. These differ from the
    // built-in settings of 1050 and 290, so the checks tell an untouched men_value from one filled
    // with the defaults.
    EXPECT_EQ(men_value[QUEEN], 1200);
    EXPECT_EQ(men_value[KNIGHT], 300);
    EXPECT_EQ(men_value[ROOK], 2000);
    EXPECT_EQ(men_value[BISHOP], 0);
    EXPECT_EQ(men_value[PAWN], 100);
}

TEST_F(SettingsTest, TextBetweenEntriesIsSkippedAndAStarStartsAnEntry) {
    // Three cases in one file: a known key without a star is plain text, a value may stand on a
    // later line than its key, and a star in the middle of a word starts an entry when no value is
    // being read.
    write_ini(
        "Thessik settings\nbishop_pair 99 has no star\n\n*open_weight\n   7\n"
        "a note*pawn_piece_value 80 trailing words\n");
    read_ini();
    EXPECT_EQ(bishoppair, 20);
    EXPECT_EQ(wopen, 7);
    EXPECT_EQ(pawn_value, 80);
}

TEST_F(SettingsTest, UnknownAndCapitalisedKeysAreIgnoredWithTheirValues) {
    // Keys are matched with their case, so Bishop_Pair is as unknown as no_such_key. Neither
    // prints anything, and the reader goes on to the entry after them.
    EXPECT_EQ(echo_of("*Bishop_Pair 30 *no_such_key 12 *open_weight 5"),
              "open weight                  = 5\n");
    EXPECT_EQ(bishoppair, 20);
    EXPECT_EQ(wopen, 5);
}

TEST_F(SettingsTest, KeyGivenTwiceIsAppliedTwiceAndTheSecondWins) {
    write_ini("*open_weight 5\n*open_weight 6\n");
    EXPECT_EQ(read_ini(), kFound + "open weight                  = 5\n" +
                              "open weight                  = 6\n" + kDone +
                              builtin_tail({"open_weight"}));
    EXPECT_EQ(wopen, 6);
}

TEST_F(SettingsTest, ValueConversion) {
    // Digits are read up to the first other character, so "12abc" gives 12, and text without
    // leading digits gives 0. The result is then cut to 0..999, which turns -40 into 0 and the
    // 13-digit number into 999.
    const struct {
        const char* file;
        int32_t expected;
    } cases[] = {
        {"*magic_number 12abc", 12},
        {"*magic_number abc", 0},
        {"*magic_number -40", 0},
        {"*magic_number +9", 9},
        {"*magic_number", 0},
        {"*magic_number\n\n", 0},
        // no overflow on the way to the range's end
        {"*magic_number 3333333333333", 999},
        {"*magic_number -3333333333333", 0},
    };
    for (const auto& c : cases) {
        // Puts magic back to its built-in 1, so an expected 0 shows that the entry was applied and
        // not that it was passed over.
        reset_settings();
        write_ini(c.file);
        read_ini();
        EXPECT_EQ(magic, c.expected) << c.file;
    }
}

TEST_F(SettingsTest, SetINIKeyDirectly) {
    testing::internal::CaptureStdout();
    // A null value is accepted and stored as 0, in the same way as a key without a value in a
    // file.
    SetINIKey("centre_weight", nullptr);
    SetINIKey("no_such_key", "5");
    SetINIKey("", "5");
    SetINIKey("mobility_weight", "  21");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "centre weight                = 0\nmobility weight              = 21\n");
    EXPECT_EQ(wcentr, 0);
    EXPECT_EQ(wmobil, 21);
}

// Overlong words are cut at the buffer sizes, and the dropped rest of a word
// never turns into the next key or value.
TEST_F(SettingsTest, OverlongWordsAreTruncatedSafely) {
    // The '*' deep inside the long value is part of that word, not an entry.
    std::string long_value = "25" + std::string(9000, 'x') + "*centre_weight";
    // The key is 10000 characters long and begins with a real key name. Cutting it must not make
    // it match bishop_pair, or the 77 would replace the 25 read before.
    std::string long_key = "bishop_pair" + std::string(9989, 'y');
    write_ini("*bishop_pair " + long_value + " 9 *" + long_key + " 77 *open_weight 5\n" +
              "*adjust_time " + std::string(10000, '9') + "\n");
    read_ini();
    EXPECT_EQ(bishoppair, 25);
    // Still the built-in value: the star inside the long value did not start a centre_weight
    // entry.
    EXPECT_EQ(wcentr, 13);
    EXPECT_EQ(wopen, 5);
    EXPECT_EQ(time_adjust, 1000);  // the range's end, no overflow
}

// A settings file that never ends held up the start-up: a FIFO blocked the
// open, /dev/zero was read without end. Such a file is refused with the
// reason; a regular file is read up to 32 KB.
TEST_F(SettingsTest, FilesThatNeverEndAreRefused) {
    const std::string refused =
        "\nthessik.ini not read (not a regular file) - setting internal default values.\n\n";
    ASSERT_EQ(mkfifo(INI_FILE_NAME, 0600), 0);
    EXPECT_EQ(read_ini(), refused);
    // The name must be free again, because symlink fails when it already exists.
    remove(INI_FILE_NAME);
    ASSERT_EQ(symlink("/dev/zero", INI_FILE_NAME), 0);
    EXPECT_EQ(read_ini(), refused);
    // Without this, write_ini would open the link and write into the device instead of making a
    // regular file.
    remove(INI_FILE_NAME);
    // The 40000 spaces push the entry past the 32768 bytes that are read, so open_weight keeps its
    // built-in 3.
    write_ini(std::string(40000, ' ') + "*open_weight 5");
    EXPECT_NE(read_ini().find("thessik.ini: only the first 32768 bytes are read\n"),
              std::string::npos);
    EXPECT_EQ(wopen, 3);
}

// Every key at both ends of what the reader takes: the value is cut to the
// key's range, and a search under it ends and plays a legal move -- also in
// a position with one legal move. Before, a depth of 0 or 128..255 played
// "a/a/", a dynamic limit of 0 never ended, extreme weights ran every line
// to the last ply.
TEST_F(SettingsTest, EveryKeyAtItsExtremesSearchesAndPlaysALegalMove) {
    // The first is a middlegame with many moves. In the second White is left with h8-g8 alone,
    // since the black king on g6 covers g7 and h7.
    const char* positions[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
        "7K/8/6k1/8/8/8/8/r7 w - - 0 1",
    };
    for (int key = 16; key < INI_KEY_USED; key++) {  // after the variant requests
        for (const char* value : {"-100000", "100000"}) {
            reset_search_modules();  // the settings' built-in values too
            const std::string name = iniKeys[key];
            const bool depth_key = name == "brute_force_depth";
            // a fixed depth of 48 is the deepest search, not one for a test
            if (depth_key && value[0] != '-') continue;
            // For the other keys a depth of 3 is set first to keep the searches short. The depth
            // key stands alone, so that its own value, -100000 cut to 1, is the one searched.
            write_ini((depth_key ? "" : "*brute_force_depth 3\n") + ("*" + name + " " + value));
            read_ini();
            apply_settings_piece_values();
            for (const char* position : positions) {
                // The limit catches a search that would not end by itself; a node count below it,
                // checked after the search, shows that the search finished on its own. It is set
                // back to 0 so that it does not carry over to later searches.
                search_node_limit = 200000;
                search_position(position, last_iteration);
                search_node_limit = 0;
                EXPECT_LT(tv_nodes, 200000) << name << " " << value << " " << position;
                int8_t from[MOVE_ROW], to[MOVE_ROW];
                bool in_check = false;
                // Lists the legal moves of the position the search has left on the board, so the
                // best move can be looked up by both its squares.
                const int n = perft_legal_moves(from, to, MOVE_ROW, in_check);
                bool legal = false;
                for (int i = 0; i < n; i++)
                    legal = legal || (from[i] == best_move_fr[0] && to[i] == best_move_to[0]);
                EXPECT_TRUE(legal)
                    << name << " " << value << " " << position << " " << best_root_move();
            }
        }
    }
    // TearDown resets neither the settings nor the board, so the last extreme value is cleared
    // here.
    reset_settings();
    reset_board();
}

TEST_F(SettingsTest, KeyTableOrderAndEmptyTail) {
    // The order of the table is relied on elsewhere: the test of extreme values starts at index 16
    // to pass over the variant requests, so a key inserted before that shifts its range.
    EXPECT_STREQ(iniKeys[0], "variant_nightrider");
    EXPECT_STREQ(iniKeys[11], "variant_pawnfreeze");
    EXPECT_STREQ(iniKeys[17], "depth_quiet");
    EXPECT_STREQ(iniKeys[INI_KEY_USED - 2], "adjust_time");
    EXPECT_STREQ(iniKeys[INI_KEY_USED - 1], "search_style");
    for (int i = INI_KEY_USED; i < INI_KEY_SLOTS; i++) EXPECT_EQ(iniKeys[i][0], 0) << i;
}

TEST_F(SettingsTest, ResetRestoresBuiltins) {
    // The quiet depth is read and also applied, so the reset has to clear three things for it: the
    // switch, the stored ply and the working quiet_depth.
    write_ini(
        "*bishop_pair 1 *brute_force_depth 2 *selective_depth 9 *adjust_time 3 "
        "*quiet_experiment 1 *depth_quiet 5");
    read_ini();
    apply_settings_quiet_depth();
    reset_settings();
    EXPECT_EQ(bishoppair, 20);
    EXPECT_EQ(last_iteration, 7);
    EXPECT_EQ(ant_sel_ply, 3);
    EXPECT_EQ(time_adjust, 100);
    EXPECT_EQ(experiment_quiet, 0);
    EXPECT_EQ(quiet_depth_ply, 0);
    EXPECT_EQ(quiet_depth, 0);
}

}  // namespace
