// The search display and the diagnostic stop.
#include "console/display.h"

#include "engine/engine.h"
#include "engine/protocol.h"
#include "eval/endgame.h"
#include "search/driver.h"
#include "search/search.h"
#include "settings/settings.h"
#include "timecontrol/clock.h"

// -- read by move generation --

// -- read by the transposition table and move ordering --
FILE* fp = nullptr;
int32_t discztrace = 0;
int32_t printhash = 0;

// -- read by the search --
int32_t run_test = 0;
int32_t exitsolfound = 0;
int32_t printpreval = 0;
int32_t score_previous_move = 0;
double tv_allnodes = 0;

// -- read by the evaluation --

// -- read by the pawn structure and patterns --

// -- read by the settings --

// -- read by the game analysis --

// -- read by the time control --
char p99[128];

bool trace_on() {
    return discztrace > 0 && discztrace >= ply && fp != nullptr;
}

// ---- the end of a search --------------------------------------------------

int noprint = 0;
double maxmovetime = 0;
double tv_sessionmovetime = 0;
double tv_sessionmoves = 0;

void print_move() {
    const bool selfplay = status == STATUS_SELFPLAY;
    if (selfplay) {
        printf("  ");
        print_best_move_ply_zero();
    } else {
        if (!announce_move()) return;  // the engine resigned instead
        printf("\n");
    }
    if (experiment_quiet != 0 && !selfplay) printf("\n  sel.depth=%d", ant_sel_ply + 2);
    game_evt_draw();
    if (discztrace > 0 && fp != nullptr) {
        p99_secsofar();
        fprintf(fp, "%scalculation of move ended\n\n\n", p99);
    }
    if (gameplay == 1 && dummy_search != 1 && status != STATUS_EVERPLAY && gi != nullptr) {
        p99_secsofar();
        fprintf(gi, "%scalculation of move ended\n\n", p99);
    }
    if (intern == wh_bl) print_thinking_line();
}

void make_display() {
    double used = henttid() - timemovestart;
    if (used < 1) used = 1;
    if (used > maxmovetime) maxmovetime = used;
    tv_sessionmovetime += used;
    tv_sessionmoves++;
    if (matelvl_score != NO_MATE_LEVEL) {
        best_score[0] = matelvl_score;
        best_move_fr[0] = matelvl_fr;
        best_move_to[0] = matelvl_to;
    }
    if (noprint == 0) {
        if (status == STATUS_SELFPLAY) {
            print_move();
        } else {
            if (gameplay != 1) {
                printf("\nnodes: %8.0f;  ", tv_nodes);
                printf("     of these pseudomoves: %8.0f", tv_pseudo_moves);
                printf("\nnodes at last ply: %8.0f", tv_last_ply);
                printf("       cut-off's: %8.0f;  ", tv_cutoff);
                printf("\n %8.1f nodes/cut-off.", tv_nodes / (tv_cutoff > 0 ? tv_cutoff : 1));
                printf("   repeat:%5.0f", tv_repeat);
                if (tv_error > 0 && run_test != 1) printf("\n %8.0f errors...", tv_error);
            }
            print_move();
            // the diagnostic block of the console display joins here
        }
    }
    score_previous_move = best_score[0];
    // the solution check of the test-position runner joins here
}
