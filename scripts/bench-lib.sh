# Shared by the benchmark scripts (sourced, not run): how each program is
# started, warm and cold measurements, and the machine line every table starts
# with. The caller sets: vandra (the program), home (its VANDRA_HOME).
#
# Warm: the tree is read once before; the best of BENCH_RUNS runs (default 5)
# counts, with the peak memory of that run. Cold: before each of
# BENCH_COLD_RUNS runs (default 3) the page cache, dentries and inodes are
# dropped (root only), then the program runs once on an empty folder so that
# its own files are in memory again: only the tree comes from the disk.

TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "bench: GNU time is missing (apt-get install time)"; exit 1; }
bench_tmp=$(mktemp -d /tmp/vandra-bench.XXXXXX)
mkdir "$bench_tmp/empty"
trap 'rm -rf "$bench_tmp"' EXIT

bench_can_drop() { [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]; }

bench_machine() { # what every table prints first
    echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   $*"
}

# The command line of one program on a tree, into the array CMD.
#   vandra          the default profile: no thread options
#   vandra:S:T      S scanner threads, T processing threads
bench_command() { # program, tree
    local prog=$1 tree=$2
    case $prog in
    du) CMD=(du -s "$tree") ;;
    gdu) CMD=(gdu -n "$tree") ;;
    ncdu) CMD=(ncdu -o /dev/null "$tree") ;;
    find) CMD=(find "$tree" -printf '%s %p\n') ;;
    vandra) CMD=(env VANDRA_HOME="$home" "$vandra" -classify -dir "$tree") ;;
    vandra:*)
        local s t
        IFS=: read -r _ s t <<<"$prog"
        CMD=(env VANDRA_HOME="$home" "$vandra" -classify -dir "$tree" -scanners "$s" -streams "$t")
        ;;
    *)
        echo "bench: unknown program $prog" >&2
        return 1
        ;;
    esac
}

bench_available() { # program
    case $1 in
    vandra*) [ -x "$vandra" ] ;;
    *) command -v "$1" >/dev/null ;;
    esac
}

bench_drop_caches() {
    sync
    echo 3 >/proc/sys/vm/drop_caches
}

# One timed run: sets RUN_SECS (wall, ms resolution) and RUN_KB (peak RSS).
bench_once() { # command...
    local t0 t1
    t0=$(date +%s%N)
    if ! "$TIME" -f "%M" -o "$bench_tmp/time" "$@" >"$bench_tmp/out" 2>&1; then
        echo "bench: failed: $*" >&2
        tail -5 "$bench_tmp/out" >&2
        return 1
    fi
    t1=$(date +%s%N)
    RUN_SECS=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    RUN_KB=$(tail -1 "$bench_tmp/time")
}

# Best of n runs: sets BEST_SECS and BEST_KB; cold runs drop the caches first.
bench_best() { # warm|cold, program, tree
    local mode=$1 prog=$2 tree=$3 n top=999999 topkb=0
    n=${BENCH_RUNS:-5}
    [ "$mode" = cold ] && n=${BENCH_COLD_RUNS:-3}
    bench_command "$prog" "$tree" || return 1
    local run=("${CMD[@]}")
    bench_command "$prog" "$bench_tmp/empty"
    local prime=("${CMD[@]}")
    [ "$mode" = warm ] && { "${run[@]}" >/dev/null 2>&1 || true; }
    for ((i = 0; i < n; ++i)); do
        if [ "$mode" = cold ]; then
            bench_drop_caches
            "${prime[@]}" >/dev/null 2>&1 || true
        fi
        bench_once "${run[@]}" || return 1
        if awk -v a="$RUN_SECS" -v b="$top" 'BEGIN { exit !(a < b) }'; then
            top=$RUN_SECS
            topkb=$RUN_KB
        fi
    done
    BEST_SECS=$top
    BEST_KB=$topkb
}

bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
