# The real-window tests' shared steps (sourced by a program's *_xvfb.sh):
# xvfb_kit_start checks for Xvfb, xdotool and ImageMagick's import (exit 77,
# skipped, without them), makes a scratch folder ($work, removed at the
# end with every process whose pid is in $pids), and starts Xvfb on a
# display nobody uses (DISPLAY is exported), with a 1366x768 screen unless
# its second argument names another size. wait_for waits up to $2 tenths
# of a second for the command $1 to succeed.
wait_for() {
    local i
    for ((i = 0; i < $2; i++)); do
        if eval "$1"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for: $1" >&2
    return 1
}

xvfb_kit_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

xvfb_kit_start() { # name of the scratch folder, [screen size, 1366x768]
    for tool in Xvfb xdotool import; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    pids=()
    trap xvfb_kit_cleanup EXIT
    # Xvfb picks the display and writes its number. A display number just
    # given up by another test's Xvfb can lose its socket to that server's
    # late clean-up: a display that does not answer gets a second Xvfb.
    local attempt
    for attempt in 1 2; do
        exec 3>"$work/display"
        Xvfb -displayfd 3 -screen 0 "${2:-1366x768}x24" -nolisten tcp >>"$work/xvfb.log" 2>&1 &
        pids+=($!)
        exec 3>&-
        wait_for "[ -s '$work/display' ]" 300
        export DISPLAY=:$(head -n1 "$work/display")
        if wait_for "xdotool getdisplaygeometry >/dev/null 2>&1" 50; then return 0; fi
        echo "display $DISPLAY does not answer (attempt $attempt)" >&2
        kill "${pids[-1]}" 2>/dev/null || true
        : >"$work/display"
    done
    cat "$work/xvfb.log" >&2
    return 1
}
