#!/usr/bin/env bash
# scripts/demo.sh -- installs what is missing, builds Velkarin and runs it.
# With a display it runs as usual. With none it says so, runs for a few seconds in a
# virtual display (Xvfb), answers the start question and saves screenshots.
# Usage: scripts/demo.sh [build directory, default build]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
demoSeconds=4

"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build"
cmake --build "$build" -j"$(nproc)" --target velkarin

# The program reads data/ relative to where it runs.
cd "$root"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$build/velkarin"
fi

echo "No display found: running Velkarin for ${demoSeconds} seconds in a virtual display (Xvfb)."

workDir="$(mktemp -d)"
xvfbPid=""
programPid=""
cleanUp() {
    [[ -n "$programPid" ]] && kill "$programPid" 2>/dev/null || true
    [[ -n "$xvfbPid" ]] && kill "$xvfbPid" 2>/dev/null || true
    rm -rf "$workDir"
}
trap cleanUp EXIT

# Xvfb picks a free display number itself and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$workDir/display" >/dev/null 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do [[ -s "$workDir/display" ]] && break; sleep 0.1; done
[[ -s "$workDir/display" ]] || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workDir/display")"

"$build/velkarin" >"$workDir/velkarin.log" 2>&1 &
programPid=$!

# Finds a viewable window by its exact title in the whole window tree (message
# boxes have UTF-8 titles that a search by name can miss); prints id x y w h.
findWindow() {
    xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '
        $2 == title || index($0, " " title " ") {
            for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { split($i, g, /[x+]/); print $1, g[3], g[4], g[1], g[2]; exit }
        }'
}
waitForWindow() {
    for _ in $(seq 200); do
        found="$(findWindow "$1")"
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        kill -0 "$programPid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Start question: No (N, as on Windows), so it opens its 800 x 600 window.
failed() { echo "$1" >&2; cat "$workDir/velkarin.log" >&2; exit 1; }
box="$(waitForWindow "Start FullScreen?")" || failed "The start question did not appear."
read -r _ x y w h <<<"$box"
xdotool mousemove $((x + w / 2)) $((y + h / 4)) key n
waitForWindow "Velkarin" >/dev/null || failed "The Velkarin window did not appear."
# The pointer at the window's middle is where the program keeps it, so the view does not turn.
xdotool mousemove 400 300

sleep "$demoSeconds"
import -window root "$build/velkarin-demo.png"
xdotool keydown h
sleep 0.5
import -window root "$build/velkarin-demo-help.png"
xdotool keyup h
xdotool key Escape
wait "$programPid" && status=0 || status=$?
programPid=""
echo "Velkarin ended with exit code $status."
echo "Screenshots: $build/velkarin-demo.png (the scene) and $build/velkarin-demo-help.png (H held: help)"
