#!/usr/bin/env bash
# A run of the default profile in the desktop window (vandrag, offscreen)
# beside vandra -execute of the same profile on one tree, interleaved and
# warm, with the GUI thread's longest wait during the window's runs; prints
# the core count and the load average with the figures.
#   scripts/bench-desktop.sh [tree] [rounds] [build dir]
# The tree is made by scripts/gen-tree.py (500,000 files in 25,000 folders,
# sparse) when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/tmp/vandra-bench-tree}
rounds=${2:-5}
build=${3:-$root/build}
bench=$build/bench/desktop_bench
[ -x "$bench" ] || { echo "bench-desktop: build first (scripts/build.sh build none desktop_bench)"; exit 1; }
[ -d "$tree" ] || python3 "$root/scripts/gen-tree.py" "$tree" --sparse
exec "$bench" "$tree" "$rounds"
