#!/usr/bin/env bash
# scripts/test.sh -- installs what is missing, builds Velkarin with its tests and runs every test.
# Usage: scripts/test.sh. The build folder is build/ (the preset "default"). Exits nonzero when any test fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/install-packages.sh"

cd "$root"
# The code keeps one style; a file that drifts from .clang-format fails the run before anything is built.
scripts/check_format.sh
# The preset turns the tests on, also in a build folder the demo configured without them.
cmake --preset default
cmake --build --preset default -j"$jobs"
# Every test that shows windows starts an X server of its own, so all run side by side.
ctest --preset default -j"$jobs"
