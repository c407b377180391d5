// Static exchange evaluation, the threat bookkeeping and the quiet test.
#include "ordering/see.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "board/variants.h"
#include "console/display.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "settings/settings.h"

int32_t start_SEE[120];
int32_t new_SEE[120];
int32_t w_worst_SEE;
int8_t sq_worst1, sq_worst2;
int32_t sq_worst_score1, sq_worst_score2;
int8_t sw_worst;
int8_t prefr, preto, pretobefore = EMPTY;

// ---- line helpers ------------------------------------------------------------

static bool is_line(int d) {
    return is_straight_step(d) || is_diagonal_step(d);
}

// A queen, or a rook on a straight line, or a bishop on a diagonal.
static bool acts_along(int8_t code, int d) {
    int k = std::abs(code);
    return k == QUEEN || (k == ROOK && is_straight_step(d)) || (k == BISHOP && is_diagonal_step(d));
}

// One table read and a conditional negation: the colour of the men met
// follows no pattern a jump could learn.
static int32_t signed_value(int8_t code) {
    const int32_t worth = men_value[code < 0 ? -code : code];
    return code > 0 ? worth : -worth;
}

// ---- exchange evaluation -------------------------------------------------------

namespace {

// The attackers of one square: per list the signed values in order of
// distance, the front index of each list, and a bit per list whose front
// still holds an attacker (front < n), so that the choice looks at those
// lists only. `head` keeps the value at the front of each live list, so
// that the choice of each round reads it at once.
struct Attackers {
    int32_t v[SEE_LISTS][SEE_LIST_SIZE];
    int32_t head[SEE_LISTS];
    int8_t n[SEE_LISTS];
    int8_t front[SEE_LISTS];
    uint32_t live;

