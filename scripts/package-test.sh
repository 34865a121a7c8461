#!/usr/bin/env bash
# The Debian packages, end to end, as the README has an administrator use
# them: made by CPack from a plain build tree (the build is reused, nothing is
# compiled again) and installed with the README's lines, checked, their
# README lines run as root and as the account vandra, checked with lintian
# (no error), and purged again (the account stays, as the README says).
#   scripts/package-test.sh [build dir]
# Checks: both packages install; the account "vandra" and /var/lib/vandra are
# made; the README lists every program the packages install and its manual
# page; the installed unit passes systemd-analyze verify (its documentation
# is our manual page); every program has a gzip'd manual page with
# ENVIRONMENT and EXIT STATUS; no library lies in a public folder; the
# windows answer -help without a display; the unit gives the server only
# reading every file and PAM's audit record, and the drop-in of file actions
# (with the unit, systemd-analyze verify) the write capabilities; the
# README's server lines work on the package's /var/lib/vandra as root (the
# server becomes the account vandra: every file stays the account's) and as
# the account itself, and a local account reaches the server over
# /run/vandra/vandras.sock either way; the README's cron lines work for the
# account (silent: cron would mail any output); lintian reports no error on
# either package. Needs root (apt, dpkg). Prints one "time:" line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
start=$(date +%s)
fail() {
    echo "package-test: $*" >&2
    exit 1
}
[ "$(id -u)" = 0 ] || fail "needs root"
work=$(mktemp -d /tmp/vandra-package.XXXXXX)
chmod 755 "$work"
readme="$root/README.md"
# shellcheck source=scripts/readme-lines.sh
source "$root/scripts/readme-lines.sh"
cleanup() {
    [ -n "${readme_server:-}" ] && kill "$readme_server" 2>/dev/null && wait "$readme_server" 2>/dev/null || true
    dpkg --purge vandra-gui vandra >/dev/null 2>&1 || true
    rm -rf "$work" /var/lib/vandra-nightly /etc/systemd/system/vandras.service.d/file-actions.conf
    rmdir /etc/systemd/system/vandras.service.d 2>/dev/null || true
}
trap cleanup EXIT
port=$(free_port)
web=$(free_port)
README_SUBST=("cd build|cd $build" "9191|$port" "9192|$web")

# Made and installed with the README's lines (apt answers yes by itself).
rm -rf "$build/package"
readme_run 'cd build && cpack -G DEB' >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$build"/package/vandra_*_amd64.deb "$build"/package/vandra-gui_*_amd64.deb)
printf 'APT::Get::Assume-Yes "true";\n' >"$work/apt.conf"
APT_CONFIG="$work/apt.conf" DEBIAN_FRONTEND=noninteractive \
    readme_run 'apt install ./package/vandra_*_amd64.deb ./package/vandra-gui_*_amd64.deb' >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt install"; }
cd "$root"

# What the packages installed.
getent passwd vandra >/dev/null || fail "no account vandra"
[ "$(stat -c %U:%a /var/lib/vandra)" = vandra:750 ] || fail "/var/lib/vandra: $(stat -c %U:%a /var/lib/vandra)"
unit=/usr/lib/systemd/system/vandras.service
grep -qx 'ExecStart=/usr/bin/vandras' "$unit" || fail "ExecStart of $unit"
grep -qx 'Documentation=man:vandras(1)' "$unit" || fail "Documentation of $unit"
systemd-analyze verify "$unit" || fail "systemd-analyze verify $unit"
# The unit's capabilities: reading every file, PAM's audit record; the
# drop-in (docs/SERVER.md's lines) adds the write capabilities of file
# actions; nothing sets set-id bits (no CAP_FSETID).
for key in CapabilityBoundingSet AmbientCapabilities; do
    [ "$(grep "^$key=" "$unit")" = "$key=CAP_DAC_READ_SEARCH CAP_AUDIT_WRITE" ] ||
        fail "$key of $unit: $(grep "^$key=" "$unit")"
done
dropin=/usr/share/vandra/vandras-file-actions.conf
for key in CapabilityBoundingSet AmbientCapabilities; do
    [ "$(grep "^$key=" "$dropin")" = "$key=CAP_DAC_OVERRIDE CAP_CHOWN CAP_FOWNER" ] ||
        fail "$key of $dropin: $(grep "^$key=" "$dropin" || echo none)"
done
! grep -q CAP_FSETID "$unit" "$dropin" || fail "CAP_FSETID in $unit or $dropin"
install -D -m 0644 "$dropin" /etc/systemd/system/vandras.service.d/file-actions.conf
systemd-analyze verify "$unit" || fail "systemd-analyze verify $unit with the drop-in"
rm -r /etc/systemd/system/vandras.service.d
[ -f /etc/pam.d/vandra ] || fail "no /etc/pam.d/vandra"
for program in vandra vandras vandrac vandrag vandra-classify; do
    page=/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no $page"
    text=$(MANPAGER=cat MANWIDTH=100 man -l "$page" 2>/dev/null)
    for section in ENVIRONMENT 'EXIT STATUS' 'SEE ALSO'; do
        grep -q "^$section" <<<"$text" || fail "$page has no $section"
    done
done
# The README lists every program the packages install, and its manual page.
for program in $(dpkg -L vandra vandra-gui | sed -n 's|^/usr/bin/||p'); do
    grep -qF "| \`$program\` |" "$readme" || fail "the README's table of programs lacks $program"
    grep -qF "\`man $program\`" "$readme" || fail "the README names no manual page of $program"
