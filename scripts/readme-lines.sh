# The README's command lines for the scripts that run them
# (scripts/readme-server-walk.sh, scripts/package-test.sh); sourced.
#
# A command line is a line of an indented code block (four blanks). A script
# takes a line only as the README holds it (readme_line fails otherwise),
# runs it as written but for what README_SUBST replaces (the state folder,
# the ports, a folder of the machine), and marks it handled; readme_elsewhere
# marks a line another script runs, with the reason. readme_unhandled lists
# the lines no script took, so a new README line cannot go untried.
#
# Needs: readme (the README's path), work (a scratch folder), fail (a
# function that prints and exits). README_SUBST: "from|to" pairs, applied in
# order. The lines handled are kept in a file, so that a line run in a
# command substitution counts too.

README_SUBST=()
readme_server=

# Every command line of the README, one a line.
readme_lines() {
    awk '/^```/ { fence = !fence; next } !fence && /^    [^ ]/ { sub(/^    /, ""); print }' "$readme"
}

# The line as this script runs it; fails when the README lacks it.
readme_line() {
    readme_lines | grep -qxF -- "$1" || fail "the README has no line: $1"
    printf '%s\n' "$1" >>"$work/readme-handled"
    local line=$1 pair
    for pair in "${README_SUBST[@]}"; do
        line=${line//"${pair%%|*}"/"${pair#*|}"}
    done
    printf '%s\n' "$line"
}

# Runs a README line in this shell; its output on standard output.
readme_run() {
    local line
    line=$(readme_line "$1") || exit 1
    echo "+ $line" >&2
    eval "$line"
}

# A line another script runs: handled here with the reason.
readme_elsewhere() { # line, reason
    readme_lines | grep -qxF -- "$1" || fail "the README has no line: $1"
    printf '%s\n' "$1" >>"$work/readme-handled"
    echo "= $1  ($2)" >&2
}

# The README's lines that no call above took.
readme_unhandled() {
    touch "$work/readme-handled"
    readme_lines | grep -vxF -f "$work/readme-handled" || true
}

# The README's server lines in order, as an administrator runs them, on the
# state folder and ports of README_SUBST: start the server with the console
# line given (its "-control_port PORT" appended), read the written
# password, log in with it over TCP, stop it ("systemctl stop vandras":
# SIGTERM), switch the web interface on, start it again, open the login page
# over HTTPS, stop it. Needs: work (a scratch folder), port and web (the
# ports put in place of 9191 and 9192).
readme_server_walk() { # console line
    readme_console=$1
    readme_log="$work/server.log"
    readme_starts=0
    : >"$readme_log"
    readme_start
    local password out page
    password=$(readme_run 'cat /var/lib/vandra/admin_password')
    [ ${#password} = 20 ] || fail "no password written"
    out=$(readme_run 'VANDRA_PASSWORD=$(cat /var/lib/vandra/admin_password) vandra -server_status -host 127.0.0.1 -port 9191' </dev/null) ||
        { echo "$out"; fail "the login with the written password"; }
    grep -q '^Status  *Ok' <<<"$out" || { echo "$out"; fail "no status"; }
    readme_stop
    readme_run 'VANDRA_HOME=/var/lib/vandra vandras -setup -web on -web_access_port 9192' >&2
    readme_line 'systemctl start vandras' >/dev/null
    readme_start
    grep -q "Web server started on port - $web (HTTPS)" "$readme_log" || { cat "$readme_log"; fail "no web server"; }
    page=$(readme_run 'curl -k https://localhost:9192/login' 2>/dev/null) || fail "no answer over HTTPS"
    grep -q "name='password'" <<<"$page" || { echo "$page"; fail "no login page"; }
    readme_stop
}

# Starts the server with the console line of readme_server_walk; its pid in
# readme_server (a caller's cleanup stops it).
readme_start() {
    local line
    line=$(readme_line "$readme_console") || exit 1
    echo "+ $line -control_port $port" >&2
    # exec: the job is the server itself, which SIGTERM then stops.
    (eval "exec env $line -control_port $port") </dev/null >>"$readme_log" 2>&1 &
    readme_server=$!
    readme_starts=$((readme_starts + 1))
    for _ in $(seq 1 300); do
        [ "$(grep -c 'Initialization Completed' "$readme_log")" -ge "$readme_starts" ] && return 0
        kill -0 "$readme_server" 2>/dev/null || break
        sleep 0.1
    done
    cat "$readme_log"
    fail "the server did not start: $line"
}

# "systemctl stop vandras" in a terminal: SIGTERM, exit code 0.
readme_stop() {
    readme_line 'systemctl stop vandras' >/dev/null
    kill -TERM "$readme_server"
    local code=0
    wait "$readme_server" || code=$?
    readme_server=
    [ "$code" = 0 ] || { cat "$readme_log"; fail "the server ended with $code"; }
}

# A port free on loopback now.
free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
