#!/usr/bin/env bash
# Runs one fuzz harness for a while in a scratch directory, starting from
# the seed corpus in the repository (new inputs go to the scratch copy).
# Exit status is non-zero on a finding; the input that found it is kept in
# the scratch directory, whose path is printed.
#   fuzz/run.sh BUILD_DIR TARGET SECONDS [JOBS]
# TARGET is a harness name without "fuzz_": position settings pgn testfile commands.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
target="$2"
seconds="$3"
jobs="${4:-1}"

work="$(mktemp -d "/tmp/thessik-fuzz-$target-XXXXXX")"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$here/corpus/$target/"* "$work/corpus/"
cd "$work"
echo "fuzz $target: ${seconds}s, $jobs job(s), in $work"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The command loop also plays long games: a game of more than a thousand
# half-moves takes some 5 KB of UCI moves.
max_len=4096
[ "$target" = commands ] && max_len=16384
args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len="$max_len"
      -artifact_prefix="$work/artifacts/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
    # Each job works in a directory of its own: the engine writes its files
    # into the working directory.
    status=0
    for j in $(seq 1 "$jobs"); do
        mkdir -p "$work/job$j"
        (cd "$work/job$j" && "$build/fuzz_$target" "${args[@]}" "$work/corpus" \
            >"$work/job$j.log" 2>&1) &
    done
    for j in $(seq 1 "$jobs"); do wait -n || status=1; done
    for j in $(seq 1 "$jobs"); do
        grep -E "^#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|ERROR|SUMMARY" \
            "$work/job$j.log" | tail -3
    done
    exit $status
fi
"$build/fuzz_$target" "${args[@]}" "$work/corpus" >"$work/fuzz.log" 2>&1 || {
    tail -60 "$work/fuzz.log"
    echo "fuzz $target: FINDING, input kept in $work/artifacts"
    exit 1
}
grep -E "^#[0-9]+" "$work/fuzz.log" | tail -1
grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/fuzz.log"
echo "fuzz $target: no finding in ${seconds}s"
