#!/usr/bin/env bash
# scripts/test.sh -- installs what is missing, builds Velkarin with its tests and runs every test.
# Usage: scripts/test.sh [build directory, default build]. Exits nonzero when any test fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
jobs="$(nproc)"

"$root/scripts/install-packages.sh"

# Tests on, also in a build folder the demo configured without them.
cmake -S "$root" -B "$build" -DVELKARIN_TESTS=ON
cmake --build "$build" -j"$jobs"
# Every test that shows windows starts an X server of its own, so all run side by side.
ctest --test-dir "$build" -j"$jobs" --output-on-failure
