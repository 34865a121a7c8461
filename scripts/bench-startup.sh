#!/usr/bin/env bash
# The fixed cost of one vandra process: -classify on an empty folder, best
# and median of BENCH_RUNS=20 runs, wall and CPU (user + system, every thread),
# beside what the dynamic loader does at start (libraries mapped, symbol
# relocations) and the machine's core count and load.
#   scripts/bench-startup.sh [build dir] [VANDRA_HOME]
# The home defaults to a scratch folder (a first start then writes the
# configuration once, before the timed runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
vandra=$build/bin/vandra
[ -x "$vandra" ] || { echo "bench-startup: build first (scripts/build.sh)"; exit 1; }
tmp=$(mktemp -d /tmp/vandra-startup.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/empty" "$tmp/home"
home=${2:-$tmp/home}
VANDRA_HOME=$home "$vandra" -classify -dir "$tmp/empty" >/dev/null

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   program: $vandra"
echo "libraries loaded at start: $(ldd "$vandra" | grep -cv 'linux-vdso')"
VANDRA_HOME=$home LD_DEBUG=statistics "$vandra" -classify -dir "$tmp/empty" 2>&1 >/dev/null |
    sed -n 's/^[[:space:]]*[0-9]*:[[:space:]]*\(number of [a-z ]*relocations[a-z ]*\): *\([0-9]*\)$/\1: \2/p' |
    head -3
VANDRA_HOME=$home python3 - "${BENCH_RUNS:-20}" "$vandra" "$tmp/empty" <<'PY'
import os, subprocess, sys, time
runs, program, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3]
walls, cpus = [], []
for _ in range(runs):
    start = time.perf_counter()
    child = subprocess.Popen([program, "-classify", "-dir", folder], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    walls.append(time.perf_counter() - start)
    cpus.append(usage.ru_utime + usage.ru_stime)
    if status != 0:
        sys.exit("bench-startup: vandra failed")
walls.sort()
cpus.sort()
print("empty folder, %d runs: wall best %.1f ms median %.1f ms, CPU best %.1f ms median %.1f ms"
      % (runs, walls[0] * 1e3, walls[runs // 2] * 1e3, cpus[0] * 1e3, cpus[runs // 2] * 1e3))
PY
