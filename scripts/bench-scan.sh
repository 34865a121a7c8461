#!/usr/bin/env bash
# Scanner and classification benchmark beside du, find, ncdu and gdu, in one run.
#   scripts/bench-scan.sh [tree] [build dir]
# The tree is made by scripts/gen-tree.py (500,000 files in 25,000 folders)
# when it does not exist. Every program reads the tree once before the timed
# runs, so all figures are warm-cache figures. Peak memory comes from GNU time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/tmp/vandra-bench-tree}
build=${2:-$root/build}
bench=$build/bench/scan_bench
[ -x "$bench" ] || { echo "bench-scan: build with benchmarks first (scripts/build.sh)"; exit 1; }
[ -d "$tree" ] || python3 "$root/scripts/gen-tree.py" "$tree"
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "bench-scan: GNU time is missing (apt-get install time)"; exit 1; }

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   tree: $tree"
du -s "$tree" >/dev/null # warm the cache

measure() { # label, command...
    local label=$1
    shift
    "$TIME" -f "%e %M" -o /tmp/bench-scan.time "$@" >/dev/null 2>/tmp/bench-scan.err || true
    read -r secs kb </tmp/bench-scan.time
    printf "%-28s %7.2f s %7d MB\n" "$label" "$secs" $((kb / 1024))
}

measure "du -s" du -s "$tree"
measure "find -printf" find "$tree" -printf '%s %p\n'
command -v ncdu >/dev/null && measure "ncdu -o" ncdu -o /dev/null "$tree"
command -v gdu >/dev/null && measure "gdu -n (parallel)" gdu -n "$tree"
measure "vandra scan, 1 thread" "$bench" "$tree" scan 1
measure "vandra scan, 8 threads" "$bench" "$tree" scan 8
measure "vandra classify, 1 thread" "$bench" "$tree" classify 1
measure "vandra classify, 8 threads" "$bench" "$tree" classify 8
echo "(wall time of the whole process, report teardown included; scan_bench itself prints the run alone:)"
"$bench" "$tree" scan 8
"$bench" "$tree" classify 8
