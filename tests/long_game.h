// A legal orthodox game of 1200 half-moves, longer than a record of 1024
// half-moves: no position repeats, no check is given and no fifty quiet
// half-moves follow one another, so that no rule ends it on the way.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// Keeps one fixed game as text and hands out any opening stretch of it as a list of moves. The
// text is a single string that the language joins from adjacent literals, and long_game_moves
// splits it at white space, from the start on each call, sharing no changing state. Each literal
// must therefore end in a space: without it, the last move of one row and the first of the next
// would fuse into one eight-letter word. A move is its from-square followed by its to-square,
// White and Black in turn, so a move changed or dropped in the middle can make the later ones
// illegal.
inline constexpr char long_game_text[] =
    "b1c3 b8c6 c3a4 c6b8 g1f3 g8h6 a4c5 h6f5 c5e6 f5g3 a1b1 b8c6 b1a1 g3e4 f3h4 e4c5 "
    "e6f4 c6a5 f4d3 c5e6 d3f4 h8g8 h4f5 e6c5 f5e3 c5e4 e3c4 e4d6 a1b1 a5b3 h1g1 g8h8 "
    "b1a1 d6e4 c4b6 e4g5 f4g6 b3d4 b6a4 a8b8 a4b6 h8g8 b6d5 g8h8 a1b1 d4b3 d5e3 g5h3 "
    "e3d5 b3c5 g6e5 c5e6 d5e3 e6f4 e3f5 f4d5 f5e3 d5b6 e5g6 b6a4 e3c4 e7e6 c4a3 a4b6 "
    "g6f4 f8e7 f4h5 e7d6 b1a1 d6f4 a3b1 e8f8 h5g3 f8e7 g3h1 e7f6 b1c3 b6c4 c3b5 f4e3 "
    "h1g3 c4a5 g1h1 e3g5 b5d6 g5h4 d6c4 d8e7 h1g1 b8a8 g3f5 f6g6 f5d6 h8e8 c4b6 a5b3 "
    "b6d5 h4f6 d5b4 f6d4 b4a6 e8h8 a6c5 d4f6 d6e8 h8g8 c5a4 g6h6 e8d6 f6h4 d6b5 g8d8 "
    "b5a3 e7g5 a4c3 g5a5 a3b1 h4g5 c3a4 g5e3 a4c5 a5b5 c5d3 f7f6 d3b4 b5a6 b1a3 d8h8 "
    "b4c6 a8b8 c6e5 a6c4 e5c6 h3g5 g1h1 g5e4 a3b5 e4d6 b5d4 d6e4 c6e7 e4g3 e7c6 h6g6 "
    "c6b4 g3h5 b4d3 c4c6 d4f5 h8e8 a1b1 c6d5 d3c5 e8h8 c5a4 e3b6 b1a1 d5c5 f5d6 c5a5 "
    "d6e8 g6f5 a4c5 a5a4 h1g1 f5f4 g1h1 a4a5 e8d6 a5a4 d6c4 f4g4 c5a6 h8f8 c4a3 b3a5 "
    "a1b1 f8f7 h1g1 b6d4 b1a1 a4b5 a6b4 h5g3 b4c6 h7h6 c6e7 g4g5 a3c4 d4e5 e7g6 e5c3 "
    "c4a3 b5b6 g6e7 g3h1 e7d5 b6e3 a1b1 g5g6 d5b4 f7e7 a3c4 b8a8 c4a3 g6h7 a3b5 a8b8 "
    "b4d5 e3g3 b5a3 g3f3 d5f4 f3h5 a3c4 c3d4 f4g6 h5c5 c4b6 a5b3 g6f4 h7h8 b6d5 c5b5 "
    "f4d3 b5a4 d5c3 a4b5 d3e5 b5a4 e5c4 e7f7 c4e5 b8a8 c3d5 b3c5 e5c6 a4a6 d5e3 a6a3 "
    "c6e7 d4e5 e3c4 e5d4 e7c6 f7e7 c4a5 h6h5 c6e5 a3g3 e5c4 g3e5 a5c6 c5e4 b1a1 e5f4 "
    "c6a5 e7e8 c4e3 a8b8 a5c6 h1g3 c6e5 e4c3 e5c4 b8a8 g1h1 d4e5 e3g4 f4e3 c4a3 c3e4 "
    "g4h6 e8e7 h6g8 e3b3 a3c4 b3b5 c4e3 b5a5 h1g1 e4d6 a1b1 e5f4 e3d5 d6b5 b1a1 f4h6 "
    "d5b4 a5a6 b4d3 a6a4 a1b1 b5a3 g1h1 a4e4 h1g1 a3c4 d3b4 c4d6 b4d3 e4c4 g1h1 e7f7 "
    "b1a1 g3e4 d3b4 e4c5 b4d3 c7c6 d3e5 c4e4 g8e7 d6e8 e5g4 e4d5 e7f5 d5b3 f5e3 h8h7 "
    "a1b1 h7g8 e3d5 b3b4 d5c7 b4a5 g4e3 a5a3 b1a1 a3b3 e3c4 h6g5 c4e5 c5a4 e5d3 b3b4 "
    "c7a6 g5h4 a6b8 b4e4 a1b1 a4b6 b1a1 e4d4 a1b1 d4c3 d3b4 f7f8 b1a1 b6d5 b8a6 g8h7 "
    "a6b8 c3h3 h1g1 h4g3 b8a6 h7g6 a6b8 g6f7 b4a6 d5e3 a6b4 f8h8 b4a6 f7g6 a6c7 h8h7 "
    "g1h1 g3h4 h1g1 d7d5 a1b1 h7h6 c7a6 h4g5 b1a1 c8d7 a6b4 h3f3 b4a6 f3g4 g1h1 g4e4 "
    "a6c7 e4b4 h1g1 e3f5 c7a6 f5d6 g1h1 b4c3 a6c7 c3a5 c7a6 g6f7 a6c7 a5c3 b8a6 d6e4 "
    "a1b1 f7g6 a6c5 c3a3 b1a1 g6f5 h1g1 d7c8 c5a6 f5e5 a6c5 a3a6 c7b5 a6a3 c5b3 a3b4 "
    "b5c7 e8d6 b3d4 c8d7 d4f5 d6b5 f5g3 a8g8 g3f5 h6h7 f5e7 e4c3 c7a8 b4c5 e7c8 g8d8 "
    "g1h1 b7b6 a1b1 c5d6 h1g1 b5d4 a8c7 e5f5 c7a6 g5h6 a6c5 c3a4 c5b3 d6b4 b3c5 b4a3 "
    "c5d3 f5e4 d3e5 d8g8 b1a1 g8f8 e5f7 d7e8 c8e7 d4f5 e7g6 e8d7 g1h1 a3f3 h1g1 f5e7 "
    "f7e5 f8g8 e5c4 a4c3 g6h4 e7c8 h4g6 f3g3 g6h8 g3d6 h8g6 d6c5 g6e5 c5e7 c4a5 c8d6 "
    "a5b3 c3b5 e5c4 g8b8 c4e5 b8e8 e5c4 b5c7 g1h1 h6g5 h1g1 g5e3 g1h1 e3c5 b3a5 g7g6 "
    "c4e3 e7f7 e3c4 f7g8 h1g1 e8c8 a1b1 g8d8 c4a3 e4d4 a3c4 d8e8 b1a1 c7a6 a1b1 c8c7 "
    "a5b7 d6f5 b7a5 e8a8 c4e3 a8b7 b1a1 c5f8 e3g4 d7c8 g4e5 f8g7 g1h1 f5e7 a1b1 b7b8 "
    "e5c4 d4e4 a5b3 c8b7 b1a1 g7h6 c4e3 h6f8 a1b1 b7a8 h1g1 e7f5 b1a1 f5h6 g1h1 h6f5 "
    "b3d4 f5h4 e3f5 f8g7 f5e3 b8d8 e3f5 a6b8 d4b5 c7b7 b5c7 e4e5 a1b1 g6g5 h1g1 d8d6 "
    "b1a1 d6d7 f5d4 h4g6 c7a6 g6f8 a1b1 d7c8 g1h1 b7d7 b1a1 d7d6 a6c7 f8d7 a1b1 c8b7 "
    "c7b5 e5f4 b5c3 h7h6 d4f3 f4f5 c3a4 d7f8 a4c5 h6h7 b1a1 f5g4 f3g1 h7h6 c5a6 h6g6 "
    "a6c7 g4h4 c7a6 b7f7 g1h3 f8h7 h3g1 g6h6 a1b1 h7f8 a6c5 h6h7 c5d3 f7e8 d3e5 g7h8 "
    "g1h3 e8d7 e5d3 d7g7 d3e5 f8g6 h3f4 g7e7 e5d7 b8a6 d7e5 g5g4 e5c4 e7c7 h1g1 a8b7 "
    "f4h3 g6f4 c4a5 b7a8 g1h1 h7g7 h3g5 a6c5 a5b7 g7d7 g5e4 f4h3 h1g1 d7f7 b1a1 d6d8 "
    "e4d6 h8g7 d6b5 c7b8 b7d6 b8c8 d6b7 c8d7 a1b1 c5a6 b7c5 a6c7 c5e4 d8h8 b5d6 c7a6 "
    "d6c8 f7e7 e4c3 h8g8 c3a4 a6b4 a4c5 h4g5 c5b7 d7c7 b1a1 g5h4 b7d6 h3f4 d6f7 c7d8 "
    "g1h1 g7f8 f7d6 g8g7 h1g1 e7d7 d6e8 d8c7 e8d6 a7a5 a1b1 a8b7 d6c4 c7d8 b1a1 d8e8 "
    "c4e3 d7f7 c8a7 f8d6 a7c8 e8d8 e3c4 g7h7 c4e5 d8f8 e5d3 d6c5 a1b1 h7h8 c8e7 c5d6 "
    "d3c5 f8h6 c5a4 h6g5 a4c3 g5h6 e7c8 h8d8 c8e7 d8c8 b1a1 d6c5 c3b5 c8g8 b5d4 g8b8 "
    "e7c8 f7h7 g1h1 h7f7 d4b3 h6h7 c8a7 c5f8 a7b5 h7h8 b5d6 h4g5 b3c5 g5h6 c5e4 h6g6 "
    "e4c3 b7a8 d6e8 f8e7 h1g1 e7d8 c3a4 e6e5 e8g7 h8e8 g1h1 f4h3 a1b1 d8e7 g7e6 f7g7 "
    "b1a1 g7f7 a4c5 a8b7 c5d3 b4a6 e6d4 e7c5 d3b4 e8h8 d4f3 f7e7 f3g1 c5e3 a1b1 g6h7 "
    "b1a1 e7e6 g1f3 e3d4 f3h4 d4c3 h1g1 h3g5 g1h1 e6e7 h4g6 b8f8 b4d3 f8d8 h1g1 e7e8 "
    "g6f4 a6c5 d3b4 c5e4 b4d3 e8f8 f4g6 d8b8 g1h1 h8g7 a1b1 g5f7 d3f4 e4g5 b1a1 b8c8 "
    "h1g1 c8c7 f4d3 f7h6 d3c5 h5h4 c5a6 c3d4 g6f4 b7a8 f4h3 c7d7 a6c7 h7h8 a1b1 f8d8 "
    "c7e6 g7g6 g1h1 g6g7 e6c7 h6f5 c7e8 d4e3 h1g1 e3d4 h3f4 g5h7 f4h3 d4e3 g1h1 h8g8 "
    "h3g5 g8f8 b1a1 f5e7 h1g1 d8c8 g5e4 e3f4 e4d6 g7h6 a1b1 a8b7 d6e4 c8d8 e4c5 d8b8 "
    "g1h1 b8a8 c5b3 e7g6 b1a1 d7e7 e8g7 e7e6 a1b1 a8a7 b3c5 a7a8 c5a6 e6e7 a6b8 f8g8 "
    "g7e8 e7e6 h1g1 c6c5 b8d7 a8d8 e8c7 g6h8 c7e8 h6g6 e8d6 g6e8 d6c8 e6d6 c8a7 d8c8 "
    "d7b8 e8e6 a7c6 h8g6 b8d7 g8g7 g1h1 f4g3 c6d4 c8c7 d7f8 e6e8 d4f3 d6e6 f3d4 g7g8 "
    "d4f3 g8f7 f3g1 e6c6 g1h3 e8a8 b1a1 a8a7 f8d7 a7a6 h1g1 h7g5 a1b1 a6a8 g1h1 c6d6 "
    "d7b8 g5h7 h3g1 f7f8 b8c6 a8c8 c6a7 d6e6 a7b5 c8d7 b5a3 c7c6 g1f3 f8e7 f3d4 c6d6 "
    "h1g1 f6f5 d4b3 b7c8 b1a1 e6f6 b3d4 g3f4 d4e6 h7f8 e6c7 e7d8 c7e8 g6h8 a3c4 d7b5 "
    "g1h1 d6e6 c4d6 h8g6 a1b1 b5b3 e8g7 b3a4 d6e4 e6e7 e4g3 a4c4 g3e4 f4g3 h1g1 e7e8 "
    "g7h5 c8b7 e4d6 c4b4 b1a1 d8c7 d6c8 b4a3 c8a7 a3b3 h5g7 f6d6 g7h5 f8h7 a7c8 b3b4 "
    "a1b1 e8f8 c8e7 f8d8 e7c8 b7a6 h5g7 d6f6 g1h1 h7g5 h1g1 g6f8 b1a1 b4f4 c8d6 d5d4 "
    "d6c8 g5h3 g7h5 f6f7 h5f6 f8e6 f6h7 d8h8 c8a7 a6c4 a1b1 c4d5 b1a1 f4e3 a7c6 f7f8 "
    "a1b1 e3f3 h7g5 e6f4 c6b8 f3a3 g1h1 d5f3 h1g1 h8g8 g5f7 a3b3 f7g5 b3c4 g1h1 f3e4 "
    "h1g1 f4d5 g1h1 f8d8 b1a1 c4b3 h1g1 g8e8 g5h7 d8d6 g1h1 d6d7 b8c6 e8g8 h7g5 c7d6 "
    "a1b1 d7d8 c6a7 g8f8 g5f3 d8a8 f3g5 f8h8 a7c6 d5f4 c6b8 b3b4 g5e6 a5a4 e6f8 f4e6 "
    "b1a1 b4b3 b8c6 a8b8 c6a5 d6c7 a5c6 h3g5 c6a7 e6f4 a7c6 b8d8 a1b1 f4g6 f8d7 c7b7 "
    "d7b8 h8h7 c6a7 g6f4 a7c6 b3c3 c6a7 d8h8 b8d7 f4h3 a7c8 c3c4 h1g1 b7a6 g1h1 h3g1 "
    "c8e7 h8c8 e7g6 h7e7 g6f4 c4d5 b1a1 c8c7 a1b1 a6a5 b1a1 d5d6 d7f6 d6d5 f4h5 e7d7 "
    "f6e8 a5b4 h5g7 b4b5 a1b1 d5c6 g7e6 b5a6 e6g7 a6b7 g7e6 a4a3 b1a1 d7h7 e6g7 c7c8 "
    "e8c7 h7h6 g7h5 h6e6 c7e8 b7b8 h5f4 g5f7 a1b1 e4d5 b1a1 e6g6 f4d3 d5f3 d3f4 c8d8 "
    "e8f6 c6d5 f6h7 g1h3 h1g1 f3e4 h7f8 d5c4 a1b1 f7h8 f4d5 d8d7 b1a1 g6g8 d5c3 h8f7 "
    "c3b5 g8g5 a1b1 f7d6 f8h7 g5h5 h7f6 c4b4 b5c3 h3f4 f6d5 b4a5 d5e7 h5h8 e7c8 e4f3 "
    "c3d5 f4e6 d5e7 a5a4 e7d5 d7h7 d5f6 a4a7 f6e4 f5f4 e4g5 a7a5 b1a1 h7d7 c8e7 d6e8 "
    "e7c8 h8h6 g5h7 b8c7 g1h1 e8f6 h7g5 f3d5 g5h3 c7b8 h3g5 d5e4 g5f3 e6c7 c8e7 f6g8 ";

// Its first `count` half-moves.
inline std::vector<std::string> long_game_moves(size_t count) {
    // Starts empty and stays so for a count of 0. Its size is also the loop's counter below, so
    // nothing else may be put into it before the loop. A count above 1200 is no error: the list
    // then simply ends with the game, and a caller that depends on the exact length has to compare
    // the size itself.
    std::vector<std::string> moves;
    // The stream works on its own copy of the text, so reading leaves the constant untouched and
    // every call begins again at b1c3.
    std::istringstream in(long_game_text);
    // The size is tested before the read, so the loop stops without taking a move too many: for a
    // count of 3 it stores b1c3, b8c6 and c3a4, then finds 3 < 3 false and leaves g1f3 unread.
    // Extraction skips the white space in front of a word, so the space after the very last move
    // yields no empty entry; the read fails there and ends the loop. The loop has no step part
    // because the read in the condition already moves on, and m can be reused because push_back
    // stores a copy.
    for (std::string m; moves.size() < count && in >> m;) moves.push_back(m);
    // A shorter list is always the beginning of a longer one, so tests with different counts
    // follow the same game. White has the even indices: after an even count such as 1024 White is
    // to move, after an odd one such as 1025, the first past a record of 1024, it is Black's turn.
    return moves;
}