    void add(int list, int8_t code) {
        if (n[list] < SEE_LIST_SIZE) {
            v[list][n[list]++] = signed_value(code);
            head[list] = v[list][0];  // the front is 0 while the lists are collected
            live |= 1u << list;
        }
    }
    bool available(int list) const { return (live >> list) & 1u; }
    int32_t at_front(int list) const { return head[list]; }
    void advance(int list) {
        if (++front[list] >= n[list])
            live &= ~(1u << list);
        else
            head[list] = v[list][front[list]];
    }
    void step_back(int list) {
        head[list] = v[list][--front[list]];
        live |= 1u << list;
    }
};

constexpr int WHITE_KNIGHTS = 9, BLACK_KNIGHTS = 10;

// ---- the knights of one ordering pass ----------------------------------------
//
// Within one ordering pass the board is the node's board, or it with one man
// moved from one square to another (a trial, or a man put on its target).
// The pass keeps a set of the white and of the black knights' squares, so
// that the knights attacking a square are counted at once when the knight
// has its orthodox leaps.

// Bit of a board square in a 64-square set (rank by rank from a1), -1 off
// the board.
struct BoardBits {
    int8_t bit[120];
    constexpr BoardBits() : bit{} {
        for (int s = 0; s < 120; s++) {
            const int file = s % 10, rank = s / 10 - 1;
            bit[s] = static_cast<int8_t>(file >= 1 && file <= 8 && rank >= 1 && rank <= 8
                                             ? (rank - 1) * 8 + file - 1
                                             : -1);
        }
    }
};
constexpr BoardBits BOARD_BITS{};

// The one-square set of each square (empty off the board), read from a
// table: the test costs a branch in the hot scans.
struct SquareBits {
    uint64_t of[120];
    constexpr SquareBits() : of{} {
        for (int s = 0; s < 120; s++)
            of[s] = BOARD_BITS.bit[s] < 0 ? 0 : uint64_t{1} << BOARD_BITS.bit[s];
    }
};
constexpr SquareBits SQUARE_BITS{};

constexpr uint64_t square_bit(int s) {
    return SQUARE_BITS.of[s];
}

// The board squares an orthodox knight on each square reaches.
struct KnightLeaps {
    uint64_t from[120];
    constexpr KnightLeaps() : from{} {
        for (int s = 0; s < 120; s++) {
            from[s] = 0;
            if (BOARD_BITS.bit[s] < 0) continue;
            for (int i = 1; nc_knight[i] != DESC_END; i++) from[s] |= square_bit(s + nc_knight[i]);
        }
    }
};
constexpr KnightLeaps KNIGHT_LEAPS{};

bool knights_kept;              // a pass is open and the knight leaps are orthodox
uint64_t knights_base[2];       // white, black knights on the node's board
int8_t moved_from, moved_to;    // the man moved on the board now (0: none)
uint64_t knights_now[2];        // the knights on the board now

// The men that can act along a line from afar, of either colour: queens and
// rooks (straight), queens and bishops (diagonal). With a pass open a line
// walk that meets none of them can add only the man next to the square.
// Outside a pass (and where the lists disagree with the board) the sets hold
// every square, so that each line is walked.
bool lines_kept;                         // the node's sets are known
uint64_t lines_base[2];                  // straight, diagonal riders on the node's board
uint64_t lines_now[2] = {~0ull, ~0ull};  // the same on the board now
bool now_stale;                          // a man has moved since the sets were brought up to date

// Which of the riders' sets (straight 1, diagonal 2) a code belongs to.
int rider_sets(int8_t code) {
    const int k = std::abs(code);
    return k == QUEEN ? 3 : k == ROOK ? 1 : k == BISHOP ? 2 : 0;
}

// The orthodox line steps, in shatranj as well, where the bishop's
// descriptor holds the alfil's two-square leaps: lists 0..3 straight,
// 4..7 diagonal.
constexpr int LINE_STEPS[8] = {nc_rook[1],   nc_rook[2],   nc_rook[3],   nc_rook[4],
                               nc_bishop[1], nc_bishop[2], nc_bishop[3], nc_bishop[4]};

// The board squares along each line step from each square, up to the edge.
struct LineRays {
    uint64_t from[120][8];
    constexpr LineRays() : from{} {
        for (int s = 0; s < 120; s++)
            for (int list = 0; list < 8; list++) {
                from[s][list] = 0;
                if (BOARD_BITS.bit[s] < 0) continue;
                for (int t = s + LINE_STEPS[list]; t >= 0 && t < 120 && BOARD_BITS.bit[t] >= 0;
                     t += LINE_STEPS[list])
                    from[s][list] |= square_bit(t);
            }
    }
};
constexpr LineRays LINE_RAYS{};

template <int LIST>
inline void collect_line(int8_t s, Attackers& a) {
    constexpr bool STRAIGHT = LIST < 4;
    constexpr int d = LINE_STEPS[LIST];
    constexpr int list = LIST;
    int t = s + d;
    int8_t c = sq[t];
    if ((LINE_RAYS.from[s][LIST] & lines_now[STRAIGHT ? 0 : 1]) == 0) {
        // no rider on the line: a king or a pawn next to s is all it holds
        const bool pawn_takes = !STRAIGHT && c == (d < 0 ? PAWN : -PAWN);
        if (c == KING || c == -KING || pawn_takes) a.add(list, c);
        return;
    }
    if (c != EMPTY) {
        // the square next to s: a king takes from there only, a pawn only
        // from there and only towards s; either stops the line
        if (!is_man(c)) return;
        const int k = std::abs(c);
        if (k == KING) {
            a.add(list, c);
            return;
        }
        if (k == PAWN) {
            if (STRAIGHT) return;
            const bool attacks_s = c > 0 ? (d == -9 || d == -11) : (d == 9 || d == 11);
            if (!attacks_s) return;
            a.add(list, c);
            t += d;
            c = sq[t];
        }
    }
    for (;;) {
        while (c == EMPTY) {
            t += d;
            c = sq[t];
        }
        if (!is_man(c)) return;
        const int k = std::abs(c);
        if (k != QUEEN && k != (STRAIGHT ? ROOK : BISHOP)) return;
        a.add(list, c);  // batteries and x-ray attackers stay in the list
        t += d;
        c = sq[t];
    }
}

// The sets of the board now, from the node's sets and the moved man.
void refresh_sets() {
    now_stale = false;
    knights_now[0] = knights_base[0];
    knights_now[1] = knights_base[1];
    lines_now[0] = lines_kept ? lines_base[0] : ~0ull;
    lines_now[1] = lines_kept ? lines_base[1] : ~0ull;
    if (moved_from == 0) return;
    const uint64_t changed = square_bit(moved_from) | square_bit(moved_to);
    const uint64_t arrived = square_bit(moved_to);
    for (uint64_t* set : {&knights_now[0], &knights_now[1], &lines_now[0], &lines_now[1]})
        *set &= ~changed;
    const int8_t man = sq[moved_to];
    if (man == KNIGHT) knights_now[0] |= arrived;
    if (man == -KNIGHT) knights_now[1] |= arrived;
    const int sets = rider_sets(man);
    if (sets & 1) lines_now[0] |= arrived;
    if (sets & 2) lines_now[1] |= arrived;
    if (!lines_kept) lines_now[0] = lines_now[1] = ~0ull;
}

void collect_attackers(int8_t s, Attackers& a) {
    if (now_stale) refresh_sets();
    memset(a.n, 0, sizeof a.n);
    memset(a.front, 0, sizeof a.front);
    a.live = 0;
    collect_line<0>(s, a);
    collect_line<1>(s, a);
    collect_line<2>(s, a);
    collect_line<3>(s, a);
    collect_line<4>(s, a);
    collect_line<5>(s, a);
    collect_line<6>(s, a);
    collect_line<7>(s, a);
    if (knights_kept) {
        // every knight of one list has the same value: their number is enough
        const uint64_t leaps = KNIGHT_LEAPS.from[s];
        for (uint64_t b = leaps & knights_now[0]; b != 0; b &= b - 1) a.add(WHITE_KNIGHTS, KNIGHT);
        for (uint64_t b = leaps & knights_now[1]; b != 0; b &= b - 1) a.add(BLACK_KNIGHTS, -KNIGHT);
    } else {
        for (int i = 1; knight[i] != DESC_END; i++) {
            const int t = s + knight[i];
            if (t < 0 || t >= 120) continue;
            if (sq[t] == KNIGHT) a.add(WHITE_KNIGHTS, KNIGHT);
            if (sq[t] == -KNIGHT) a.add(BLACK_KNIGHTS, -KNIGHT);
        }
    }
}

// The least valuable available attacker of each colour (knights first, a
// later list replacing the choice only when strictly cheaper), or -1.
inline void choose_attackers(const Attackers& a, int& wl, int& bl) {
    wl = a.available(WHITE_KNIGHTS) ? WHITE_KNIGHTS : -1;
    bl = a.available(BLACK_KNIGHTS) ? BLACK_KNIGHTS : -1;
    int32_t wv = wl >= 0 ? a.at_front(wl) : 0, bv = bl >= 0 ? a.at_front(bl) : 0;
    if (wl >= 0 && wv <= 0) wl = -1;  // a black man's value in the white list: none
    if (bl >= 0 && bv >= 0) bl = -1;
    for (uint32_t lines = a.live & 0xffu; lines != 0; lines &= lines - 1) {
        const int list = __builtin_ctz(lines);
        const int32_t e = a.at_front(list);
        if (e > 0) {
            if (wl < 0 || e < wv) {
                wl = list;
                wv = e;
            }
        } else if (e < 0) {
            if (bl < 0 || e > bv) {
                bl = list;
                bv = e;
            }
        }
    }
}

}  // namespace

