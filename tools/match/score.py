#!/usr/bin/env python3
"""Score of the first engine over xboard match PGN files, with Elo and its
95 % error bar, an SPRT on the game pairs, and the ways the games ended
(faults stand out there).

    score.py [--sprt ELO0 ELO1] FILE.pgn...

In every file game 1 has the first engine as White, and the colours
alternate from game to game, so games 2k+1 and 2k+2 are one opening played
with the colours reversed: a pair. The SPRT (alpha = beta = 0.05) tests
elo0 against elo1 (logistic Elo) on the pentanomial counts of the pairs'
scores (0, 1/2, 1, 3/2, 2), with the normal approximation of the
log-likelihood ratio that the large test frameworks use. With --status the
last line says H1, H0 or continue, for a runner that stops early."""
import argparse
import math
import re
import signal
from collections import Counter

signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head

ALPHA = BETA = 0.05


def first_scores(text):
    """The first engine's score (1, 1/2, 0) in each game of one file, in order."""
    scores = []
    for i, result in enumerate(re.findall(r'^\[Result "([^"]*)"\]', text, re.M)):
        first_white = i % 2 == 0
        if result == "1/2-1/2":
            scores.append(0.5)
        elif result in ("1-0", "0-1"):
            scores.append(1.0 if (result == "1-0") == first_white else 0.0)
        else:
            scores.append(None)  # unfinished
    return scores


def logistic(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def elo_of(x):
    x = min(max(x, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / x - 1)


def sprt_llr(pairs, elo0, elo1):
    """Log-likelihood ratio of elo1 against elo0 from the pair counts
    (index k: pair score k/2), normal approximation of the pentanomial."""
    n = sum(pairs)
    if n == 0:
        return 0.0
    # a pair's score per game (0, 1/4, .., 1): its mean and variance
    mean = sum(c * k / 4 for k, c in enumerate(pairs)) / n
    var = sum(c * (k / 4 - mean) ** 2 for k, c in enumerate(pairs)) / n
    if var <= 0:
        return 0.0  # every pair alike so far: no measure of the spread yet
    s0, s1 = logistic(elo0), logistic(elo1)
    return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * var)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sprt", nargs=2, type=float, metavar=("ELO0", "ELO1"))
    ap.add_argument("--status", action="store_true", help="end with H1 / H0 / continue")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()

    wins = draws = losses = 0
    pairs = [0] * 5
    endings = Counter()
    for name in args.files:
        try:
            text = open(name, encoding="utf-8", errors="replace").read()
        except OSError:
            continue
        scores = first_scores(text)
        for s in scores:
            if s == 1.0:
                wins += 1
            elif s == 0.5:
                draws += 1
            elif s == 0.0:
                losses += 1
        for k in range(0, len(scores) - 1, 2):
            a, b = scores[k], scores[k + 1]
            if a is not None and b is not None:
                pairs[int(round(2 * (a + b)))] += 1
        # the comment after the moves, e.g. {White mates} 1-0
        comments = re.findall(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", text, re.M)
        for i, (why, result) in enumerate(comments):
            first_white = i % 2 == 0
            side = "first" if (result == "1-0") == first_white else "second"
            if result in ("1/2-1/2", "*"):
                side = "-"
            endings[f"{why} (winner: {side})"] += 1

    n = wins + draws + losses
    print(f"games {n}: first +{wins} ={draws} -{losses}")
    if n:
        s = (wins + draws / 2) / n
        print(f"score {100 * s:.1f} %")
        var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s**2) / n
        sd = math.sqrt(var / n)
        if wins == n or losses == n:
            # a clean sweep has no finite Elo and no spread to put a bar on
            print(f"elo none (every game {'won' if wins == n else 'lost'})")
        else:
            half = (elo_of(min(s + 1.96 * sd, 0.999)) - elo_of(max(s - 1.96 * sd, 0.001))) / 2
            print(f"elo {elo_of(s):+.0f} +- {half:.0f} (95 %)")
    verdict = "continue"
    if args.sprt:
        elo0, elo1 = args.sprt
        llr = sprt_llr(pairs, elo0, elo1)
        lower, upper = math.log(BETA / (1 - ALPHA)), math.log((1 - BETA) / ALPHA)
        if llr >= upper:
            verdict = "H1"
        elif llr <= lower:
            verdict = "H0"
        pent = " ".join(str(c) for c in pairs)
        print(f"sprt elo0 {elo0:g} elo1 {elo1:g}: llr {llr:+.2f} ({lower:.2f}, {upper:.2f}) "
              f"pairs [{pent}] -> {'accept H1' if verdict == 'H1' else 'accept H0' if verdict == 'H0' else 'continue'}")
    for ending, k in endings.most_common():
        print(f"  {k:4d}  {ending}")
    if args.status:
        print(verdict)


if __name__ == "__main__":
    main()
