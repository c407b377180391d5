#!/usr/bin/env python3
"""How each engine of a match used its clock, from xboard's PGN files.

    tools/match/time-use.py GAMES.pgn...

xboard writes each engine move's comment as {score/depth seconds} (the
seconds are left out below 0.05 s). For every game this prints, per
engine: the seconds used in each period of the time control (40 moves
for "40/20"), its longest move and its mean depth; then each engine's
means over all games (engines are told apart by their PGN names, so the
two sides of a self-play match are added together). Moves without such a
comment count 0 s.
"""
import re
import sys
from collections import defaultdict

COMMENT = re.compile(r"\{([^{}/\s]+)/(\d+)(?: ([\d.]+))?\}")
TOKEN = re.compile(r"\{[^}]*\}|\S+")
RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}


def tag(game, name, default=""):
    m = re.search(r'\[%s "([^"]*)"\]' % name, game)
    return m.group(1) if m else default


def moves_of(game):
    """(side 0 White / 1 Black, seconds, depth or None) per move, in order."""
    body = game[game.rfind("]") + 1 :]
    fen = tag(game, "FEN")
    side = 1 if fen.split()[1:2] == ["b"] else 0
    moves = []
    for tok in TOKEN.findall(body):
        if tok.startswith("{"):
            m = COMMENT.fullmatch(tok)
            if m and moves and moves[-1][2] is None:
                s, _, d, t = moves[-1][0], m.group(1), int(m.group(2)), m.group(3)
                moves[-1] = (s, float(t) if t else 0.0, d)
            continue
        if tok in RESULTS or re.fullmatch(r"\d+\.+", tok):
            continue
        moves.append((side, 0.0, None))
        side = 1 - side
    return moves


def main(paths):
    if not paths:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    totals = defaultdict(lambda: [0, 0.0, 0.0, 0])  # games, first-period s, depth sum, depth count
    for path in paths:
        with open(path, errors="replace") as f:
            text = f.read()
        for game in re.split(r"\n(?=\[Event )", text):
            if "[Event " not in game:
                continue
            control = tag(game, "TimeControl", "40/0")
            period = int(control.split("/")[0]) if "/" in control else 0
            names = [tag(game, "White", "?"), tag(game, "Black", "?")]
            moves = moves_of(game)
            parts = []
            for side in (0, 1):
                own = [(t, d) for s, t, d in moves if s == side]
                if period > 0:
                    periods = [
                        sum(t for t, _ in own[k : k + period]) for k in range(0, len(own), period)
                    ]
                else:
                    periods = [sum(t for t, _ in own)]
                depths = [d for _, d in own if d is not None]
                mean_depth = sum(depths) / len(depths) if depths else 0.0
                longest = max((t for t, _ in own), default=0.0)
                parts.append(
                    "%s: %s s, longest %.1f s, depth %.1f"
                    % (names[side].split()[0], " + ".join("%.1f" % p for p in periods), longest,
                       mean_depth)
                )
                total = totals[names[side]]
                total[0] += 1
                total[1] += periods[0] if periods else 0.0
                total[2] += sum(depths)
                total[3] += len(depths)
            print("%s %3d plies | %s" % (tag(game, "Result", "?"), len(moves), " | ".join(parts)))
    for name, (games, first, depth_sum, depth_count) in sorted(totals.items()):
        print(
            "%s: %d games, first period %.1f s on average, mean depth %.1f"
            % (name, games, first / games, depth_sum / depth_count if depth_count else 0.0)
        )


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except BrokenPipeError:
        pass
