#!/usr/bin/env bash
# scripts/test_sanitized.sh -- builds Velkarin and its tests with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, runs every test under them, then fuzzes the BMP loader for a bounded time.
# Usage: scripts/test_sanitized.sh [fuzzing seconds, default 60]. The build folder is build-asan/ (the
# preset "sanitize").
# Exits nonzero when any test fails, a sanitizer reports anything or the fuzzer finds a fault.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
fuzz_seconds="${1:-60}"
jobs="$(nproc)"

"$root/scripts/install-packages.sh"

cd "$root"
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"

# Every process the tests start inherits these, the program under test and
# its helpers included. Libraries stay loaded until the leak check, so that
# a report can name the library a leak came from; the preloaded library then
# comes before the sanitizer runtime, which is allowed to start behind it.
# Any report ends the process with a failure.
export LD_PRELOAD="$build/tests/reliability/libkeep_libraries_loaded.so"
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa writes its shader cache from a thread of its own that can still be at
# work when a process ends, where LeakSanitizer's tracer (below) crashed on it
# most often. The cache is the driver's and only saves compile time.
export MESA_SHADER_CACHE_DISABLE=true

# The short fuzzing run of the plain suite is replaced by the longer one below
# (the preset leaves it out).
# LeakSanitizer's tracer, which stops every thread of a process at its end for
# the leak check, now and then crashes itself on the threads of the libraries
# below the program (GLib, Mesa) on a loaded machine: "Tracer caught signal
# 11", then "LeakSanitizer has encountered a fatal error", and no check was
# made. Tests whose only failure is that run again, three times at most (the
# same test's tracer has crashed twice in a row on two busy cores); any other
# failure, and any report of a sanitizer, fails at once.
log="$build/sanitized-tests.log"
onlyTracerCrashes() {
    local failed tracerCrashes
    failed="$(grep -c -E '^[[:space:]]+[0-9]+ - .*\((Failed|SEGFAULT|Subprocess aborted|Timeout|Not Run)\)' "$log" || true)"
    tracerCrashes="$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)"
    ! grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:' "$log" &&
        [[ "$failed" -gt 0 && "$tracerCrashes" -ge "$failed" ]]
}
if ! ctest --preset sanitize -j"$jobs" 2>&1 | tee "$log"; then
    passed=""
    for attempt in 1 2 3; do
        onlyTracerCrashes || exit 1
        echo "Tests failed only by a crash of LeakSanitizer's tracer; running them again ($attempt of 3)."
        if ctest --preset sanitize --rerun-failed 2>&1 | tee "$log"; then
            passed=yes
            break
        fi
    done
    [[ -n "$passed" ]] || exit 1
fi

# The fuzzer carries its own sanitizers; the preloaded library is not for it.
unset LD_PRELOAD
# The build made the fuzz target with clang (tests/bmp/fuzz/).
fuzz_target="$build/tests/bmp/fuzz-build/bmp_fuzz"
fuzz_work="$build/bmp_fuzz"
rm -rf "$fuzz_work"
"$root/tests/bmp/run_fuzz.sh" "$fuzz_target" "$fuzz_seconds" "$fuzz_work"
# Every file that once crashed or misbehaved goes through the fuzz target's own checks too.
"$fuzz_target" "$root"/tests/bmp/regressions/*.bmp