// The full computation, both sides capturing alternately while it pays.
static int32_t full_SEE(int8_t s) {
    Attackers a;
    collect_attackers(s, a);
    const bool show = magic == 44 && s == 65;
    const int32_t v0 = signed_value(sq[s]);
    const bool black_first = v0 > 0;  // the side not owning the target captures first
    int32_t piece = v0, value = 0;
    int32_t accwmin = v0 > 0 ? v0 : 0, accbmin = v0 > 0 ? 0 : v0;
    for (;;) {
        int wl, bl;
        choose_attackers(a, wl, bl);
        if (wl < 0 && bl < 0) return std::abs(v0 > 0 ? accbmin : accwmin);
        int32_t wmin = wl >= 0 ? a.at_front(wl) : 0;
        int32_t bmin = bl >= 0 ? a.at_front(bl) : 0;
        if (wl >= 0) a.advance(wl);
        if (bl >= 0) a.advance(bl);
        if (show && (wmin == 1 || bmin == -1)) printf("\n wwwwwwwwwwwwwwwwwwwwwwwwwmin=1 ");

        // x-ray: the first capturer uncovers a man of the other side
        int& mine = black_first ? bl : wl;
        int& other = black_first ? wl : bl;
        if (mine >= 0 && other < 0 && a.available(mine) && (a.at_front(mine) > 0) == black_first) {
            int found = -1;
            for (int list = 0; list < 8 && found < 0; list++) {
                if (show) printf(" x=%d ", list);
                if (list == mine || !a.available(list)) continue;
                const auto own_colour = [&](int32_t e) { return black_first ? e < 0 : e > 0; };
                const int f = a.front[list];
                if (!own_colour(a.v[list][f])) continue;
                if (f == a.n[list] - 1 || own_colour(a.v[list][f + 1])) found = list;
            }
            if (found >= 0) {
                a.step_back(mine);
                mine = found;
                (black_first ? bmin : wmin) = a.at_front(found);
                a.advance(found);
            } else {
                (black_first ? wmin : bmin) = a.at_front(mine);
                a.advance(mine);
                other = mine;
            }
        }

        for (int turn = 0; turn < 2; turn++) {
            if ((turn == 0) == black_first) {
                if (bl >= 0) {
                    value += piece;
                    piece = bmin;
                }
                if (show)
                    printf("\n b-cap bmin=%d piece=%d accwmin=%d accbmin=%d value=%d ", bmin, piece,
                           accwmin, accbmin, value);
                if (value < accwmin) {
                    if (value <= accbmin) return std::abs(accbmin);
                    accwmin = value;
                }
            } else {
                if (wl >= 0) {
                    value += piece;
                    piece = wmin;
                }
                if (show)
                    printf("\n w-cap wmin=%d piece=%d accwmin=%d accbmin=%d value=%d \n", wmin,
                           piece, accwmin, accbmin, value);
                if (value > accbmin) {
                    if (value >= accwmin) return std::abs(accwmin);
                    accbmin = value;
                }
            }
        }
    }
}

