// thessik-tune: the strong evaluation's correction terms fitted to game results.
//
//   thessik-tune extract OUT PGN...   positions of the games, with their results
//   thessik-tune fit DATA...          fits the corrections, prints the tables
//
// extract replays each orthodox game of the PGN files (start position or
// its FEN tag) with the engine's own SAN reader and writes one record per
// quiet position: the strong evaluation (White's view, the strong search's
// knowledge included but for the fitted values), the game's result, the
// board and both attack tables. Left out: the first plies of a game,
// positions in check, positions whose next move in the game is a capture or
// promotion (their value is the exchange, not the position), decided
// scores, games without a proper end (time, illegal move, interrupted) and
// games in other variants.
//
// fit reads the records (several files: extract runs one process per file
// set), drops repeated positions, keeps every tenth game aside, and fits
// P(White wins) = sigmoid(K * (E + correction)) by the log loss: K first with
// no correction, then the correction's weights with K fixed, by gradient
// descent (Adam) with a small L2 penalty (TUNE_L2, default 3e-9; TUNE_ITERATIONS,
// default 300; TUNE_GROUPS, see below). It prints the loss on the held-out
// games before and after and the weights: the piece-square tables as C++
// for src/strong/knowledge.cpp, the other groups as lists.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/variants.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "record/san.h"
#include "search/hash.h"
#include "search/search.h"
#include "settings/settings.h"
#include "strong/knowledge.h"

