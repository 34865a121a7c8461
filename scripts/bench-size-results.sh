#!/usr/bin/env bash
# The disk-space analysis results dialog on analyses of 500,000 files: the
# time from the end of the analysis to the filled list and the memory the
# dialog adds, beside the design's list (a widget item and a picture per
# entry) in the same run.
#   scripts/bench-size-results.sh [folder] [build dir]
# Two trees are made in the folder (default /tmp) by scripts/gen-tree.py
# when missing: 500,000 sparse files in 25,000 folders, and the same files
# all in one folder (the widest level there can be). The analysis' own time
# depends on the page cache; the dialog's does not (it reads the finished
# tree only), so the trees are measured as they are (warm).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-/tmp}
build=${2:-$root/build}
bench=$build/bench/size_results_bench
[ -x "$bench" ] || { echo "bench-size-results: build with benchmarks first (scripts/build.sh)"; exit 1; }
tree=$folder/vandra-bench-results-tree
flat=$folder/vandra-bench-results-flat
[ -d "$tree" ] || /usr/bin/python3 "$root/scripts/gen-tree.py" "$tree" --files 500000 --dirs 25000 --sparse
[ -d "$flat" ] || /usr/bin/python3 "$root/scripts/gen-tree.py" "$flat" --files 500000 --dirs 1 --sparse
# The dialog keeps its size and place in the configuration folder: a
# scratch one, not the user's.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
VANDRA_HOME=$home XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen "$bench" "$tree" "$flat"