// Adds the squares of a piece list to `set`; false when the list disagrees
// with the board, which leaves the pass to the board itself.
static bool add_list_squares(const int8_t* list, int8_t code, uint64_t& set) {
    for (int i = 0; i < PILI_MAX_MEN && list[i] != 0; i++) {
        if (sq[list[i]] != code) return false;
        set |= square_bit(list[i]);
    }
    return true;
}

// The answer for the trial's target square, kept while the board stands
// as it is within an open pass: the trial asks it for the moved man and
// again in the scan of the side's men.
namespace {
bool pass_open;
bool target_kept;  // target_value holds the answer for preto
int8_t target_from, target_to;
int32_t target_value;
}  // namespace

void see_pass_open() {
    pass_open = true;
    target_kept = false;
    moved_from = moved_to = 0;
    knights_base[0] = knights_base[1] = 0;
    knights_kept = memcmp(knight, nc_knight, sizeof nc_knight) == 0 &&
                   add_list_squares(piliwn, KNIGHT, knights_base[0]) &&
                   add_list_squares(pilibn, -KNIGHT, knights_base[1]);
    uint64_t queens = 0;
    lines_base[0] = lines_base[1] = 0;
    lines_kept = add_list_squares(piliwr, ROOK, lines_base[0]) &&
                 add_list_squares(pilibr, -ROOK, lines_base[0]) &&
                 add_list_squares(piliwb, BISHOP, lines_base[1]) &&
                 add_list_squares(pilibb, -BISHOP, lines_base[1]) &&
                 add_list_squares(piliwq, QUEEN, queens) &&
                 add_list_squares(pilibq, -QUEEN, queens);
    lines_base[0] |= queens;
    lines_base[1] |= queens;
    now_stale = true;
}

void see_pass_close() {
    pass_open = target_kept = false;
    knights_kept = lines_kept = false;
    moved_from = moved_to = 0;
    lines_now[0] = lines_now[1] = ~0ull;
    now_stale = false;
}

void see_man_moved(int8_t from, int8_t to) {
    target_kept = false;
    moved_from = from;
    moved_to = to;
    now_stale = true;
}

static int32_t find_SEE_on_board(int8_t s);
static int32_t SEE_shortcut(int8_t s);

