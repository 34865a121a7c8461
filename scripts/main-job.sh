#!/usr/bin/env bash
# The main job on a fresh machine: installs the packages, builds, then
# classifies one directory with vandra, printing the results table, writing
# an HTML report and saving the report into the embedded SQLite database.
#   scripts/main-job.sh [directory] [output folder]
# directory defaults to /usr/share; the HTML report lands in the output
# folder (default ./vandra-main-job). The database is "reports.db" in the
# data folder ($VANDRA_HOME, else ~/.local/share/vandra).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/usr/share}
out=${2:-$PWD/vandra-main-job}
[ -d "$dir" ] || { echo "main-job: no such directory: $dir" >&2; exit 1; }
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
mkdir -p "$out"
exec "$root/build/bin/vandra" -classify -dir "$dir" -save_html_report "$out/report.html" -save_to_database
