// Starting games, committing moves and keeping the game record.
#include "engine/game.h"

#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "console/display.h"
#include "engine/engine.h"
#include "engine/protocol.h"
#include "eval/endgame.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "record/pgn_record.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/make_move.h"
#include "search/search.h"
#include "timecontrol/clock.h"

// Follows a game from its start position through each committed move so that it can be rebuilt at
// need. play_game_move makes a move at ply 1, make_real_move copies that ply down to the root, and
// the from and to squares join a list. Take-backs unmake nothing: they set up the stored start
// string and replay a shorter list. start_game_moves must therefore run once a new position stands
// on the board and before its first move. The text record is separate and is written only while
// save_games is 1 and pgn is open.
int mpc;
int move_count;
int save_games;
FILE* pgn;
int rnd_seed = 1;

char game_start[GEM_XXX_SIZE];
int8_t game_move_fr[GAME_MOVES], game_move_to[GAME_MOVES];
int game_moves;
int game_moves_dropped;
int set_up_position;
static int8_t game_start_fifty;   // the fifty-move count of the start position
static bool set_up_result_given;  // the result of the position set up is printed

void start_game_moves() {
    strlcpy(game_start, gem_xxx);
    game_start_fifty = p[0].fifty_count;
    game_moves = 0;
    game_moves_dropped = 0;
    set_up_result_given = false;
}

// The old game is finished first, while its move list is still in place; start_game_moves empties
// that list further down.
void new_game() {
    pgn_finish_game();
    if (analyze_on == 0) {
        compute_my_best_score();
        if (my_best_score > -29999 && my_best_score < 29999)
            printf("\n\nReady for a new game now...\n");
        else if (mpc >= 1)
            printf("\ncomputer mates");
    }
    init_hash();
    if (use_setboard == 0 && analyze_on == 0) {
        strlcpy(xxx, variant_start_position());
        make_array_ply_zero();
    }
    printf("\n");
    if (speedfactor <= 0) pc_speed_test();
    rnd_seed = static_cast<int>(100 * pctid);
    if (save_games == 1 && pgn != nullptr) {
        fprintf(pgn, "\n");
        if (evermoves_160 == 160) {
            p99_seconds_used();
            fputs(p99, pgn);
        }
        fprintf(pgn, "\n\n[Event \"x\"]\n");
    }
    wtid = btid = 0;
    more_time_first_move = 0;
    score_previous_move = 0;
    // Copies gem_xxx and the root's fifty-move count, so it has to follow the board set-up above.
    start_game_moves();
    set_up_position = use_setboard;
}

void turn_gamesaving_on() {
    save_games = 1;
    pgn = fopen("games.txt", "w");
    // The flag goes back to 0 here because main closes pgn on the strength of save_games alone.
    if (pgn == nullptr) {
        printf("\ncannot create games.txt\n");
        save_games = 0;
        return;
    }
    fprintf(pgn, "\n\n\n[Event \"x\"]\n");
}

void make_real_move() {
    rnd_seed = static_cast<int>(2 * wtid + 3 * btid + henttid() + 100 * pctid);
    ply--;
    ply_1--;
    mpc++;
    p[0] = p[1];
    // The sign is turned for the key calculation only and restored at once, so callers find wh_bl
    // unchanged.
    wh_bl = static_cast<int8_t>(-wh_bl);
    calculate_hashkey();
    wh_bl = static_cast<int8_t>(-wh_bl);
    // The freshly calculated key wins over the one copied from ply 1, before the repetition store
    // below runs.
    if (uli_id != p[0].id || uli_idx != p[0].idx) {
        happens[2] = '2';
        p[0].id = uli_id;
        p[0].idx = uli_idx;
    }
    store_hash_for_3xrepeat();
    w_materiel[0] = w_materiel[1];
    b_materiel[0] = b_materiel[1];
}

void play_game_move(int8_t from, int8_t to) {
    ply = 0;
    ply_1 = -1;
    make_move(from, to, 1);
    make_real_move();
    set_up_position = 0;
    // With 32768 moves stored the next one is dropped, and nothing is added after that, so the
    // list stays an unbroken start of the game.
    if (game_moves < GAME_MOVES && game_moves_dropped == 0) {
        game_move_fr[game_moves] = from;
        game_move_to[game_moves] = to;
        game_moves++;
        return;
    }
    // The board follows the game on; the record can no longer replay it.
    if (game_moves_dropped++ == 0)
        printf("%sthe game is longer than %d half-moves: no take-back from here on\n",
               xboard ? "telluser " : "", GAME_MOVES);
}

// Sets up the game's start position and replays its first `keep` moves.
static bool replay_moves(int keep) {
    strlcpy(xxx, game_start);
    if (!make_array_ply_zero()) return false;
    p[0].fifty_count = game_start_fifty;
    // play_game_move would append to the very list being read, so the moves are made and committed
    // directly.
    for (int i = 0; i < keep; i++) {
        last_ply = 77;
        ply = 0;
        ply_1 = -1;
        make_move(game_move_fr[i], game_move_to[i], 1);
        make_real_move();
    }
    game_moves = keep;
    intern = static_cast<int8_t>(-wh_bl);
    return true;
}

// With 10 moves stored and a count of 2, the first 8 are replayed; a count equal to game_moves
// leads back to the start position.
bool take_back(int count) {
    if (count < 1 || game_moves < count || game_moves_dropped > 0) return false;
    const int set_up = set_up_position;
    if (!replay_moves(game_moves - count)) return false;
    set_up_position = game_moves == 0 ? set_up : 0;
    return true;
}

bool replay_game() {
    if (game_moves_dropped > 0) return false;
    const int set_up = set_up_position;
    if (!replay_moves(game_moves)) return false;
    set_up_position = set_up;
    return true;
}

void record_engine_move() {
    if (save_games != 1 || pgn == nullptr) return;
    int8_t from, to;
    char letter;
    best_move_squares(from, to, letter);
    fprintf(pgn, "%c%c%c%c%c ", file_letter(from), rank_digit(from), file_letter(to),
            rank_digit(to), letter);
    // Breaks the line when mpc is 9, 19, 29 and so on.
    if ((mpc + 1) % 10 == 0 && evermoves_160 != 16) fprintf(pgn, "\n");
    fflush(pgn);
}

void record_opponent_move(const char* text) {
    if (save_games != 1 || pgn == nullptr) return;
    fprintf(pgn, " %s ", text);
    if ((mpc + 1) % 10 == 0) fprintf(pgn, "\n");
    fflush(pgn);
}

// Counts only up to one move: whether there is one is all that is asked.
int root_legal_moves(bool& in_check) {
    int8_t from[1], to[1];
    ply = 0;
    return perft_legal_moves(from, to, 1, in_check);
}

bool report_set_up_result(bool repeat) {
    bool in_check = false;
    // A count of -1 is not 0, so that case is left to game_over.
    const bool over = root_legal_moves(in_check) == 0 || game_over() == 1;
    if (over && (repeat || !set_up_result_given)) {
        set_up_result_given = true;
        print_result_line();
    }
    // the root list again as the cycle had it (perft's generation used it)
    dummy_search_pass();
    return over;
}