int32_t find_SEE_value(int8_t s) {
    // magic 44 traces the exchange on e5 at each computation: nothing kept
    if (s != preto || !pass_open || magic == 44) return find_SEE_on_board(s);
    if (target_kept && target_from == prefr && target_to == preto) return target_value;
    target_value = find_SEE_on_board(s);
    target_from = prefr;
    target_to = preto;
    target_kept = true;
    return target_value;
}

static int32_t find_SEE_on_board(int8_t s) {
    const int32_t quick = SEE_shortcut(s);
    return quick != SEE_ON_BOARD ? quick : full_SEE(s);
}

int32_t find_SEE_quick(int8_t s) {
    if (s == preto && pass_open && magic != 44) return find_SEE_value(s);
    return SEE_shortcut(s);
}

int32_t find_SEE_full(int8_t s) {
    return full_SEE(s);
}

// The answers the attack tables or the pawns next to s give at once, or
// SEE_ON_BOARD.
static int32_t SEE_shortcut(int8_t s) {
    const int8_t man = sq[s];
    const int kind = std::abs(man);
    if (prefr == 0 || s == preto) {
        // the attack tables describe the board
        const int a = man > 0 ? -attack_b_min[s] : attack_w_min[s];
        if (kind == QUEEN) {
            if (a == ROOK) return 775;
            if (a == PAWN) return 1000;
            if (a == KNIGHT || a == BISHOP) return 900;
        } else if (kind == ROOK) {
            if (a == PAWN) return 450;
        } else if (kind == KNIGHT || kind == BISHOP) {
            if (a == PAWN) return 250;
        }
    } else if (kind != PAWN) {
        // a trial move is on the board: only the board is asked
        const bool pawn_hit = man > 0 ? (sq[s + 9] == -PAWN || sq[s + 11] == -PAWN)
                                      : (sq[s - 9] == PAWN || sq[s - 11] == PAWN);
        if (pawn_hit) return kind == QUEEN ? 900 : kind == ROOK ? 450 : 250;
    }
    return SEE_ON_BOARD;
}

// ---- start threats ---------------------------------------------------------------

template <int S>
static void find_start_SEE(int8_t s) {
    const int enemy = enemy_attacker<S>(s), own = own_attacker<S>(s);
    const int32_t worth = men_value[std::abs(sq[s])];
    int32_t threat = 0;
    if (enemy == 8)
        threat = 0;
    else if (own == 8)
        threat = (enemy == KING || enemy == KNIGHT) ? worth : find_SEE_value(s);
    else if (men_value[enemy] < worth + men_value[own])
        threat = find_SEE_value(s);
    if (threat <= 49) threat = 0;
    start_SEE[s] = threat;
    if (threat > sq_worst_score1) {
        sq_worst2 = sq_worst1;
        sq_worst_score2 = sq_worst_score1;
        sq_worst1 = s;
        sq_worst_score1 = threat;
    } else if (threat > sq_worst_score2) {
        sq_worst2 = s;
        sq_worst_score2 = threat;
    }
}

void w_find_start_SEE(int8_t square) {
    find_start_SEE<1>(square);
}
void b_find_start_SEE(int8_t square) {
    find_start_SEE<-1>(square);
}

// ---- threat after the trial move -------------------------------------------------

namespace {

enum class Outcome { KEEP, ZERO, RECOMPUTE };

// The trial move as seen from the man of side S on s.
template <int S>
struct Trial {
    int8_t s, F, T, PB, M;
    int e, f;
    bool att;  // the enemy attacked s before the move

    static bool attacked(int8_t x) { return S > 0 ? attack_b_min[x] >= -7 : attack_w_min[x] <= 7; }
    static bool enemy(int8_t c) { return c * S < -1; }

    explicit Trial(int8_t square)
        : s(square),
          F(prefr),
          T(preto),
          PB(pretobefore),
          M(sq[preto]),
          e(tab_dir[square][preto]),
          f(tab_dir[square][prefr]),
          att(attacked(square)) {}

