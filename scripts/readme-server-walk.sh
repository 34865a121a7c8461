#!/usr/bin/env bash
# Walks the README's server section as a new administrator would, in a fresh
# clone of this repository with a fresh configuration folder: start the
# server, read the written password, log in with it over TCP, switch the web
# interface on, open its login page over HTTPS. Every command it runs is a
# line of the clone's README (checked), run as written but for the folder
# (/var/lib/vandra becomes a scratch folder) and the ports (free ones in place
# of 9191 and 9192); without systemd, "systemctl stop/start vandras" are the
# README's terminal form (SIGTERM, "vandras -console").
#   scripts/readme-server-walk.sh [build dir]
# With a build dir its programs are used (CI: the plain build); without, the
# clone builds vandras and vandra itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
fail() { echo "readme-walk: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/vandra-readme.XXXXXX)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

git clone -q "$root" "$work/clone"
readme="$work/clone/README.md"
if [ -z "$build" ]; then
    bash "$work/clone/scripts/build.sh" "$work/clone/build" none vandras vandra >/dev/null
    build="$work/clone/build"
fi
build=$(cd "$build" && pwd)
export PATH="$build/bin:$PATH"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
state="$work/state"
port=$(free_port)
web=$(free_port)
mkdir -p "$state" "$work/client"
# The administrator's own account: a home of its own, no VANDRA_HOME.
unset VANDRA_HOME VANDRA_SOCKET VANDRA_PASSWORD
export HOME="$work/client"

# A README command line as this walk runs it.
command_of() {
    grep -qF -- "    $1" "$readme" || fail "the README has no line: $1"
    local line=${1//\/var\/lib\/vandra/$state}
    line=${line//9191/$port}
    echo "${line//9192/$web}"
}
start_server() {
    local line
    line=$(command_of 'VANDRA_HOME=/var/lib/vandra vandras -console')
    echo "+ $line -control_port $port"
    # exec: the job is the server itself, which SIGTERM then stops.
    (eval "exec env $line -control_port $port") </dev/null >>"$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq 1 300); do
        [ "$(grep -c 'Initialization Completed' "$work/server.log")" -ge "$1" ] && return 0
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/server.log"
    fail "the server did not start"
}
stop_server() {
    command_of 'systemctl stop vandras' >/dev/null
    kill -TERM "$server"
    local code=0
    wait "$server" || code=$?
    server=
    [ "$code" = 0 ] || fail "the server ended with $code"
}
run() { # a README line; its output
    local line
    line=$(command_of "$1")
    echo "+ $line" >&2
    eval "$line"
}

# Start; the written password; a login with it over TCP.
start_server 1
password=$(run 'cat /var/lib/vandra/admin_password')
[ ${#password} = 20 ] || fail "no password written"
out=$(run 'VANDRA_PASSWORD=$(cat /var/lib/vandra/admin_password) vandra -server_status -host 127.0.0.1 -port 9191' </dev/null) ||
    { echo "$out"; fail "the login with the written password"; }
grep -q '^Status  *Ok' <<<"$out" || { echo "$out"; fail "no status"; }

# Switch the web interface on and open its login page over HTTPS.
stop_server
run 'VANDRA_HOME=/var/lib/vandra vandras -setup -web on -web_access_port 9192'
command_of 'systemctl start vandras' >/dev/null
start_server 2
grep -q "Web server started on port - $web (HTTPS)" "$work/server.log" || { cat "$work/server.log"; fail "no web server"; }
page=$(run 'curl -k https://localhost:9192/login' 2>/dev/null) || fail "no answer over HTTPS"
grep -q "name='password'" <<<"$page" || { echo "$page"; fail "no login page"; }
stop_server
echo "readme-walk: started, logged in with the written password, switched the web on, opened its login page"