done
MANPAGER=cat man -l /usr/share/man/man1/vandra.1.gz 2>/dev/null | grep -q -- '-server_execute_command' ||
    fail "vandra.1 lacks the server options the help leaves out"
for package in vandra vandra-gui; do
    [ -f "/usr/share/doc/$package/copyright" ] && [ -f "/usr/share/doc/$package/changelog.gz" ] ||
        fail "$package: no copyright or changelog"
done
public=$(dpkg -L vandra vandra-gui | grep -E '^/(usr/)?lib/[^/]+\.so' || true)
[ -z "$public" ] || fail "libraries in a public folder: $public"
dpkg -L vandra | grep -qE 'vandrac|vandrag|libwpqg|libvdrg' && fail "the GUIs in the package vandra"
for program in vandrac vandrag vandra-classify; do
    env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" -help >/dev/null || fail "$program -help"
done

# lintian: no error on either package.
lintian --fail-on error "${debs[@]}" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian reports errors"; }
cat "$work/lintian.log"

# The README's server lines on the package's folder, as root: the server
# runs as its account, so every file it makes stays the account's. Where
# systemd runs, the package started the service: it is stopped first, and
# the walk takes "systemctl stop/start" in their terminal form.
if [ -d /run/systemd/system ]; then systemctl stop vandras; fi
readme_server_walk 'VANDRA_HOME=/var/lib/vandra vandras -console'
grep -q 'running as vandra, the owner of the configuration folder /var/lib/vandra' "$readme_log" ||
    { cat "$readme_log"; fail "the server did not become the account vandra"; }
others=$(find /var/lib/vandra ! -user vandra)
[ -z "$others" ] || fail "files in /var/lib/vandra that are not the account's: $others"
[ "$(stat -c %U:%a /run/vandra)" = vandra:755 ] || fail "/run/vandra: $(stat -c %U:%a /run/vandra)"

# A local account (nobody, with a home of its own) reaches the server over
# /run/vandra/vandras.sock with the README's line and nothing set.
install -d -o nobody -m 0700 "$work/nobody"
local_status() {
    local line out
    line=$(readme_line 'vandra -server_status') || exit 1
    echo "+ (as nobody) $line" >&2
    out=$(cd / && env -i PATH=/usr/bin:/bin HOME="$work/nobody" LOGNAME=nobody \
        setpriv --reuid=nobody --regid=nogroup --clear-groups $line 2>&1 </dev/null) ||
        { echo "$out"; fail "a local account's $line"; }
    grep -q '^Status  *Ok' <<<"$out" || { echo "$out"; fail "no status for a local account"; }
}
readme_starts=0
: >"$readme_log"
readme_start
local_status
readme_stop

# The same as the account itself, after a reboot (no /run/vandra).
rm -rf /run/vandra
readme_run 'install -d -o vandra -g vandra -m 0755 /run/vandra'
readme_server_walk 'setpriv --reuid=vandra --regid=vandra --init-groups env VANDRA_HOME=/var/lib/vandra vandras -console'
others=$(find /var/lib/vandra ! -user vandra)
[ -z "$others" ] || fail "files in /var/lib/vandra that are not the account's: $others"
readme_starts=0
: >"$readme_log"
readme_start
local_status
readme_stop

# The README's cron lines for the account vandra, with cron's environment.
readme_run 'install -d -o vandra -g vandra -m 0750 /var/lib/vandra-nightly'
cron=$(readme_line '30 2 * * * vandra VANDRA_HOME=/var/lib/vandra-nightly vandra -classify -dir /usr/share/doc -save_csv_report /var/lib/vandra-nightly -save_to_database -max_database_reports 30 >/dev/null')
account=$(cut -d' ' -f6 <<<"$cron")
command=$(cut -d' ' -f7- <<<"$cron")
echo "+ (cron, as $account) $command" >&2
env -i PATH=/usr/bin:/bin HOME="$(getent passwd "$account" | cut -d: -f6)" SHELL=/bin/sh LOGNAME="$account" \
    setpriv --reuid="$account" --regid="$account" --init-groups sh -c "$command" >"$work/cron.log" 2>&1 ||
    { cat "$work/cron.log"; fail "the cron line as $account"; }
[ ! -s "$work/cron.log" ] || { cat "$work/cron.log"; fail "the cron line printed something (cron would mail it)"; }
[ -n "$(find /var/lib/vandra-nightly -name '*.csv')" ] && [ -f /var/lib/vandra-nightly/reports.db ] ||
    fail "the cron line wrote no CSV report or database"

dpkg --purge vandra-gui vandra >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
[ ! -e /usr/bin/vandras ] && [ ! -e /usr/bin/vandrag ] && [ ! -e /var/lib/vandra ] && [ ! -e /run/vandra ] ||
    fail "files left after the purge"
# As the README says: the account stays, as Debian keeps accounts.
getent passwd vandra >/dev/null || fail "the purge removed the account vandra, which the README says stays"
left=$(readme_lines | grep -F -e vandra-gui -e 'apt ' -e cpack | grep -vxF -f "$work/readme-handled" || true)
[ -z "$left" ] || fail "package lines of the README not run: $left"
echo "package-test: $(basename "${debs[0]}") and $(basename "${debs[1]}") installed, checked, lintian clean, purged"
echo "time: package test $(($(date +%s) - start)) s"
