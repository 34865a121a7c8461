#!/usr/bin/env bash
# The Debian package, end to end: made by CPack from a plain build tree (the
# build is reused, nothing is compiled again), installed with dpkg on this
# machine, checked as an administrator would use it, and purged again.
#   scripts/package-test.sh [build dir]
# Checks: the account "vandra" and /var/lib/vandra made on install, the
# installed unit passes systemd-analyze verify, the manual pages show the
# help, the installed vandra classifies a folder, and the installed vandras
# (as the unit runs it: account vandra, the unit's capabilities) starts with
# "-console" after "-setup -web on", takes a login with the written password
# over TCP, serves its web login page over HTTPS and stops on SIGTERM.
# Needs root (dpkg). Prints one "time:" line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
start=$(date +%s)
fail() { echo "package-test: $*" >&2; exit 1; }

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/vandra_*.deb)
work=$(mktemp -d /tmp/vandra-package.XXXXXX)
chmod 755 "$work"
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    dpkg --purge vandra >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
getent passwd vandra >/dev/null || fail "no account vandra"
[ "$(stat -c %U:%a /var/lib/vandra)" = vandra:750 ] || fail "/var/lib/vandra: $(stat -c %U:%a /var/lib/vandra)"
unit=/usr/lib/systemd/system/vandras.service
grep -qx 'ExecStart=/usr/bin/vandras' "$unit" || fail "ExecStart of $unit"
systemd-analyze verify "$unit" || fail "systemd-analyze verify $unit"
[ -f /etc/pam.d/vandra ] || fail "no /etc/pam.d/vandra"
MANPAGER=cat man -l /usr/share/man/man1/vandras.1 2>/dev/null | grep -q -- '-setup' || fail "vandras.1"
MANPAGER=cat man -l /usr/share/man/man1/vandra.1 2>/dev/null | grep -q -- '-server_status' || fail "vandra.1"
[ ! -e /usr/share/applications/vandrag.desktop ] || command -v vandrag >/dev/null || fail "a desktop file without its program"

# The installed command-line tool on a folder of its own files.
mkdir -p "$work/home"
out=$(HOME="$work/home" VANDRA_HOME="$work/home" /usr/bin/vandra -classify -dir /usr/share/vandra/modules) ||
    { echo "$out"; fail "vandra -classify"; }
grep -q 'TotalFiles' <<<"$out" || fail "vandra -classify printed no totals"

# The installed server, as its unit runs it.
state="$work/state"
install -d -o vandra -g vandra -m 0750 "$state"
caps=+dac_override,+dac_read_search,+chown,+fowner,+fsetid,+audit_write
as_service=(env VANDRA_HOME="$state" VANDRA_SOCKET="$state/vandras.sock"
    setpriv --reuid=vandra --regid=vandra --init-groups --inh-caps="$caps" --ambient-caps="$caps")
"${as_service[@]}" /usr/bin/vandras -setup -web on >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; fail "vandras -setup"; }
"${as_service[@]}" /usr/bin/vandras -console -control_port 0 -web_access_port 0 </dev/null >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 300); do
    grep -q 'Initialization Completed' "$work/server.log" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
grep -q 'Initialization Completed' "$work/server.log" || { cat "$work/server.log"; fail "vandras -console did not start"; }
port=$(sed -n 's/.*Started on - .*:\([0-9]*\)$/\1/p' "$work/server.log" | head -1)
web=$(sed -n 's/.*Web server started on port - \([0-9]*\) (HTTPS)$/\1/p' "$work/server.log" | head -1)
[ -n "$port" ] && [ -n "$web" ] || { cat "$work/server.log"; fail "no ports in the server's log"; }
out=$(HOME="$work/home" VANDRA_HOME="$work/home" VANDRA_PASSWORD="$(cat "$state/admin_password")" \
    /usr/bin/vandra -server_status -host 127.0.0.1 -port "$port" </dev/null) || { echo "$out"; fail "login over TCP"; }
grep -q '^Status' <<<"$out" || fail "no status"
curl -sk "https://127.0.0.1:$web/login" | grep -q "name='password'" || fail "no HTTPS login page"
kill -TERM "$server"
code=0
wait "$server" || code=$?
server=
[ "$code" = 0 ] || { cat "$work/server.log"; fail "vandras exited $code on SIGTERM"; }

dpkg --purge vandra >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
[ ! -e /usr/bin/vandras ] && [ ! -e /var/lib/vandra ] || fail "files left after the purge"
echo "package-test: $(basename "$deb") installed, checked and purged"
echo "time: package test $(( $(date +%s) - start )) s"
