#!/usr/bin/env bash
# The report writers of two builds, interleaved, so that both meet the same
# load: bench/WPQ_ReportWriters_bench (HTML and CSV export of a
# 1,000,000-file report, the SQL save of 100,000 files) once per build and
# round, the order flipping every round (ABBA). The best MB/s (rows/s) of
# each build over BENCH_RUNS rounds (default 3) counts. Each export's digest
# must be the same in both builds: the files are the same byte for byte.
#   scripts/bench-exports.sh BEFORE_BUILD AFTER_BUILD
# With one build it prints that build's figures alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: bench-exports.sh BEFORE_BUILD [AFTER_BUILD]" >&2; exit 2; }
builds=("$@")
for b in "${builds[@]}"; do
    [ -x "$b/bench/WPQ_ReportWriters_bench" ] ||
        { echo "bench-exports: $b/bench/WPQ_ReportWriters_bench is missing (scripts/build.sh)" >&2; exit 1; }
done
# shellcheck source=bench-lib.sh
. "$root/scripts/bench-lib.sh"
bench_machine "report writers; best of ${BENCH_RUNS:-3} rounds, the builds interleaved (ABBA)"

declare -A best digest
for ((r = 0; r < ${BENCH_RUNS:-3}; ++r)); do
    order=("${!builds[@]}")
    ((r % 2)) && order=($(printf '%s\n' "${order[@]}" | tac))
    for i in "${order[@]}"; do
        out=$("${builds[$i]}/bench/WPQ_ReportWriters_bench")
        # "HTML  export, ...= 412.3 MB/s (...) digest 0123..." and
        # "SQL save on SQLite     100,000 files: ok, ... = 278000 rows/s".
        while read -r what rate d; do
            key=$what:$i
            best[$key]=$(awk -v a="$rate" -v b="${best[$key]:-0}" 'BEGIN { print (a > b) ? a : b }')
            [ -n "$d" ] && digest[$key]=$d
        done < <(awk '/ export, /{ for (f = 1; f < NF; ++f) if ($(f + 1) == "MB/s") r = $f;
                                   print $1, r, $NF }
                      /^SQL save on /{ for (f = 1; f < NF; ++f) if ($(f + 1) == "rows/s") r = $f;
                                      print $4, r, "" }' <<<"$out")
    done
done

printf '%-10s' ""
for i in "${!builds[@]}"; do printf '%14s' "build $((i + 1))"; done
((${#builds[@]} == 2)) && printf '%9s  %s' ratio "same bytes"
echo
for what in HTML CSV SQLite PostgreSQL; do
    [ -n "${best[$what:0]:-}" ] || continue
    unit="MB/s"
    [ "$what" = SQLite ] || [ "$what" = PostgreSQL ] && unit="rows/s"
    printf '%-10s' "$what"
    for i in "${!builds[@]}"; do printf '%14s' "${best[$what:$i]} $unit"; done
    if ((${#builds[@]} == 2)); then
        printf '%9s' "$(awk -v a="${best[$what:0]}" -v b="${best[$what:1]}" 'BEGIN { printf "%.2f", b / a }')"
        if [ -n "${digest[$what:0]:-}" ]; then
            [ "${digest[$what:0]}" = "${digest[$what:1]}" ] && printf '  yes (%s)' "${digest[$what:0]}" ||
                printf '  NO (%s, %s)' "${digest[$what:0]}" "${digest[$what:1]}"
        fi
    fi
    echo
done
((${#builds[@]} == 2)) && echo "ratio: build 2 / build 1 (above 1: build 2 is faster)"
echo "$(bench_machine "(at the end)")"
