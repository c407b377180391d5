// thessik-soak ENGINE [--games N] [--jobs J] [--variants LIST] [--levels LIST]
//              [--series LIST] [--game-timeout S] [--workdir DIR] [--keep]
//
// Soaks the real engine binary in its console series loops. Every run starts
// ENGINE as a child process in a fresh working directory (with a thessik.ini
// for the depth and the settings variants), talks to it through pipes, plays
// a series of games and quits it. Then every move the engine wrote to
// games.txt is played again from the variant's start position against the
// legal move list of the perft generator (the rules of src/movegen/perft.cpp)
// and against an independent reference: Debian's fairy-stockfish with the
// variant definitions of variants.ini, asked for its legal moves (perft 1)
// before every move. Each run draws its thessik.ini from every key's working
// range: for each key its lowest value, its highest, its built-in one or
// one between, each a quarter of the time (the depth comes from the level).
//
// A failure is an illegal (or unlisted) move, a game longer than its series'
// limit, an engine move count on stdout (" mline4") that differs from the
// moves in games.txt, a missing games.txt or gameinfo.trc, a crash (end of
// output or exit status other than 0 after "quit"), a sanitizer report on
// stderr, or a hang (no game finished within the game timeout). The tool
// exits 1 on any failure and keeps the working directories of failed runs.
//
//   --games N        games in all, spread over the runs (default 200)
//   --jobs J         engine processes at once (default 12)
//   --variants LIST  comma list of normal and the variant names, or "all"
//   --levels LIST    dN: thessik.ini brute_force_depth N plus "sd N" (which
//                    sets only the mate depth and clears the time levels);
//                    stN: "st N"; cN: "level 0 1 0" and "time N00" (a game
//                    in a minute with N seconds on the clock)  (default d3,c4)
//   --series LIST    selfplay (one "selfplay" per game; after a game the
//                    move limit ended, "new" and the "variant" again),
//                    e16, e60, everplay (one everplay series stopped with the
//                    "s" key after its games)  (default selfplay,e16)
//   --settings S     drawn (default) or builtin: no drawn keys
//   --seed N         the draws of run R come from N and R (default 1)
//   --search-style   draws search_style too (the strong search's console
//                    series lose waiting lines: left out until mended)
//   --reference P    the reference engine (default /usr/games/fairy-stockfish;
//                    "none" checks by the perft rules only)
//   --reference-fairy C  the reference for the fairy-knight variants, a shell
//                    command (Debian's build cannot define their pieces; see
//                    tools/reference-uci.js); without it they are checked by
//                    the perft rules only
//   --reference-ini F  its variant definitions
//                    (default ../shared/reference/variants.ini)
//
// The reference has no grid chess and no wild castling: grid chess is
// checked by the perft rules only, and so are the castlings of wild
// castling and Fischer random chess (played from the orthodox start here,
// with the reference's orthodox rules). Its fairy knights (nightrider,
// knight + wazir, ferz, dabbaba, alfil) cannot be promoted to in Debian's
// build: where the reference lists no such promotion, one passes when the
// reference takes the same pawn move to a queen, and the counts are
// compared without them. In extinction chess the
// reference also lets a king be left attacked: there every engine move must
// be one of its moves, the counts are not compared. Where the reference ends
// a game by a rule the engine does not have (shatranj's bare king, a kind
// lost in extinction chess), the rest of the game is not referenced.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "settings/settings.h"

using Clock = std::chrono::steady_clock;

static double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// ---- the variants ------------------------------------------------------------

struct VariantInfo {
    const char* name;       // the tool's name, also the variant_names entry
    const char* command;    // what "variant" is given at the console
    const char* ini_key;    // the thessik.ini request, nullptr for none
    const char* reference;  // the reference's variant, nullptr for none
    char knight;            // the reference's letter of the knight-kind man
};

// The console's own variants come first; the rest are settings variants,
// requested in thessik.ini and played through "variant fairy".
static const VariantInfo variant_table[] = {
    {"normal", "normal", nullptr, "chess", 'n'},
    {"knightmate", "knightmate", nullptr, "knightmate", 'm'},
    {"shatranj", "shatranj", nullptr, "shatranj", 'n'},
    {"fischerandom", "fischerandom", nullptr, "chess", 'n'},
    {"nocastle", "nocastle", nullptr, "nocastle", 'n'},
    {"wildcastle", "wildcastle", nullptr, "chess", 'n'},
    {"nightrider", "fairy", "variant_nightrider", "tnightrider", 'h'},
    {"chancellor", "fairy", "variant_chancellor", "tchancellor", 'n'},
    {"archbishop", "fairy", "variant_archbishop", "tarchbishop", 'n'},
    {"knightwazir", "fairy", "variant_knight_as_wazir", "tknightwazir", 'w'},
    {"knightferz", "fairy", "variant_knight_as_ferz", "tknightferz", 'w'},
    {"knightthessik", "fairy", "variant_knight_as_thessik", "tknightdabbaba", 'w'},
    {"knightalfil", "fairy", "variant_knight_as_alfil", "tknightalfil", 'w'},
    {"extinct", "fairy", "variant_extinct", "extinction", 'n'},
    {"gridchess", "fairy", "variant_gridchess", nullptr, 'n'},
    {"rooksquare", "fairy", "variant_rooksquare", "chess", 'n'},
};

static const VariantInfo* find_variant(const std::string& name) {
    for (const VariantInfo& v : variant_table)
        if (name == v.name) return &v;
    return nullptr;
}

