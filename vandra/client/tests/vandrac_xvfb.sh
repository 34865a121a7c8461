#!/usr/bin/env bash
# vandrac once as a real window on an X server: Xvfb on a free display, a
# real vandras beside it, vandrac started with the xcb platform, driven
# with xdotool (two layout switches with the user's Ctrl+L, then File >
# Exit from the keyboard: Alt+F opens File, E is Exit's letter), a picture of
# the screen after each step, and the exit code of the program's own Exit: 0.
#   vandrac_xvfb.sh <vandrac> <vandras> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool or ImageMagick's import.
set -euo pipefail
vandrac=$1 vandras=$2 shots=$3
# shellcheck source=../../testsupport/xvfb_kit.sh
. "$(dirname "$0")/../../testsupport/xvfb_kit.sh"
xvfb_kit_start vandrac-xvfb
mkdir -p "$work/server" "$work/client" "$work/runtime" "$shots"
chmod 700 "$work/runtime"

# The server, on its own home and a port of its own choice.
VANDRA_HOME=$work/server VANDRA_SOCKET=$work/server/vandras.sock \
    "$vandras" -control_port 0 >"$work/server.log" 2>&1 &
pids+=($!)
wait_for "[ -S '$work/server/vandras.sock' ]" 300

VANDRA_HOME=$work/client XDG_RUNTIME_DIR=$work/runtime VANDRA_SOCKET=$work/server/vandras.sock \
    QT_QPA_PLATFORM=xcb "$vandrac" >"$work/vandrac.log" 2>&1 &
client=$!
# A step that fails shows what the program said (the folder goes at the end).
trap 'echo "--- vandrac output:" >&2; cat "$work/vandrac.log" >&2' ERR
window=""
wait_for 'window=$(xdotool search --name "^Vandra Client$" 2>/dev/null | head -n1); [ -n "$window" ]' 300
# Connected: the server has the client's login.
wait_for "grep -q ' - Connected' '$work/server.log'" 300
xdotool windowfocus --sync "$window"
# The first poll has filled the views by the next second.
sleep 1.5
import -window root "$shots/vandrac_xvfb_connected.png"
for step in 1 2; do
    xdotool key --clearmodifiers ctrl+l
    sleep 0.5
    import -window root "$shots/vandrac_xvfb_layout$step.png"
done
# File > Exit by its mnemonics.
xdotool key --clearmodifiers alt+f
sleep 0.5
import -window root "$shots/vandrac_xvfb_file_menu.png"
xdotool key e
for ((i = 0; i < 200; i++)); do
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$client" 2>/dev/null; then
    echo "vandrac did not end after File > Exit" >&2
    kill "$client"
    exit 1
fi
code=0
wait "$client" || code=$?
cat "$work/vandrac.log"
echo "vandrac exit code: $code"
# No X error of vandrac's own at its end ("X Error of failed request" lines
# that a driver tool prints about windows already gone are its own, not
# these).
if grep -qiE "X Error|XCB error" "$work/vandrac.log"; then
    echo "vandrac reported an X error" >&2
    exit 1
fi
exit "$code"