    Outcome king_moved();
    Outcome from_square();
    Outcome from_line_walk();
    Outcome to_square();
    Outcome to_line_walk();
    bool at_to_square(Outcome& out);
};

template <int S>
Outcome Trial<S>::king_moved() {
    if (is_line(f) && F == s + f) {  // the king stood next to s
        if (att && (e == 0 || e == 21 || T != s + e)) return Outcome::RECOMPUTE;
        return from_line_walk();
    }
    if (is_line(e) && T == s + e) {  // the king now stands next to s
        if (!att) return from_square();
        if (start_SEE[s] > 0) return Outcome::RECOMPUTE;
        const bool king_guarded_T = S > 0 ? attack_w_min[T] == KING : attack_b_min[T] == -KING;
        if (king_guarded_T && !attacked(F)) return Outcome::KEEP;
        if (f != e) return from_square();
        if (PB == EMPTY) return Outcome::KEEP;
        return from_line_walk();
    }
    if (is_line(f)) return from_line_walk();
    if (e == 0 || (e == 21 && PB != -KNIGHT * S)) return Outcome::KEEP;
    return from_square();
}

template <int S>
Outcome Trial<S>::from_square() {
    if (f == 0) return to_square();
    if (f == 21) return (att && std::abs(M) == KNIGHT) ? Outcome::RECOMPUTE : to_square();
    // a pawn that defended s from F
    if (M == PAWN * S && att && (s == F + 9 * S || s == F + 11 * S)) return Outcome::RECOMPUTE;
    return from_line_walk();
}

// Walk from s through the vacated F: did the move open a line onto s?
template <int S>
Outcome Trial<S>::from_line_walk() {
    bool enemy_seen = false;
    int t = s + f;
    const int8_t first = sq[t];
    if (first == PAWN * S && f * S < 0) {
        t += f;
    } else if (first == -PAWN * S && f * S > 0) {
        enemy_seen = true;
        t += f;
    } else if (std::abs(first) == PAWN) {
        return to_square();
    }
    // up to F, then beyond it
    bool stopped = false;
    for (; t != F; t += f) {
        const int8_t c = sq[t];
        if (c == EMPTY) continue;
        if (c == BORDER) {
            stopped = true;
            break;
        }
        const int k = std::abs(c);
        if (k == KNIGHT || k == KING || (k == ROOK && is_diagonal_step(f)) ||
            (k == BISHOP && is_straight_step(f)))
            return to_square();
        if (k == PAWN) {
            stopped = true;
            break;
        }
        if (enemy(c)) enemy_seen = true;
        if (t == T && e == f) {  // the moved man itself
            if (PB == EMPTY) return Outcome::KEEP;
            if (!att && !acts_along(PB, f)) return Outcome::KEEP;
        }
    }
    if (!stopped) {
        for (t += f;; t += f) {
            const int8_t c = sq[t];
            if (c == EMPTY) continue;
            if (c == BORDER) break;
            if (!acts_along(c, f)) break;
            if (enemy(c) || att) return Outcome::RECOMPUTE;
        }
    }
    if (!enemy_seen && !att) return to_square();
    return acts_along(M, f) ? Outcome::RECOMPUTE : to_square();
}

template <int S>
Outcome Trial<S>::to_square() {
    if (e == 0) return Outcome::KEEP;
    if (e == 21)
        return ((PB == -KNIGHT * S || std::abs(M) == KNIGHT) && start_SEE[s] > 0)
                   ? Outcome::RECOMPUTE
                   : Outcome::KEEP;
    if (!att) return (enemy(PB) && acts_along(PB, e)) ? to_line_walk() : Outcome::KEEP;
    return to_line_walk();
}

// The walk reached T; true when `out` holds the outcome, false to go on
// beyond T.
template <int S>
bool Trial<S>::at_to_square(Outcome& out) {
    out = Outcome::RECOMPUTE;
    if (enemy(PB)) {  // the captured man attacked s along e
        const int k = std::abs(PB);
        const bool pawn_step = S > 0 ? (e == 9 || e == 11) : (e == -9 || e == -11);
        if (k == QUEEN || (k == ROOK && is_straight_step(e)) ||
            (k == BISHOP && is_diagonal_step(e)))
            return true;
        if (k == PAWN && T == s + e && pawn_step) return true;
    }
    const bool m_acts = acts_along(M, e);
    if (PB == EMPTY || PB == -KNIGHT * S) {
        if (!m_acts) return false;
        if (std::abs(M) == QUEEN) return true;
        // Black's moved rook or bishop is always recomputed: the two sides
        // differ here on purpose.
        if (S < 0) return true;
        out = start_SEE[s] != 0 ? Outcome::RECOMPUTE : Outcome::ZERO;
        return true;
    }
    if (!m_acts) {
        out = Outcome::KEEP;
        return true;
    }
    if (att) return true;
    if (start_SEE[s] == 0) {
        out = Outcome::ZERO;
        return true;
    }
    return false;
}

// Walk from s towards T: did the man arriving on T close or open a line?
template <int S>
Outcome Trial<S>::to_line_walk() {
    int t = s + e;
    const int8_t first = sq[t];
    if (first == PAWN * S && e * S < 0) {
        if (t == T) return att ? Outcome::RECOMPUTE : Outcome::KEEP;
        t += e;
    } else if (first == -PAWN * S) {
        if (e * S < 0) return Outcome::KEEP;
        t += e;
    } else if (first == PAWN * S && t != T) {
        return Outcome::KEEP;
    }
    bool beyond = false;
    for (;; t += e) {
        const int8_t c = sq[t];
        if (!beyond && t == T) {
            Outcome out;
            if (at_to_square(out)) return out;
            beyond = true;
            continue;
        }
        if (c == EMPTY) continue;
        if (c == BORDER) return Outcome::KEEP;
        if (beyond) return acts_along(c, e) ? Outcome::RECOMPUTE : Outcome::KEEP;
        const int k = std::abs(c);
        if (k == KNIGHT || k == PAWN || c == -KING * S || (k == ROOK && is_diagonal_step(e)) ||
            (k == BISHOP && is_straight_step(e)))
            return Outcome::KEEP;
    }
}

// Kept inline in the scan of the men: a call costs more than most outcomes.
template <int S>
__attribute__((always_inline)) inline Outcome trial_outcome(int8_t s) {
    Trial<S> trial(s);
    if (s == trial.T)
        return (trial.att || Trial<S>::attacked(trial.F)) ? Outcome::RECOMPUTE : Outcome::KEEP;
    if (std::abs(trial.M) == KING) return trial.king_moved();
    return trial.from_square();
}

// The squares in a line or a knight's leap of each square: a man elsewhere
// gains or loses no attacker by a move between two such squares.
struct RelatedSquares {
    uint64_t of[120];
    constexpr RelatedSquares() : of{} {
        for (int s = 0; s < 120; s++) {
            of[s] = 0;
            if (BOARD_BITS.bit[s] < 0) continue;
            for (int list = 0; list < 8; list++) of[s] |= LINE_RAYS.from[s][list];
            of[s] |= KNIGHT_LEAPS.from[s];
        }
    }
};
constexpr RelatedSquares RELATED{};

}  // namespace

