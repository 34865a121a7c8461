#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test.
#   scripts/test.sh                     plain build in build/
#   scripts/test.sh --sanitize address  ASan + UBSan build in build-address/
#   scripts/test.sh --sanitize thread   TSan build in build-thread/ (tests labelled "concurrency" only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
san=none
if [ "${1:-}" = "--sanitize" ]; then san=${2:?sanitizer}; fi
dir=$root/build
[ "$san" = none ] || dir=$root/build-$san

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$dir" "$san"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
args=(--test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600)
[ "$san" = thread ] && args+=(-R '(Queue|Thread|Concurrency|Sync)')
ctest "${args[@]}"
