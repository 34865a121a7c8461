#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [build dir] [sanitizer: none|address|thread] [targets...]
# Without targets it builds everything of the configuration (the sanitizer
# builds have no benchmarks). VANDRA_JOBS sets the parallel jobs (default:
# every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
san=${2:-none}
shift $(( $# > 2 ? 2 : $# ))
cmake -S "$root" -B "$dir" -G Ninja -DVANDRA_SANITIZE="$san" \
      -DVANDRA_BUILD_BENCHMARKS=$([ "$san" = none ] && echo ON || echo OFF) >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "${VANDRA_JOBS:-$(nproc)}" "${targets[@]}"
