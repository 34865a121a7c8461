#!/usr/bin/env bash
# The same runs through two builds of the tree, interleaved, so that both
# meet the same load: a change's before and after. Each round runs every
# case once with each build, in turn (ABBA: the order flips every round), and
# the best time of each build over BENCH_RUNS rounds (default 5) counts.
# Warm only: the tree is read once before. Beside the wall time, the CPU
# time (user + system) of each build: on a loaded machine it moves less.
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

# One run of case c with build b: sets SECS (wall) and CPU (user + system).
run_case() { # case index, build dir
    local c=$1 b=$2
    vandra=$b/bin/vandra
    SECS=""
    CPU=""
    case $c in
    0 | 1)
        local prog=vandra
        [ "$c" = 1 ] && prog=vandra:1:1
        bench_command "$prog" "$tree"
        CMD=("$TIME" -f "%U %S" -o "$bench_tmp/cpu" "${CMD[@]}")
        bench_once "${CMD[@]}" || return 1
        SECS=$RUN_SECS
        ;;
    2 | 3)
        local out prog=$b/bench/scan_bench args=("$tree" classify 0 2)
        [ "$c" = 3 ] && prog=$b/bench/size_bench args=("$tree")
        [ -x "$prog" ] || return 0
        out=$("$TIME" -f "%U %S" -o "$bench_tmp/cpu" "$prog" "${args[@]}")
        SECS=$(awk '{ for (f = 1; f < NF; ++f) if ($(f + 1) == "s") { print $f; exit } }' <<<"$out")
        ;;
    esac
    CPU=$(awk '{ printf "%.2f", $1 + $2 }' "$bench_tmp/cpu")
}

vandra=${builds[1]}/bin/vandra
bench_command vandra "$tree"
"${CMD[@]}" >/dev/null 2>&1 || true # the tree into the page cache

declare -A best cpu
for ((r = 0; r < ${BENCH_RUNS:-5}; ++r)); do
    for c in "${!cases[@]}"; do
        order=(0 1)
        ((r % 2)) && order=(1 0)
        for i in "${order[@]}"; do
            run_case "$c" "${builds[$i]}" || exit 1
            [ -n "$SECS" ] || continue
            key=$c:$i
            best[$key]=$(awk -v a="$SECS" -v b="${best[$key]:-999999}" 'BEGIN { print (a < b) ? a : b }')
            cpu[$key]=$(awk -v a="$CPU" -v b="${cpu[$key]:-999999}" 'BEGIN { print (a < b) ? a : b }')
        done
    done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
printf "%-56s %10s %10s %7s  %9s %9s %7s\n" "" "${names[0]}" "${names[1]}" "ratio" "cpu ${names[0]}" "cpu ${names[1]}" "ratio"
for c in "${!cases[@]}"; do
    b=${best[$c:0]:-} a=${best[$c:1]:-}
    if [ -z "$b" ] || [ -z "$a" ]; then
        printf "%-56s %10s\n" "${cases[$c]}" "not built"
        continue
    fi
    printf "%-56s %8.3f s %8.3f s %7s  %7.2f s %7.2f s %7s\n" "${cases[$c]}" "$b" "$a" "$(ratio "$a" "$b")" \
        "${cpu[$c:0]}" "${cpu[$c:1]}" "$(ratio "${cpu[$c:1]}" "${cpu[$c:0]}")"
done
echo "ratio: after / before (below 1: the after build is faster)"
bench_machine "(at the end)"
