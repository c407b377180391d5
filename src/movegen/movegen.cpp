// Pseudo-legal move generation with its cheap legality filters.
#include "movegen/movegen.h"

#include <cstdio>
#include <cstring>

#include "board/variants.h"
#include "console/display.h"
#include "movegen/attack.h"
#include "search/search.h"

int8_t move_fr[MAXPLY][MOVE_ROW], move_to[MAXPLY][MOVE_ROW];
int32_t move_value[MAXPLY][MOVE_ROW], move_premat[MAXPLY][MOVE_ROW];
int16_t move_pointer[MAXPLY];
int16_t mobilitet[MAXPLY];
int16_t realmoves[MAXPLY];

int8_t gen_moves_mode = MODE_FULL;
int16_t move_point;
int8_t* sq_idx;
int8_t* sq_idx2;
int8_t only_kingmoves_from;
int8_t make2_move_status;

int8_t checking_direction1, checking_direction2;
int8_t sq_checking_man, sq_checked_king;
int8_t sq_avoid_check[100];

// ---- generation context ---------------------------------------------------

// What one generation needs to know again and again, worked out once.
struct GenContext {
    bool store;        // full generation: moves are stored
    bool tactical;     // only captures and promotions are stored
    bool plain;        // stored without any filter (no check, no grid, all kinds)
    bool grid_rule;    // grid chess: no move inside one cell
    bool frozen_rule;  // code 1: men defended by a pawn are frozen
    bool king_hit;     // grid chess: a man of another cell has reached the enemy king
    int8_t enemy_king;
    int8_t* fr_row;
    int8_t* to_row;
};
static GenContext ctx;
// The full generation in progress stores only captures and promotions.
static bool tactical_only = false;

static void set_context(int side) {
    ctx.store = gen_moves_mode == MODE_FULL;
    ctx.tactical = tactical_only;
    ctx.grid_rule = variant != 0 && chess_variant == VARIANT_GRIDCHESS;
    ctx.frozen_rule = variant != 0 && chess_variant == VARIANT_PAWNFREEZE;
    ctx.plain = ctx.store && checking_direction1 == 0 && only_kingmoves_from == 0 &&
                !ctx.grid_rule && !ctx.tactical;
    ctx.king_hit = false;
    ctx.enemy_king = side > 0 ? sqbk : sqwk;
    ctx.fr_row = move_fr[ply];
    ctx.to_row = move_to[ply];
}

// Appends a move; a full row (never reached, see MAX_PLY_MOVES) drops the rest.
static inline void push_move(int from, int to) {
    if (move_point >= MAX_PLY_MOVES) return;
    ctx.fr_row[move_point] = static_cast<int8_t>(from);
    ctx.to_row[move_point] = static_cast<int8_t>(to);
    move_point++;
}

// The man on `from` has reached the enemy king's square t with step d as
// its cheapest attacker (in grid chess: or as the first from another cell).
// In grid chess a step inside one cell takes nothing.
static inline void king_reached(int from, int t, int d) {
    if (ctx.grid_rule && grid[from] == grid[t]) return;
    ctx.king_hit = true;
    if (!ctx.store) {
        if (checking_direction1 == 0) {
            sq_checking_man = static_cast<int8_t>(from);
            checking_direction1 = static_cast<int8_t>(d);
            sq_checked_king = static_cast<int8_t>(t);
        } else {
            checking_direction2 = static_cast<int8_t>(d);
        }
    } else {
        make2_move_status = 1;
    }
}

// True when the enemy man `code` rides along its step: the king may not go
// on along that line. A leaper's check (pawn, knight, wazir, ferz, ...) does
// not reach the square behind the king.
static bool checker_rides(int8_t code) {
    switch (code < 0 ? -code : code) {
        case KNIGHT:
            return knight[0] == RIDER;
        case BISHOP:
            return bishop[0] == RIDER;
        case ROOK:
            return rook[0] == RIDER;
        case QUEEN:
            return queen[0] == RIDER;
        default:
            return false;
    }
}

// The king's own filters for the step d onto t.
template <int S>
static bool king_step_allowed(int from, int t, int d) {
    if (d == checking_direction1 && checker_rides(sq[sq_checking_man])) return false;
    if (d == checking_direction2) {
        // The second checker is unknown: when the square next to the king
        // holds an enemy leaper, that man gives the check; else a rider does.
        int8_t next = sq[from - d];
        bool enemy = S > 0 ? next < -1 : next > 1;
        if (!enemy || checker_rides(next)) return false;
    }
    const int8_t enemy_pawn = static_cast<int8_t>(-S * PAWN);
    const int a = t + 9 * S, b = t + 11 * S;
    if (sq[a] == enemy_pawn && !(ctx.grid_rule && grid[a] == grid[t])) return false;
    if (sq[b] == enemy_pawn && !(ctx.grid_rule && grid[b] == grid[t])) return false;
    return true;
}

