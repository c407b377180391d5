#!/usr/bin/env bash
# One game in each variant the engine offers xboard, Thessik's strong search
# against itself under the real xboard, headless, a few games at once.
#
#   tools/strong-variants.sh "CONTROL" [PARALLEL]
#
# The binary is $THESSIK or build/thessik. Prints each variant's result and
# the faults xboard saw; the folder keeps every PGN and debug file.
set -euo pipefail
control=${1:?time control}
parallel=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${THESSIK:-$root/build/thessik}
work=$(mktemp -d /tmp/strong-variants-XXXXXX)
export PATH="$PATH:/usr/games"
# the names of the engine's "feature variants" line
variants=$(cd "$work" && printf 'xboard\nprotover 2\nquit\n' | "$engine" 2>/dev/null |
    sed -n 's/^feature variants="\([^"]*\)".*/\1/p' | tr ',' ' ')
running=0
for v in $variants; do
    mkdir -p "$work/$v/engine"
    cp "$engine" "$work/$v/engine/thessik"
    printf '*search_style 1\n' >"$work/$v/engine/thessik.ini"
    # xboard cannot be told grid chess's cells: it would judge the moves by
    # its orthodox rules, so there the engines alone judge them
    legality=()
    [[ $v == grid ]] && legality=(-testLegality false)
    # shellcheck disable=SC2086
    (cd "$work/$v" && HOME=$work/$v timeout 1800 xvfb-run -a xboard -noGUI -matchGames 1 \
        -fcp "$work/$v/engine/thessik" -fd "$work/$v/engine" \
        -scp "$work/$v/engine/thessik" -sd "$work/$v/engine" -variant "$v" \
        $control -autoCallFlag true -testClaims true -xponder -matchPause 500 \
        -saveGameFile "$work/$v/games.pgn" -debug -nameOfDebugFile "$work/$v/debug.log" \
        -engineDebugOutput 1 -xexit -saveSettingsOnExit false -soundMove "" "${legality[@]}" \
        >"$work/$v/xboard.out" 2>&1) &
    running=$((running + 1))
    if ((running >= parallel)); then
        wait -n
        running=$((running - 1))
    fi
done
wait
echo "games in $work"
for v in $variants; do
    result=$(grep -m1 '^\[Result' "$work/$v/games.pgn" 2>/dev/null | cut -d'"' -f2)
    ending=$(grep -o '{[^}]*} *\(1-0\|0-1\|1/2-1/2\|\*\)' "$work/$v/games.pgn" 2>/dev/null | tail -1)
    moves=$(grep -c . "$work/$v/games.pgn" 2>/dev/null || true)
    illegal=$(grep -c "Illegal move" "$work/$v/debug.log" 2>/dev/null || true)
    printf '%-14s %-8s %s (illegal-move lines: %s, pgn lines: %s)\n' "$v" "${result:-none}" \
        "$ending" "$illegal" "$moves"
done
