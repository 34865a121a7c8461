#!/usr/bin/env bash
# A throwaway Avahi daemon for the discovery tests, that announces on a
# network of its own (as root):
#   scripts/mdns-test-daemon.sh start DIR SMB-PORT   prints the D-Bus address
#   scripts/mdns-test-daemon.sh stop DIR
# The tests read the address from VANDRA_TEST_MDNS and talk to the daemon
# through it (as DBUS_SYSTEM_BUS_ADDRESS). DIR gets a private system bus
# (dbus-daemon), and avahi-daemon runs in a network namespace of its own
# whose loopback carries multicast, with a private runtime folder, so it
# neither meets a daemon of the machine nor sends a packet to any real
# network. One service is announced: "Vandra Test NAS", _smb._tcp on
# SMB-PORT, which resolves to 127.0.0.1 (the test Samba server's port).
set -euo pipefail
cmd=${1:-}
dir=${2:-}
port=${3:-445}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start DIR SMB-PORT | stop DIR" >&2; exit 2; }

stop() {
  for f in publish avahi bus; do
    [ -f "$dir/$f.pid" ] || continue
    kill "$(cat "$dir/$f.pid")" 2>/dev/null || true
    rm -f "$dir/$f.pid"
  done
}

# Waits up to 5 s for a daemon's log (under DIR) to show that it is ready;
# when it does not, shows the log, stops what was started and fails.
await() {
  for _ in $(seq 50); do
    grep -q "$1" "$dir/$2" 2>/dev/null && return 0
    sleep 0.1
  done
  grep -q "$1" "$dir/$2" || { cat "$dir/$2" >&2; stop; exit 1; }
}

case "$cmd" in
start)
  [ "$(id -u)" -eq 0 ] || { echo "mdns-test-daemon: must run as root" >&2; exit 1; }
  for p in dbus-daemon avahi-daemon avahi-publish unshare; do
    command -v "$p" >/dev/null || { echo "mdns-test-daemon: $p not found" >&2; exit 1; }
  done
  stop
  mkdir -p "$dir/run"
  cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
  cat >"$dir/avahi.conf" <<EOF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
EOF
  dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid >"$dir/bus.pid"
  address="unix:path=$dir/bus"
  # Its own network (loopback only, with multicast) and its own runtime folder.
  DBUS_SYSTEM_BUS_ADDRESS=$address setsid unshare -n -m sh -c '
    ip link set lo up && ip link set lo multicast on &&
    mount -t tmpfs tmpfs /run/avahi-daemon 2>/dev/null || { mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon; }
    exec avahi-daemon -f "$1/avahi.conf" --no-drop-root --no-chroot --no-rlimits' sh "$dir" \
    </dev/null >"$dir/avahi.log" 2>&1 &
  echo $! >"$dir/avahi.pid"
  await "Server startup complete" avahi.log
  DBUS_SYSTEM_BUS_ADDRESS=$address setsid avahi-publish -s "Vandra Test NAS" _smb._tcp "$port" \
    </dev/null >"$dir/publish.log" 2>&1 &
  echo $! >"$dir/publish.pid"
  await "Established" publish.log
  echo "$address"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start DIR SMB-PORT | stop DIR" >&2; exit 2 ;;
esac
