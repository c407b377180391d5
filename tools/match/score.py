#!/usr/bin/env python3
"""Score of the first engine over xboard match PGN files, with Elo and its
95 % error bar, and the ways the games ended (faults stand out there).

In every file game 1 has the first engine as White, and the colours
alternate from game to game."""
import math
import re
import sys
from collections import Counter

wins = draws = losses = 0
endings = Counter()
for name in sys.argv[1:]:
    try:
        text = open(name, encoding="utf-8", errors="replace").read()
    except OSError:
        continue
    results = re.findall(r'^\[Result "([^"]*)"\]', text, re.M)
    # the comment after the moves, e.g. {White mates} 1-0
    comments = re.findall(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", text, re.M)
    for i, result in enumerate(results):
        first_white = i % 2 == 0
        if result == "1/2-1/2":
            draws += 1
        elif (result == "1-0") == first_white and result in ("1-0", "0-1"):
            wins += 1
        elif result in ("1-0", "0-1"):
            losses += 1
        if i < len(comments):
            side = "first" if (comments[i][1] == "1-0") == first_white else "second"
            if comments[i][1] in ("1/2-1/2", "*"):
                side = "-"
            endings[f"{comments[i][0]} (winner: {side})"] += 1

n = wins + draws + losses
print(f"games {n}: first +{wins} ={draws} -{losses}")
if n:
    s = (wins + draws / 2) / n
    print(f"score {100 * s:.1f} %")
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s**2) / n
    sd = math.sqrt(var / n)

    def elo(x):
        x = min(max(x, 1e-6), 1 - 1e-6)
        return -400 * math.log10(1 / x - 1)

    print(f"elo {elo(s):+.0f} +- {(elo(min(s + 1.96 * sd, 0.999)) - elo(max(s - 1.96 * sd, 0.001))) / 2:.0f} (95 %)")
for ending, k in endings.most_common():
    print(f"  {k:4d}  {ending}")
