#!/usr/bin/env bash
# A fleet of vandra writers on one report database: a throwaway PostgreSQL
# (scripts/pg-test-server.sh, fsync off) on 127.0.0.1:BENCH_PG_PORT (default
# 55440), BENCH_WRITERS trees (default 32) of BENCH_FILES files each (default
# 20,000, scripts/gen-tree.py --sparse), then build/bench/database_bench
# prints its tables (see its header): rows per second of 1, 4, 16 and 32
# concurrent "vandra -classify -save_to_database" writers beside concurrent
# COPY, and the database time of one save into a database of 1,000, 10,000
# and 100,000 (BENCH_REPORTS: the largest) reports beside saves into a
# 1,000-report database (interleaved).
#   scripts/bench-database.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -x "$build/bench/database_bench" ] && [ -x "$build/bin/vandra" ] ||
    { echo "bench-database: build first (scripts/build.sh)"; exit 1; }
port=${BENCH_PG_PORT:-55440}
writers=${BENCH_WRITERS:-32}
files=${BENCH_FILES:-20000}
dir=$(mktemp -d /tmp/vandra-bench-pg.XXXXXX)
chmod 755 "$dir"
trap 'bash "$root/scripts/pg-test-server.sh" stop "$dir/data" || true; rm -rf "$dir"' EXIT
bash "$root/scripts/pg-test-server.sh" start "$dir/data" "$port" >/dev/null
psql_() { psql -X -q -At -h 127.0.0.1 -p "$port" -U vandra -d postgres "$@"; }
echo "PostgreSQL $(psql_ -c 'SHOW server_version') on 127.0.0.1:$port, the test server's settings:"
psql_ -c "SELECT '  ' || name || ' = ' || setting || COALESCE(' ' || unit, '') FROM pg_settings WHERE name IN
          ('fsync', 'synchronous_commit', 'full_page_writes', 'shared_buffers', 'work_mem', 'max_connections',
           'wal_level', 'max_wal_size', 'checkpoint_timeout') ORDER BY name"
echo "  fsync is OFF: every figure below is taken without flushes to the disk."
mkdir "$dir/trees"
for ((i = 0; i < writers; i++)); do
    python3 "$root/scripts/gen-tree.py" --sparse --files "$files" --dirs 1000 --seed "$i" "$dir/trees/t$i" >/dev/null
done
"$build/bench/database_bench" "$build/bin/vandra" "$port" "$dir/trees" "$writers"
