#!/usr/bin/env bash
# The report writers of two builds, interleaved, so that both meet the same
# load: bench/WPQ_ReportWriters_bench (HTML and CSV export of a
# 1,000,000-file report, the SQL save of 100,000 files) once per build and
# round, the order flipping every round (ABBA). The best MB/s (rows/s) of
# each build over BENCH_RUNS rounds (default 3) counts. Each export's digest
# must be the same in both builds: the files are the same byte for byte.
# Beside the wall-clock rate, the rate per second of the process's CPU
# time, which a loaded machine disturbs much less.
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
keep() { # key, rate: the highest rate counts
    [ -n "$2" ] || return 0
    best[$1]=$(awk -v a="$2" -v b="${best[$1]:-0}" 'BEGIN { print (a > b) ? a : b }')
}
for ((r = 0; r < ${BENCH_RUNS:-3}; ++r)); do
    order=("${!builds[@]}")
    ((r % 2)) && order=($(printf '%s\n' "${order[@]}" | tac))
    for i in "${order[@]}"; do
        out=$("${builds[$i]}/bench/WPQ_ReportWriters_bench")
        # "HTML  export, ... = 412.3 MB/s (...), CPU 0.51 s = 450.2 MB/s of CPU, digest 0123..."
        # (a bench without the CPU figure leaves it out) and
        # "SQL save on SQLite     100,000 files: ok, ... = 278000 rows/s".
        while read -r what rate cpu d; do
            keep "$what:$i" "$rate"
            [ "$cpu" = - ] || keep "$what-cpu:$i" "$cpu"
            [ "$d" = - ] || digest[$what:$i]=$d
        done < <(awk '/ export, /{ w = ""; c = "-"
                                   for (f = 2; f <= NF; ++f)
                                       if ($f == "MB/s") { if (w == "") w = $(f - 1); else if ($(f + 1) == "of") c = $(f - 1) }
                                   print $1, w, c, $NF }
                      /^SQL save on /{ for (f = 1; f < NF; ++f) if ($(f + 1) == "rows/s") r = $f
                                      print $4, r, "-", "-" }' <<<"$out")
    done
done

printf '%-26s' ""
for i in "${!builds[@]}"; do printf '%16s' "build $((i + 1))"; done
((${#builds[@]} == 2)) && printf '%9s  %s' ratio "same bytes"
echo
for what in HTML HTML-cpu CSV CSV-cpu SQLite PostgreSQL; do
    [ -n "${best[$what:0]:-}" ] || [ -n "${best[$what:1]:-}" ] || continue
    case $what in
    *-cpu) label="${what%-cpu} (per CPU second)" unit="MB/s" ;;
    SQLite | PostgreSQL) label="$what save" unit="rows/s" ;;
    *) label="$what (wall)" unit="MB/s" ;;
    esac
    printf '%-26s' "$label"
    for i in "${!builds[@]}"; do printf '%16s' "${best[$what:$i]:--} $unit"; done
    if ((${#builds[@]} == 2)) && [ -n "${best[$what:0]:-}" ] && [ -n "${best[$what:1]:-}" ]; then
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
