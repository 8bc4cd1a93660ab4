#!/usr/bin/env bash
# scripts/desktops.sh -- runs the program through its main paths under every window manager Debian 12
# packages that a user might have, and prints a table: a row per manager, a column per check.
# The run (tests/e2e/desktop_smoke.cpp) answers the start question with N, checks the scene, a 40 px
# mouse nudge turning the view once, F1 to fullscreen and the fullscreen picture filling the 800 x 600
# mode from the screen's corner, F1 back to a framed window, and Escape ending the program with 0;
# each on a private 1024 x 768 Xvfb. A failed check's reason follows the table.
# Usage: scripts/desktops.sh [build directory, default build] [manager...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true
managers=("$@")
if ((${#managers[@]} == 0)); then
    managers=(none openbox icewm fluxbox xfwm4 metacity fvwm twm i3 awesome matchbox)
fi
checks=(question scene turn f1-fullscreen fill f1-framed escape)
# One run's limit: a manager that holds the server or never answers must not stop the table.
runSeconds=120

cmake -S "$root" --preset default -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target desktop_smoke velkarin >/dev/null

logDir="$(mktemp -d /tmp/velkarin-desktops-XXXXXX)"
trap 'rm -rf "$logDir"' EXIT

printf '%-10s' manager
printf ' %-13s' "${checks[@]}"
printf ' %s\n' 'answered (s)'
failures=0
for manager in "${managers[@]}"; do
    log="$logDir/$manager.log"
    (cd "$root" && VELKARIN_DESKTOP="$manager" timeout "$runSeconds" "$build/tests/e2e/desktop_smoke" \
        >"$log" 2>&1) || true
    printf '%-10s' "$manager"
    for check in "${checks[@]}"; do
        result="$(awk -v c="$check" '$1 == "check" && $2 == c { print $3; exit }' "$log")"
        [[ "$result" == ok ]] || failures=$((failures + 1))
        printf ' %-13s' "${result:--}"
    done
    seconds="$(awk '$1 == "measure" && $2 == "question-answered-seconds" { print $3 }' "$log")"
    printf ' %s\n' "${seconds:--}"
done
for manager in "${managers[@]}"; do
    grep -h '^check .* FAIL' "$logDir/$manager.log" | sed "s/^check /$manager: /" || true
done
echo "$failures checks failed or not reached"
