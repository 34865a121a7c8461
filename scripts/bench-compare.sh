#!/usr/bin/env bash
# The same runs through two builds of the tree, interleaved, so that both
# meet the same load: a change's before and after. Each round runs every
# case once with each build, in turn (ABBA: the order flips every round), and
# the best time of each build over BENCH_RUNS rounds (default 5) counts.
# Warm only: the tree is read once before.
#
# Cases: the vandra program with the default profile and with one scanner
# and one processing thread (wall time of the process), the classification
# in process (bench/scan_bench classify, automatic scanners, 2 processing
# threads) and the disk-space analysis (bench/size_bench), both as timed by
# the programs themselves.
#   scripts/bench-compare.sh BEFORE_BUILD AFTER_BUILD [tree]
# The tree is made by scripts/gen-tree.py (500,000 files in 25,000 folders)
# when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: bench-compare.sh BEFORE_BUILD AFTER_BUILD [tree]" >&2; exit 2; }
builds=("$1" "$2")
names=(before after)
tree=${3:-/tmp/vandra-bench-tree}
for b in "${builds[@]}"; do
    [ -x "$b/bin/vandra" ] || { echo "bench-compare: $b/bin/vandra is missing (scripts/build.sh)" >&2; exit 1; }
done
[ -d "$tree" ] || python3 "$root/scripts/gen-tree.py" "$tree"
# shellcheck source=bench-lib.sh
. "$root/scripts/bench-lib.sh"
home=$bench_tmp/home
mkdir "$home"

files=$(find "$tree" ! -type d | wc -l)
bench_machine "tree: $tree ($files files)"
echo "warm; best of ${BENCH_RUNS:-5} rounds, the two builds interleaved (ABBA)"

cases=("vandra -classify (default profile)" "vandra -classify, 1 scanner + 1 processing thread"
    "classification in process (scan_bench classify 0 2)" "disk-space analysis (size_bench)")

# One run of case c with build b: sets SECS.
run_case() { # case index, build dir
    local c=$1 b=$2
    vandra=$b/bin/vandra
    case $c in
    0 | 1)
        local prog=vandra
        [ "$c" = 1 ] && prog=vandra:1:1
        bench_command "$prog" "$tree"
        bench_once "${CMD[@]}" || return 1
        SECS=$RUN_SECS
        ;;
    2 | 3)
        local out
        if [ "$c" = 2 ]; then
            [ -x "$b/bench/scan_bench" ] || { SECS=""; return 0; }
            out=$("$b/bench/scan_bench" "$tree" classify 0 2)
        else
            [ -x "$b/bench/size_bench" ] || { SECS=""; return 0; }
            out=$("$b/bench/size_bench" "$tree")
        fi
        SECS=$(awk '{ for (f = 1; f < NF; ++f) if ($(f + 1) == "s") { print $f; exit } }' <<<"$out")
        ;;
    esac
}

vandra=${builds[1]}/bin/vandra
bench_command vandra "$tree"
"${CMD[@]}" >/dev/null 2>&1 || true # the tree into the page cache

declare -A best
for ((r = 0; r < ${BENCH_RUNS:-5}; ++r)); do
    for c in "${!cases[@]}"; do
        order=(0 1)
        ((r % 2)) && order=(1 0)
        for i in "${order[@]}"; do
            run_case "$c" "${builds[$i]}" || exit 1
            [ -n "$SECS" ] || continue
            key=$c:$i
            best[$key]=$(awk -v a="$SECS" -v b="${best[$key]:-999999}" 'BEGIN { print (a < b) ? a : b }')
        done
    done
done

printf "%-56s %10s %10s %8s\n" "" "${names[0]}" "${names[1]}" "after/before"
for c in "${!cases[@]}"; do
    b=${best[$c:0]:-} a=${best[$c:1]:-}
    if [ -z "$b" ] || [ -z "$a" ]; then
        printf "%-56s %10s\n" "${cases[$c]}" "not built"
        continue
    fi
    printf "%-56s %8.3f s %8.3f s %8s\n" "${cases[$c]}" "$b" "$a" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
done
bench_machine "(at the end)"
