#!/bin/sh
# tests/bmp/run_fuzz.sh -- runs the built BMP fuzz target for a bounded time on a copy of the seed corpus
#
# Usage: run_fuzz.sh FUZZ_TARGET SECONDS [WORK_DIRECTORY] [extra libFuzzer options...]
# FUZZ_TARGET is the bmp_fuzz binary the build makes (BUILD/tests/bmp/fuzz-build/bmp_fuzz,
# see tests/bmp/fuzz/). The seed corpus tests/bmp/corpus is copied into
# WORK_DIRECTORY/corpus and grows there; the committed seeds stay as they are.
# A crashing input is left in WORK_DIRECTORY as crash-* (copy it into
# tests/bmp/regressions with an .expect file once it is fixed). Exits non-zero
# when the fuzzer finds a fault.
set -eu

usage="usage: run_fuzz.sh FUZZ_TARGET SECONDS [WORK_DIRECTORY] [libFuzzer options]"
target=${1:?$usage}
seconds=${2:?$usage}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then work=$1; shift; else work=$(mktemp -d "${TMPDIR:-/tmp}/velkarin-bmp-fuzz.XXXXXX"); fi
target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
mkdir -p "$work/corpus"

cp "$here"/corpus/*.bmp "$work/corpus/"
cd "$work"
"$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$@" corpus
