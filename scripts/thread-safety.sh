#!/usr/bin/env bash
# Clang's thread-safety analysis over every library and program source of a
# configured build tree: each translation unit of its compile_commands.json
# (a source, or a unity file of eight; tests, benchmarks and fuzzers aside)
# that includes the annotation macros (ZRK_ThreadSafety.h, as the build
# recorded its includes) is checked by clang++ -fsyntax-only
# with -Wthread-safety, every thread-safety warning an error. The analysis runs while clang
# reads the code, so no object code is made.
# Then the probes (vandra/vandras/tests/threadsafety/*.cpp): each is checked
# with the flags of the server's sources and must end as its first line
# says ("// expect: pass", or "// expect: <text of the analysis's error>"),
# so that an unlocked or wrong-order access to the server's configuration is
# shown to fail the check.
#   scripts/thread-safety.sh [build dir]
#   scripts/thread-safety.sh --probe [build dir] probe.cpp...   the probes only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=all
if [ "${1:-}" = "--probe" ]; then
    mode=probe
    shift
fi
dir=${1:-$root/build}
[ $# -gt 0 ] && shift
probes=("$@")
[ "$mode" = all ] && probes=("$root"/vandra/vandras/tests/threadsafety/*.cpp)
[ -f "$dir/compile_commands.json" ] || { echo "thread-safety: configure $dir first (scripts/build.sh)" >&2; exit 1; }
exec python3 - "$dir/compile_commands.json" "${VANDRA_JOBS:-$(nproc)}" "$mode" "${probes[@]}" <<'PY'
import concurrent.futures, json, os, shlex, subprocess, sys

commands, jobs, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
probes = [os.path.abspath(p) for p in sys.argv[4:]]
def annotated_objects(build):
    """The objects of the build tree whose sources include the annotation
    macros, and the objects whose includes the tree records at all (both
    from the dependencies ninja recorded when it built them)."""
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    annotated, known, current = set(), set(), None
    for line in run.stdout.splitlines() if run.returncode == 0 else []:
        if line and not line[0].isspace():
            current = os.path.normpath(os.path.join(build, line.split(":", 1)[0]))
            known.add(current)
        elif current and line.strip().endswith("/ZRK_ThreadSafety.h"):
            annotated.add(current)
    return annotated, known

# Only the check of every source needs them; the probes are checked alone.
annotated, known = annotated_objects(os.path.dirname(os.path.abspath(commands))) if mode == "all" else (set(), set())
checks = []
skipped = 0
probe_flags = None
for entry in json.load(open(commands)):
    src = entry["file"]
    # Sources, or the unity files that include them eight at a time (those of
    # the test programs lie in their <name>_tests.dir).
    if not (src.endswith(".cpp") or "/Unity/unity_" in src) or any(
        p in src for p in ("/tests/", "_tests.dir/", "/bench/", "/fuzz/", "/cmake/")
    ):
        continue
    args, kept, skip, output = shlex.split(entry["command"])[1:], [], False, None
    for i, a in enumerate(args):
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            if a == "-o":
                output = os.path.normpath(os.path.join(entry["directory"], args[i + 1]))
        elif a not in ("-c", "-MD", "-MMD", src):
            kept.append(a)
    if probe_flags is None and "vandrassrv.dir" in entry.get("output", entry["command"]):
        probe_flags = (entry["directory"], kept)
    # The analysis checks what the annotations declare: a source that
    # includes none of them (as the build recorded) has nothing to check.
    if output in known and output not in annotated:
        skipped += 1
        continue
    checks.append((entry["directory"], src, kept))

ANALYSIS = ["-fsyntax-only", "-Wthread-safety", "-Wthread-safety-beta", "-Werror=thread-safety",
            "-Werror=thread-safety-beta"]

def check(item):
    directory, src, flags = item
    run = subprocess.run(["clang++", *flags, *ANALYSIS, src], cwd=directory, capture_output=True, text=True)
    return run.returncode, run.stderr

def probe(path):
    first = open(path).readline().strip()
    expect = first.split("expect:", 1)[1].strip() if "expect:" in first else "pass"
    directory, flags = probe_flags
    code, err = check((directory, path, flags))
    if expect == "pass":
        ok = code == 0
    else:
        ok = code != 0 and expect in err and err.count("error:") == err.count("thread-safety")
    return ok, expect, err

failed = 0
if mode == "all":
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for code, err in pool.map(check, checks):
            if code:
                failed += 1
                sys.stderr.write(err)
    print(f"thread-safety: {len(checks)} sources, {failed} with errors"
          f" ({skipped} left out: they include no annotation)")
if probes and probe_flags is None:
    sys.exit("thread-safety: no source of the server (vandrassrv) to take the probes' flags from")
for path in probes:
    ok, expect, err = probe(path)
    name = path.rsplit("/", 1)[-1]
    print(f"thread-safety: probe {name}: {'as expected' if ok else 'NOT as expected'} ({expect})")
    if not ok:
        failed += 1
        sys.stderr.write(err)
sys.exit(1 if failed else 0)
PY
