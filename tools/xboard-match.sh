#!/usr/bin/env bash
# Plays Thessik against itself under the real xboard, headless.
#
#   tools/xboard-match.sh GAMES TIME-CONTROL [xboard options...]
#
# TIME-CONTROL is passed on as xboard options, e.g.
#   "-mps 40 -tc 1:00"   40 moves in one minute
#   "-st 0:02"           2 seconds a move
# Further options go to xboard as they are, e.g. "-variant nocastle".
# Needs Debian's xboard, xvfb and xauth. Prints the working folder, which
# holds the games (games.pgn) and every line exchanged (debug.log).
set -euo pipefail
games=${1:?games}
control=${2:?time control}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${THESSIK:-$root/build/thessik}
work=$(mktemp -d /tmp/thessik-match-XXXXXX)
mkdir -p "$work/first" "$work/second"
export PATH="$PATH:/usr/games"
# shellcheck disable=SC2086
(cd "$work" && HOME=$work xvfb-run -a xboard -noGUI -matchGames "$games" \
    -fcp "$engine" -fd "$work/first" -scp "$engine" -sd "$work/second" \
    $control -autoCallFlag true -testClaims true -xponder -matchPause 1000 \
    -saveGameFile "$work/games.pgn" -debug -nameOfDebugFile "$work/debug.log" \
    -engineDebugOutput 1 -xexit -saveSettingsOnExit false -soundMove "" "$@" \
    >"$work/xboard.out" 2>&1) || true
echo "$work"
grep -E '^\[Result|^\[Termination|^\{' "$work/games.pgn" 2>/dev/null || true
grep -c "Illegal move" "$work/debug.log" 2>/dev/null | sed 's/^/illegal-move lines: /' || true
# Lines from the engines that a front end would misread: all but protocol
# commands, "#" comments and thinking lines whose line is moves.
grep -E '<(first|second):' "$work/debug.log" 2>/dev/null | sed -E 's/^[0-9]+ <(first|second): ?//' |
    grep -vE '^(feature |move |pong|Illegal move|Error \(|tell[a-z]+ |askuser |resign *$|offer draw *$|#|stat01: |1-0|0-1|1/2-1/2|setup |piece |hint: )' |
    grep -cvE '^ *-?[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+( +([a-l][0-9]+[a-l][0-9]+[a-zA-Z]?|O-O|O-O-O))* *$' |
    sed 's/^/misread lines: /' || true
