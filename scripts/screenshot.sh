#!/usr/bin/env bash
# scripts/screenshot.sh -- makes docs/screenshot.png, the README's picture, from the real program.
# Builds Velkarin, runs it from the repository root on a private 800 x 600 X server, answers the
# start question with No, lets it draw for a few seconds and saves its window as a PNG.
# Usage: scripts/screenshot.sh [build directory, default build]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
source "$root/scripts/x_session.sh"
# The frame-rate counter settles after its first second.
settleSeconds=3

cmake -S "$root" --preset program -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target velkarin

beginScratchSession

startXvfb 800x600
# The program reads data/ relative to where it runs.
(cd "$root" && exec "$build/velkarin" </dev/null >"$sessionDir/velkarin.log" 2>&1) &
programPid=$!
answerStartQuestionNo "$programPid" || { cat "$sessionDir/velkarin.log" >&2; exit 1; }
window="$(waitForScene "$programPid")" || { cat "$sessionDir/velkarin.log" >&2; exit 1; }
read -r _ x y w h <<<"$window"
# The pointer where the program keeps it, so the view does not turn.
xdotool mousemove $((x + w / 2)) $((y + h / 2))
sleep "$settleSeconds"
mkdir -p "$root/docs"
import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$root/docs/screenshot.png"
read -r windowId _ <<<"$window"
quitWithEscape "$programPid" "$windowId" || true
programPid=""
echo "Saved $root/docs/screenshot.png (${w} x ${h})"
