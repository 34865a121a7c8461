#!/usr/bin/env bash
# "cmake --install" of a built tree into a staging root (DESTDIR), for the
# prefix /usr and for one systemd does not read (/opt/vandra), and the
# installed programs run from there:
#   scripts/install-test.sh [build dir]
# Checks: every program and shared library the tree built is installed; the
# programs find our libraries through their RPATH (no LD_LIBRARY_PATH) and
# the installed modules beside them; the unit lies where systemd reads it for
# that prefix and names the program under it; the PAM service is in
# /etc/pam.d; a desktop file is installed only for a program that is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
fail() { echo "install-test: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/vandra-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

check_prefix() { # prefix, where systemd reads the unit
    local prefix=$1 unitdir=$2 dest="$work/root$RANDOM"
    DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
    local bin="$dest$prefix/bin"
    for program in vandras vandra vandrac vandrag vandra-classify; do
        if [ -x "$build/bin/$program" ]; then
            [ -x "$bin/$program" ] || fail "$prefix: $program is not installed"
            grep -q 'R.*PATH.*\$ORIGIN' <<<"$(readelf -d "$bin/$program")" || fail "$prefix: $program has no \$ORIGIN RPATH"
        fi
    done
    for library in "$build"/lib/*.so; do
        [ -n "$(find "$dest$prefix" -name "$(basename "$library")" -type f)" ] ||
            fail "$prefix: $(basename "$library") is not installed"
    done
    for desktop in "$dest$prefix"/share/applications/*.desktop; do
        [ -e "$desktop" ] || continue
        [ -x "$bin/$(basename "$desktop" .desktop)" ] || fail "$prefix: $(basename "$desktop") names no installed program"
    done
    local unit="$dest$unitdir/vandras.service"
    [ -f "$unit" ] || fail "$prefix: no unit in $unitdir"
    grep -qx "ExecStart=$prefix/bin/vandras" "$unit" || fail "$prefix: $(grep ExecStart "$unit")"
    [ -f "$dest/etc/pam.d/vandra" ] || fail "$prefix: no /etc/pam.d/vandra"
    # The installed programs run as installed: our libraries through the
    # RPATH, the modules from share/vandra beside them.
    # Output read whole before grep -q looks at it: a writer cut off by grep's
    # early exit (SIGPIPE) would fail the pipeline under pipefail.
    grep -q '^Usage: vandras' <<<"$(env -u LD_LIBRARY_PATH "$bin/vandras" --help)" || fail "$prefix: vandras --help"
    grep -q "libzrk.so => $dest$prefix/" <<<"$(ldd "$bin/vandras")" || fail "$prefix: vandras does not load the installed libzrk"
    local out
    out=$(env -u LD_LIBRARY_PATH HOME="$work" VANDRA_HOME="$work/home" "$bin/vandra" -classify -dir "$dest$prefix/share/vandra/modules") ||
        { echo "$out"; fail "$prefix: vandra -classify"; }
    grep -q 'TotalFiles' <<<"$out" || fail "$prefix: no totals"
}
check_prefix /usr /usr/lib/systemd/system
check_prefix /usr/local /usr/local/lib/systemd/system
check_prefix /opt/vandra /etc/systemd/system
echo "install-test: the installed trees of /usr, /usr/local and /opt/vandra run"
