#!/usr/bin/env bash
# Files per second classifying a share through SMB against smbclient listing
# the same share, in one run, on a throwaway Samba server on loopback (as
# root): the tree (scripts/gen-tree.py, BENCH_FILES files, default 100,000 in
# BENCH_DIRS folders, default 5,000) goes into the share's folder, then
# build/bench/share_bench prints the table (see its header).
#   scripts/bench-share.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -x "$build/bench/share_bench" ] && [ -x "$build/bin/vandra" ] ||
    { echo "bench-share: build first (scripts/build.sh)"; exit 1; }
dir=$(mktemp -d /tmp/vandra-bench-smb.XXXXXX)
chmod 755 "$dir"
trap 'bash "$root/scripts/smb-test-server.sh" stop "$dir" || true; rm -rf "$dir"' EXIT
server=$(bash "$root/scripts/smb-test-server.sh" start "$dir" ${BENCH_SMB_PORT:-})
field() { tr ';' '\n' <<<"$server" | sed -n "s/^$1=//p"; }
python3 "$root/scripts/gen-tree.py" --files "${BENCH_FILES:-100000}" --dirs "${BENCH_DIRS:-5000}" "$dir/share/tree" >/dev/null
chmod -R a+rX "$dir/share/tree"
"$build/bench/share_bench" "$build/bin/vandra" "$(field host)" "$(field share)" "$(field user)" \
    "$(field password)" "$(field dir)" tree
