#!/usr/bin/env bash
# The client's results dialog over a report of 1,000,000 entries (or the
# count given): from the downloaded file to the filled dialog, every
# categorize mode over the whole report, memory, the GUI thread's longest
# stall; with the core count and the load average.
#   scripts/bench-results.sh [entries] [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
entries=${1:-1000000}
build=${2:-$root/build}
bench=$build/bench/results_bench
[ -x "$bench" ] || VANDRA_JOBS=${VANDRA_JOBS:-3} bash "$root/scripts/build.sh" "$build" none results_bench
"$bench" "$entries" "${TMPDIR:-/tmp}"
