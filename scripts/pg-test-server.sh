#!/usr/bin/env bash
# A throwaway PostgreSQL server on loopback for the database tests.
#   scripts/pg-test-server.sh start DIR [PORT [NAME=VALUE...]]
#                                       prints the ODBC connection string
#   scripts/pg-test-server.sh stop DIR
# NAME=VALUE pairs are further server settings (max_connections=8).
# The tests read the connection string from VANDRA_TEST_PG, e.g.
#   export VANDRA_TEST_PG=$(scripts/pg-test-server.sh start /tmp/vandra-pg)
# The cluster trusts local connections only (loopback and its own socket
# folder) and is meant to be deleted after the tests.
set -euo pipefail
cmd=${1:-}
dir=${2:-}
port=${3:-55432}
settings=""
for pair in "${@:4}"; do
  [[ "$pair" =~ ^[a-z_]+=[A-Za-z0-9_.]+$ ]] || { echo "pg-test-server: bad setting '$pair'" >&2; exit 2; }
  settings+=" -c $pair"
done
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [PORT [NAME=VALUE...]]" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "pg-test-server: PostgreSQL server binaries not found" >&2; exit 1; }

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$dir"
    chown postgres:postgres "$dir"
  else
    mkdir -p "$dir"
  fi
  chmod 700 "$dir"
  if [ ! -f "$dir/PG_VERSION" ]; then
    as_postgres "$bin/initdb" -D "$dir" -A trust -U vandra -E UTF8 --locale=C >"$dir.initdb.log" 2>&1 ||
      { cat "$dir.initdb.log" >&2; exit 1; }
  fi
  as_postgres "$bin/pg_ctl" -D "$dir" -w -t 30 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off$settings" -l "$dir/log" start >/dev/null
  echo "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=$port;Database=postgres;Uid=vandra"
  ;;
stop)
  if [ -f "$dir/postmaster.pid" ]; then
    as_postgres "$bin/pg_ctl" -D "$dir" -w -m fast stop >/dev/null || true
  fi
  ;;
*)
  echo "usage: $0 start|stop DIR [PORT [NAME=VALUE...]]" >&2; exit 2 ;;
esac
