#!/usr/bin/env bash
# Disk-space analysis benchmark beside gdu (and du for the total), in one run.
#   scripts/bench-size.sh [tree] [build dir]
# The tree is made by scripts/gen-tree.py (500,000 files in 25,000 folders)
# when it does not exist. Default settings first, cold cache (page cache
# dropped, as root) then warm (best of three), then a tuned thread count.
# Wall time and peak memory of the whole process come from GNU time.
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

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   tree: $tree"
echo "du -b -l -s total: $(du -b -l -s "$tree" | cut -f1) bytes"

measure() { # label, command...
    local label=$1
    shift
    "$TIME" -f "%e %M" -o /tmp/bench-size.time "$@" >/tmp/bench-size.out 2>/tmp/bench-size.err || true
    read -r secs kb </tmp/bench-size.time
    printf "%-34s %7.2f s %7d MB\n" "$label" "$secs" $((kb / 1024))
}
drop_cache() {
    sync
    echo 3 >/proc/sys/vm/drop_caches 2>/dev/null
}

if [ "$(id -u)" = 0 ]; then
    echo "-- cold cache (page cache dropped before each run)"
    drop_cache && measure "gdu -n (cold)" gdu -n "$tree"
    drop_cache && measure "vandra analysis, default (cold)" "$bench" "$tree"
else
    echo "-- cold cache skipped (needs root to drop the page cache)"
fi
echo "-- warm cache, best of three"
du -s "$tree" >/dev/null
for i in 1 2 3; do measure "gdu -n (warm $i)" gdu -n "$tree"; done
for i in 1 2 3; do measure "vandra analysis, default (warm $i)" "$bench" "$tree"; done
echo "-- tuned: scanner threads"
for t in 4 8 16; do measure "vandra analysis, $t threads" "$bench" "$tree" "$t"; done
echo "(the analysis alone, as size_bench prints it:)"
"$bench" "$tree"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