namespace {

constexpr int SKIP_PLIES = 8;      // the opening's first plies are left out
constexpr int32_t DECIDED = 1500;  // evaluations beyond this are left out
// The shared evaluation's stages, each the change of its running value
// (White's view): the stages the fit weighs, then the strong knowledge's
// middlegame and ending terms, and last the fitted values the engine has now
// (TUNE_BASE=1 adds them to the evaluation, so that the fit refines them).
constexpr int STAGES = 16;
constexpr const char* STAGE_NAMES[STAGES] = {
    "opening", "shelter", "bishop-pair", "proximity", "pins/cover", "mobility",
    "centre",  "pawns",   "rooks",       "imbalance", "queen-back", "king-position",
    "bonus",   "threats", "ending",      "fitted"};
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One position. Squares 0..63 are a1..h8; `board` holds the piece codes
// (EMPTY for none), `white`/`black` the cheapest attacker's code per square.
struct Record {
    uint64_t key;
    uint32_t game;   // the game's number in its extract run
    int32_t eval;    // White's view
    uint8_t result;  // White's points: 0, 1 (draw), 2
    int8_t to_move;  // 1 White, -1 Black
    int8_t board[64];
    int8_t white[64], black[64];
    int16_t stage[STAGES];  // 0 where the shared evaluation stopped early or drew
};

int8_t mailbox(int s) {
    return static_cast<int8_t>(A1 + (s / 8) * 10 + s % 8);
}

// ---- extract ---------------------------------------------------------------

struct Game {
    std::string fen, result, variant, moves, last_comment;
};

// Reads the next game of the file: its tags and its movetext without
// comments, variations and annotation glyphs. False at the end of the file.
bool read_game(FILE* f, Game& g) {
    g = Game{};
    char line[4096];
    bool in_moves = false, any = false;
    int comment = 0, variation = 0;
    long mark = ftell(f);
    while (fgets(line, sizeof line, f) != nullptr) {
        if (line[0] == '[' && comment == 0) {
            if (in_moves) {  // the next game's tags
                fseek(f, mark, SEEK_SET);
                return true;
            }
            any = true;
            char name[64], value[1024];
            if (sscanf(line, "[%63s \"%1023[^\"]\"", name, value) == 2) {
                if (strcmp(name, "FEN") == 0) g.fen = value;
                if (strcmp(name, "Result") == 0) g.result = value;
                if (strcmp(name, "Variant") == 0) g.variant = value;
            }
        } else if (any) {
            in_moves = in_moves || (line[0] != '\n' && line[0] != '\r');
            for (const char* c = line; *c != 0; c++) {
                if (comment > 0) {
                    if (*c == '}')
                        comment = 0;
                    else
                        g.last_comment += *c;
                } else if (*c == '{') {
                    comment = 1;
                    g.last_comment.clear();
                } else if (*c == ';') {
                    break;
                } else if (*c == '(') {
                    variation++;
                } else if (*c == ')') {
                    if (variation > 0) variation--;
                } else if (variation == 0) {
                    g.moves += (*c == '\n' || *c == '\r' || *c == '\t') ? ' ' : *c;
                }
            }
        }
        mark = ftell(f);
    }
    return any;
}

// Fills both attack tables of the position at ply 0 as the search has them
// at a node; false when the side to move could take the king.
bool fill_tables() {
    ply = 0;
    ply_1 = -1;
    make2_move_status = 0;
    generate_after_move();
    return make2_move_status == 0;
}

double eval_calls = 0;

int16_t clipped(int32_t x) {
    return static_cast<int16_t>(x < -32000 ? -32000 : x > 32000 ? 32000 : x);
}

// The strong evaluation without the fitted values (what with_fitted_values
// adds), which the fit replaces, and its stages.
int32_t strong_eval(int16_t* stage) {
    tv_nodes = ++eval_calls;  // each call a node of its own to the evaluation
    tv_nodes_old = -1.0;
    const int32_t shared = vurdering();
    const int32_t middle = with_middlegame_knowledge(shared);
    const int32_t all = with_ending_knowledge(middle);
    for (int i = 0; i < STAGES; i++) stage[i] = 0;
    // the stages are this position's only when the whole chain ran (the
    // running value ends as the king position stage plus the bonuses)
    if (shared != draw_score && shared == vurd_j + vbonus) {
        const int32_t d[13] = {vurd_a2 - vurd_a,
                               vurd_c - vurd_b,
                               vurd_f - vurd_c,
                               vurd_d - vurd_f,
                               vurd_e - vurd_d,
                               vurd_e2 - vurd_e,
                               vurd_f2 - vurd_e2,
                               vurd_h - vurd_f2,
                               vurd_g - vurd_h,
                               vurd_g2 - vurd_g,
                               vurd_i - vurd_g2,
                               vurd_j - vurd_i,
                               vbonus};
        for (int i = 0; i < 13; i++) stage[i] = clipped(d[i]);
        stage[13] = clipped(middle - shared);
        stage[14] = clipped(all - middle);
        stage[15] = clipped(with_fitted_values(middle) - middle);
    }
    return all;
}

struct Counts {
    long games = 0, used_games = 0, bad_end = 0, bad_move = 0, positions = 0;
};

void extract_game(const Game& g, FILE* out, Counts& n) {
    n.games++;
    if (!g.variant.empty() && g.variant != "normal" && g.variant != "standard") return;
    uint8_t result;
    if (g.result == "1-0")
        result = 2;
    else if (g.result == "0-1")
        result = 0;
    else if (g.result == "1/2-1/2")
        result = 1;
    else
        return;
    const std::string& c = g.last_comment;
    if (c.find("time") != std::string::npos || c.find("llegal") != std::string::npos ||
        c.find("forfeit") != std::string::npos || c.find("exit") != std::string::npos) {
        n.bad_end++;
        return;
    }
    strlcpy(xxx, g.fen.empty() ? START_FEN : g.fen.c_str());
    if (!make_array_ply_zero()) return;
    build_tab_dir();
    start_game_moves();
    n.used_games++;

    int plies = 0;
    bool in_check = false;
    size_t i = 0;
    while (i < g.moves.size()) {
        while (i < g.moves.size() && g.moves[i] == ' ') i++;
        size_t j = i;
        while (j < g.moves.size() && g.moves[j] != ' ') j++;
        std::string tok = g.moves.substr(i, j - i);
        i = j;
        if (tok.empty() || tok[0] == '$') continue;
        size_t k = 0;
        while (k < tok.size() && (isdigit(static_cast<unsigned char>(tok[k])) || tok[k] == '.'))
            k++;
        if (tok == "1-0" || tok == "0-1" || tok == "1/2-1/2" || tok == "*") break;
        tok = tok.substr(k);
        if (tok.empty()) continue;

        const bool tactical =
            tok.find('x') != std::string::npos || tok.find('=') != std::string::npos;
        if (!fill_tables()) {
            n.bad_move++;
            return;
        }
        if (plies >= SKIP_PLIES && !in_check && !tactical) {
            int16_t stage[STAGES];
            const int32_t e = strong_eval(stage);
            if (std::abs(e) < DECIDED) {
                Record r;
                r.key = (static_cast<uint64_t>(p[0].id) << 32) ^ p[0].idx ^
                        (static_cast<uint64_t>(p[0].idx2) << 17);
                r.game = static_cast<uint32_t>(n.games);
                r.eval = e;
                r.result = result;
                r.to_move = wh_bl;
                for (int q = 0; q < STAGES; q++) r.stage[q] = stage[q];
                for (int s = 0; s < 64; s++) {
                    const int8_t m = mailbox(s);
                    r.board[s] = sq[m];
                    r.white[s] = attack_w_min[m];
                    r.black[s] = attack_b_min[m];
                }
                fwrite(&r, sizeof r, 1, out);
                n.positions++;
            }
        }
        int8_t from, to;
        if (!san_to_move(tok.c_str(), from, to)) {
            n.bad_move++;
            return;
        }
        play_game_move(from, to);
        in_check = tok.back() == '+' || tok.back() == '#';
        plies++;
    }
}

int extract(const char* out_name, int count, char** files) {
    FILE* out = fopen(out_name, "wb");
    if (out == nullptr) {
        fprintf(stderr, "cannot write %s\n", out_name);
        return 1;
    }
    Counts n;
    for (int k = 0; k < count; k++) {
        FILE* f = fopen(files[k], "r");
        if (f == nullptr) {
            fprintf(stderr, "cannot read %s\n", files[k]);
            continue;
        }
        Game g;
        while (read_game(f, g)) extract_game(g, out, n);
        fclose(f);
    }
    fclose(out);
    fprintf(stderr, "games %ld, replayed %ld, bad end %ld, unreadable move %ld, positions %ld\n",
            n.games, n.used_games, n.bad_end, n.bad_move, n.positions);
    return 0;
}

// ---- fit -------------------------------------------------------------------

// The corrections, each group of weights switched on by its letter in
// TUNE_GROUPS (default "m"):
// m  a piece-square table per man (file-mirrored, 32 squares from the man's
//    own side) and a value per man, for the middlegame and for the ending,
//    blended by the non-pawn material on the board;
// k  the king's zone in the middlegame: its squares the enemy reaches by
//    the cheapest attacker's kind, those only the king guards, the number
//    reached (with and without the enemy queen), the pawn shield and the
//    enemy pawns' storm on the king's file and its neighbours;
// p  passed pawns by rank, middlegame and ending;
// t  threatened men by kind: attacked by a cheaper man, attacked and
//    undefended, for the side to move and for the other side;
// s  structure, middlegame and ending: doubled, isolated and defended
//    pawns, the bishop pair, rooks on open and half-open files;
// e  a scale correction of each stage of the evaluation, middlegame and
//    ending (the weight w adds w times the stage: 0 leaves it as it is);
// w  the side to move's tempo, middlegame and ending.
constexpr int MEN = 6;  // pawn .. king
constexpr int PST = MEN * 32;
constexpr int MATERIAL = 2 * PST;          // a value per man and phase
constexpr int ZONE = MATERIAL + 2 * MEN;   // the king's zone
constexpr int KING_KIND = ZONE;            // 6 kinds
constexpr int KING_ALONE = ZONE + 6;       // 1
constexpr int KING_COUNT = ZONE + 7;       // 2 x 10 counts
constexpr int KING_SHIELD = ZONE + 27;     // 2 files x 4 distances
constexpr int KING_STORM = ZONE + 35;      // 2 files x 5 distances
constexpr int PASSED = ZONE + 45;          // 2 x 8 ranks
constexpr int THREAT = PASSED + 16;        // 2 sides x 2 kinds x 4 men
constexpr int STRUCTURE = THREAT + 16;     // 2 phases x 6 features
constexpr int STAGE = STRUCTURE + 12;      // 2 phases x the stages
constexpr int TEMPO = STAGE + 2 * STAGES;  // middlegame and ending
constexpr int WEIGHTS = TEMPO + 2;

int32_t start_pieces = 0;  // non-pawn material of the start position
bool base_fitted = false;  // the evaluation includes the engine's fitted values
bool group_m = true, group_k = false, group_p = false, group_t = false, group_s = false,
     group_e = false, group_w = false;
// the stages group e weighs (TUNE_STAGES; by default all but the fitted values)
uint32_t stage_mask = (1u << (STAGES - 1)) - 1;

int mirrored(int s, int side) {
    const int rank = side > 0 ? s / 8 : 7 - s / 8;
    const int file = s % 8 < 4 ? s % 8 : 7 - s % 8;
    return rank * 4 + file;
}

struct Term {
    uint16_t index;
    float coefficient;
};

struct Sample {
    double eval, result;
    uint32_t first, count;  // its terms
};

struct Data {
    std::vector<Sample> samples;
    std::vector<Term> terms;
};

void add(Data& d, int index, double c) {
    d.terms.push_back({static_cast<uint16_t>(index), static_cast<float>(c)});
}

// The king's zone features of side `side` (1 White, -1 Black), from its
// point of view, each with the coefficient `c`.
void king_terms(const Record& r, int side, double c, Data& d) {
    int ks = -1;
    for (int q = 0; q < 64; q++)
        if (r.board[q] == side * KING) ks = q;
    if (ks < 0) return;
    const int kf = ks % 8, kr = ks / 8;
    const int8_t* enemy = side > 0 ? r.black : r.white;
    const int8_t* own = side > 0 ? r.white : r.black;
    int reached = 0;
    for (int df = -1; df <= 1; df++) {
        for (int dr = -1; dr <= 2; dr++) {
            const int f = kf + df, rr = kr + side * dr;
            if (f < 0 || f > 7 || rr < 0 || rr > 7) continue;
            const int q = rr * 8 + f;
            const int by = enemy[q] > 0 ? enemy[q] : -enemy[q];
            if (by >= 8) continue;
            reached++;
            add(d, KING_KIND + by - PAWN, c);
            const int guard = own[q] > 0 ? own[q] : -own[q];
            if (guard >= KING) add(d, KING_ALONE, c);
        }
    }
    bool queen = false;
    for (int q = 0; q < 64; q++)
        if (r.board[q] == -side * QUEEN) queen = true;
    add(d, KING_COUNT + (queen ? 10 : 0) + (reached < 9 ? reached : 9), c);
    for (int df = -1; df <= 1; df++) {
        const int f = kf + df;
        if (f < 0 || f > 7) continue;
        const int kind = df == 0 ? 0 : 1;
        int shield = 3, storm = 4;  // none
        for (int dr = 1; dr <= 7; dr++) {
            const int rr = kr + side * dr;
            if (rr < 0 || rr > 7) break;
            const int8_t m = r.board[rr * 8 + f];
            if (m == side * PAWN && shield == 3) shield = dr <= 3 ? dr - 1 : 2;
            if (m == -side * PAWN && storm == 4) storm = dr <= 4 ? dr - 1 : 3;
        }
        add(d, KING_SHIELD + kind * 4 + shield, c);
        add(d, KING_STORM + kind * 5 + storm, c);
    }
}

// The structure features of side `side`, signed for White.
void structure_terms(const Record& r, int side, double mg, Data& d) {
    int pawns[8] = {0}, enemy_pawns[8] = {0}, bishops = 0;
    for (int q = 0; q < 64; q++) {
        if (r.board[q] == side * PAWN) pawns[q % 8]++;
        if (r.board[q] == -side * PAWN) enemy_pawns[q % 8]++;
        if (r.board[q] == side * BISHOP) bishops++;
    }
    auto feature = [&](int f, double n) {
        if (n == 0) return;
        add(d, STRUCTURE + f, side * n * mg);
        add(d, STRUCTURE + 6 + f, side * n * (1 - mg));
    };
    int doubled = 0, isolated = 0, defended = 0, open = 0, half_open = 0;
    for (int q = 0; q < 64; q++) {
        const int f = q % 8;
        if (r.board[q] == side * PAWN) {
            if ((f == 0 || pawns[f - 1] == 0) && (f == 7 || pawns[f + 1] == 0)) isolated++;
            const int8_t* own = side > 0 ? r.white : r.black;
            if ((own[q] > 0 ? own[q] : -own[q]) == PAWN) defended++;
        }
        if (r.board[q] == side * ROOK && pawns[f] == 0) {
            if (enemy_pawns[f] == 0)
                open++;
            else
                half_open++;
        }
    }
    for (int f = 0; f < 8; f++)
        if (pawns[f] > 1) doubled += pawns[f] - 1;
    feature(0, doubled);
    feature(1, isolated);
    feature(2, defended);
    feature(3, bishops >= 2 ? 1 : 0);
    feature(4, open);
    feature(5, half_open);
}

void add_sample(const Record& r, Data& d) {
    Sample s;
    s.eval = r.eval + (base_fitted ? r.stage[STAGES - 1] : 0);
    s.result = r.result / 2.0;
    int32_t pieces = 0;
    for (int q = 0; q < 64; q++) {
        const int m = r.board[q] > 0 ? r.board[q] : -r.board[q];
        if (is_man(r.board[q]) && m != PAWN && m != KING) pieces += men_value[m];
    }
    const double mg = pieces >= start_pieces ? 1.0 : static_cast<double>(pieces) / start_pieces;
    const double eg = 1 - mg;
    s.first = static_cast<uint32_t>(d.terms.size());
    for (int q = 0; q < 64; q++) {
        const int8_t m = r.board[q];
        if (!is_man(m)) continue;
        const int side = m > 0 ? 1 : -1, man = m > 0 ? m : -m;
        if (group_m) {
            const int t = (man - PAWN) * 32 + mirrored(q, side);
            add(d, t, side * mg);
            add(d, PST + t, side * eg);
            if (man != KING) {
                add(d, MATERIAL + man - PAWN, side * mg);
                add(d, MATERIAL + MEN + man - PAWN, side * eg);
            }
        }
        const int rank = side > 0 ? q / 8 : 7 - q / 8;  // 0..7 from its own side
        if (group_p && man == PAWN) {
            bool passed = true;
            for (int o = 0; o < 64 && passed; o++) {
                if (r.board[o] != -side * PAWN || std::abs(o % 8 - q % 8) > 1) continue;
                const int orank = side > 0 ? o / 8 : 7 - o / 8;
                if (orank > rank) passed = false;
            }
            if (passed) {
                add(d, PASSED + rank, side * mg);
                add(d, PASSED + 8 + rank, side * eg);
            }
        }
        if (group_t && man >= KNIGHT && man <= QUEEN) {
            const int8_t* enemy = side > 0 ? r.black : r.white;
            const int8_t* own = side > 0 ? r.white : r.black;
            const int by = enemy[q] > 0 ? enemy[q] : -enemy[q];
            const int guard = own[q] > 0 ? own[q] : -own[q];
            const int moving = side == r.to_move ? 0 : 8;
            if (by < 8 && men_value[by] < men_value[man])
                add(d, THREAT + moving + man - KNIGHT, side);
            if (by < 8 && guard >= 8) add(d, THREAT + moving + 4 + man - KNIGHT, side);
        }
    }
    if (group_e) {
        for (int i = 0; i < STAGES; i++) {
            if (r.stage[i] == 0 || (stage_mask >> i & 1) == 0) continue;
            add(d, STAGE + i, r.stage[i] * mg);
            add(d, STAGE + STAGES + i, r.stage[i] * eg);
        }
    }
    if (group_w) {
        add(d, TEMPO, r.to_move * mg);
        add(d, TEMPO + 1, r.to_move * eg);
    }
    if (group_s) {
        structure_terms(r, 1, mg, d);
        structure_terms(r, -1, mg, d);
    }
    if (group_k) {
        king_terms(r, 1, mg, d);
        king_terms(r, -1, -mg, d);
    }
    s.count = static_cast<uint32_t>(d.terms.size()) - s.first;
    d.samples.push_back(s);
}

double correction(const Data& d, const Sample& s, const double* w) {
    double c = 0;
    for (uint32_t t = s.first; t < s.first + s.count; t++)
        c += d.terms[t].coefficient * w[d.terms[t].index];
    return c;
}

double sigmoid(double x) {
    return 1 / (1 + std::exp(-x));
}

double log_loss(double p, double y) {
    const double e = 1e-12;
    return -(y * std::log(p + e) + (1 - y) * std::log(1 - p + e));
}

double mean_loss(const Data& d, double k, const double* w) {
    double sum = 0;
    for (const Sample& s : d.samples)
        sum += log_loss(sigmoid(k * (s.eval + (w ? correction(d, s, w) : 0))), s.result);
    return sum / static_cast<double>(d.samples.size());
}

// The K of least loss with no correction (golden-section search).
double fit_k(const Data& d) {
    double a = 0.0005, b = 0.02;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int it = 0; it < 40; it++) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (mean_loss(d, x1, nullptr) < mean_loss(d, x2, nullptr))
            b = x2;
        else
            a = x1;
    }
    return (a + b) / 2;
}

