# scripts/x_session.sh -- shell helpers for running Velkarin on a private X server: sourced, not run
#
# Needs Xvfb, xwininfo (x11-utils), xdotool and ImageMagick's import and convert.
# The caller either calls beginScratchSession, or sets sessionDir (a scratch
# folder) itself and calls endXSession when it is done (from its EXIT trap).

xvfbPid=""
programPid=""

# Makes a scratch sessionDir and sees that on exit the program in programPid
# and the X server end and the folder goes.
beginScratchSession() {
    sessionDir="$(mktemp -d)"
    trap endScratchSession EXIT
}

endScratchSession() {
    [[ -n "$programPid" ]] && kill "$programPid" 2>/dev/null || true
    endXSession
    rm -rf "$sessionDir"
}

# Starts an X server of its own of widthxheight pixels, 24 bits, and points DISPLAY at it.
# Xvfb picks a free display number itself and writes it once it accepts clients.
startXvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$sessionDir/display" >/dev/null 2>&1 &
    xvfbPid=$!
    for _ in $(seq 100); do [[ -s "$sessionDir/display" ]] && break; sleep 0.1; done
    [[ -s "$sessionDir/display" ]] || { echo "Xvfb did not start." >&2; return 1; }
    export DISPLAY=":$(head -n1 "$sessionDir/display")"
}

endXSession() {
    [[ -n "$xvfbPid" ]] && kill "$xvfbPid" 2>/dev/null || true
    xvfbPid=""
}

# Finds a viewable window by its exact title in the whole window tree (message
# boxes have UTF-8 titles that a search by name can miss); prints id x y w h.
# A window is named before it is mapped, and keys sent to it then are lost.
findWindow() {
    local found id
    found="$(xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '
        $2 == title || index($0, " " title " ") {
            for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { split($i, g, /[x+]/); print $1, g[3], g[4], g[1], g[2]; exit }
        }')"
    [[ -n "$found" ]] || return 0
    read -r id _ <<<"$found"
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$found"
    return 0
}

# How long a wait on the program gives up after, in seconds, while the program lives: only a
# guard against a hung program, far beyond what the slowest run here (one core, arm64 emulated)
# takes. Each wait ends as soon as what it waits for is there, or the program has ended.
programPatience="${VELKARIN_TEST_PATIENCE:-300}"

# Waits for the window titled $1 while the process $2 lives; prints id x y w h.
# When it fails, says on stderr whether the program ended, and which windows there are.
waitForWindow() {
    local found deadline=$((SECONDS + programPatience))
    while ((SECONDS < deadline)); do
        found="$(findWindow "$1")"
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        kill -0 "$2" 2>/dev/null || { echo "The program ended before its window \"$1\" appeared." >&2; return 1; }
        sleep 0.1
    done
    echo "No window \"$1\" after ${programPatience} s; the windows are: $(windowTitles)" >&2
    return 1
}

# The titles of the named windows on the screen, comma separated.
windowTitles() {
    xwininfo -root -tree 2>/dev/null | sed -n 's/^ *0x[0-9a-f]* "\(.*\)": .*/\1/p' | sort -u | paste -sd, -
}

# Answers the start question of the process $1 with No, as a Windows user
# does: N, once the box has the keyboard focus.
answerStartQuestionNo() {
    local box id
    box="$(waitForWindow "Start FullScreen?" "$1")" || return 1
    read -r id _ <<<"$box"
    focusWindow "$id" "$1" || return 1
    xdotool key n
}

# Gives the window $1 of the process $2 the keyboard focus, as a click would, and waits
# until the server has given it.
focusWindow() {
    local deadline=$((SECONDS + programPatience))
    while ((SECONDS < deadline)); do
        xdotool windowfocus "$1" 2>/dev/null || true
        (($(xdotool getwindowfocus 2>/dev/null || echo 0) == $1)) && return 0
        kill -0 "$2" 2>/dev/null || { echo "The program ended before its window took the focus." >&2; return 1; }
        sleep 0.1
    done
    echo "The window $1 did not take the focus in ${programPatience} s." >&2
    return 1
}

# Quits the program $1 with Escape in its window $2 as a user does, holding the key until the
# program has ended (a slow frame would miss a short press); its exit code, or 124 (after
# killing it) when it did not end within programPatience seconds.
quitWithEscape() {
    local status=0
    focusWindow "$2" "$1" || return 1
    xdotool keydown Escape
    waitForExit "$1" "$programPatience" || status=$?
    xdotool keyup Escape
    return $status
}

# The mean colour "r g b" (0..255) of the rectangle x y w h of the picture file $1.
meanColour() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -resize '1x1!' -depth 8 -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}

# True when the colour "r g b" in $1 lies within $3 of "r g b" in $2 in every channel.
colourNear() {
    local a b
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    for c in 0 1 2; do
        (( ${a[c]} - ${b[c]} <= $3 && ${b[c]} - ${a[c]} <= $3 )) || return 1
    done
}

# Waits until the window titled "Velkarin" of the process $1 shows
# the scene: fog grey in both lower corners and the crates' warm wood, which
# only drawing with the cube surface picture gives. The corners are looked at
# cornerInset pixels inside the window, past a frame Wine draws itself. The last
# screenshot is left in $sessionDir/scene.png; prints the window's id x y w h.
cornerInset=16
waitForScene() {
    local window id x y w h corner1 corner2 wood
    window="$(waitForWindow "Velkarin" "$1")" || return 1
    read -r id x y w h <<<"$window"
    local deadline=$((SECONDS + programPatience))
    while ((SECONDS < deadline)); do
        import -window root "$sessionDir/scene.png" 2>/dev/null || true
        if [[ -s "$sessionDir/scene.png" ]]; then
            corner1="$(meanColour "$sessionDir/scene.png" $((x + cornerInset)) $((y + h - cornerInset - 10)) 10 10)"
            corner2="$(meanColour "$sessionDir/scene.png" $((x + w - cornerInset - 10)) $((y + h - cornerInset - 10)) 10 10)"
            wood="$(woodInWindow "$sessionDir/scene.png" "$x" "$y" "$w" "$h")"
            if colourNear "$corner1" "128 128 128" 8 && colourNear "$corner2" "128 128 128" 8 && [[ "$wood" == yes ]]; then
                echo "$window"
                return 0
            fi
        fi
        kill -0 "$1" 2>/dev/null || { echo "The program ended before its scene appeared." >&2; return 1; }
        sleep 0.5
    done
    echo "No scene after ${programPatience} s in the Velkarin window: lower corners $corner1 / $corner2, wood coloured: $wood" >&2
    return 1
}

# "yes" when at least 5 % of the window x y w h in the picture $1 is wood
# coloured: red above blue, as the fogged crates are, and neither the grey fog
# nor the white text nor an error box ever is.
woodInWindow() {
    local share
    share="$(convert "$1" -crop "$4x$5+$2+$3" +repage -fx 'r - b > 0.05 ? 1 : 0' -format '%[fx:mean]' info:)"
    awk -v share="$share" 'BEGIN { print (share > 0.05 ? "yes" : "no") }'
}

# Waits up to $2 seconds for the child process $1 to end; its exit code, or
# 124 (after killing it) when it did not end in time.
waitForExit() {
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
        return 124
    fi
    wait "$1"
}
