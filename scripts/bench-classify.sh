#!/usr/bin/env bash
# A full classification (scan, classify, build the report) through the vandra
# program beside gdu, ncdu and du on one tree, in one run: first what a user
# gets (the default profile, no thread options), then the thread options.
# Every row has a warm figure (the tree read once before; best of
# BENCH_RUNS=5) and, when run as root, a cold one (page cache, dentries and
# inodes dropped before each of BENCH_COLD_RUNS=3 runs; the program's own
# files are read again first, so only the tree comes from the disk). Peak
# memory is that of the best run. Last, where the default profile's warm time
# goes: walk, classification in process, whole process, start-up and end.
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
# shellcheck source=bench-lib.sh
. "$root/scripts/bench-lib.sh"
home=$bench_tmp/home
mkdir "$home"

cores=$(nproc)
files=$(find "$tree" ! -type d | wc -l)
bench_machine "tree: $tree ($files files)"
cold=0
if bench_can_drop; then
    cold=1
    echo "cold: page cache, dentries and inodes dropped before each cold run (root)"
else
    echo "cold: not measured (dropping the page cache needs root)"
fi
printf "%-44s %9s %7s %13s %9s %7s\n" "" "warm" "peak" "warm rate" "cold" "peak"

declare -A warm cold_s mem
row() { # label, program
    local label=$1 prog=$2 c="" ckb=""
    bench_available "$prog" || { printf "%-44s not installed\n" "$label"; return 0; }
    bench_best warm "$prog" "$tree" || return 0
    warm[$prog]=$BEST_SECS
    mem[$prog]=$BEST_KB
    local w=$BEST_SECS wkb=$BEST_KB
    if [ $cold = 1 ]; then
        bench_best cold "$prog" "$tree" || return 0
        cold_s[$prog]=$BEST_SECS
        c=$(printf "%7.3f s" "$BEST_SECS")
        ckb=$(printf "%4d MB" $((BEST_KB / 1024)))
    fi
    printf "%-44s %7.3f s %4d MB %9.0f f/s %9s %7s\n" "$label" "$w" $((wkb / 1024)) \
        "$(awk -v f="$files" -v s="$w" 'BEGIN { print f / s }')" "$c" "$ckb"
}

echo "-- default profile (no thread options)"
row "vandra -classify" vandra
row "gdu -n" gdu
row "ncdu -o" ncdu
row "du -s" du
echo "-- thread options"
row "vandra, 1 scanner + 1 processing thread" vandra:1:1
# -scanners takes 1 to 16 (more is refused): counts above are left out.
for s in $cores $((cores * 2)) $((cores * 4)); do
    if [ "$s" -gt 16 ]; then
        echo "(vandra, $s scanners: left out, -scanners takes at most 16)"
        continue
    fi
    row "vandra, $s scanners + 2 processing" "vandra:$s:2"
done

# Where the default profile's time goes (warm, best of BENCH_RUNS): the bare
# parallel walk and the whole classification inside one process (both timed
# by bench/scan_bench itself, automatic scanner count, 2 processing threads),
# the whole vandra process, and the process on an empty folder (start-up and
# end alone).
scan_bench=$build/bench/scan_bench
inner_best() { # scan_bench arguments...: sets BEST_SECS to its own best time
    local top=999999 secs
    for ((i = 0; i < ${BENCH_RUNS:-5}; ++i)); do
        secs=$("$scan_bench" "$tree" "$@" | awk '{ for (f = 1; f < NF; ++f) if ($(f + 1) == "s") { print $f; exit } }')
        top=$(awk -v a="$secs" -v b="$top" 'BEGIN { print (a < b) ? a : b }')
    done
    BEST_SECS=$top
}
if [ -x "$scan_bench" ] && [ -n "${warm[vandra]:-}" ]; then
    echo "-- where the time goes (warm, default profile)"
    inner_best scan 0
    printf "%-44s %7.3f s\n" "bare parallel walk (scan_bench scan)" "$BEST_SECS"
    inner_best classify 0 2
    printf "%-44s %7.3f s\n" "classification in process (scan_bench)" "$BEST_SECS"
    printf "%-44s %7.3f s\n" "whole vandra -classify process" "${warm[vandra]}"
    tree_saved=$tree
    tree=$bench_tmp/empty
    bench_best warm vandra "$tree" && printf "%-44s %7.3f s %4d MB\n" "vandra -classify on an empty folder" \
        "$BEST_SECS" $((BEST_KB / 1024))
    tree=$tree_saved
fi

goal() { # text, value, goal, better: lower|higher
    local ok
    ok=$(awk -v v="$2" -v g="$3" -v d="$4" 'BEGIN { print (d == "higher" ? v >= g : v <= g) ? "met" : "NOT met" }')
    printf "%-62s %6s  (goal %s %s: %s)\n" "$1" "$2" "$([ "$4" = higher ] && echo ">=" || echo "<=")" "$3" "$ok"
}
echo "-- against the peers (default profile)"
if [ -n "${warm[gdu]:-}" ]; then
    goal "warm: times as fast as gdu -n" "$(bench_ratio "${warm[gdu]}" "${warm[vandra]}")" 2.5 higher
    [ $cold = 1 ] && goal "cold: times as fast as gdu -n" \
        "$(bench_ratio "${cold_s[gdu]}" "${cold_s[vandra]}")" 1.5 higher
    goal "peak memory against gdu -n" "$(bench_ratio "${mem[vandra]}" "${mem[gdu]}")" 0.25 lower
fi
goal "single-threaded (1 + 1) warm: its time against du -s" \
    "$(bench_ratio "${warm[vandra:1:1]}" "${warm[du]}")" 0.90 lower
bench_machine "(at the end)"
