#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the tests.
#   scripts/test.sh                     plain build in build/: everything, every test
#   scripts/test.sh --sanitize address  ASan + UBSan build in build-address/: the test
#                                       programs only, every test but the browser
#                                       tests (label "web") and the GUI tests at
#                                       ratio 2 (label "hidpi")
#   scripts/test.sh --sanitize thread   TSan build in build-thread/: the programs of the
#                                       tests labelled "concurrency", those tests only
#                                       (but "hidpi")
#   scripts/test.sh [--sanitize S] --only LABEL PROGRAM...
#                                       those test programs only, and of their tests
#                                       those labelled LABEL
# Prints one timing line for the build and one for the tests. VANDRA_JOBS
# sets the parallel jobs of the build and the tests, VANDRA_TEST_JOBS those of
# the tests alone (default: the cores, at least four).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
san=none
if [ "${1:-}" = "--sanitize" ]; then
    san=${2:?sanitizer}
    shift 2
fi
only=
targets=()
if [ "${1:-}" = "--only" ]; then
    only=${2:?label}
    shift 2
    targets=("$@")
    [ ${#targets[@]} -gt 0 ] || { echo "test.sh: --only needs the test programs of its label" >&2; exit 2; }
fi
dir=$root/build
[ "$san" = none ] || dir=$root/build-$san

bash "$root/scripts/install-deps.sh"
start=$(date +%s)
if [ -z "$only" ]; then
    case $san in
        none) targets=() ;; # everything
        address) targets=(all_tests) ;;
        thread) targets=(concurrency_tests) ;;
    esac
fi
case $san in
    none|address|thread) bash "$root/scripts/build.sh" "$dir" "$san" "${targets[@]}" ;;
    *) echo "test.sh: sanitizer must be address or thread" >&2; exit 2 ;;
esac
echo "time: build ($san) $(( $(date +%s) - start )) s"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp}
# Many tests wait on a server, a socket, a browser or a clock rather than on
# a core: a machine of fewer than four cores still runs four side by side.
cores=$(nproc)
jobs=${VANDRA_TEST_JOBS:-${VANDRA_JOBS:-$(( cores < 4 ? 4 : cores ))}}
args=(--test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600)
[ "$san" = thread ] && args+=(-L concurrency)
# The browser tests spend their time in Chromium; every page and form of the
# web server they drive is also requested by ZRK_ClsWebSrv_test and the
# request fuzzer, which do run under ASan. They run in the plain build.
# The GUI tests again at a device pixel ratio of 2 (label "hidpi") are there
# for their screenshots, which are looked at from the plain build; the same
# tests at ratio 1 run under both sanitizers.
[ "$san" = address ] && args+=(-LE 'web|hidpi')
[ "$san" = thread ] && args+=(-LE hidpi)
[ -n "$only" ] && args+=(-L "$only")
start=$(date +%s)
ctest "${args[@]}"
echo "time: tests ($san) $(( $(date +%s) - start )) s"
