#!/usr/bin/env bash
# Compares the speed of two thessik-bench binaries side by side.
#
#   tools/bench-compare.sh OLD NEW [RUNS] [DEPTH]
#
# Runs OLD and NEW in turn RUNS times (default 7) at DEPTH (default 5),
# checks that both print the same lines (moves, scores, node counts), and
# prints for each the nodes per second of every run and their median, by
# the bench's own clock (wall time) and by the processor time the process
# was given (user + system, which a busy machine's waiting does not count),
# with the ratios NEW / OLD of the medians and the median of the ratios of
# the pairs of runs (the two runs of a pair meet the same load).
# With CPU=N in the environment both run on that processor only (taskset).
set -euo pipefail
old=${1:?old bench binary}
new=${2:?new bench binary}
runs=${3:-7}
depth=${4:-5}
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
work=$(mktemp -d /tmp/bench-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

# One run: the bench's lines in $2.out, wall and processor nodes/s appended.
run() {
    /usr/bin/time -f "%U %S" -o "$work/$2.time" "${pin[@]}" "$1" "$depth" >"$work/$2.out"
    local nodes
    nodes=$(tail -1 "$work/$2.out" | awk '{print $2}')
    tail -1 "$work/$2.out" | awk '{print $6}' >>"$work/$2.wall"
    awk -v n="$nodes" '{printf "%.0f\n", n / ($1 + $2)}' "$work/$2.time" >>"$work/$2.cpu"
}
for ((i = 0; i < runs; i++)); do
    run "$old" old
    run "$new" new
    if ! diff <(sed '$d' "$work/old.out"; tail -1 "$work/old.out" | cut -d' ' -f1-3) \
              <(sed '$d' "$work/new.out"; tail -1 "$work/new.out" | cut -d' ' -f1-3) >/dev/null; then
        echo "the two binaries search differently:" >&2
        diff "$work/old.out" "$work/new.out" >&2 || true
        exit 1
    fi
done
median() { sort -n "$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "$(tail -1 "$work/new.out" | cut -d' ' -f1-3) at depth $depth, $runs runs each"
for clock in wall cpu; do
    paste "$work/old.$clock" "$work/new.$clock" | awk '{printf "%.4f\n", $2 / $1}' >"$work/pair.$clock"
    o=$(median "$work/old.$clock")
    n=$(median "$work/new.$clock")
    echo "$clock old: $(paste -sd' ' "$work/old.$clock")"
    echo "$clock new: $(paste -sd' ' "$work/new.$clock")"
    echo "$clock: median nps old $o, new $n, ratio $(awk -v a="$o" -v b="$n" 'BEGIN {printf "%.3f", b / a}'), median ratio of the pairs $(median "$work/pair.$clock")"
done
