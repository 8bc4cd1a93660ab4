#!/usr/bin/env bash
# scripts/check_format.sh -- lists the C++ files of the repository that clang-format (.clang-format) would change.
# Usage: scripts/check_format.sh. Exits 1 when any file is not formatted, 0 when all are.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
formatter="$(command -v clang-format || command -v clang-format-14 || true)"
if [ -z "$formatter" ]; then
    echo "check_format.sh: clang-format is not installed (Debian package clang-format)" >&2
    exit 2
fi

unformatted=0
while IFS= read -r -d '' file; do
    if ! "$formatter" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "$file"
        unformatted=$((unformatted + 1))
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ "$unformatted" -gt 0 ]; then
    echo "$unformatted file(s) differ from .clang-format; clang-format -i formats them" >&2
    exit 1
fi
