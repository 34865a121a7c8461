#!/usr/bin/env bash
# The client's tests of a real window (ClnRealWindow.*) on an X server:
# Xvfb on a free display, the xcb platform, the real vandras of the tests'
# kit; pictures of the screen land in the build's screenshots folder.
#   vandrac_frozen_xvfb.sh <vandrac_concurrency_tests> <build folder>
# Exit 77 (skipped) without Xvfb, xdotool or ImageMagick's import.
set -euo pipefail
tests=$1 build=$2
# shellcheck source=../../testsupport/xvfb_kit.sh
. "$(dirname "$0")/../../testsupport/xvfb_kit.sh"
xvfb_kit_start vandrac-frozen-xvfb
mkdir -p "$build/screenshots"
VANDRA_BINARY_DIR=$build QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='ClnRealWindow.*'
