#!/usr/bin/env bash
# scripts/try_change.sh -- tries a small change of the product against the tests, then puts the lines back.
# Usage: scripts/try_change.sh [-b BUILD] [-t TARGET]... FILE:LINE 'NEW TEXT' [FILE:LINE 'NEW TEXT']... [-- CTEST ARGUMENT...]
#   FILE:LINE   a file of the repository, relative to its root, and the number of the line
#               that NEW TEXT replaces whole (an empty text empties the line; a moved call is
#               two replacements)
#   -b BUILD    the build folder (default build), configured with the tests
#   -t TARGET   builds only these targets (default: everything); build every test program
#               the ctest arguments select, or an old binary passes for the new code
#   after --    ctest's arguments as they stand, e.g. -L scripted or -R 'render_test|shell_test'
# Prints each changed line, then CAUGHT with the failing tests, or SURVIVED, and builds the
# targets again with the lines put back. Exits 0 when a test caught the change, 1 when every
# test passed, 2 when the change did not build.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
targets=()
edits=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        -b) build="$2"; shift 2 ;;
        -t) targets+=(--target "$2"); shift 2 ;;
        --) shift; break ;;
        *) edits+=("$1" "$2"); shift 2 ;;
    esac
done

# Every touched file is saved once and comes back however the run ends; the
# targets are built again then, so that no later test run meets the changed program.
saves="$(mktemp -d)"
restore() {
    while IFS=$'\t' read -r saved original; do cp "$saved" "$original"; done <"$saves/list"
    if [[ -s "$saves/list" ]] && ! cmake --build "$build" -j4 "${targets[@]}" >"$build/try_change_rebuild.log" 2>&1; then
        echo "the build with the lines put back failed (see $build/try_change_rebuild.log)"
    fi
    rm -rf "$saves"
}
touch "$saves/list"
trap restore EXIT

for ((i = 0; i < ${#edits[@]}; i += 2)); do
    place="${edits[i]}"
    path="$root/${place%%:*}"
    if ! grep -qF "$path" "$saves/list"; then
        copy="$saves/$((i / 2))"
        cp -p "$path" "$copy"
        printf '%s\t%s\n' "$copy" "$path" >>"$saves/list"
    fi
    NEW_TEXT="${edits[i + 1]}" LINE_NUMBER="${place##*:}" python3 - "$path" <<'EOF' || exit 2
import os, sys
path = sys.argv[1]
number = int(os.environ["LINE_NUMBER"])
with open(path, encoding="utf-8", errors="surrogateescape") as source:
    lines = source.read().split("\n")
print(f"{os.path.basename(path)}:{number}  was: {lines[number - 1].strip()}")
lines[number - 1] = os.environ["NEW_TEXT"]
print(f"{os.path.basename(path)}:{number}  now: {lines[number - 1].strip()}")
with open(path, "w", encoding="utf-8", errors="surrogateescape") as source:
    source.write("\n".join(lines))
EOF
done

if ! cmake --build "$build" -j4 "${targets[@]}" >"$build/try_change_build.log" 2>&1; then
    echo "DID NOT BUILD (see $build/try_change_build.log)"
    exit 2
fi

log="$build/try_change_ctest.log"
ctest --test-dir "$build" -j4 "$@" >"$log" 2>&1
if grep -q "No tests were found" "$log"; then
    echo "NO TESTS selected by: $*"
    exit 2
fi
if ! grep -q "100% tests passed" "$log"; then
    echo "CAUGHT by:"
    sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed 's/^ *[0-9]* - /  /'
    exit 0
fi
echo "SURVIVED ($(grep -E 'tests passed' "$log"))"
exit 1
