#!/usr/bin/env bash
# Compares the speed of two thessik-bench binaries side by side.
#
#   tools/bench-compare.sh OLD NEW [RUNS] [DEPTH]
#
# Runs OLD and NEW in turn RUNS times (default 7) at DEPTH (default 5),
# checks that both print the same lines (moves, scores, node counts), and
# prints the median nodes per second of each and their ratio NEW / OLD, and
# the median of the ratios of the pairs of runs.
# With CPU=N in the environment both run on that processor only (taskset),
# which keeps the two in the same surroundings on a shared machine.
set -euo pipefail
old=${1:?old bench binary}
new=${2:?new bench binary}
runs=${3:-7}
depth=${4:-5}
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
work=$(mktemp -d /tmp/bench-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < runs; i++)); do
    "${pin[@]}" "$old" "$depth" >"$work/old.out"
    "${pin[@]}" "$new" "$depth" >"$work/new.out"
    tail -1 "$work/old.out" | awk '{print $6}' >>"$work/old.nps"
    tail -1 "$work/new.out" | awk '{print $6}' >>"$work/new.nps"
    if ! diff <(sed '$d' "$work/old.out"; tail -1 "$work/old.out" | cut -d' ' -f1-3) \
              <(sed '$d' "$work/new.out"; tail -1 "$work/new.out" | cut -d' ' -f1-3) >/dev/null; then
        echo "the two binaries search differently:" >&2
        diff "$work/old.out" "$work/new.out" >&2 || true
        exit 1
    fi
done
median() { sort -n "$1" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
old_nps=$(median "$work/old.nps")
new_nps=$(median "$work/new.nps")
# the ratio of each pair as well: the two runs of a pair meet the same load
paste "$work/old.nps" "$work/new.nps" | awk '{printf "%.4f\n", $2 / $1}' >"$work/pair.ratio"
echo "old: $(paste -sd' ' "$work/old.nps")"
echo "new: $(paste -sd' ' "$work/new.nps")"
echo "$(tail -1 "$work/new.out" | cut -d' ' -f1-3); median nps old $old_nps, new $new_nps, ratio $(awk -v a="$old_nps" -v b="$new_nps" 'BEGIN {printf "%.3f", b / a}'); median ratio of the pairs $(median "$work/pair.ratio")"
