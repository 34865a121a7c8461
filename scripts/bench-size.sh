#!/usr/bin/env bash
# Disk-space analysis benchmark beside gdu (and du for the total), in one run.
#   scripts/bench-size.sh [tree] [build dir]
# The tree is made by scripts/gen-tree.py (500,000 files in 25,000 folders)
# when it does not exist. Default settings first, cold cache (page cache
# dropped, as root) then warm (best of three), then a tuned thread count.
# Wall time and peak memory of the whole process come from GNU time; the
# warm runs interleave gdu, the analysis and the classification of the same
# tree (bench/scan_bench classify, default settings). BENCH_RUNS rounds
# (default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/tmp/vandra-bench-tree}
build=${2:-$root/build}
bench=$build/bench/size_bench
[ -x "$bench" ] || { echo "bench-size: build with benchmarks first (scripts/build.sh)"; exit 1; }
[ -d "$tree" ] || python3 "$root/scripts/gen-tree.py" "$tree"
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "bench-size: GNU time is missing (apt-get install time)"; exit 1; }
command -v gdu >/dev/null || { echo "bench-size: gdu is missing (apt-get install gdu)"; exit 1; }

tmp=$(mktemp -d /tmp/vandra-bench-size.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   tree: $tree"
echo "du -b -l -s total: $(du -b -l -s "$tree" | cut -f1) bytes"

# One timed run: prints the line and sets SECS and KB.
measure() { # label, command...
    local label=$1
    shift
    "$TIME" -f "%e %M" -o "$tmp/time" "$@" >"$tmp/out" 2>"$tmp/err" || true
    read -r SECS KB <"$tmp/time"
    printf "%-44s %7.2f s %7d MB\n" "$label" "$SECS" $((KB / 1024))
}
drop_cache() {
    sync
    echo 3 >/proc/sys/vm/drop_caches 2>/dev/null
}
# The best of the runs of each label, and its memory.
declare -A best mem
keep() { # key
    if [ -z "${best[$1]:-}" ] || awk -v a="$SECS" -v b="${best[$1]}" 'BEGIN { exit !(a < b) }'; then
        best[$1]=$SECS
        mem[$1]=$KB
    fi
}
# The classification of the same tree (in process, as the analysis is timed):
# the analysis does less per file and should take no longer.
classify=$build/bench/scan_bench
[ -x "$classify" ] || classify=""

if [ "$(id -u)" = 0 ]; then
    echo "-- cold cache (page cache dropped before each run)"
    drop_cache && measure "gdu -n (cold)" gdu -n "$tree" && keep gdu-cold
    drop_cache && measure "vandra analysis, default (cold)" "$bench" "$tree" && keep size-cold
else
    echo "-- cold cache skipped (needs root to drop the page cache)"
fi
echo "-- warm cache, best of ${BENCH_RUNS:-3}, the programs interleaved"
du -s "$tree" >/dev/null
for ((i = 1; i <= ${BENCH_RUNS:-3}; ++i)); do
    measure "gdu -n (warm $i)" gdu -n "$tree" && keep gdu
    measure "vandra analysis, default (warm $i)" "$bench" "$tree" && keep size
    if [ -n "$classify" ]; then
        measure "vandra classification, default (warm $i)" "$classify" "$tree" classify 0 && keep classify
    fi
done
echo "-- tuned: scanner threads"
for t in 4 8 16; do measure "vandra analysis, $t threads" "$bench" "$tree" "$t"; done
echo "(the analysis alone, as size_bench prints it:)"
"$bench" "$tree"
echo "-- summary (process wall time and peak memory, best runs)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "warm: analysis $(ratio "${best[gdu]}" "${best[size]}")x gdu, memory $(ratio "${mem[size]}" "${mem[gdu]}") of gdu's"
[ -n "${best[classify]:-}" ] &&
    echo "warm: analysis / classification of the same tree: $(ratio "${best[size]}" "${best[classify]}") (at most 1: no slower)"
[ -n "${best[gdu-cold]:-}" ] &&
    echo "cold: analysis $(ratio "${best[gdu-cold]}" "${best[size-cold]}")x gdu, memory $(ratio "${mem[size-cold]}" "${mem[gdu-cold]}") of gdu's"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