// ---- the checker (the core's global state: one thread at a time) ------------

static std::mutex core_mutex;

// Runs `f` with the tool's standard output sent to /dev/null (the variant
// selection prints its message).
template <class F>
static void quietly(F f) {
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    f();
    fflush(stdout);
    if (saved >= 0) dup2(saved, STDOUT_FILENO);
    if (saved >= 0) close(saved);
    if (null_fd >= 0) close(null_fd);
}

// Sets up the variant and its start position at ply 0, as thessik-perft does.
static bool set_up_variant(const char* name) {
    bool ok = true;
    quietly([&] {
        reset_board();
        reset_variants();
        reset_attack();
        reset_movegen();
        if (std::strcmp(name, "normal") != 0) {
            int* request = variant_request(name);
            if (request == nullptr) {
                ok = false;
                return;
            }
            *request = 1;
            select_variant();
        }
        build_tab_dir();
        std::snprintf(xxx, sizeof xxx, "%s", variant_start_position());
        ok = make_array_ply_zero();
        ply = 0;
    });
    return ok;
}

struct LegalMove {
    int8_t from, code;  // the list entry: from square and to square or promotion code
    int8_t to;          // the real target square
    char letter;        // the promotion letter (men_letter), ' ' for none
};

// The legal moves of the side to move at ply 0, by perft's rules. False
// when the side not to move is in check (an impossible position).
static bool legal_moves(std::vector<LegalMove>& out, bool& in_check) {
    out.clear();
    ply = 0;
    int8_t from[256], code[256];  // promotions listed piece by piece
    const int n = perft_legal_moves(from, code, 256, in_check);
    ply = 0;
    if (n < 0) return false;
    for (int i = 0; i < n; i++) {
        LegalMove m{from[i], code[i], code[i], ' '};
        int8_t direction, man;
        if (unpack_promotion(code[i], direction, man)) {
            m.to = static_cast<int8_t>(from[i] + (sq[from[i]] > 0 ? 1 : -1) * direction);
            m.letter = men_letter[man];
        }
        out.push_back(m);
    }
    return true;
}

// Plays a listed move and makes its position the new ply 0.
static void commit(const LegalMove& m) {
    perft_make(m.from, m.code);
    p[0] = p[1];
    ply = 0;
}

// The board's ranks from the eighth down, separated by '/', each man by the
// letter `letter` gives its code.
template <typename Letter>
static std::string board_rows(Letter letter) {
    std::string s;
    for (int r = 8; r >= 1; r--) {
        int empty = 0;
        for (int f = 1; f <= 8; f++) {
            const int8_t code = sq[square_of(f, r)];
            if (!is_man(code)) {
                empty++;
                continue;
            }
            if (empty > 0) s += static_cast<char>('0' + empty);
            empty = 0;
            s += letter(code);
        }
        if (empty > 0) s += static_cast<char>('0' + empty);
        if (r > 1) s += '/';
    }
    return s;
}

// The position in the engine's own string form, the variant's letters.
static std::string position_string() {
    const std::string rows = board_rows([](int8_t code) {
        const int kind = code < 0 ? -code : code;
        const char letter = kind == PAWN ? 'P' : men_letter[kind];
        return code < 0 ? static_cast<char>(std::tolower(letter)) : letter;
    });
    return rows + (wh_bl > 0 ? "/w" : "/b");
}

// ---- the reference engine --------------------------------------------------------

static std::string reference_path = "/usr/games/fairy-stockfish";
static std::string reference_fairy;  // the command for the fairy-knight variants
static std::string reference_ini = "../shared/reference/variants.ini";

// The reference's command for a variant; "" for none.
static std::string reference_command(const VariantInfo& v) {
    if (v.reference == nullptr || reference_path == "none") return "";
    const bool fairy_knight = v.knight == 'h' || v.knight == 'w';
    return fairy_knight ? reference_fairy : reference_path;
}

// The reference engine as a child process, spoken to in UCI. One per run.
class Reference {
public:
    ~Reference() { stop(); }

    // `command` is run by the shell.
    bool start(const std::string& command, const char* variant_name) {
        int in_pipe[2], out_pipe[2];
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            dup2(in_pipe[0], STDIN_FILENO);
            dup2(out_pipe[1], STDOUT_FILENO);
            const int null_fd = open("/dev/null", O_WRONLY);
            if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        in_ = fdopen(in_pipe[1], "w");
        out_ = fdopen(out_pipe[0], "r");
        if (in_ == nullptr || out_ == nullptr) return false;
        send("uci\n");
        if (!read_until("uciok")) return false;
        send("setoption name VariantPath value " + reference_ini + "\n");
        send(std::string("setoption name UCI_Variant value ") + variant_name + "\nisready\n");
        return read_until("readyok");
    }