// The weights of group e, scales of the evaluation's stages (not centipawns).
bool is_stage_weight(int i) {
    return i >= STAGE && i < TEMPO;
}

// Adam on the mean log loss; the piece-square entries are drawn toward 0
// (their man's value) by the L2 penalty, the other weights only slightly.
void fit_weights(const Data& d, const Data& held_out, double k, double l2, double l2_stage,
                 int iterations, double* w) {
    std::vector<double> grad(WEIGHTS), m(WEIGHTS, 0), v(WEIGHTS, 0);
    const double rate = 1.0, b1 = 0.9, b2 = 0.999;
    const double n = static_cast<double>(d.samples.size());
    for (int it = 1; it <= iterations; it++) {
        std::fill(grad.begin(), grad.end(), 0);
        for (const Sample& s : d.samples) {
            const double p = sigmoid(k * (s.eval + correction(d, s, w)));
            const double g = k * (p - s.result);  // d loss / d score
            for (uint32_t t = s.first; t < s.first + s.count; t++)
                grad[d.terms[t].index] += g * d.terms[t].coefficient;
        }
        for (int i = 0; i < WEIGHTS; i++) {
            const double penalty = i < MATERIAL ? l2 : is_stage_weight(i) ? l2_stage : l2 / 10;
            const double gi = grad[i] / n + 2 * penalty * w[i];
            m[i] = b1 * m[i] + (1 - b1) * gi;
            v[i] = b2 * v[i] + (1 - b2) * gi * gi;
            const double mh = m[i] / (1 - std::pow(b1, it)), vh = v[i] / (1 - std::pow(b2, it));
            // the stage weights are scales, not centipawns: smaller steps
            w[i] -= (is_stage_weight(i) ? rate / 100 : rate) * mh / (std::sqrt(vh) + 1e-12);
        }
        if (it % 50 == 0)
            fprintf(stderr, "  iteration %d: training loss %.6f, held out %.6f\n", it,
                    mean_loss(d, k, w), mean_loss(held_out, k, w));
    }
}