template <int S>
static inline __attribute__((always_inline)) void threat_after_trial(int8_t s) {
    int32_t threat = 0;
    // a man off the lines and leaps of both squares of the move keeps its
    // threat, as the full test would find
    const bool touched = s == preto || ((RELATED.of[prefr] | RELATED.of[preto]) & square_bit(s));
    switch (touched ? trial_outcome<S>(s) : Outcome::KEEP) {
        case Outcome::KEEP:
            threat = start_SEE[s];
            break;
        case Outcome::ZERO:
            threat = 0;
            break;
        case Outcome::RECOMPUTE:
            threat = find_SEE_value(s);
            if (threat < SEE_THRESHOLD) threat = 0;
            break;
    }
    new_SEE[s] = threat;
    if (threat > w_worst_SEE) w_worst_SEE = threat;
    if (S < 0 && discztrace > 0 && discztrace >= ply && w_worst_SEE == 310 && tv_nodes < 55 &&
        fp != nullptr)
        fprintf(fp, " worst310 sq:%d ", s);
}

template <int S>
static void find_SEE(int8_t s) {
    // the caller has treated the two worst squares first
    if (sw_worst == 0 && (s == sq_worst1 || s == sq_worst2)) return;
    threat_after_trial<S>(s);
}

void w_find_SEE(int8_t square) {
    find_SEE<1>(square);
}
void b_find_SEE(int8_t square) {
    find_SEE<-1>(square);
}
void w_find_SEE_rest(int8_t square) {
    threat_after_trial<1>(square);
}
void b_find_SEE_rest(int8_t square) {
    threat_after_trial<-1>(square);
}

