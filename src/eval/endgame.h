// Endgame knowledge and game end: insufficient material, the king-position
// stage of the evaluation, the draw recognizers and the tests that end a
// game by a draw or by a variant's win condition.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------

// clang-format off
// Which neighbours of a king on the edge are its escape squares: 9 corner,
// 8 rank 1, 3 rank 8, 5 file a, 7 file h.
inline constexpr int32_t edge[99] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 9, 8, 8, 8, 8, 8, 8, 9, 0,   // rank 1
    0, 5, 0, 0, 0, 0, 0, 0, 7, 0,
    0, 5, 0, 0, 0, 0, 0, 0, 7, 0,
    0, 5, 0, 0, 0, 0, 0, 0, 7, 0,
    0, 5, 0, 0, 0, 0, 0, 0, 7, 0,
    0, 5, 0, 0, 0, 0, 0, 0, 7, 0,
    0, 5, 0, 0, 0, 0, 0, 0, 7, 0,
    0, 9, 3, 3, 3, 3, 3, 3, 9,      // rank 8
};
// clang-format on

// ---- functions -----------------------------------------------------------

// Sets w_insufmat and b_insufmat (orthodox play only).
void set_insufficient_material();
// The king-position stage: king activity, centralisation, kings on the edge,
// and in the late endgame the mating drive and the drawish material cases.
int32_t king_position_stage(int32_t value);
// 1 when the final-stage recognizers (wrong-coloured bishop, rook against
// pawns) find a draw for the side that stands better in `value`.
int draw_recognized(int32_t value);

// 1 when the bishops of `list` do not all stand on one square colour (or a
// variant is in force); only for lists with at least two bishops.
int bishops_on_diff_sq_colour(const int8_t* list);
int w_king_near_corner(int8_t square, int8_t* corner);
int b_king_near_corner(int8_t square, int8_t* corner);
int all_pawns_on_kingfile(const int8_t* list, int file);
// 1 when the lone rook of the king on `rook_king` cannot stop the pawn on
// `pawn` supported by the king on `pawn_king`.
int krkppp(int8_t pawn_king, int8_t rook_king, int8_t pawn);
// 1 when neither side can mate with the material at `ply`.
int dead_draw();
// 1 when the game position has stood there twice before (same side to move).
int repeated_three_times();
// 1 (after its message) when the game position is drawn.
int game_evt_draw();
int game_over();
