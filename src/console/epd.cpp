// Standard EPD lines of the test runner.
#include "console/epd.h"

#include <cstdio>
#include <cstring>

#include "record/san.h"

namespace {

// The next blank-separated word of `text` (at most size - 1 characters);
// false at the end.
bool next_word(const char*& text, char* word, int size) {
    while (*text == ' ' || *text == '\t') text++;
    if (*text == 0) return false;
    int n = 0;
    while (*text != 0 && *text != ' ' && *text != '\t') {
        // An overlong word is cut but still read to its end, so the next call starts at the next
        // word and not in the middle of this one.
        if (n < size - 1) word[n++] = *text;
        text++;
    }
    word[n] = 0;
    return true;
}

bool only_of(const char* word, const char* allowed) {
    return word[0] != 0 && strspn(word, allowed) == strlen(word);
}

// Copies the operand text of one operation, quotes taken off.
void copy_operand(char* dst, int size, const char* begin, const char* end) {
    while (begin < end && *begin == ' ') begin++;
    while (end > begin && end[-1] == ' ') end--;
    // The length test keeps a lone quote from serving as both opening and closing quote, which
    // would move begin past end.
    if (end - begin >= 2 && *begin == '"' && end[-1] == '"') {
        begin++;
        end--;
    }
    int n = static_cast<int>(end - begin);
    if (n > size - 1) n = size - 1;
    memcpy(dst, begin, static_cast<size_t>(n));
    dst[n] = 0;
}

}  // namespace

bool read_epd_line(const char* line, EpdLine& epd) {
    const char* rest = line;
    char board[96], side[8], castling[8], ep[8];
    if (!next_word(rest, board, sizeof board) || !next_word(rest, side, sizeof side) ||
        !next_word(rest, castling, sizeof castling) || !next_word(rest, ep, sizeof ep))
        return false;
    if (strchr(board, '/') == nullptr || (strcmp(side, "w") != 0 && strcmp(side, "b") != 0))
        return false;
    if (!only_of(castling, "KQkqABCDEFGHabcdefgh-")) return false;
    if (strcmp(ep, "-") != 0 &&
        !(strlen(ep) == 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == '3' || ep[1] == '6')))
        return false;
    // Some files keep FEN's two move counts before the operations.
    for (int counts = 0; counts < 2; counts++) {
        // The word is tried on a copy of the position in the line; rest moves on only if it is a
        // number. With "0 1 bm Qg6;" both counts are passed, with "bm Qg6;" rest still points at
        // bm.
        const char* after = rest;
        char number[16];
        if (!next_word(after, number, sizeof number) || !only_of(number, "0123456789")) break;
        rest = after;
    }
    while (*rest == ' ' || *rest == '\t') rest++;
    // Operations: an opcode, its operands, a ';'.
    if (*rest == 0 || strchr(rest, ';') == nullptr) return false;
    // Every refusal lies above this point, so a line that is not EPD leaves epd as it was.
    snprintf(epd.position, sizeof epd.position, "%s %s %s %s 0 1", board, side, castling, ep);
    epd.id[0] = epd.bm[0] = epd.am[0] = 0;
    while (*rest != 0) {
        const char* end = strchr(rest, ';');
        // a ';' inside a quoted operand does not end the operation
        const char* quote = strchr(rest, '"');
        // In `id "a;b"; bm Qg6;` the first ';' lies after the opening quote, so the search for the
        // end starts again behind the closing quote and finds the second ';'.
        if (quote != nullptr && end != nullptr && quote < end) {
            const char* closing = strchr(quote + 1, '"');
            if (closing != nullptr) end = strchr(closing, ';');
        }
        if (end == nullptr) end = rest + strlen(rest);
        char opcode[16];
        const char* operands = rest;
        // An opcode without operands, as in "draw;", is read together with its ';', which puts
        // operands beyond end. The second test skips it, so that no text of the next operation is
        // taken as its operand.
        if (next_word(operands, opcode, sizeof opcode) && operands <= end) {
            if (strcmp(opcode, "bm") == 0) copy_operand(epd.bm, sizeof epd.bm, operands, end);
            if (strcmp(opcode, "am") == 0) copy_operand(epd.am, sizeof epd.am, operands, end);
            if (strcmp(opcode, "id") == 0) copy_operand(epd.id, sizeof epd.id, operands, end);
        }
        rest = *end == ';' ? end + 1 : end;
        while (*rest == ' ' || *rest == '\t') rest++;
    }
    return true;
}

int resolve_epd_moves(const char* words, int8_t* from, int8_t* to, int size) {
    int n = 0;
    char word[32];
    while (n < size && next_word(words, word, sizeof word)) {
        int8_t f, t;
        // A word that names no legal move takes no slot, so from and to are filled without gaps up
        // to the returned number.
        if (san_to_move(word, f, t)) {
            from[n] = f;
            to[n] = t;
            n++;
        }
    }
    return n;
}
