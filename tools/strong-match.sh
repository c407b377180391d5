#!/usr/bin/env bash
# Plays two engines against each other under the real xboard, headless,
# from the balanced openings of tools/match/openings.fen, each opening twice
# with the colours reversed, in several xboard processes at once.
#
#   tools/strong-match.sh GAMES PARALLEL "CONTROL" FIRST SECOND [xboard options...]
#
# FIRST and SECOND: "strong" or "classic" (Thessik with that search; the
# binary is $THESSIK or build/thessik), "strong@BINARY" / "classic@BINARY"
# for another build, or the command of another engine (e.g. fairymax).
# CONTROL is passed to xboard, e.g. "-mps 40 -tc 0:20" or "-st 0:01".
# Prints the score of FIRST with its Elo and error bar, the faults seen
# (illegal moves, time losses, crashes) and the folder with every PGN.
#
# OPENINGS: the FEN file to play from (default tools/match/openings.fen;
# tools/match/openings-100.fen has enough lines for 200 games, and
# tools/match/openings-300.fen, drawn with another seed, for 600).
# SPRT="ELO0 ELO1": also the sequential test of FIRST's gain on the game
# pairs; the match stops once it accepts either bound.
set -euo pipefail
games=${1:?games}
parallel=${2:?parallel}
control=${3:?time control}
first=${4:?first engine}
second=${5:?second engine}
shift 5
root=$(cd "$(dirname "$0")/.." && pwd)
openings=${OPENINGS:-$root/tools/match/openings.fen}
sprt=${SPRT:-}
work=$(mktemp -d /tmp/strong-match-XXXXXX)
export PATH="$PATH:/usr/games"

# An engine's command in $cmd and its folder (with a settings file for
# Thessik's search) in $dir.
engine_setup() {
    local player=$1 dir=$2 binary=${THESSIK:-$root/build/thessik} style=${1%%@*}
    mkdir -p "$dir"
    case $player in
    strong* | classic*)
        [[ $player == *@* ]] && binary=${player#*@}
        cp "$binary" "$dir/thessik"
        [[ $style == strong ]] && printf '*search_style 1\n' >"$dir/thessik.ini"
        cmd=$dir/thessik
        ;;
    *) cmd=$player ;;
    esac
}

count=$(grep -c . "$openings")
per_slot=$(((games / 2 + parallel - 1) / parallel))
# every slot is one process group, the one its timeout makes, so that an
# early stop ends the slot's xboard, X server and engines together
set -m
slots=()
for ((s = 0; s < parallel; s++)); do
    slot=$work/slot$s
    mkdir -p "$slot"
    # the slot's openings: every PARALLEL-th of the list, from its own start
    for ((k = 0; k < per_slot; k++)); do
        sed -n "$(((s + k * parallel) % count + 1))p" "$openings"
    done >"$slot/openings.fen"
    engine_setup "$first" "$slot/first"
    fcmd=$cmd
    engine_setup "$second" "$slot/second"
    scmd=$cmd
    # shellcheck disable=SC2086
    (cd "$slot" && export HOME=$slot && exec timeout 7200 xvfb-run -a xboard -noGUI -matchGames $((2 * per_slot)) \
        -fcp "$fcmd" -fd "$slot/first" -scp "$scmd" -sd "$slot/second" \
        -loadPositionFile "$slot/openings.fen" -loadPositionIndex -2 \
        $control -autoCallFlag true -testClaims true -xponder -matchPause 500 \
        -saveGameFile "$slot/games.pgn" -debug -nameOfDebugFile "$slot/debug.log" \
        -engineDebugOutput 1 -xexit -saveSettingsOnExit false -soundMove "" "$@" \
        >"$slot/xboard.out" 2>&1) &
    slots+=($!)
done
set +m  # the groups stay; no job reports on the terminal
score=(python3 "$root/tools/match/score.py")
# shellcheck disable=SC2206
[[ -n $sprt ]] && score+=(--sprt $sprt)
if [[ -n $sprt ]]; then
    while jobs -r | grep -q .; do
        sleep 20
        verdict=$("${score[@]}" --status "$work"/slot*/games.pgn 2>/dev/null | tail -1)
        if [[ $verdict == H0 || $verdict == H1 ]]; then
            echo "SPRT accepts $verdict: stopping the match"
            for pid in "${slots[@]}"; do kill -- -"$pid" 2>/dev/null || true; done
            break
        fi
    done
fi
wait || true
echo "games in $work"
"${score[@]}" "$work"/slot*/games.pgn