    // The reference's legal moves after `moves` (UCI, each after a blank)
    // from `fen`. False when it does not answer.
    bool legal(const std::string& fen, const std::string& moves, std::set<std::string>& out) {
        out.clear();
        send("position fen " + fen + (moves.empty() ? "" : " moves" + moves) + "\ngo perft 1\n");
        char line[512];
        while (fgets(line, sizeof line, out_) != nullptr) {
            if (std::strncmp(line, "Nodes searched", 14) == 0) return true;
            const char* colon = std::strstr(line, ": ");
            if (colon != nullptr && colon - line >= 4 && colon - line <= 6)
                out.insert(std::string(line, colon - line));
        }
        return false;
    }

private:
    void send(const std::string& text) {
        if (in_ == nullptr) return;
        fputs(text.c_str(), in_);
        fflush(in_);
    }
    bool read_until(const char* word) {
        char line[512];
        while (fgets(line, sizeof line, out_) != nullptr)
            if (std::strncmp(line, word, std::strlen(word)) == 0) return true;
        return false;
    }
    void stop() {
        if (in_ != nullptr) {
            send("quit\n");
            fclose(in_);
        }
        in_ = nullptr;
        if (pid_ > 0) {
            for (int i = 0; i < 50; i++) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                usleep(20000);
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
        if (out_ != nullptr) fclose(out_);
        out_ = nullptr;
    }

    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// The position at ply 0 as a FEN with the reference's letters.
static std::string reference_fen(const VariantInfo& v) {
    std::string s = board_rows([&v](int8_t code) {
        static constexpr char letters[] = "  p?brqk";
        const int kind = code < 0 ? -code : code;
        const char letter = kind == KNIGHT ? v.knight : letters[kind];
        return code > 0 ? static_cast<char>(std::toupper(letter)) : letter;
    });
    s += wh_bl > 0 ? " w " : " b ";
    std::string castling;
    if (p[0].castle_w_short) castling += 'K';
    if (p[0].castle_w_long) castling += 'Q';
    if (p[0].castle_b_short) castling += 'k';
    if (p[0].castle_b_long) castling += 'q';
    return s + (castling.empty() ? "-" : castling) + " - 0 1";
}

// A castling the reference does not judge: wild castling and Fischer random
// castling (a king move of two files or more).
static bool castling_not_referenced(const VariantInfo& v, const std::string& move) {
    const bool own_rules =
        std::strcmp(v.name, "wildcastle") == 0 || std::strcmp(v.name, "fischerandom") == 0;
    if (!own_rules || move.size() < 4) return false;
    const int8_t from = square_of(move[0] - 'a' + 1, move[1] - '0');
    const int kind = sq[from] < 0 ? -sq[from] : sq[from];
    return kind == KING && std::abs(move[2] - move[0]) >= 2;
}

struct GameRecord {
    std::vector<std::string> moves;
};

// The games of games.txt: the moves between two "[Event" lines.
static std::vector<GameRecord> read_games(const std::string& text) {
    std::vector<GameRecord> games;
    size_t pos = 0;
    for (;;) {
        size_t start = text.find("[Event", pos);
        if (start == std::string::npos) break;
        size_t end = text.find("[Event", start + 6);
        std::istringstream in(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        GameRecord g;
        std::string word;
        while (in >> word) {
            const bool shaped = (word.size() == 4 || word.size() == 5) && word[0] >= 'a' &&
                                word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' &&
                                word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' &&
                                word[3] <= '8';
            if (shaped) g.moves.push_back(word);
        }
        if (!g.moves.empty()) games.push_back(g);
        if (end == std::string::npos) break;
        pos = end;
    }
    return games;
}

struct CheckResult {
    int games = 0, moves = 0;
    int referenced = 0;  // moves the reference judged too
    int mates = 0, stalemates = 0, at_limit = 0, other_end = 0;
    std::vector<std::string> failures;
};

// Replays every game; `limit` is the series' engine moves per game.
// A list move as the reference writes it; `custom` tells a promotion to a
// fairy knight, which the reference cannot make.
static std::string reference_move(const VariantInfo& v, const LegalMove& m, bool& custom) {
    std::string s;
    s += file_letter(m.from);
    s += rank_digit(m.from);
    s += file_letter(m.to);
    s += rank_digit(m.to);
    custom = false;
    int8_t direction, man;
    if (unpack_promotion(m.code, direction, man)) {
        s += man == KNIGHT ? v.knight : man == BISHOP ? 'b' : man == ROOK ? 'r' : 'q';
        custom = man == KNIGHT && v.knight != 'n' && v.knight != 'm';
    }
    return s;
}

// Before the engine's move `found` of game `g`, ply `i`: the reference's
// legal moves must hold it and, but in extinction chess, be as many as
// ours. Returns false on a failure; `follow` turns false where the
// reference cannot follow the game any further.
static bool reference_agrees(const VariantInfo& v, Reference& ref, const std::string& fen,
                             std::string& ref_moves, const std::vector<LegalMove>& legal,
                             const LegalMove& found, bool& follow, std::string& why) {
    std::set<std::string> theirs;
    if (!ref.legal(fen, ref_moves, theirs)) {
        why = "the reference does not answer";
        return false;
    }
    // Shatranj's bare king and extinction chess's lost kind end the game
    // for the reference, while the engine plays on: it is followed no
    // further.
    const bool own_end =
        std::strcmp(v.name, "shatranj") == 0 || std::strcmp(v.name, "extinct") == 0;
    if (theirs.empty() && own_end) {
        follow = false;
        return true;
    }
    bool custom = false;
    const std::string mine = reference_move(v, found, custom);
    const bool own_castling = castling_not_referenced(v, mine);
    bool known = theirs.count(mine) > 0;
    if (!known && custom) known = theirs.count(mine.substr(0, 4) + "q") > 0;
    if (!known && !own_castling) {
        why = "the reference's " + std::to_string(theirs.size()) + " legal moves lack " + mine;
        return false;
    }
    if (std::strcmp(v.name, "extinct") != 0) {
        // promotions to a fairy knight count where the reference makes them
        bool ref_promotes_custom = false;
        for (const std::string& t : theirs)
            if (t.size() == 5 && t[4] == v.knight) ref_promotes_custom = true;
        int ours = 0, ref_count = 0;
        for (const LegalMove& m : legal) {
            bool c = false;
            const std::string s = reference_move(v, m, c);
            if ((!c || ref_promotes_custom) && !castling_not_referenced(v, s)) ours++;
        }
        for (const std::string& t : theirs)
            if (!castling_not_referenced(v, t)) ref_count++;
        if (ours != ref_count) {
            why = std::to_string(ours) + " legal moves, the reference has " +
                  std::to_string(ref_count);
            return false;
        }
    }
    if (!theirs.count(mine))
        follow = false;
    else
        ref_moves += " " + mine;
    return true;
}

static void check_games(const VariantInfo& v, const std::vector<GameRecord>& games, int limit,
                        CheckResult& result, Reference* ref) {
    std::lock_guard<std::mutex> lock(core_mutex);
    const char* variant_name = v.name;
    std::vector<LegalMove> legal;
    for (size_t g = 0; g < games.size(); g++) {
        if (!set_up_variant(variant_name)) {
            result.failures.push_back(std::string("cannot set up variant ") + variant_name);
            return;
        }
        const std::vector<std::string>& moves = games[g].moves;
        result.games++;
        if (static_cast<int>(moves.size()) > limit) {
            result.failures.push_back(
                "game " + std::to_string(g + 1) + " has " + std::to_string(moves.size()) +
                " engine moves, more than the series' limit " + std::to_string(limit));
        }
        std::string played;
        bool in_check = false;
        bool failed = false;
        const std::string fen = reference_fen(v);
        std::string ref_moves;
        bool follow = ref != nullptr;
        for (size_t i = 0; i < moves.size(); i++) {
            const std::string& text = moves[i];
            const std::string before = position_string();
            if (!legal_moves(legal, in_check)) {
                result.failures.push_back(
                    "game " + std::to_string(g + 1) + " ply " + std::to_string(i + 1) +
                    ": the side not to move is in check in " + before + " (moves " + played + ")");
                failed = true;
                break;
            }
            const int8_t from = square_of(text[0] - 'a' + 1, text[1] - '0');
            const int8_t to = square_of(text[2] - 'a' + 1, text[3] - '0');
            const char letter = text.size() == 5 ? text[4] : ' ';
            const LegalMove* found = nullptr;
            for (const LegalMove& m : legal)
                if (m.from == from && m.to == to && m.letter == letter) found = &m;
            if (found == nullptr) {
                std::string listed;
                for (const LegalMove& m : legal) {
                    listed += ' ';
                    listed += file_letter(m.from);
                    listed += rank_digit(m.from);
                    listed += file_letter(m.to);
                    listed += rank_digit(m.to);
                    if (m.letter != ' ') listed += m.letter;
                }
                result.failures.push_back("ILLEGAL MOVE: game " + std::to_string(g + 1) + " ply " +
                                          std::to_string(i + 1) + " " + text + " in " + before +
                                          " (" + variant_name + ", moves from the start:" + played +
                                          "; legal:" + listed + ")");
                failed = true;
                break;
            }
            std::string why;
            if (follow && !reference_agrees(v, *ref, fen, ref_moves, legal, *found, follow, why)) {
                result.failures.push_back("REFERENCE: game " + std::to_string(g + 1) + " ply " +
                                          std::to_string(i + 1) + " " + text + " in " + before +
                                          " (" + variant_name + ", moves from the start:" + played +
                                          "): " + why);
                failed = true;
                break;
            }
            if (follow) result.referenced++;
            commit(*found);
            played += ' ';
            played += text;
            result.moves++;
        }
        if (failed) continue;
        if (!legal_moves(legal, in_check)) continue;
        if (legal.empty())
            (in_check ? result.mates : result.stalemates)++;
        else if (static_cast<int>(moves.size()) == limit)
            result.at_limit++;
        else
            result.other_end++;
    }
}

// ---- the engine as a child process --------------------------------------------

struct RunPlan {
    int index;
    const VariantInfo* variant;
    std::string level;   // d3, st1, c4
    std::string series;  // selfplay, e16, e60, everplay
    int games;
};

struct RunResult {
    RunPlan plan;
    CheckResult check;
    double seconds = 0;
    int engine_moves = 0;  // " mline4" on stdout
    std::vector<std::string> failures;
    std::vector<std::string> notes;
    std::string dir;
};

static std::string engine_path;
static std::string work_root;
static bool draw_settings = true;
static bool draw_search_style = false;
static unsigned draw_seed = 1;
static double game_timeout = 300;
static bool keep_dirs = false;
static std::mutex print_mutex;

class Engine {
public:
    explicit Engine(const std::string& dir) : dir_(dir) {}
    ~Engine() { stop(); }

    bool start() {
        int in_pipe[2], out_pipe[2];
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return false;
        const std::string err_path = dir_ + "/stderr.txt";
        log_.open(dir_ + "/stdout.txt");
        sent_.open(dir_ + "/commands.txt");
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in_pipe[0], STDIN_FILENO);
            dup2(out_pipe[1], STDOUT_FILENO);
            if (err >= 0) dup2(err, STDERR_FILENO);
            execl(engine_path.c_str(), engine_path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        in_ = in_pipe[1];
        out_ = out_pipe[0];
        return true;
    }

    void send(const std::string& text) {
        sent_ << text << std::flush;
        const char* s = text.data();
        size_t left = text.size();
        while (left > 0 && in_ >= 0) {
            ssize_t n = write(in_, s, left);
            if (n <= 0) break;
            s += n;
            left -= static_cast<size_t>(n);
        }
    }

    // Reads output until `done` is true of a line or `seconds` pass. False on
    // a timeout or the end of the output (then `ended` is set).
    template <class Pred>
    bool wait_for(Pred done, double seconds) {
        const auto start = Clock::now();
        for (;;) {
            if (ended_) return false;
            while (!lines_.empty()) {
                std::string line = lines_.front();
                lines_.erase(lines_.begin());
                if (done(line)) return true;
            }
            const double left = seconds - seconds_since(start);
            if (left <= 0) return false;
            pollfd pfd{out_, POLLIN, 0};
            const int ready =
                poll(&pfd, 1, static_cast<int>(left * 1000 < 200 ? left * 1000 : 200));
            if (ready <= 0) continue;
            char buf[65536];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) {
                ended_ = true;
                if (!partial_.empty()) lines_.push_back(partial_);
                partial_.clear();
                while (!lines_.empty()) {
                    std::string line = lines_.front();
                    lines_.erase(lines_.begin());
                    if (done(line)) return true;
                }
                return false;
            }
            log_.write(buf, n);
            log_.flush();  // what a hung run printed last is in the folder it leaves
            for (ssize_t i = 0; i < n; i++) {
                if (buf[i] == '\n') {
                    scan(partial_);
                    lines_.push_back(partial_);
                    partial_.clear();
                } else {
                    partial_ += buf[i];
                }
            }
        }
    }

    bool ended() const { return ended_; }

    // Waits for the exit; -1 when it does not come within `seconds`.
    int wait_exit(double seconds, std::string& how) {
        if (pid_ <= 0) return -1;
        if (in_ >= 0) close(in_);
        in_ = -1;
        const auto start = Clock::now();
        for (;;) {
            // drain the output so that the engine never blocks on a full pipe
            wait_for([](const std::string&) { return false; }, 0.1);
            int status = 0;
            const pid_t w = waitpid(pid_, &status, WNOHANG);
            if (w == pid_) {
                pid_ = -1;
                if (WIFEXITED(status)) {
                    how = "exit status " + std::to_string(WEXITSTATUS(status));
                    return WEXITSTATUS(status);
                }
                how = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ")";
                return 1000 + WTERMSIG(status);
            }
            if (seconds_since(start) > seconds) {
                how = "no exit";
                return -1;
            }
        }
    }

    void stop() {
        if (in_ >= 0) close(in_);
        in_ = -1;
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

    int mline4 = 0;             // engine moves of the series
    int game_over_texts = 0;    // "Oh, the game is over"
    double everplay_games = 0;  // from the classic search's everplay score line
    int new_games = 0;          // "Ready for a new game", which every search prints
    std::string game_moves;     // the current game's engine moves as stdout shows them

private:
    // The move of a thinking line ("3 -196 6 5775 Qb7xf3 ...") or of an
    // info line ("info depth 4 ... pv Qd1-h5"), as "b7f3"; "" for none.
    static std::string thinking_move(const std::string& line) {
        int a, b, c, d;
        char word[32];
        const size_t pv = line.find(" pv ");
        if (line.compare(0, 11, "info depth ") == 0 && pv != std::string::npos) {
            if (sscanf(line.c_str() + pv + 4, "%31s", word) != 1) return "";
        } else if (sscanf(line.c_str(), "%d %d %d %d %31s", &a, &b, &c, &d, word) != 5) {
            return "";
        }
        std::string m;
        for (const char* w = word; *w != 0; w++) {
            if ((*w >= 'a' && *w <= 'h') || (*w >= '1' && *w <= '8'))
                m += *w;
            else if (*w >= 'A' && *w <= 'Z' && m.size() == 4)
                m += *w;
        }
        if (m.size() >= 4) return m;
        // a root without a best move shows its placeholder squares
        return std::strchr(word, '/') != nullptr ? std::string("?") + word : "";
    }

    void scan(const std::string& line) {
        const std::string move = thinking_move(line);
        if (!move.empty()) last_move_ = move;
        if (line.find("Ready for a new game") != std::string::npos) new_games++;
        if (line.find("Ready for a new game") != std::string::npos ||
            line.find("computer mates") != std::string::npos)
            game_moves.clear();
        for (size_t at = line.find(" mline4"); at != std::string::npos;
             at = line.find(" mline4", at + 1)) {
            mline4++;
            game_moves += " " + last_move_;
        }
        for (size_t at = line.find("Oh, the game is over"); at != std::string::npos;
             at = line.find("Oh, the game is over", at + 1))
            game_over_texts++;
        const size_t e = line.find("Everplay score - white:");
        if (e != std::string::npos) {
            double w = 0, b = 0;
            if (sscanf(line.c_str() + e, "Everplay score - white: %lf black: %lf", &w, &b) == 2)
                everplay_games = w + b;
        }
    }
    std::string dir_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool ended_ = false;
    std::string partial_, last_move_;
    std::vector<std::string> lines_;
    std::ofstream log_, sent_;
};

static std::string read_file(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static int series_limit(const std::string& series) {
    if (series == "e16") return 16;
    if (series == "e60") return 60;
    return 160;
}

static int level_depth(const std::string& level) {
    return level[0] == 'd' ? std::atoi(level.c_str() + 1) : 0;
}

static std::string level_commands(const std::string& level) {
    if (level[0] == 'd') return "sd " + level.substr(1) + "\n";
    if (level.compare(0, 2, "st") == 0) return "st " + level.substr(2) + "\n";
    return "level 0 1 0\ntime " + std::to_string(100 * std::atoi(level.c_str() + 1)) + "\n";
}

// The drawn part of run `index`'s thessik.ini: every key after the variant
// requests but the depth, at its lowest value, its highest, its built-in
// one or one between, each a quarter of the time.
static std::string drawn_settings(int index) {
    std::mt19937 rng(draw_seed * 7919u + static_cast<unsigned>(index));
    std::string text;
    for (int k = 16; k < INI_KEY_USED; k++) {
        int32_t lo, hi, builtin;
        if (!ini_key_range(k, lo, hi, builtin)) continue;
        if (std::strcmp(iniKeys[k], "brute_force_depth") == 0) continue;
        if (std::strcmp(iniKeys[k], "search_style") == 0 && !draw_search_style) continue;
        int32_t v = builtin;
        switch (rng() % 4) {
            case 0:
                v = lo;
                break;
            case 1:
                v = hi;
                break;
            case 2:
                continue;  // the built-in value
            default:
                v = lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
        }
        text += std::string("*") + iniKeys[k] + " " + std::to_string(v) + "\n";
    }
    return text;
}

static void run_one(RunResult& r) {
    const RunPlan& s = r.plan;
    const auto started = Clock::now();
    char name[64];
    std::snprintf(name, sizeof name, "/run-%03d-%s-%s-%s", s.index, s.variant->name,
                  s.level.c_str(), s.series.c_str());
    r.dir = work_root + name;
    mkdir(r.dir.c_str(), 0755);
    {
        std::ofstream ini(r.dir + "/thessik.ini");
        const int depth = level_depth(s.level);
        if (depth > 0) ini << "*brute_force_depth " << depth << "\n";
        if (s.variant->ini_key != nullptr) ini << "*" << s.variant->ini_key << " 1\n";
        if (draw_settings) ini << drawn_settings(s.index);
    }
    auto fail = [&](const std::string& what) { r.failures.push_back(what); };

    Engine e(r.dir);
    if (!e.start()) {
        fail("cannot start " + engine_path);
        return;
    }
    int ping = 0;
    // Sends the lines and a ping, and waits for its pong.
    auto sync = [&](const std::string& lines, double seconds) {
        ping++;
        const std::string pong = "pong " + std::to_string(ping);
        e.send(lines + "ping " + std::to_string(ping) + "\n");
        return e.wait_for(
            [&](const std::string& line) { return line.compare(0, pong.size(), pong) == 0; },
            seconds);
    };
    auto lost = [&](const std::string& what) {
        fail((e.ended() ? "CRASH (end of output) " : "HANG (timeout) ") + what +
             "; the game's engine moves on stdout:" + e.game_moves);
    };

    bool alive = sync(std::string("variant ") + s.variant->command + "\n" + level_commands(s.level),
                      game_timeout);
    if (!alive) lost("while setting up");
    const int limit = series_limit(s.series);
    if (alive && s.series == "selfplay") {
        for (int g = 0; g < s.games && alive; g++) {
            const int over = e.game_over_texts;
            if (!sync("selfplay\n", game_timeout)) {
                lost("in selfplay game " + std::to_string(g + 1));
                alive = false;
                break;
            }
            // A game stopped by the move limit is ended here, a game over
            // sets up the next by itself. "new" returns to the settings'
            // variant, as under xboard: the variant is given again.
            if (e.game_over_texts == over &&
                !sync(std::string("new\nvariant ") + s.variant->command + "\n" +
                          level_commands(s.level),
                      game_timeout)) {
                lost("after selfplay game " + std::to_string(g + 1));
                alive = false;
            }
        }
    } else if (alive) {
        e.send(s.series + "\n");
        double last = 0;
        auto progress = Clock::now();
        // Games of the series: the classic search prints the score of the
        // games so far, every search a new game's line.
        const int new_games_before = e.new_games;
        auto games_done = [&] {
            const double lines = e.new_games - new_games_before;
            return e.everplay_games > lines ? e.everplay_games : lines;
        };
        while (alive && games_done() + 0.5 < s.games) {
            e.wait_for([&](const std::string&) { return games_done() + 0.5 >= s.games; }, 1.0);
            if (e.ended()) {
                lost("in everplay after " + std::to_string(static_cast<int>(last + 0.5)) +
                     " games");
                alive = false;
                break;
            }
            if (games_done() > last + 0.5) {
                last = games_done();
                progress = Clock::now();
            } else if (seconds_since(progress) > game_timeout) {
                lost("in everplay game " + std::to_string(static_cast<int>(last + 1.5)));
                alive = false;
            }
        }
        if (alive && !sync("s\n", game_timeout)) {
            lost("after the stop key of the everplay series");
            alive = false;
        }
    }
    if (alive) {
        e.send("quit\n");
        std::string how;
        const int code = e.wait_exit(60, how);
        if (code != 0) fail("CRASH: after quit the engine ended with " + how);
    }
    e.stop();
    r.engine_moves = e.mline4;

    bool exists = false;
    const std::string err = read_file(r.dir + "/stderr.txt", exists);
    if (err.find("Sanitizer") != std::string::npos ||
        err.find("runtime error") != std::string::npos)
        fail("SANITIZER REPORT on stderr:\n" + err.substr(0, 4000));
    else if (!err.empty())
        r.notes.push_back("stderr: " + err.substr(0, 500));

    const std::string games_text = read_file(r.dir + "/games.txt", exists);
    if (!exists) fail("no games.txt written");
    read_file(r.dir + "/gameinfo.trc", exists);
    if (!exists) fail("no gameinfo.trc written");

    const std::vector<GameRecord> games = read_games(games_text);
    Reference reference;
    const std::string command = reference_command(*s.variant);
    const bool referenced = !command.empty();
    if (referenced && !reference.start(command, s.variant->reference))
        fail("cannot start the reference " + command);
    check_games(*s.variant, games, limit, r.check, referenced ? &reference : nullptr);
    for (const std::string& f : r.check.failures) fail(f);
    if (alive && r.check.failures.empty() && r.engine_moves != r.check.moves)
        fail("RECORD: " + std::to_string(r.engine_moves) + " engine moves on stdout, " +
             std::to_string(r.check.moves) + " in games.txt");
    if (alive && r.check.games < s.games)
        fail("RECORD: " + std::to_string(r.check.games) + " games in games.txt, " +
             std::to_string(s.games) + " played");
    r.seconds = seconds_since(started);

    std::lock_guard<std::mutex> lock(print_mutex);
    printf("run %3d %-13s %-4s %-8s %3d games %5d moves %7.1f s  %s\n", s.index, s.variant->name,
           s.level.c_str(), s.series.c_str(), r.check.games, r.check.moves, r.seconds,
           r.failures.empty() ? "ok" : "FAILED");
    for (const std::string& f : r.failures) printf("    %s\n", f.c_str());
    for (const std::string& n : r.notes) printf("    note: %s\n", n.c_str());
    if (!r.failures.empty()) {
        bool ini_exists = false;
        printf("    thessik.ini:\n%s", read_file(r.dir + "/thessik.ini", ini_exists).c_str());
        printf("    kept: %s\n", r.dir.c_str());
    }
    fflush(stdout);
}

static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

static int usage() {
    printf(
        "usage: thessik-soak ENGINE [--games N] [--jobs J] [--variants LIST|all]\n"
        "                    [--levels LIST] [--series LIST] [--game-timeout S]\n"
        "                    [--workdir DIR] [--keep] [--settings drawn|builtin]\n"
        "                    [--seed N] [--search-style] [--reference PATH|none]\n"
        "                    [--reference-fairy COMMAND]\n"
        "                    [--reference-ini FILE]\n"
        "levels: dN (brute force depth N, \"sd N\"), stN (\"st N\"), cN (\"level 0 1 0\",\n"
        "        \"time N00\"); series: selfplay, e16, e60, everplay\n"
        "variants:");
    for (const VariantInfo& v : variant_table) printf(" %s", v.name);
    printf("\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    int total_games = 200, jobs = 12;
    std::vector<std::string> variants = {"all"}, levels = {"d3", "c4"},
                             series = {"selfplay", "e16"};
    std::string workdir = "/tmp";
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool has = i + 1 < argc;
        if (a == "--games" && has)
            total_games = std::atoi(argv[++i]);
        else if (a == "--jobs" && has)
            jobs = std::atoi(argv[++i]);
        else if (a == "--variants" && has)
            variants = split(argv[++i]);
        else if (a == "--levels" && has)
            levels = split(argv[++i]);
        else if (a == "--series" && has)
            series = split(argv[++i]);
        else if (a == "--game-timeout" && has)
            game_timeout = std::atof(argv[++i]);
        else if (a == "--workdir" && has)
            workdir = argv[++i];
        else if (a == "--keep")
            keep_dirs = true;
        else if (a == "--settings" && has)
            draw_settings = std::strcmp(argv[++i], "builtin") != 0;
        else if (a == "--search-style")
            draw_search_style = true;
        else if (a == "--seed" && has)
            draw_seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--reference" && has)
            reference_path = argv[++i];
        else if (a == "--reference-fairy" && has)
            reference_fairy = argv[++i];
        else if (a == "--reference-ini" && has)
            reference_ini = argv[++i];
        else if (a[0] != '-' && engine_path.empty())
            engine_path = a;
        else
            return usage();
    }
    if (engine_path.empty() || total_games < 1 || jobs < 1) return usage();
    char resolved[4096];
    if (realpath(engine_path.c_str(), resolved) == nullptr || access(resolved, X_OK) != 0) {
        printf("soak: cannot run %s\n", engine_path.c_str());
        return 2;
    }
    engine_path = resolved;
    if (reference_path != "none") {
        if (access(reference_path.c_str(), X_OK) != 0 ||
            realpath(reference_ini.c_str(), resolved) == nullptr) {
            printf("soak: no reference %s with %s (--reference none checks by the perft rules)\n",
                   reference_path.c_str(), reference_ini.c_str());
            return 2;
        }
        reference_ini = resolved;
    }

    std::vector<const VariantInfo*> chosen;
    for (const std::string& v : variants) {
        if (v == "all") {
            for (const VariantInfo& info : variant_table) chosen.push_back(&info);
            continue;
        }
        const VariantInfo* info = find_variant(v);
        if (info == nullptr) {
            printf("soak: unknown variant %s\n", v.c_str());
            return usage();
        }
        chosen.push_back(info);
    }
    for (const std::string& l : levels) {
        const bool ok =
            (l.size() > 1 && l[0] == 'd' && std::atoi(l.c_str() + 1) > 0) ||
            (l.size() > 2 && l.compare(0, 2, "st") == 0 && std::atoi(l.c_str() + 2) > 0) ||
            (l.size() > 1 && l[0] == 'c' && std::atoi(l.c_str() + 1) > 0);
        if (!ok) {
            printf("soak: unknown level %s\n", l.c_str());
            return usage();
        }
    }
    for (const std::string& s : series) {
        if (s != "selfplay" && s != "e16" && s != "e60" && s != "everplay") {
            printf("soak: unknown series %s\n", s.c_str());
            return usage();
        }
    }

    // One run per variant, level and series; the games spread over them.
    std::vector<RunResult> runs;
    const size_t combos = chosen.size() * levels.size() * series.size();
    int index = 0;
    for (const VariantInfo* v : chosen)
        for (const std::string& l : levels)
            for (const std::string& s : series) {
                const int games = static_cast<int>(total_games / combos) +
                                  (static_cast<size_t>(index) < total_games % combos ? 1 : 0);
                if (games < 1) continue;
                RunResult r;
                r.plan = RunPlan{index + 1, v, l, s, games};
                runs.push_back(r);
                index++;
            }

    std::string root = workdir + "/thessik-soak-XXXXXX";
    if (mkdtemp(root.data()) == nullptr) {
        printf("soak: cannot create a directory in %s\n", workdir.c_str());
        return 2;
    }
    work_root = root;
    signal(SIGPIPE, SIG_IGN);
    setenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1", 0);
    setenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1", 0);
    printf("soak: %s, %zu runs, %d games, %d jobs, in %s\n", engine_path.c_str(), runs.size(),
           total_games, jobs, work_root.c_str());
    fflush(stdout);

    const auto started = Clock::now();
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; j++)
        workers.emplace_back([&] {
            for (size_t i = next++; i < runs.size(); i = next++) run_one(runs[i]);
        });
    for (std::thread& t : workers) t.join();
    const double seconds = seconds_since(started);

    // figures per variant and level, per series, and in all
    struct Figures {
        int games = 0, moves = 0, failures = 0, mates = 0, stalemates = 0, limit = 0, other = 0;
        int referenced = 0;
        double seconds = 0;
    };
    std::map<std::string, Figures> by_variant_level, by_series;
    Figures all;
    auto add = [](Figures& f, const RunResult& r) {
        f.games += r.check.games;
        f.moves += r.check.moves;
        f.referenced += r.check.referenced;
        f.failures += static_cast<int>(r.failures.size());
        f.mates += r.check.mates;
        f.stalemates += r.check.stalemates;
        f.limit += r.check.at_limit;
        f.other += r.check.other_end;
        f.seconds += r.seconds;
    };
    for (const RunResult& r : runs) {
        char key[64];
        std::snprintf(key, sizeof key, "%-13s %-4s", r.plan.variant->name, r.plan.level.c_str());
        add(by_variant_level[key], r);
        add(by_series[r.plan.series], r);
        add(all, r);
    }
    printf("\n%-18s %6s %7s %8s %6s %6s %6s %6s %s\n", "variant level", "games", "moves", "run s",
           "mates", "stale", "limit", "rule", "failures");
    for (const auto& [key, f] : by_variant_level)
        printf("%-18s %6d %7d %8.1f %6d %6d %6d %6d %d\n", key.c_str(), f.games, f.moves, f.seconds,
               f.mates, f.stalemates, f.limit, f.other, f.failures);
    printf("\n");
    for (const auto& [key, f] : by_series)
        printf("series %-11s %6d %7d %8.1f %6d %6d %6d %6d %d\n", key.c_str(), f.games, f.moves,
               f.seconds, f.mates, f.stalemates, f.limit, f.other, f.failures);
    printf(
        "(mates, stale: games ending with no legal move; limit: at the series' move\n"
        "limit; rule: ended by a draw rule, a variant's goal or the stop key)\n\n");

    int failed_runs = 0;
    for (const RunResult& r : runs) {
        if (r.failures.empty()) {
            if (!keep_dirs) {
                const std::string cmd = "rm -rf '" + r.dir + "'";
                if (std::system(cmd.c_str()) != 0)
                    printf("soak: cannot remove %s\n", r.dir.c_str());
            }
            continue;
        }
        failed_runs++;
        printf("FAILED run %d (%s %s %s), kept in %s:\n", r.plan.index, r.plan.variant->name,
               r.plan.level.c_str(), r.plan.series.c_str(), r.dir.c_str());
        for (const std::string& f : r.failures) printf("  %s\n", f.c_str());
    }
    if (failed_runs == 0 && !keep_dirs) rmdir(work_root.c_str());
    printf("moves judged by the reference too: %d of %d\n", all.referenced, all.moves);
    if (failed_runs == 0) {
        printf("soak: %d games %d moves %.0f s, no failure\n", all.games, all.moves, seconds);
        return 0;
    }
    printf("soak: %d games %d moves %.0f s, %d failures in %d of %zu runs\n", all.games, all.moves,
           seconds, all.failures, failed_runs, runs.size());
    return 1;
}
