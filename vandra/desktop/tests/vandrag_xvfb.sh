#!/usr/bin/env bash
# vandrag once as a real window on an X server, started as the file
# managers' "Classify Files ..." starts it: vandra-classify FOLDER runs
# vandrag with the folder, the classification dialog shows (Classify, its
# default, has the focus: Return presses it); the window (titled with its profile) is driven a step
# (Ctrl+L, the user's layout switch), Alt+F opens the File menu (a picture,
# Escape closes it), and the program is quit by its own Ctrl+Q: while the run
# goes on it asks first (Escape: No, tried again), then it ends with exit
# code 0. The folder's files are
# then in the desktop's statistics (vandra -show_input_stats). A picture of
# the screen after each step.
#   vandrag_xvfb.sh <vandra-classify> <vandra> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool or ImageMagick's import.
set -euo pipefail
classify=$1 vandra=$2 shots=$3
root=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source=../../testsupport/xvfb_kit.sh
. "$(dirname "$0")/../../testsupport/xvfb_kit.sh"
xvfb_kit_start vandrag-xvfb
mkdir -p "$work/home" "$work/runtime" "$shots"
chmod 700 "$work/runtime"
export VANDRA_HOME=$work/home XDG_RUNTIME_DIR=$work/runtime

# The folder to classify, and a configuration as a user of the command-line
# tool has it already (so no welcome dialog opens).
python3 "$root/scripts/gen-tree.py" "$work/Documents" --files 2000 --dirs 40 --sparse >/dev/null
"$vandra" -show_input_stats >/dev/null

QT_QPA_PLATFORM=xcb "$classify" "$work/Documents" >"$work/vandrag.log" 2>&1 &
program=$!
# A step that fails shows what the program said.
trap 'echo "--- vandrag output:" >&2; cat "$work/vandrag.log" >&2' ERR
dialog=""
wait_for 'dialog=$(xdotool search --onlyvisible --name "^Default Profile$" 2>/dev/null | head -n1); [ -n "$dialog" ]' 600
xdotool windowfocus --sync "$dialog"
sleep 0.5
import -window root "$shots/vandrag_xvfb_dialog.png"
xdotool key --clearmodifiers Return
window=""
wait_for 'window=$(xdotool search --onlyvisible --name "^Vandra( - .*)?$" 2>/dev/null | head -n1); [ -n "$window" ]' 600
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+l
sleep 0.5
import -window root "$shots/vandrag_xvfb_window.png"
# Alt+F: the File menu opens (a window of its own on the screen).
before=$(xdotool search --onlyvisible --class vandrag 2>/dev/null | wc -l)
xdotool key --clearmodifiers alt+f
wait_for '[ "$(xdotool search --onlyvisible --class vandrag 2>/dev/null | wc -l)" -gt "$before" ]' 50
import -window root "$shots/vandrag_xvfb_file_menu.png"
xdotool key --clearmodifiers Escape Escape
sleep 0.3
asked=0
for ((i = 0; i < 300; i++)); do
    kill -0 "$program" 2>/dev/null || break
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+q
    sleep 0.3
    warning=$(xdotool search --onlyvisible --name "^Warning$" 2>/dev/null | head -n1 || true)
    if [ -n "$warning" ]; then
        if [ "$asked" = 0 ]; then import -window root "$shots/vandrag_xvfb_asked.png"; fi
        asked=1
        xdotool windowfocus --sync "$warning" 2>/dev/null || true
        xdotool key --clearmodifiers Escape
        sleep 0.3
    fi
done
if kill -0 "$program" 2>/dev/null; then
    echo "vandrag did not end after Ctrl+Q" >&2
    exit 1
fi
code=0
wait "$program" || code=$?
cat "$work/vandrag.log"
echo "vandrag exit code: $code"
[ "$code" = 0 ] || exit 1
stats=$("$vandra" -show_input_stats)
echo "$stats"
grep -q "Files: 2000," <<<"$stats" || { echo "the folder's 2000 files are not in the statistics" >&2; exit 1; }
