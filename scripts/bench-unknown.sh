#!/usr/bin/env bash
# The share of "Unknown Files" when the default plug-in classifies a tree
# (default /usr), before and after the plug-in's Linux form (versioned shared
# objects, executables by their execute bit or ELF header, compressed manual
# pages, data by its first bytes, version suffixes that are no extensions):
# both builds in one run, each run of `vandra -classify -dir TREE` in turn.
#   scripts/bench-unknown.sh [tree] [before ref] [build dir]
# The "before" build is made from before ref (default: the commit before the
# Linux form came) in a worktree under /tmp, vandra only (VANDRA_JOBS jobs,
# default 3); the "after" build is build dir (default ./build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/usr}
ref=${2:-}
build=${3:-$root/build}
after=$build/bin/vandra
[ -x "$after" ] || { echo "bench-unknown: build first (scripts/build.sh)"; exit 1; }
if [ -z "$ref" ]; then
    first=$(git -C "$root" log --format=%H --reverse -S LINUX_TYPES -- platform/libwpq/modules/data/gen_default_module.py |
        head -1)
    [ -n "$first" ] || { echo "bench-unknown: name the ref to compare with"; exit 1; }
    ref=$first^
fi
# shellcheck source=bench-lib.sh
. "$root/scripts/bench-lib.sh"
old=$bench_tmp/before
git -C "$root" worktree add --detach "$old" "$ref" >/dev/null 2>&1
trap 'git -C "$root" worktree remove --force "$old" >/dev/null 2>&1; rm -rf "$bench_tmp"' EXIT
echo "building the before build ($(git -C "$root" rev-parse --short "$ref")) ..."
VANDRA_JOBS=${VANDRA_JOBS:-3} bash "$old/scripts/build.sh" "$old/build" none vandra >/dev/null
before=$old/build/bin/vandra
mkdir "$bench_tmp/home"

# "<unknown files> <files> <unknown bytes> <bytes>" of one run.
shares() { # program
    VANDRA_HOME=$bench_tmp/home "$1" -classify -dir "$tree" | awk '
        /^ProcessedFiles / { files = $3 }
        /^ProcessedSpace / { bytes = $3 }
        /^Unknown Files +- / { unknown = $4 }
        END { print unknown + 0, files + 0, bytes + 0 }'
}
# The unknown group's bytes come from the CSV of the same run: the table rounds.
unknown_bytes() { # program
    local csv=$bench_tmp/u.csv
    VANDRA_HOME=$bench_tmp/home "$1" -classify -dir "$tree" -no_results -levels 1 -files_per_class 0 \
        -save_csv_report "$csv" >/dev/null
    awk -F, '$1 == "Group" && $2 == "/Unknown Files" { print $6 + 0; found = 1 } END { if (!found) print 0 }' "$csv"
}

bench_machine "tree: $tree"
printf "%-8s %12s %12s %9s %16s %9s\n" "build" "unknown" "files" "share" "unknown bytes" "share"
for round in 1 2; do
    for build_name in before after; do
        prog=$before
        [ "$build_name" = after ] && prog=$after
        read -r unknown files bytes <<<"$(shares "$prog")"
        ubytes=$(unknown_bytes "$prog")
        awk -v b="$build_name" -v r="$round" -v u="$unknown" -v f="$files" -v ub="$ubytes" -v t="$bytes" 'BEGIN {
            printf "%-8s %12d %12d %8.2f%% %16.0f %8.2f%%\n", b, u, f, f ? 100 * u / f : 0, ub, t ? 100 * ub / t : 0 }'
    done
done
echo "share: of the files, and of the bytes, that the run counted; each build ran twice, in turn"
