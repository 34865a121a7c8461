#!/usr/bin/env bash
# The client's tests of a real window (ClnRealWindow.*) on an X server:
# Xvfb on a free display, under a window manager (openbox) when it is
# installed, the xcb platform, the real vandras of the tests' kit; clicks
# come from xdotool; pictures of the screen land in the build's screenshots
# folder.
#   vandrac_frozen_xvfb.sh <vandrac_concurrency_tests> <build folder>
# Exit 77 (skipped) without Xvfb, xdotool or ImageMagick's import.
set -euo pipefail
tests=$1 build=$2
# shellcheck source=../../testsupport/xvfb_kit.sh
. "$(dirname "$0")/../../testsupport/xvfb_kit.sh"
xvfb_kit_start vandrac-frozen-xvfb
if command -v openbox >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window" 50 || true
fi
mkdir -p "$build/screenshots"
VANDRA_BINARY_DIR=$build QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='ClnRealWindow.*'
