#!/usr/bin/env bash
# Classification through the vandra program beside gdu -n and du -s on one
# tree, in one run (warm cache: every program reads the tree once first).
#   scripts/bench-classify.sh [tree] [build dir]
# The tree is made by scripts/gen-tree.py (500,000 files) when it is missing.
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
trap 'rm -rf "$home"' EXIT

files=$(find "$tree" -type f | wc -l)
echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   tree: $tree ($files files)"
du -s "$tree" >/dev/null

measure() { # label, command...
    local label=$1
    shift
    "$TIME" -f "%e %M" -o /tmp/bench-classify.time "$@" >/tmp/bench-classify.out 2>&1 || {
        echo "$label failed:"; tail -5 /tmp/bench-classify.out; return; }
    read -r secs kb </tmp/bench-classify.time
    printf "%-36s %7.2f s %7d MB %12.0f files/s\n" "$label" "$secs" $((kb / 1024)) \
        "$(awk -v f="$files" -v s="$secs" 'BEGIN { print f / (s + 0.0001) }')"
}

measure "du -s" du -s "$tree"
command -v gdu >/dev/null && measure "gdu -n" gdu -n "$tree"
for threads in 1 8; do
    measure "vandra -classify, $threads scanner(s)" env VANDRA_HOME="$home" "$vandra" -classify -dir "$tree" \
        -scanners $threads -no_results
done
