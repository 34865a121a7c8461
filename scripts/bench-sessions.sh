#!/usr/bin/env bash
# The real vandras under hostile clients that log in first (bench/
# vandras_sessions_bench): the administrator's login time, root's status over
# the local socket and the server's resident memory while one account holds
# 1,000 connections over TCP and 1,000 over the local socket (slots), while
# four connections of a user without rights each trickle a request of 256 MiB
# (budget), and the same from a user whose requests may be large (rights);
# and how many of 20 logins of the administrator over TCP get in within 2 s
# while 70 addresses x 16 plain connections that never log in fill the
# server's table and are made again at once whenever it closes one, 1,000 a
# second at most (flood) or as fast as they can (burst).
# With --compare OTHER the same attacks run against OTHER's vandras too (a
# build tree of an earlier commit), each attack on both builds one after the
# other, with the load average beside each.
#   scripts/bench-sessions.sh [build dir] [--compare OTHER] [--attacks slots,budget,rights,flood,burst] [--hold S]
# Needs root (the local attack runs as nobody).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
other=""
attacks=slots,budget,rights,flood,burst
hold=30
while [ $# -gt 0 ]; do
    case $1 in
    --compare) other=$2; shift 2 ;;
    --attacks) attacks=$2; shift 2 ;;
    --hold) hold=$2; shift 2 ;;
    *) build=$1; shift ;;
    esac
done
bench=$build/bench/vandras_sessions_bench
[ -x "$bench" ] || { echo "bench-sessions: build vandras_sessions_bench first (scripts/build.sh)"; exit 1; }
echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)"
IFS=, read -ra list <<<"$attacks"
for attack in "${list[@]}"; do
    for server in $other $build; do
        echo "=== $attack against $server/bin/vandras (load $(cut -d' ' -f1 /proc/loadavg))"
        VANDRAS_BENCH_BUILD=$server "$bench" "$attack" "$hold"
    done
done
