#!/usr/bin/env bash
# A throwaway Samba server on loopback for the network share tests.
#   scripts/smb-test-server.sh start DIR [PORT]   prints the test server's description
#     (without PORT: the first free port from 4455 on, so runs side by side
#     do not meet)
#   scripts/smb-test-server.sh stop DIR
# The tests read that description from VANDRA_TEST_SMB, e.g.
#   export VANDRA_TEST_SMB=$(scripts/smb-test-server.sh start /tmp/vandra-smb)
# It is one line of fields separated by ';':
#   host=127.0.0.1:PORT;share=vandra;share2=vandra-ro;user=NAME;password=PW;dir=DIR/share;dir2=DIR/share-ro
# "share" is writable by the user and lives in "dir" (the tests make their
# trees there as root, readable by the user); "share2" is a second, read-only
# share. smbd listens on loopback only, knows one user (a system account
# without a home or login shell, created once) with a fresh random password,
# keeps every file of its own under DIR and is meant to be deleted after the
# tests. Must run as root (smbd switches to the user for file access).
set -euo pipefail
cmd=${1:-}
dir=${2:-}
port=${3:-}
user=vandrasmb
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2; }

stop() {
  local pidfile=$dir/pid/smbd.pid pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

case "$cmd" in
start)
  [ "$(id -u)" -eq 0 ] || { echo "smb-test-server: must run as root" >&2; exit 1; }
  command -v smbd >/dev/null || { echo "smb-test-server: smbd not found (package samba)" >&2; exit 1; }
  id -u "$user" >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin "$user"
  mkdir -p "$dir"/{private,lock,state,cache,pid,ncalrpc,share,share-ro}
  # Every folder on the share's path must be traversable by the user.
  chmod 755 "$dir" "$dir/share" "$dir/share-ro"
  chmod 700 "$dir/private"
  if [ -z "$port" ]; then
    port=4455
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  fi
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20)
  cat >"$dir/smb.conf" <<EOF
[global]
  smb ports = $port
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  server role = standalone server
  workgroup = WORKGROUP
  netbios name = VANDRATEST
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  ncalrpc dir = $dir/ncalrpc
  passdb backend = tdbsam:$dir/private/passdb.tdb
  log file = $dir/log.smbd
  max log size = 1000
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  map to guest = Never
  server min protocol = SMB2_02

[vandra]
  path = $dir/share
  comment = Vandra test share
  read only = no
  valid users = $user

[vandra-ro]
  path = $dir/share-ro
  comment = Vandra read-only share
  read only = yes
  valid users = $user
EOF
  printf '%s\n%s\n' "$password" "$password" | smbpasswd -c "$dir/smb.conf" -s -a "$user" >/dev/null
  stop
  setsid smbd -s "$dir/smb.conf" --foreground --no-process-group </dev/null >"$dir/smbd.out" 2>&1 &
  # Ready when the port answers (a few hundred ms).
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "host=127.0.0.1:$port;share=vandra;share2=vandra-ro;user=$user;password=$password;dir=$dir/share;dir2=$dir/share-ro"
      exit 0
    fi
    sleep 0.1
  done
  echo "smb-test-server: smbd did not start:" >&2
  cat "$dir/smbd.out" "$dir/log.smbd" >&2 2>/dev/null || true
  stop
  exit 1
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
