#!/usr/bin/env bash
# The main job on a fresh machine: installs the packages, builds vandra (only
# the program it runs, with its libraries and classification modules), then
# classifies one directory with it, printing the results table, writing an
# HTML report and saving the report into the embedded SQLite database.
#   scripts/main-job.sh [directory] [output folder]
# directory defaults to /usr/share; the HTML report lands in the output
# folder (default ./vandra-main-job, which git ignores). The database is
# "reports.db" in the data folder ($VANDRA_HOME, else ~/.local/share/vandra).
# Prints one "time:" line for the build and one for the classification, each
# with the machine's cores and load average (the job's figure in the README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/usr/share}
out=${2:-$PWD/vandra-main-job}
[ -d "$dir" ] || { echo "main-job: no such directory: $dir" >&2; exit 1; }
start=$(date +%s)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" none vandra
machine() { echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "time: main job install and build $(( $(date +%s) - start )) s ($(machine))"
mkdir -p "$out"
start=$(date +%s)
code=0
"$root/build/bin/vandra" -classify -dir "$dir" -save_html_report "$out/report.html" -save_to_database || code=$?
echo "time: main job classification $(( $(date +%s) - start )) s ($(machine))"
exit "$code"
