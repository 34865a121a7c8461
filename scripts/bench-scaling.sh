#!/usr/bin/env bash
# How the cost of a classification grows with the tree: vandra (the default
# profile) beside gdu on generated trees of growing size (20 files a folder,
# sparse files: the walk reads the same metadata as for files with data),
# warm (the two interleaved, with gdu's time over vandra's) and, as root,
# cold (see bench-lib.sh), with time and peak memory.
#   scripts/bench-scaling.sh [build dir] [sizes...]
# Sizes default to 100000 500000 2000000 5000000. Trees are made under
# BENCH_TREES (default /tmp) as vandra-scale-<size> and removed afterwards
# unless they were there before or KEEP_TREES=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift $(($# > 0 ? 1 : 0))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 500000 2000000 5000000)
vandra=$build/bin/vandra
[ -x "$vandra" ] || { echo "bench-scaling: build first (scripts/build.sh)"; exit 1; }
export BENCH_RUNS=${BENCH_RUNS:-3} BENCH_COLD_RUNS=${BENCH_COLD_RUNS:-2}
# shellcheck source=bench-lib.sh
. "$root/scripts/bench-lib.sh"
home=$bench_tmp/home
mkdir "$home"

cold=0
bench_can_drop && [ "$BENCH_COLD_RUNS" != 0 ] && cold=1 # BENCH_COLD_RUNS=0: warm only
bench_machine "vandra: default profile; warm best of $BENCH_RUNS, cold best of $BENCH_COLD_RUNS"
[ $cold = 1 ] || echo "cold: not measured (BENCH_COLD_RUNS=0, or dropping the page cache needs root)"
printf "%10s | %-43s | %-35s\n" "" "warm: time, peak memory (interleaved)" "cold: time, peak memory"
printf "%10s | %17s %17s %7s | %17s %17s\n" "files" "vandra" "gdu -n" "ratio" "vandra" "gdu -n"

# Warm, vandra and gdu one after the other in each of BENCH_RUNS rounds (the
# order flipping every round), so that both meet the same load: the best of
# each, "1.234 s   56 MB    2.345 s  420 MB   1.90" (gdu's time / vandra's).
warm_pair() { # tree
    local tree=$1 i p best=() kb=()
    bench_command vandra "$tree" && "${CMD[@]}" >/dev/null 2>&1 || true # into the caches
    local progs=(vandra gdu)
    bench_available gdu || progs=(vandra)
    for ((i = 0; i < BENCH_RUNS; ++i)); do
        local order=("${!progs[@]}")
        ((i % 2)) && order=($(printf '%s\n' "${order[@]}" | tac))
        for p in "${order[@]}"; do
            bench_command "${progs[$p]}" "$tree"
            bench_once "${CMD[@]}" || { printf "%17s %17s %7s" failed - -; return; }
            if [ -z "${best[$p]:-}" ] || awk -v a="$RUN_SECS" -v b="${best[$p]}" 'BEGIN { exit !(a < b) }'; then
                best[$p]=$RUN_SECS
                kb[$p]=$RUN_KB
            fi
        done
    done
    printf "%7.3f s %4d MB" "${best[0]}" $((kb[0] / 1024))
    if [ -n "${best[1]:-}" ]; then
        printf " %7.3f s %4d MB %7s" "${best[1]}" $((kb[1] / 1024)) "$(bench_ratio "${best[1]}" "${best[0]}")"
    else
        printf " %17s %7s" - -
    fi
}

cell() { # mode, program, tree: "1.234 s 56 MB"
    if [ "$1" = cold ] && [ $cold = 0 ]; then printf "%17s" "-"; return; fi
    bench_available "$2" || { printf "%17s" "-"; return; }
    bench_best "$1" "$2" "$3" || { printf "%17s" "failed"; return; }
    printf "%7.3f s %4d MB" "$BEST_SECS" $((BEST_KB / 1024))
}

for n in "${sizes[@]}"; do
    tree=${BENCH_TREES:-/tmp}/vandra-scale-$n
    made=0
    if [ ! -d "$tree" ]; then
        python3 "$root/scripts/gen-tree.py" "$tree" --files "$n" --dirs $((n / 20)) --sparse >/dev/null
        made=1
    fi
    printf "%10d | %s | %s %s\n" "$n" "$(warm_pair "$tree")" "$(cell cold vandra "$tree")" "$(cell cold gdu "$tree")"
    if [ $made = 1 ] && [ "${KEEP_TREES:-0}" != 1 ]; then rm -rf "$tree"; fi
done
bench_machine "(at the end)"