void print_weights(const char* name, const double* w, int count) {
    printf("// %s:", name);
    for (int i = 0; i < count; i++) printf(" %ld", std::lround(w[i]));
    printf("\n");
}

// The tables as C++: each square's value with its man's value added, pawns
// on their first and last rank 0 (none stand there).
void print_tables(const double* w) {
    const char* names[MEN] = {"pawn", "knight", "bishop", "rook", "queen", "king"};
    printf("// material, middlegame and ending (the king's cancels)\n");
    for (int man = 0; man < MEN; man++)
        printf("//   %-6s %4ld %4ld\n", names[man], std::lround(w[MATERIAL + man]),
               std::lround(w[MATERIAL + MEN + man]));
    for (int phase = 0; phase < 2; phase++) {
        printf("constexpr int16_t %s[6][32] = {\n",
               phase == 0 ? "square_middlegame" : "square_ending");
        for (int man = 0; man < MEN; man++) {
            printf("    {   // %s\n", names[man]);
            for (int rank = 0; rank < 8; rank++) {
                printf("       ");
                for (int file = 0; file < 4; file++) {
                    long v = std::lround(w[phase * PST + man * 32 + rank * 4 + file] +
                                         (man == MEN - 1 ? 0 : w[MATERIAL + phase * MEN + man]));
                    if (man == 0 && (rank == 0 || rank == 7)) v = 0;
                    printf(" %4ld,", v);
                }
                printf("\n");
            }
            printf("    },\n");
        }
        printf("};\n");
    }
}

