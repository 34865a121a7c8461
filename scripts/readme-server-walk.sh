#!/usr/bin/env bash
# Walks the README as a new user would, in a fresh clone of this repository
# with a fresh home: every command line of the clone's README is run here as
# written (scripts/readme-lines.sh), but for the folders (/var/lib/vandra and
# the other folders of the machine become scratch folders, /home and
# /srv a small generated tree) and the ports (free ones in place of 9191 and
# 9192); without systemd, "systemctl stop/start vandras" are the README's
# terminal form (SIGTERM, "vandras -console"). The lines of the package
# (cpack, apt, the account vandra) are scripts/package-test.sh's; a line
# that no script runs fails the walk.
#
# Checked besides: the login with the written password, the web login page
# over HTTPS, the reports in the command's sorting order (the largest
# first), both windows starting without a display of their own (offscreen),
# and the cron line as a system account (HOME=/nonexistent, as nobody): silent
# when all is well, a word on standard error when it found no file.
#   scripts/readme-server-walk.sh [build dir]
# With a build dir its programs are used (CI: the plain build); without, the
# clone builds them itself and also runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
fail() {
    echo "readme-walk: $*" >&2
    exit 1
}
work=$(mktemp -d /tmp/vandra-readme.XXXXXX)
chmod 755 "$work"
cleanup() {
    [ -n "${readme_server:-}" ] && kill "$readme_server" 2>/dev/null && wait "$readme_server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

git clone -q "$root" "$work/clone"
readme="$work/clone/README.md"
# shellcheck source=scripts/readme-lines.sh
source "$work/clone/scripts/readme-lines.sh"
self_built=
if [ -z "$build" ]; then
    bash "$work/clone/scripts/build.sh" "$work/clone/build" none vandras vandra vandrac vandrag >/dev/null
    build="$work/clone/build"
    self_built=1
fi
build=$(cd "$build" && pwd)
export PATH="$build/bin:$PATH"
state="$work/state"
port=$(free_port)
web=$(free_port)
mkdir -p "$state" "$work/client" "$work/tree"
# A small tree in place of /home and /srv: a large archive and small texts.
head -c 300000 /dev/urandom >"$work/tree/big.tar.gz"
head -c 1000 /dev/urandom >"$work/tree/small.gz"
for i in 1 2 3; do echo "note $i" >"$work/tree/note$i.txt"; done
head -c 50000 /dev/urandom >"$work/tree/photo.jpg"
# The administrator's own account: a home of its own, no VANDRA_HOME.
unset VANDRA_HOME VANDRA_SOCKET VANDRA_PASSWORD
export HOME="$work/client"
# /tmp first: the scratch folders put in place of the others lie in /tmp.
README_SUBST=(
    "/tmp/|$work/" "/var/lib/vandra-nightly|$work/nightly" "/var/lib/vandra|$state" "9191|$port" "9192|$web"
    "/srv/share|$work/tree" "-dir /srv|-dir $work/tree" "-dir /home|-dir $work/tree"
)

(cd "$work/clone" && readme_run 'bash scripts/install-deps.sh') >&2
readme_elsewhere 'bash scripts/build.sh' "the plain build (CI: scripts/test.sh) or the build above"
readme_elsewhere 'bash scripts/test.sh' "CI's plain stage (.ci/run)"
readme_elsewhere 'cd build && cpack -G DEB' "scripts/package-test.sh"
readme_elsewhere 'apt install ./package/vandra_*_amd64.deb ./package/vandra-gui_*_amd64.deb' "scripts/package-test.sh"
readme_elsewhere 'setpriv --reuid=vandra --regid=vandra --init-groups env VANDRA_HOME=/var/lib/vandra vandras -console' \
    "scripts/package-test.sh, with the account the package makes"
readme_elsewhere 'install -d -o vandra -g vandra -m 0755 /run/vandra' \
    "scripts/package-test.sh, with the account the package makes"
readme_elsewhere 'vandra -server_status' \
    "scripts/package-test.sh: a local account and the server of the account the package makes"

# The main job, on a small folder (it builds only vandra, already built).
if [ -n "$self_built" ]; then
    (cd "$work/clone" && readme_run 'bash scripts/main-job.sh') >"$work/main-job.log" 2>&1 ||
        { cat "$work/main-job.log"; fail "the main job"; }
    grep -q 'File Classification Report Saved To' "$work/main-job.log" || fail "the main job saved no report"
    [ -z "$(git -C "$work/clone" status --porcelain)" ] || fail "the main job left files git sees"
else
    readme_elsewhere 'bash scripts/main-job.sh' "needs a build of its own: run by this walk without a build dir"
fi

# The server with the web in five lines, and the terminal form.
readme_server_walk 'VANDRA_HOME=/var/lib/vandra vandras -console'

# Everyday tasks: the largest first in the table and in the summary.
out=$(readme_run 'vandra -classify -dir /home')
grep -A3 '^File Classification Results' <<<"$out" | grep -q '^Archives' || { echo "$out"; fail "Archives (the largest) not first"; }
readme_run 'vandra -classify -dir /home -levels 2 -save_text_summary /tmp/kinds.txt -no_results' >/dev/null
# In the archives: the tar archive (300 KB) before the gzip archive (1 KB).
tar=$(grep -n 'Tar archive' "$work/kinds.txt" | head -1 | cut -d: -f1)
gz=$(grep -n 'Gzip archive' "$work/kinds.txt" | head -1 | cut -d: -f1)
[ -n "$tar" ] && [ -n "$gz" ] && [ "$tar" -lt "$gz" ] || { cat "$work/kinds.txt"; fail "the summary's classes are not the largest first"; }
readme_run 'vandra -classify -dir /srv/share -save_csv_report /tmp/share.csv -files_per_class 20' >/dev/null
grep -q 'big.tar.gz' "$work/share.csv" || fail "the CSV lists no files"

# The two windows start without a display of their own and stay up.
for line in vandrac vandrag; do
    cmd=$(readme_line "$line")
    QT_QPA_PLATFORM=offscreen $cmd </dev/null >"$work/$line.log" 2>&1 &
    pid=$!
    sleep 3
    kill -0 "$pid" 2>/dev/null || { cat "$work/$line.log"; fail "$line ended at once"; }
    kill -TERM "$pid"
    wait "$pid" || true
done

# The nightly scan in cron, as a system account: no home (HOME=/nonexistent),
# no VANDRA_HOME but the line's own, as nobody in place of vandra.
if [ "$(id -u)" = 0 ]; then
    README_SUBST=("install -d -o vandra -g vandra|install -d -o nobody -g nogroup" "${README_SUBST[@]}")
    chmod 755 "$work/tree"
    readme_run 'install -d -o vandra -g vandra -m 0750 /var/lib/vandra-nightly'
    cron=$(readme_line '30 2 * * * vandra VANDRA_HOME=/var/lib/vandra-nightly vandra -classify -dir /usr/share/doc -save_csv_report /var/lib/vandra-nightly -save_to_database -max_database_reports 30 >/dev/null')
    command=$(cut -d' ' -f7- <<<"$cron")
    echo "+ (cron, as nobody) $command" >&2
    # cron mails whatever the line prints: a night that went well prints
    # nothing, one that found no file says so.
    cron_night() { # command
        env -i PATH=/usr/bin:/bin:"$build/bin" HOME=/nonexistent SHELL=/bin/sh LOGNAME=nobody \
            setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c "$1" >"$work/cron.log" 2>&1
    }
    for night in 1 2; do
        cron_night "$command" || { cat "$work/cron.log"; fail "the cron line as nobody"; }
        [ ! -s "$work/cron.log" ] || { cat "$work/cron.log"; fail "the cron line printed something on night $night"; }
        sleep 1
    done
    [ "$(find "$work/nightly" -name '*.csv' | wc -l)" = 2 ] || fail "two nights made no two CSV reports"
    [ -z "$(find "$work/nightly" ! -user nobody)" ] || fail "a file of the nightly folder is not the account's"
    mkdir -p "$work/nothing" && chmod 755 "$work/nothing"
    cron_night "${command//-dir \/usr\/share\/doc/-dir $work/nothing}" || { cat "$work/cron.log"; fail "the cron line on an empty folder"; }
    grep -q 'No report saved: the run found no file' "$work/cron.log" || { cat "$work/cron.log"; fail "an empty night said nothing"; }
else
    readme_elsewhere 'install -d -o vandra -g vandra -m 0750 /var/lib/vandra-nightly' "needs root"
    readme_elsewhere '30 2 * * * vandra VANDRA_HOME=/var/lib/vandra-nightly vandra -classify -dir /usr/share/doc -save_csv_report /var/lib/vandra-nightly -save_to_database -max_database_reports 30 >/dev/null' "needs root"
fi

left=$(readme_unhandled)
[ -z "$left" ] || fail "README lines that no script runs:
$left"
echo "readme-walk: every README line run here or by scripts/package-test.sh"
