#!/usr/bin/env bash
# A full classification (scan, classify, build the report) through the vandra
# program beside du, find, ncdu and gdu on one tree, in one run. Every program
# reads the tree once first (warm cache) and runs five times; the best time
# counts, with the peak memory of that run.
#   scripts/bench-classify.sh [tree] [build dir]
# The tree is made by scripts/gen-tree.py (500,000 files in 25,000 folders)
# when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/tmp/vandra-bench-tree}
build=${2:-$root/build}
vandra=$build/bin/vandra
[ -x "$vandra" ] || { echo "bench-classify: build first (scripts/build.sh)"; exit 1; }
[ -d "$tree" ] || python3 "$root/scripts/gen-tree.py" "$tree"
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "bench-classify: GNU time is missing (apt-get install time)"; exit 1; }
home=$(mktemp -d /tmp/vandra-bench-home.XXXXXX)
out=$(mktemp /tmp/vandra-bench-out.XXXXXX)
trap 'rm -rf "$home" "$out" "$out.time"' EXIT

cores=$(nproc)
files=$(find "$tree" ! -type d | wc -l)
echo "cores: $cores   load: $(cut -d' ' -f1-3 /proc/loadavg)   tree: $tree ($files files)"
du -s "$tree" >/dev/null

declare -A best
measure() { # key, label, command...
    local key=$1 label=$2 secs kb top=999999 topkb=0
    shift 2
    for _ in 1 2 3 4 5; do
        "$TIME" -f "%e %M" -o "$out.time" "$@" >"$out" 2>&1 || {
            echo "$label failed:"; tail -5 "$out"; return; }
        read -r secs kb <"$out.time"
        if awk -v a="$secs" -v b="$top" 'BEGIN { exit !(a < b) }'; then top=$secs; topkb=$kb; fi
    done
    best[$key]=$top
    printf "%-44s %7.2f s %7d MB %12.0f files/s\n" "$label" "$top" $((topkb / 1024)) \
        "$(awk -v f="$files" -v s="$top" 'BEGIN { print f / (s + 0.0001) }')"
}

measure du "du -s" du -s "$tree"
measure find "find -printf" find "$tree" -printf '%s %p\n'
command -v ncdu >/dev/null && measure ncdu "ncdu -o" ncdu -o /dev/null "$tree"
command -v gdu >/dev/null && measure gdu "gdu -n (parallel)" gdu -n "$tree"
classify() { # scanners, processing threads
    measure "v$1_$2" "vandra -classify, $1 scanner(s) + $2 processing" \
        env VANDRA_HOME="$home" "$vandra" -classify -dir "$tree" -scanners "$1" -streams "$2" -no_results
}
classify 1 1
classify "$cores" 2
classify "$((cores > 2 ? cores - 2 : 1))" 2

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "single-threaded (1 + 1) against du -s: $(ratio "${best[v1_1]}" "${best[du]}") x its time (goal: 1.00 or less)"
if [ -n "${best[gdu]:-}" ]; then
    fastest=${best[v${cores}_2]}
    other=${best[v$((cores > 2 ? cores - 2 : 1))_2]}
    awk -v a="$other" -v b="$fastest" 'BEGIN { exit !(a < b) }' && fastest=$other
    echo "parallel against gdu -n: $(ratio "${best[gdu]}" "$fastest") x as fast (goal: 2.00 or more)"
fi
