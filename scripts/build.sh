#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [build dir] [sanitizer: none|address|thread]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
san=${2:-none}
cmake -S "$root" -B "$dir" -G Ninja -DVANDRA_SANITIZE="$san" \
      -DVANDRA_BUILD_BENCHMARKS=$([ "$san" = none ] && echo ON || echo OFF) >/dev/null
cmake --build "$dir" -j "$(nproc)"
