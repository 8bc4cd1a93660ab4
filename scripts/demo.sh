#!/usr/bin/env bash
# scripts/demo.sh -- installs what building and running Velkarin needs, builds it and runs it.
# With a display it runs as usual. With none it says so, runs for a few seconds in a
# virtual display (Xvfb), answers the start question and saves screenshots.
# Usage: scripts/demo.sh [build directory, default build]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
demoSeconds=4

# Only the [demo] packages: the tests' (GoogleTest, Wine, MinGW, clang, ...) come with scripts/test.sh.
"$root/scripts/install-packages.sh" demo
cmake -S "$root" --preset program -B "$build"
cmake --build "$build" -j"$(nproc)" --target velkarin

# The program reads data/ relative to where it runs.
cd "$root"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$build/velkarin"
fi

echo "No display found: running Velkarin for ${demoSeconds} seconds in a virtual display (Xvfb)."

source "$root/scripts/x_session.sh"
beginScratchSession
startXvfb 800x600

"$build/velkarin" >"$sessionDir/velkarin.log" 2>&1 &
programPid=$!

# Start question: No (N, as on Windows), so it opens its 800 x 600 window.
failed() { echo "$1" >&2; cat "$sessionDir/velkarin.log" >&2; exit 1; }
answerStartQuestionNo "$programPid" || failed "The start question did not appear."
window="$(waitForWindow "Velkarin" "$programPid")" || failed "The Velkarin window did not appear."
read -r windowId _ <<<"$window"
# The pointer at the window's middle is where the program keeps it, so the view does not turn.
xdotool mousemove 400 300

sleep "$demoSeconds"
import -window root "$build/velkarin-demo.png"
xdotool windowfocus "$windowId" keydown h
sleep 0.5
import -window root "$build/velkarin-demo-help.png"
xdotool keyup h
quitWithEscape "$programPid" "$windowId" && status=0 || status=$?
programPid=""
echo "Velkarin ended with exit code $status."
echo "Screenshots: $build/velkarin-demo.png (the scene) and $build/velkarin-demo-help.png (H held: help)"