// Stores (from, t) when it passes the filters of a full generation.
template <int S>
static inline void store_step(int from, int t, int d, bool is_king) {
    if (ctx.plain && !is_king) {
        push_move(from, t);
        return;
    }
    if (ctx.tactical && sq[t] == EMPTY) return;
    if (is_king) {
        if (!king_step_allowed<S>(from, t, d)) return;
    } else if (checking_direction1 != 0 && sq_avoid_check[t] != 1) {
        return;
    }
    if (only_kingmoves_from != 0 && from != only_kingmoves_from) return;
    if (ctx.grid_rule && grid[from] == grid[t]) return;
    push_move(from, t);
}

// ---- one man --------------------------------------------------------------

template <int S>
static void gen_man(const int8_t* desc, int from) {
    const int8_t code = sq[from];
    if (S > 0 ? code < 2 : code > -2) {
        printf(" ingen brik til ch1:%d", from);
        if (gen_moves_mode == MODE_ATTACK) printf(" gen_moves_mode equal only_attack");
        printf(" black queen=%d", pilibq[0]);
        shop();  // generation goes on
        return;
    }
    if (ctx.frozen_rule && pawncovered(static_cast<int8_t>(from))) return;
    int8_t* const att = S > 0 ? attack_w_min : attack_b_min;
    const bool is_king = code == S * KING;
    const bool rides = desc[0] == RIDER;
    const int enemy_king = ctx.enemy_king;
    int t = from;
    for (const int8_t* step = desc + 1; *step != DESC_END; ++step) {
        const int d = *step;
        t = from;
        for (;;) {
            t += d;
            // The border is two ranks deep: enough for a knight, not for the
            // alfil's leap of 22, which can end outside the board array. A
            // step of up to 21 never gets here (its walk stops on the
            // border), so one test serves every step.
            if (static_cast<unsigned>(t) >= 120u) break;
            const int8_t c = sq[t];
            if (c == BORDER) break;
            // The cheapest attacker is kept without a jump (which way it
            // goes depends on the position); the rare extra work below is
            // tested after it.
            const int8_t before = att[t];
            const bool cheaper = S > 0 ? code < before : code > before;
            att[t] = cheaper ? code : before;
            if (quiet == 1 || t == enemy_king) {
                if (cheaper) {
                    if (quiet == 1)
                        (S > 0) ? w_attack_quiet(static_cast<int8_t>(t))
                                : b_attack_quiet(static_cast<int8_t>(t));
                    if (t == enemy_king) king_reached(from, t, d);
                } else if (t == enemy_king && ctx.grid_rule && !ctx.king_hit) {
                    // The cheaper attackers so far stand in the king's cell and
                    // cannot take it: this man is the first that can.
                    king_reached(from, t, d);
                }
            }
            if (S > 0 ? c > 1 : c < -1) break;  // own man
            if (ctx.store) store_step<S>(from, t, d, is_king);
            if (!rides || c != EMPTY) break;  // a leaper ends here without a look at c
        }
    }
    if (static_cast<unsigned>(t) < 120u) sq_idx2 = &sq[t];
}

// ---- pawns ----------------------------------------------------------------

template <int S>
static void store_pawn_move(int from, int to, int base) {
    if (checking_direction1 != 0 && sq_avoid_check[to] != 1 && to != p[ply].ep_square) return;
    if (ctx.grid_rule && grid[from] == grid[to]) return;
    const bool promotion = S > 0 ? from > 80 : from <= 38;
    if (!promotion) {
        push_move(from, to);
        return;
    }
    push_move(from, base);
    // In shatranj every code makes a ferz: one move is enough.
    if (chess_variant == VARIANT_SHATRANJ) return;
    const bool behind = intern == 1 ? best_score[0] < draw_score : best_score[0] > draw_score;
    if (tv_pat > 0 || behind) {
        push_move(from, base + 1);
        push_move(from, base + 2);
    }
    push_move(from, base + 3);
}

// One diagonal of a pawn: attack, check or king capture, and the capture.
template <int S>
static inline void pawn_diagonal(int from, int d, int base) {
    const int t = from + d;
    int8_t* const att = S > 0 ? attack_w_min : attack_b_min;
    att[t] = static_cast<int8_t>(S * PAWN);
    if (quiet == 1)
        (S > 0) ? w_attack_quiet(static_cast<int8_t>(t)) : b_attack_quiet(static_cast<int8_t>(t));
    if (t == ctx.enemy_king) king_reached(from, t, d);
    if (!ctx.store || only_kingmoves_from != 0) return;
    const int8_t c = sq[t];
    if ((S > 0 ? c < -1 : c > 1) || t == p[ply].ep_square) store_pawn_move<S>(from, t, base);
}

