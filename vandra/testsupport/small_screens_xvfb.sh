#!/usr/bin/env bash
# Both programs at twice the scale (QT_SCALE_FACTOR=2) on a 1600x1000 and a
# 1366x768 screen, as real windows under a window manager (openbox): from a
# fresh home each main window and its Options dialog lie whole on the screen,
# title bar included, and the Options dialog's bottom right button (OK or
# Cancel, where a user looks for them) closes it at the first click: a
# dialog that scrolls keeps its buttons in sight. The next start at the
# normal scale fills the screen, as the window filled it when it was left,
# its title bar on the screen. A picture of each screen.
#   small_screens_xvfb.sh <vandrag> <vandrac> <vandras> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool, xwininfo, ImageMagick's import or
# openbox.
set -euo pipefail
vandrag=$1 vandrac=$2 vandras=$3 shots=$4
command -v openbox >/dev/null || { echo "skipped: openbox is not installed"; exit 77; }
command -v xwininfo >/dev/null || { echo "skipped: xwininfo is not installed"; exit 77; }
# shellcheck source=xvfb_kit.sh
. "$(dirname "$0")/xvfb_kit.sh"

# "x y width height" of a window's frame, in screen pixels.
frame_of() {
    xwininfo -frame -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# "x y width height" of a window's contents, in screen pixels.
client_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# Fails unless the frame of window $1 (named $2) covers a $3 x $4 screen but
# for a window frame's room.
expect_filling() {
    local x y w h
    read -r x y w h <<<"$(frame_of "$1")"
    echo "$2: frame $x,$y ${w}x$h fills ${3}x$4?"
    if ((w < $3 - 60 || h < $4 - 90)); then
        echo "$2 does not fill the screen it filled before" >&2
        return 1
    fi
}

# Clicks the bottom right button of dialog $1 (named $2) at scale $3: a
# dialog's 12 pixels of margin, then a point inside the last button of its
# row. Fails unless the dialog closes.
expect_closed_by_its_corner_button() {
    local x y w h id=$1
    read -r x y w h <<<"$(client_of "$id")"
    xdotool mousemove --sync $((x + w - 32 * $3)) $((y + h - 22 * $3)) click 1
    if ! wait_for "! xdotool getwindowname $id >/dev/null 2>&1 || [ -z \"\$(xdotool search --onlyvisible --name 'Options\$' 2>/dev/null)\" ]" 100; then
        echo "$2: its bottom right button is out of sight" >&2
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        xdotool key --clearmodifiers Escape
        return 1
    fi
}

# Fails unless the frame of window $1 (named $2) lies on a $3 x $4 screen.
expect_on_screen() {
    local x y w h
    read -r x y w h <<<"$(frame_of "$1")"
    echo "$2: frame $x,$y ${w}x$h on ${3}x$4"
    if ((x < 0 || y < 0 || x + w > $3 || y + h > $4)); then
        echo "$2 does not lie on the screen" >&2
        return 1
    fi
}

# Waits for a visible window whose title matches $1; prints its id.
window_named() {
    local id="" pattern=$1
    wait_for 'id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1); [ -n "$id" ]' 300
    echo "$id"
}

# One program ($1: vandrag or vandrac) at scale $2 on the display; its main
# window's title is $3. With options=1 the Options dialog (Ctrl+P) is
# opened, checked and closed by its bottom right button. With fills=1 the
# main window must fill the screen. The program is quit with its own Ctrl+Q.
run_once() {
    local program=$1 scale=$2 title=$3 options=$4 width=$5 height=$6 tag=$7 fills=$8
    local pid window dialog
    if [ "$program" = vandrag ]; then
        QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$vandrag" >>"$work/$program.log" 2>&1 &
    else
        QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb VANDRA_SOCKET=$work/server/vandras.sock \
            "$vandrac" >>"$work/$program.log" 2>&1 &
    fi
    pid=$!
    window=$(window_named "^$title\$")
    xdotool windowfocus --sync "$window"
    sleep 1.5
    expect_on_screen "$window" "$program main window at ${scale}x" "$width" "$height"
    if [ "$fills" = 1 ]; then expect_filling "$window" "$program main window at ${scale}x" "$width" "$height"; fi
    import -window root "$shots/small_screen_${tag}_${program}_main.png"
    if [ "$options" = 1 ]; then
        xdotool key --clearmodifiers ctrl+p
        dialog=$(window_named "Options\$")
        sleep 1
        expect_on_screen "$dialog" "$program Options dialog at ${scale}x" "$width" "$height"
        import -window root "$shots/small_screen_${tag}_${program}_options.png"
        expect_closed_by_its_corner_button "$dialog" "$program Options dialog at ${scale}x" "$scale"
    fi
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+q
    wait_for "! kill -0 $pid 2>/dev/null" 200
    wait "$pid"
}

mkdir -p "$shots"
for screen in 1600x1000 1366x768; do
    width=${screen%x*} height=${screen#*x}
    xvfb_kit_start small-screens "$screen"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    sleep 1
    mkdir -p "$work/home" "$work/runtime" "$work/server"
    chmod 700 "$work/runtime"
    export VANDRA_HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
    # A first start that the welcome does not hold up.
    "$(dirname "$vandrag")/vandra" -show_input_stats >/dev/null
    VANDRA_HOME=$work/server VANDRA_SOCKET=$work/server/vandras.sock \
        "$vandras" -control_port 0 >"$work/server.log" 2>&1 &
    pids+=($!)
    wait_for "[ -S '$work/server/vandras.sock' ]" 300
    # Each program's window fills the screen at twice the scale (its first
    # size is more than the screen has); left so, it fills it again at the
    # normal scale.
    run_once vandrag 2 "Vandra( - .*)?" 1 "$width" "$height" "$screen" 1
    run_once vandrag 1 "Vandra( - .*)?" 0 "$width" "$height" "${screen}_1x" 1
    run_once vandrac 2 "Vandra Client" 1 "$width" "$height" "$screen" 1
    run_once vandrac 1 "Vandra Client" 0 "$width" "$height" "${screen}_1x" 1
    xvfb_kit_cleanup
    trap - EXIT
done
echo "both programs fit both screens"
