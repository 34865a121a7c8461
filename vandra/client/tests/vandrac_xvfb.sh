#!/usr/bin/env bash
# vandrac once as a real window on an X server: Xvfb on a free display, a
# real vandras beside it, vandrac started with the xcb platform, driven
# with xdotool (two layout switches with the user's Ctrl+L, then File >
# Exit), a picture of the screen after each step, and the exit code of the
# program's own Exit: 0.
#   vandrac_xvfb.sh <vandrac> <vandras> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool or ImageMagick's import.
set -euo pipefail
vandrac=$1 vandras=$2 shots=$3
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/vandrac-xvfb.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/server" "$work/client" "$work/runtime" "$shots"
chmod 700 "$work/runtime"

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
    local i
    for ((i = 0; i < $2; i++)); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for: $1" >&2
    return 1
}

# The server, on its own home and a port of its own choice.
VANDRA_HOME=$work/server VANDRA_SOCKET=$work/server/vandras.sock \
    "$vandras" -control_port 0 >"$work/server.log" 2>&1 &
pids+=($!)
wait_for "[ -S '$work/server/vandras.sock' ]" 300

# A display nobody uses: Xvfb picks it and writes its number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for "[ -s '$work/display' ]" 300
export DISPLAY=:$(head -n1 "$work/display")

VANDRA_HOME=$work/client XDG_RUNTIME_DIR=$work/runtime VANDRA_SOCKET=$work/server/vandras.sock \
    QT_QPA_PLATFORM=xcb "$vandrac" >"$work/vandrac.log" 2>&1 &
client=$!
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
# File > Exit: the menu's last entry.
xdotool mousemove --window "$window" 18 12 click 1
sleep 0.5
import -window root "$shots/vandrac_xvfb_file_menu.png"
xdotool key Up Return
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
exit "$code"