template <int S>
static void gen_pawn(int from) {
    if (ctx.frozen_rule && pawncovered(static_cast<int8_t>(from))) return;
    // (a tactical list keeps of the steps only the promotions)
    if (ctx.store && only_kingmoves_from == 0 && sq[from + 10 * S] == EMPTY &&
        (!ctx.tactical || (S > 0 ? from > 80 : from <= 38))) {
        store_pawn_move<S>(from, from + 10 * S, PROMO_STRAIGHT);
        const bool home = S > 0 ? from <= 38 : from > 80;
        if (home && chess_variant != VARIANT_SHATRANJ && sq[from + 20 * S] == EMPTY)
            store_pawn_move<S>(from, from + 20 * S, 0);
    }
    pawn_diagonal<S>(from, 9 * S, PROMO_DIAG9);
    pawn_diagonal<S>(from, 11 * S, PROMO_DIAG11);
}

// ---- the side to move -----------------------------------------------------

template <int S>
static void walk_list(int8_t* list, const int8_t* desc) {
    for (int i = 0; list[i] != 0; i++) {
        if (make2_move_status == 1) return;
        sq_idx = &list[i];
        gen_man<S>(desc, list[i]);
    }
}

// Castling rows. The king and the rook must stand on their squares, which
// the flags alone do not ensure in Fischer random positions.
template <int S>
static void gen_castling() {
    const PlyRecord& r = p[ply];
    constexpr int base = S > 0 ? 0 : 70;
    const int8_t k = static_cast<int8_t>(S * KING), rk = static_cast<int8_t>(S * ROOK);
    const int8_t short_flag = S > 0 ? r.castle_w_short : r.castle_b_short;
    const int8_t long_flag = S > 0 ? r.castle_w_long : r.castle_b_long;
    auto empty = [](int s) { return sq[s + base] == EMPTY; };
    if (short_flag && sq[25 + base] == k && sq[28 + base] == rk && empty(26) && empty(27))
        push_move(25 + base, 27 + base);
    if (long_flag && sq[25 + base] == k && sq[21 + base] == rk && empty(24) && empty(23) &&
        empty(22))
        push_move(25 + base, 23 + base);
    // Wild castling: the king on the d-file castles short with the h-rook.
    if (chess_variant == VARIANT_WILDCASTLE && short_flag && sq[24 + base] == k &&
        sq[28 + base] == rk && empty(25) && empty(26) && empty(27))
        push_move(24 + base, 27 + base);
}

template <int S>
static void generate_side() {
    int8_t* const att = S > 0 ? attack_w_min : attack_b_min;
    const int8_t* const image = S > 0 ? attack_w_nul : attack_b_nul;
    std::memcpy(att + 21, image + 21, 79);
    move_point = 0;
    only_kingmoves_from = 0;
    if (checking_direction2 != 0 && gen_moves_mode == MODE_FULL)
        only_kingmoves_from = S > 0 ? sqwk : sqbk;
    set_context(S);

    int8_t* pawns = S > 0 ? piliwp : pilibp;
    if (make2_move_status == 0) {
        for (int i = 0; pawns[i] != 0; i++) {
            sq_idx = &pawns[i];
            if (sq[*sq_idx] != S * PAWN) {
                printf(" ingen brik til *sq_idx:%d", *sq_idx);
                shop();  // generation goes on
                continue;
            }
            gen_pawn<S>(pawns[i]);
        }
    }
    walk_list<S>(S > 0 ? piliwr : pilibr, rook);
    walk_list<S>(S > 0 ? piliwb : pilibb, bishop);
    walk_list<S>(S > 0 ? piliwn : pilibn, knight);
    if (make2_move_status == 1) return;

    sq_idx = S > 0 ? &sqwk : &sqbk;
    if (*sq_idx != 0 && !ctx.frozen_rule) gen_man<S>(king, *sq_idx);

    int8_t* queens = S > 0 ? piliwq : pilibq;
    if (S < 0 && queens[0] != 0 && sq[queens[0]] != -QUEEN) {
        printf(" black queen ikke på:%d", queens[0]);
        shop();  // generation goes on
    }
    const bool compound = variant != 0 && (chess_variant == VARIANT_CHANCELLOR ||
                                           chess_variant == VARIANT_ARCHBISHOP);
    for (int i = 0; queens[i] != 0; i++) {
        if (make2_move_status == 1) return;
        sq_idx = &queens[i];
        gen_man<S>(queen, queens[i]);
        if (compound) gen_man<S>(knight, queens[i]);
    }
    if (make2_move_status == 1) return;
    if (gen_moves_mode == MODE_FULL && only_kingmoves_from == 0 && !ctx.tactical) gen_castling<S>();
}

