#!/usr/bin/env bash
# Measures what one change of the strong search is worth: a match under the
# real headless xboard (tools/strong-match.sh) of the build at REF against the
# same build with PATCH applied, both playing the strong search. To measure a
# technique, PATCH switches it off; the score printed is the unpatched build's,
# so a positive Elo is what the technique gains.
#
#   tools/match/ablation.sh PATCH GAMES PARALLEL "CONTROL" [REF]
#
# PATCH: a diff that `patch -p1` applies in the top folder (e.g. from
# `git diff`). REF: a commit of this repository, HEAD by default. The sources
# are exported to a scratch folder and built there (Release, only the engine),
# so the worktree and its build/ stay untouched. The binaries are kept as
# $ABLATION_DIR/base-COMMIT/thessik and $ABLATION_DIR/PATCHNAME-COMMIT/thessik
# (default folder /tmp/ablation); a binary already there is reused.
# OPENINGS and SPRT reach tools/strong-match.sh as they are, e.g.
# OPENINGS=$PWD/tools/match/openings-100.fen for 200 games without repeats.
set -euo pipefail
patch_file=$(realpath "${1:?patch}")
games=${2:?games}
parallel=${3:?parallel}
control=${4:?time control}
ref=${5:-HEAD}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${ABLATION_DIR:-/tmp/ablation}
commit=$(git -C "$root" rev-parse --short "$ref")
name=$(basename "$patch_file")
name=${name%.*}-$commit
src=$out/src-$commit
mkdir -p "$out"

# One scratch tree per commit; the patch goes on and comes off again, so
# each variant rebuilds only the files it touches.
build_engine() {
    local dest=$1 patched=$2
    [[ -x $dest/thessik ]] && return
    if [[ ! -d $src ]]; then
        mkdir -p "$src"
        git -C "$root" archive "$commit" | tar -x -C "$src"
    fi
    [[ $patched == 1 ]] && patch -s -p1 -d "$src" <"$patch_file"
    local status=0
    { cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release >/dev/null &&
        cmake --build "$src/build" --target thessik -j8 >/dev/null; } || status=$?
    [[ $patched == 1 ]] && patch -s -R -p1 -d "$src" <"$patch_file"
    [[ $status == 0 ]] || { echo "build failed: $dest" >&2; exit 1; }
    mkdir -p "$dest"
    cp "$src/build/thessik" "$dest/thessik"
}

build_engine "$out/base-$commit" 0
build_engine "$out/$name" 1
echo "base $commit against $name, $games games, $control"
"$root/tools/strong-match.sh" "$games" "$parallel" "$control" \
    "strong@$out/base-$commit/thessik" "strong@$out/$name/thessik"