// ---- quiet position --------------------------------------------------------------

template <int S>
static void piece_quiet(int8_t s) {
    const int enemy = enemy_attacker<S>(s), own = own_attacker<S>(s);
    const int32_t worth = men_value[std::abs(sq[s])];
    if (enemy == 8) {
        quiet = 1;
    } else if (own == 8) {
        if (enemy == KING || enemy == KNIGHT || men_value[enemy] < worth - 80)
            quiet = 0;
        else if (find_SEE_value(s) > 80)
            quiet = 0;
    } else if (men_value[enemy] >= worth + men_value[own] + 80) {
        quiet = 1;
    } else if (find_SEE_value(s) > 80) {
        quiet = 0;
    }
}

void new_is_w_piece_quiet(int8_t square) {
    piece_quiet<1>(square);
}
void new_is_b_piece_quiet(int8_t square) {
    piece_quiet<-1>(square);
}

// An opponent's pawn (code `pawn`) that arrived on `to`: true when it
// reaches the rank before promotion before a pawn of the side to move
// stands in front of it or beside that square.
static bool pawn_runs(int8_t to, int8_t pawn) {
    const int step = pawn > 0 ? 10 : -10;
    const int8_t stopper = static_cast<int8_t>(-pawn);
    for (int x = to;;) {
        if (pawn > 0 ? x > 80 : x < 39) return true;
        x += step;
        if (sq[x] == stopper || sq[x - 1] == stopper || sq[x + 1] == stopper) return false;
    }
}

static int8_t answer(int8_t q) {
    quiet = q;
    return q;
}

int8_t quiet_position() {
    if (quiet == 0) return 0;
    const int8_t side = wh_bl;
    int8_t* lists[4] = {
        pili_for(static_cast<int8_t>(QUEEN * side)), pili_for(static_cast<int8_t>(ROOK * side)),
        pili_for(static_cast<int8_t>(BISHOP * side)), pili_for(static_cast<int8_t>(KNIGHT * side))};
    void (*hanging_test)(int8_t) = side > 0 ? new_is_w_piece_quiet : new_is_b_piece_quiet;
    for (int8_t* list : lists)
        for (int i = 0; list[i] != 0 && quiet != 0; i++) hanging_test(list[i]);
    if (quiet == 0) return 0;
    if (bishoppair == 15) return quiet;
    if (ply < 1) return quiet;  // no opponent's move in the line

    // the opponent's last move: a promotion, or a pawn that may run
    const int8_t opp_pawn = static_cast<int8_t>(-PAWN * side);
    int8_t last = static_cast<int8_t>(ply - 1);
    int8_t to = move_to[last][move_pointer[last]];
    if (to > 98) return answer(0);
    if (move_fr_before[last] == opp_pawn && pawn_runs(to, opp_pawn)) return answer(0);
    if (bishoppair == 14) return quiet;

    if (ply >= 3) {  // two plies earlier; a promotion there does not count
        int8_t earlier = static_cast<int8_t>(ply - 3);
        to = move_to[earlier][move_pointer[earlier]];
        if (to <= 98 && move_fr_before[earlier] == opp_pawn && pawn_runs(to, opp_pawn))
            return answer(0);
    }
    if (ply >= 5) {  // four plies earlier: a pawn before promotion with a free square
        int8_t earlier = static_cast<int8_t>(ply - 5);
        to = move_to[earlier][move_pointer[earlier]];
        const bool seventh = side > 0 ? to < 39 : (to > 80 && to <= 98);
        if (move_fr_before[earlier] == opp_pawn && seventh) {
            const int8_t front = static_cast<int8_t>(to + (side > 0 ? -10 : 10));
            const bool reached = side > 0 ? attack_w_min[front] < 8 : attack_b_min[front] > -8;
            if (sq[front] == EMPTY && reached) return answer(0);
        }
    }
    return quiet;
}

void reset_see() {
    memset(start_SEE, 0, sizeof start_SEE);
    memset(new_SEE, 0, sizeof new_SEE);
    w_worst_SEE = 0;
    sq_worst1 = sq_worst2 = 0;
    sq_worst_score1 = sq_worst_score2 = 0;
    sw_worst = 0;
    prefr = preto = 0;
    pretobefore = EMPTY;
    see_pass_close();
}