// ---- interface ------------------------------------------------------------

void generate_moves() {
    if (wh_bl > 0)
        generate_side<1>();
    else
        generate_side<-1>();
}

void generate_moves_2(const int8_t* descriptor, int8_t from) {
    const int side = sq[from] > 0 ? 1 : -1;
    set_context(side);
    if (side > 0)
        gen_man<1>(descriptor, from);
    else
        gen_man<-1>(descriptor, from);
}

void generate_pawn_moves(int8_t from) {
    const int side = sq[from] > 0 ? 1 : -1;
    set_context(side);
    if (side > 0)
        gen_pawn<1>(from);
    else
        gen_pawn<-1>(from);
}

void pawnmove_into_array(int8_t from, int8_t to, int8_t promotion_base) {
    const int side = sq[from] > 0 ? 1 : -1;
    set_context(side);
    if (side > 0)
        store_pawn_move<1>(from, to, promotion_base);
    else
        store_pawn_move<-1>(from, to, promotion_base);
}

bool unpack_promotion(int8_t code, int8_t& direction, int8_t& piece) {
    if (code < 111 || code > 124 || code == 115 || code == 120) return false;
    const int row = (code - 111) / 5;  // 0 diagonal 9, 1 straight, 2 diagonal 11
    direction = static_cast<int8_t>(9 + row);
    piece =
        chess_variant == VARIANT_SHATRANJ ? QUEEN : static_cast<int8_t>(QUEEN - (code - 111) % 5);
    return true;
}

void make_move_array_basis() {
    gen_moves_mode = MODE_FULL;
    generate_moves();
    turn_sqavoid(0);
    mobilitet[ply] = move_point;
    realmoves[ply] = make2_move_status == 1 ? REALMOVES_KING_CAPTURE : move_point;
    move_pointer[ply] = 0;
    move_fr[ply][move_point] = END_OF_MOVES;
}

int8_t generate_after_move(bool tactical) {
    checking_direction1 = checking_direction2 = 0;
    sq_checking_man = sq_checked_king = 0;
    wh_bl = static_cast<int8_t>(-wh_bl);
    gen_moves_mode = MODE_ATTACK;
    generate_moves();
    wh_bl = static_cast<int8_t>(-wh_bl);
    turn_sqavoid(1);
    int8_t in_check = checking_direction1 != 0 ? 1 : 0;
    tactical_only = tactical && in_check == 0;  // a side in check needs every evasion
    make_move_array_basis();
    tactical_only = false;
    return in_check;
}

bool castling_rook_move(int8_t from, int8_t to, int8_t& rook_from, int8_t& rook_to) {
    const int base = from > 80 ? 70 : 0;
    const int f = from - base, t = to - base;
    const bool wild = chess_variant == VARIANT_WILDCASTLE && f == 24 && t == 27;
    if ((f == 25 && t == 27) || wild) {
        rook_from = static_cast<int8_t>(28 + base);
        rook_to = static_cast<int8_t>(26 + base);
        return true;
    }
    if (f == 25 && t == 23) {
        rook_from = static_cast<int8_t>(21 + base);
        rook_to = static_cast<int8_t>(24 + base);
        return true;
    }
    return false;
}

void turn_sqavoid(int8_t value) {
    if (checking_direction1 == 0 || sq_checking_man == sq_checked_king) return;
    for (int x = sq_checking_man; x != sq_checked_king; x += checking_direction1) {
        if (x < A1 || x > H8) {
            printf(" x<a1 or x>h8 x=%d sqking=%d dir1=%d", x, sq_checked_king, checking_direction1);
            shop();  // generation goes on
            return;
        }
        sq_avoid_check[x] = value;
    }
}

void reset_movegen() {
    std::memset(move_fr, 0, sizeof move_fr);
    std::memset(move_to, 0, sizeof move_to);
    std::memset(move_value, 0, sizeof move_value);
    std::memset(move_premat, 0, sizeof move_premat);
    std::memset(move_pointer, 0, sizeof move_pointer);
    std::memset(mobilitet, 0, sizeof mobilitet);
    std::memset(realmoves, 0, sizeof realmoves);
    std::memset(sq_avoid_check, 0, sizeof sq_avoid_check);
    gen_moves_mode = MODE_FULL;
    move_point = 0;
    sq_idx = nullptr;
    sq_idx2 = nullptr;
    only_kingmoves_from = 0;
    make2_move_status = 0;
    checking_direction1 = checking_direction2 = 0;
    sq_checking_man = sq_checked_king = 0;
}
