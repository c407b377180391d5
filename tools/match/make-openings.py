#!/usr/bin/env python3
"""Writes short balanced opening lines as FENs, one a line, for the match tools.

    tools/match/make-openings.py COUNT [SEED] > tools/match/openings-100.fen

Each line is 4, 6 or 8 plies from the start position (White to move after
it, so that game 1 of every pair has the first engine as White). A move is
drawn at random among the referee's best few at a shallow depth, so the
lines stay natural, and a line is kept only when the referee's deeper look
finds it level (|score| <= MAX_CP). The referee is Debian's fairy-stockfish,
spoken to over UCI."""
import random
import subprocess
import sys

REFEREE = "/usr/games/fairy-stockfish"
PICK_DEPTH = 7     # depth of the look that offers the candidate moves
PICK_MULTIPV = 5   # how many candidates
PICK_WINDOW = 50   # a candidate is kept within this many centipawns of the best
CHECK_DEPTH = 12   # depth of the final look at the line
MAX_CP = 60        # the final score's bound


class Referee:
    def __init__(self):
        self.proc = subprocess.Popen([REFEREE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def read_until(self, word):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit("the referee ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(word):
                return lines

    def search(self, moves, depth, multipv):
        """(move, centipawns for the side to move) of the best lines."""
        self.send(f"setoption name MultiPV value {multipv}")
        self.send("position startpos moves " + " ".join(moves))
        self.send(f"go depth {depth}")
        best = {}
        for line in self.read_until("bestmove"):
            words = line.split()
            if words[:1] != ["info"] or "pv" not in words or "score" not in words:
                continue
            if int(words[words.index("depth") + 1]) != depth:
                continue
            k = words.index("score")
            cp = int(words[k + 2]) if words[k + 1] == "cp" else (30000 if int(words[k + 2]) > 0 else -30000)
            rank = int(words[words.index("multipv") + 1]) if "multipv" in words else 1
            best[rank] = (words[words.index("pv") + 1], cp)
        return [best[r] for r in sorted(best)]

    def fen(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("d")
        for line in self.read_until("Checkers"):
            if line.startswith("Fen: "):
                return line[5:].strip()
        sys.exit("no FEN from the referee")


def main():
    count = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 22)
    ref = Referee()
    seen = set()
    while len(seen) < count:
        plies = rng.choice((4, 6, 8))
        moves = []
        for _ in range(plies):
            lines = ref.search(moves, PICK_DEPTH, PICK_MULTIPV)
            if not lines:
                break
            top = lines[0][1]
            moves.append(rng.choice([m for m, cp in lines if cp >= top - PICK_WINDOW]))
        if len(moves) != plies:
            continue
        lines = ref.search(moves, CHECK_DEPTH, 1)
        if not lines or abs(lines[0][1]) > MAX_CP:
            continue
        fen = ref.fen(moves)
        # the same position by another move order counts once
        key = " ".join(fen.split()[:4])
        if key in seen:
            continue
        seen.add(key)
        print(fen, flush=True)
    ref.send("quit")


if __name__ == "__main__":
    main()
