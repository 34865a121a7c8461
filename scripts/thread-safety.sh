#!/usr/bin/env bash
# Clang's thread-safety analysis over every library and program source of a
# configured build tree: each translation unit of its compile_commands.json
# (a source, or a unity file of eight; tests, benchmarks and fuzzers aside)
# is checked by clang++ -fsyntax-only
# with -Wthread-safety, every thread-safety warning an error. The analysis runs while clang
# reads the code, so no object code is made.
#   scripts/thread-safety.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
[ -f "$dir/compile_commands.json" ] || { echo "thread-safety: configure $dir first (scripts/build.sh)" >&2; exit 1; }
exec python3 - "$dir/compile_commands.json" "${VANDRA_JOBS:-$(nproc)}" <<'PY'
import concurrent.futures, json, shlex, subprocess, sys

commands, jobs = sys.argv[1], int(sys.argv[2])
checks = []
for entry in json.load(open(commands)):
    src = entry["file"]
    # Sources, or the unity files that include them eight at a time (those of
    # the test programs lie in their <name>_tests.dir).
    if not (src.endswith(".cpp") or "/Unity/unity_" in src) or any(
        p in src for p in ("/tests/", "_tests.dir/", "/bench/", "/fuzz/", "/cmake/")
    ):
        continue
    args, kept, skip = shlex.split(entry["command"])[1:], [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD", src):
            kept.append(a)
    checks.append((entry["directory"], src, kept))

def check(item):
    directory, src, flags = item
    cmd = ["clang++", *flags, "-fsyntax-only", "-Wthread-safety", "-Wthread-safety-beta",
           "-Werror=thread-safety", "-Werror=thread-safety-beta", src]
    run = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    return run.returncode, run.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for code, err in pool.map(check, checks):
        if code:
            failed += 1
            sys.stderr.write(err)
print(f"thread-safety: {len(checks)} sources, {failed} with errors")
sys.exit(1 if failed else 0)
PY
