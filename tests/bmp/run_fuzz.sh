#!/bin/sh
# tests/bmp/run_fuzz.sh -- builds the BMP loader's libFuzzer target with clang and runs it for a bounded time
#
# Usage: run_fuzz.sh SECONDS [WORK_DIRECTORY] [extra libFuzzer options...]
# The seed corpus tests/bmp/corpus is copied into WORK_DIRECTORY/corpus and
# grows there; the committed seeds stay as they are. A crashing input is left
# in WORK_DIRECTORY as crash-* (copy it into tests/bmp/regressions with an
# .expect file once it is fixed). Exits non-zero when the fuzzer finds a fault.
set -eu

seconds=${1:?usage: run_fuzz.sh SECONDS [WORK_DIRECTORY] [libFuzzer options]}
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ $# -gt 0 ]; then work=$1; shift; else work=$(mktemp -d "${TMPDIR:-/tmp}/velkarin-bmp-fuzz.XXXXXX"); fi
mkdir -p "$work/corpus"
clangxx=${CLANGXX:-clang++}

# Pictures are bounded at 4 MiB of pixels here rather than 256 MiB: the
# bound is checked the same way, and the search is not slowed by clearing
# huge run-length pictures.
"$clangxx" -std=c++17 -g -O1 -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DVELKARIN_BMP_FUZZ_MAX_PIXEL_BLOCK_BYTES="(4u << 20)" \
    -I "$root" \
    "$root/platform/bmp_loader.cpp" "$here/fuzz_bmp.cpp" "$here/fuzz_platform_stub.cpp" \
    -o "$work/bmp_fuzz"

cp "$here"/corpus/*.bmp "$work/corpus/"
cd "$work"
./bmp_fuzz -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$@" corpus
