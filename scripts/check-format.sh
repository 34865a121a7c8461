#!/usr/bin/env bash
# Fails when a C or C++ source of the tree is not formatted by the tree's own
# .clang-format (clang-format 14, Debian 12). `scripts/check-format.sh --fix`
# formats them in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 clang-format -i
    exit 0
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run -Werror 2>/tmp/vandra-format.$$; then
    grep -E '^[^ ].*: error' /tmp/vandra-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    rm -f /tmp/vandra-format.$$
    echo "check-format: run scripts/check-format.sh --fix" >&2
    exit 1
fi
rm -f /tmp/vandra-format.$$
echo "check-format: ${#files[@]} files formatted"
