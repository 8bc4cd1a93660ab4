#!/usr/bin/env bash
# bench/run.sh -- builds the benchmark and runs it: Velkarin's loop against the bare SDL loop.
# Usage: bench/run.sh [benchmark options, e.g. --long]; the build directory is
# $VELKARIN_BUILD_DIR, by default build/ in the repository. Without DISPLAY the
# benchmark starts a private Xvfb.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELKARIN_BUILD_DIR:-$root/build}"

cmake -S "$root" --preset default -B "$build" >/dev/null
cmake --build "$build" --target velkarin_bench -j"$(nproc)" >/dev/null
exec "$build/bench/velkarin_bench" "$@"
