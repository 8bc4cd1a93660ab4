#!/usr/bin/env bash
# scripts/gl_stream.sh -- the GL calls of the scripted tests as normalised text, one file a test, for comparing two builds.
# Usage: scripts/gl_stream.sh BUILD OUT [PROGRAM:FILTER]...
#   BUILD           a build folder whose scripted test programs are built (any commit: the programs
#                   are found under BUILD/tests, and run from the source folder of BUILD's CMakeCache.txt)
#   OUT             a new folder; gets PROGRAM/TEST.gl for each test and calls.txt, one line a test:
#                   its GL and EGL call count and its exit status
#   PROGRAM:FILTER  a test program and a GoogleTest filter; each test it selects is traced in a process
#                   of its own, as ctest runs them (default: the whole program on the scripted platform,
#                   shell_test:WinMain.* reliability_scripted_test:*UnexpectedInput.*, and the renderer,
#                   render_test:*; reliability_scripted_test:Recreation.* adds 100 switches, 14 million
#                   calls and 500 MB; the soak's 100,000 frames are too many)
# Needs apitrace (Debian 12 package apitrace; not among scripts/packages.txt, as no test uses it).
# What varies between runs of one build is taken out: call numbers and thread ids are not dumped,
# EGL objects (displays, configs, contexts, surfaces) and function addresses become ptr1, ptr2, ...
# in the order they are made, the program's memory in GL calls ptr, blobs (pixels, the texts' list
# names) their size and SHA-256, and the process name goes. A dump holds no timings; the scripted
# clocks are the tests' own, so the frames are the same on every run.
# Compare: scripts/gl_stream.sh build-old /tmp/old && scripts/gl_stream.sh build /tmp/new && diff -r /tmp/old /tmp/new
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,19s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
out="$2"
shift 2
selections=("$@")
if [[ ${#selections[@]} -eq 0 ]]; then
    selections=(shell_test:'WinMain.*' reliability_scripted_test:'*UnexpectedInput.*' render_test:'*')
fi
command -v apitrace > /dev/null || { echo "gl_stream.sh: apitrace is not installed (apt-get install apitrace)" >&2; exit 2; }
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
[[ -d "$source_dir" ]] || { echo "gl_stream.sh: $build names no source folder in its CMakeCache.txt" >&2; exit 2; }
mkdir "$out"
out="$(cd "$out" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# An EGL object is named when a call returns it or first shows it (ptr1,
# ptr2, ...), and a new one gets a new name even where the heap gives it a
# freed one's address, so that one context made current twice still reads as
# one context. Pointers in GL calls are the program's memory, whose contents
# the calls that read it record as blobs: they read ptr. Blobs become their
# size and digest.
normalise() {
    perl -MDigest::SHA -ne '
        next if m{^// process\.name = };
        s{blob\("(blob_call\d+\.bin)"\)}{
            my $digest = Digest::SHA->new(256)->addfile("$1")->hexdigest;
            "blob(" . (-s $1) . " sha256=" . substr($digest, 0, 16) . ")"
        }ge;
        if (/^egl/) {
            my ($call, $result) = /^(.*\)) = (.*)$/ ? ($1, $2) : ($_, undef);
            $call =~ s{\b0x[0-9a-f]+\b}{ $name{$&} //= "ptr" . ++$names }ge;
            if (defined $result) {
                $result =~ s{\b0x[0-9a-f]+\b}{ $name{$&} = "ptr" . ++$names }ge;
                $_ = "$call = $result\n";
            } else {
                $_ = $call;
            }
        } else {
            s{\b0x[0-9a-f]+\b}{ptr}g;
        }
        print;'
}

for selection in "${selections[@]}"; do
    program="${selection%%:*}"
    filter="${selection#*:}"
    binary="$(find "$build/tests" -name "$program" -type f -executable | head -n 1)"
    [[ -n "$binary" ]] || { echo "gl_stream.sh: no $program under $build/tests" >&2; exit 2; }
    mkdir -p "$out/$program"

    # GoogleTest lists a suite unindented and its tests indented under it,
    # a parameter's value after a '#'.
    tests="$("$binary" --gtest_list_tests --gtest_filter="$filter" | awk '
        /^[^ ]/ { suite = $1; next }
        /^  /   { print suite $1 }')"
    for test in $tests; do
        trace="$scratch/run.trace"
        rm -f "$trace"
        status=0
        (cd "$source_dir" && apitrace trace --api egl -o "$trace" "$binary" --gtest_filter="$test") \
            > "$scratch/run.log" 2>&1 || status=$?
        name="${test//\//_}"
        # A test whose program never loads EGL leaves no trace: no calls.
        rm -rf "$scratch/blobs" && mkdir "$scratch/blobs"
        : > "$out/$program/$name.gl"
        if [[ -e "$trace" ]]; then
            (cd "$scratch/blobs" && apitrace dump --verbose --color=never --call-nos=no --multiline=no --blobs "$trace" \
                | normalise) > "$out/$program/$name.gl"
        fi
        printf '%s/%s %d calls, exit %d\n' "$program" "$name" "$(wc -l < "$out/$program/$name.gl")" "$status" \
            | tee -a "$out/calls.txt"
    done
done