int fit(int count, char** files) {
    double l2 = 3e-9;
    int iterations = 300;
    if (const char* e = getenv("TUNE_L2")) l2 = atof(e);
    if (const char* e = getenv("TUNE_ITERATIONS")) iterations = atoi(e);
    base_fitted = getenv("TUNE_BASE") != nullptr && atoi(getenv("TUNE_BASE")) != 0;
    double l2_stage = l2 / 10;
    if (const char* e = getenv("TUNE_L2_STAGES")) l2_stage = atof(e);
    // the stages by their numbers in STAGE_NAMES, e.g. "2,5,13"
    if (const char* e = getenv("TUNE_STAGES")) {
        stage_mask = 0;
        for (const char* c = e; *c != 0;) {
            char* end;
            const long i = strtol(c, &end, 10);
            if (end == c) break;
            if (i >= 0 && i < STAGES) stage_mask |= 1u << i;
            c = *end == ',' ? end + 1 : end;
        }
    }
    if (base_fitted) stage_mask &= ~(1u << (STAGES - 1));
    if (const char* e = getenv("TUNE_GROUPS")) {
        group_m = strchr(e, 'm') != nullptr;
        group_k = strchr(e, 'k') != nullptr;
        group_p = strchr(e, 'p') != nullptr;
        group_t = strchr(e, 't') != nullptr;
        group_s = strchr(e, 's') != nullptr;
        group_e = strchr(e, 'e') != nullptr;
        group_w = strchr(e, 'w') != nullptr;
    }
    Data train, test;
    std::unordered_set<uint64_t> seen;
    long read = 0;
    for (int k = 0; k < count; k++) {
        FILE* f = fopen(files[k], "rb");
        if (f == nullptr) {
            fprintf(stderr, "cannot read %s\n", files[k]);
            return 1;
        }
        Record r;
        while (fread(&r, sizeof r, 1, f) == 1) {
            read++;
            if (!seen.insert(r.key).second) continue;
            // whole games are held out: the positions of one game share its result
            add_sample(r, (r.game * 7 + k) % 10 == 0 ? test : train);
        }
        fclose(f);
    }
    fprintf(stderr, "records %ld, distinct %zu: training %zu, held out %zu\n", read, seen.size(),
            train.samples.size(), test.samples.size());
    const double k = fit_k(train);
    fprintf(stderr, "K %.6f (per centipawn); men's values P %d N %d B %d R %d Q %d\n", k,
            men_value[PAWN], men_value[KNIGHT], men_value[BISHOP], men_value[ROOK],
            men_value[QUEEN]);
    std::vector<double> w(WEIGHTS, 0);
    fprintf(stderr, "loss before: training %.6f, held out %.6f\n", mean_loss(train, k, nullptr),
            mean_loss(test, k, nullptr));
    fit_weights(train, test, k, l2, l2_stage, iterations, w.data());
    fprintf(stderr, "loss after:  training %.6f, held out %.6f\n", mean_loss(train, k, w.data()),
            mean_loss(test, k, w.data()));
    if (group_m) print_tables(w.data());
    if (group_k) {
        print_weights("king zone reached by P N B R Q K", w.data() + KING_KIND, 6);
        print_weights("king zone guarded by the king alone", w.data() + KING_ALONE, 1);
        print_weights("king zone squares reached 0..9, no enemy queen", w.data() + KING_COUNT, 10);
        print_weights("king zone squares reached 0..9, enemy queen", w.data() + KING_COUNT + 10,
                      10);
        print_weights("shield on the king's file: rank +1 +2 +3.. none", w.data() + KING_SHIELD, 4);
        print_weights("shield beside the king: rank +1 +2 +3.. none", w.data() + KING_SHIELD + 4,
                      4);
        print_weights("storm on the king's file: +1 +2 +3 +4.. none", w.data() + KING_STORM, 5);
        print_weights("storm beside the king: +1 +2 +3 +4.. none", w.data() + KING_STORM + 5, 5);
    }
    if (group_p) {
        print_weights("passed pawn by rank, middlegame", w.data() + PASSED, 8);
        print_weights("passed pawn by rank, ending", w.data() + PASSED + 8, 8);
    }
    if (group_s) {
        print_weights("doubled isolated defended bishop-pair open half-open, middlegame",
                      w.data() + STRUCTURE, 6);
        print_weights("doubled isolated defended bishop-pair open half-open, ending",
                      w.data() + STRUCTURE + 6, 6);
    }
    if (group_w) print_weights("tempo, middlegame and ending", w.data() + TEMPO, 2);
    if (group_e) {
        printf("// stage scale corrections (x1000), middlegame and ending\n");
        for (int i = 0; i < STAGES; i++)
            printf("//   %-13s %5ld %5ld\n", STAGE_NAMES[i], std::lround(1000 * w[STAGE + i]),
                   std::lround(1000 * w[STAGE + STAGES + i]));
    }
    if (group_t) {
        print_weights("side to move: N B R Q attacked by a cheaper man", w.data() + THREAT, 4);
        print_weights("side to move: N B R Q attacked, undefended", w.data() + THREAT + 4, 4);
        print_weights("other side: N B R Q attacked by a cheaper man", w.data() + THREAT + 8, 4);
        print_weights("other side: N B R Q attacked, undefended", w.data() + THREAT + 12, 4);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (strcmp(argv[1], "extract") != 0 && strcmp(argv[1], "fit") != 0) ||
        (strcmp(argv[1], "extract") == 0 && argc < 4)) {
        fprintf(stderr, "usage: thessik-tune extract OUT PGN... | thessik-tune fit DATA...\n");
        return 2;
    }
    // the engine's own reports are not wanted
    const int out = dup(STDOUT_FILENO);
    if (freopen("/dev/null", "w", stdout) == nullptr) return 1;
    allocate_hash();
    set_up_orthodox_board();
    build_tab_dir();
    apply_settings_piece_values();
    start_pieces = 2 * (2 * men_value[KNIGHT] + 2 * men_value[BISHOP] + 2 * men_value[ROOK] +
                        men_value[QUEEN]);
    if (strcmp(argv[1], "extract") == 0) return extract(argv[2], argc - 3, argv + 3);
    // the tables to the original standard output
    fflush(stdout);
    if (dup2(out, STDOUT_FILENO) < 0) return 1;
    return fit(argc - 2, argv + 2);
}
