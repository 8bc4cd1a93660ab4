#!/usr/bin/env bash
# scripts/test_packages.sh -- tests what a user installs: the Debian package and the Windows zip.
# Usage: scripts/test_packages.sh [build directory, default build] (as root: it installs and removes
# the package with dpkg). The build directory is a configured Linux build; its Windows build in
# BUILD/mingw is used when it exists (the Linux test build makes it), else one is made in BUILD/mingw.
# The Debian package: lintian finds no errors; it pulls in SDL and libdecor's drawing plugin; dpkg -i installs
# it; its desktop entry and AppStream metainfo validate; the menu's command, started in a scratch
# folder on a private X server, asks the start question, opens its window with the program's icon and
# draws the scene from its pictures; dpkg -r leaves nothing of it. The zip: it holds what a Windows user needs, the .exe carries its icon,
# version record and manifest and imports only system DLLs, and run from the unzipped folder under
# Wine it draws the scene. The arm64 package (cross-built in build-arm64/, the arm64 preset): the
# amd64 package's files and dependencies, and installed through multiarch its program asks and draws
# the scene under qemu. The Windows installer: under Wine it installs silently into Program Files with a
# Start-menu shortcut that starts the program in its folder, and uninstalls silently leaving nothing.
# Exits nonzero at the first failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
source "$root/scripts/x_session.sh"

fail() { echo "test_packages: FAILED: $*" >&2; exit 1; }
pass() { echo "test_packages: ok: $*"; }

[[ $(id -u) -eq 0 ]] || fail "needs root, to install and remove the package with dpkg"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[[ -n "$version" ]] || fail "$build is not a configured build"
appId=org.example.velkarin
scratch="$(mktemp -d)"
sessionDir="$scratch"
programPid=""
installed=""
cleanUp() {
    [[ -n "$programPid" ]] && kill "$programPid" 2>/dev/null || true
    # A failed run does not leave the package on the machine.
    [[ -n "$installed" ]] && dpkg -r velkarin >/dev/null 2>&1 || true
    endXSession
    [[ -n "${WINEPREFIX:-}" ]] && wineserver -k 2>/dev/null || true
    [[ -n "${winePrefix:-}" ]] && rm -rf "$(dirname "$winePrefix")"
    rm -rf "$scratch"
}
trap cleanUp EXIT

# Ends the program $1 with Escape in its window $2, as a user quits, and
# expects exit code 0; $3 names it and $4 is its output, for the report.
quitProgram() {
    local status
    quitWithEscape "$1" "$2" && status=0 || status=$?
    programPid=""
    [[ $status -eq 0 ]] || fail "$3 ended with exit code $status after Escape; its output: $(cat "$4")"
}

# Removes the installed package with dpkg -r and fails unless every file and link it had is gone,
# with every folder only it had; $scratch/installed.txt lists what it installed.
removeAndCheck() {
    local statusAfter left path
    dpkg -r velkarin
    installed=""
    statusAfter="$(dpkg-query -W -f='${Status}' velkarin 2>/dev/null || true)"
    [[ -z "$statusAfter" || "$statusAfter" == *not-installed ]] || fail "dpkg still has velkarin: $statusAfter"
    left=()
    while read -r path; do
        [[ -e "$path" || -L "$path" ]] || continue
        [[ -d "$path" && ! -L "$path" && "$(basename "$path")" != velkarin ]] && continue
        left+=("$path")
    done <"$scratch/installed.txt"
    [[ ${#left[@]} -eq 0 ]] || fail "left after dpkg -r: ${left[*]}"
}

# The names of the packages a .deb depends on, one a line, without versions and alternatives.
dependedOn() {
    dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (|].*//' | sort -u
}

# --- The Debian package -------------------------------------------------------------------------
cmake --build "$build" --target package
deb="$build/velkarin_${version}_amd64.deb"
[[ -f "$deb" ]] || fail "no $deb"
pass "$(basename "$deb"), $(stat -c %s "$deb") bytes"

# lintian's warnings are printed; only errors fail.
lintian --fail-on error "$deb" || fail "lintian reports errors in $deb"
pass "lintian finds no errors"

# Two dependencies the computed ones cannot see: SDL, which the program loads at run time, and
# libdecor's drawing plugin, which gives the window its title bar and close button on a Wayland
# session and which the libraries the program links merely recommend.
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libsdl2-2.0-0 libdecor-0-plugin-1-cairo; do
    tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qx "$needed" ||
        fail "the package does not depend on $needed: $depends"
done
pass "depends on SDL and on libdecor's drawing plugin"

if [[ "$(dpkg-query -W -f='${Status}' velkarin 2>/dev/null || true)" == "install ok installed" ]]; then
    fail "velkarin is installed already: remove it first, so that the test sees only what it installs"
fi
installed=yes
dpkg -i "$deb"
dpkg-query -L velkarin | sort >"$scratch/installed.txt"
pass "installed, $(wc -l <"$scratch/installed.txt") paths"

desktopFile=/usr/share/applications/velkarin.desktop
desktop-file-validate "$desktopFile" || fail "desktop-file-validate: $desktopFile"
appstreamcli validate --pedantic --no-net "/usr/share/metainfo/$appId.metainfo.xml" || fail "appstreamcli validate"
pass "desktop entry and AppStream metainfo validate"
# The project has no web address: no field or text of the package gives a placeholder one
# (but the changelog's maintainer line, which Debian requires to hold a mail address).
[[ -z "$(dpkg-deb -f "$deb" Homepage)" ]] || fail "the package names a Homepage"
while read -r path; do
    [[ -f "$path" && "$path" != */changelog.gz ]] || continue
    if zgrep -qa 'example\.org' "$path"; then fail "$path holds a placeholder address"; fi
done <"$scratch/installed.txt"
pass "no placeholder address in the installed files"
# The launcher passes the options on, and they answer without a display.
[[ "$(cd "$scratch" && DISPLAY= velkarin --version)" == "Velkarin $version" ]] || fail "velkarin --version"
status=0
(cd "$scratch" && DISPLAY= velkarin --no-such-option 2>/dev/null) || status=$?
[[ $status -eq 2 ]] || fail "velkarin --no-such-option ended with $status, not 2"
pass "velkarin --version and an unknown option through the launcher"
for size in 16 32 48 64 128 256; do
    icon="/usr/share/icons/hicolor/${size}x${size}/apps/velkarin.png"
    [[ "$(identify -format '%w %h' "$icon")" == "$size $size" ]] || fail "$icon is not $size x $size"
done

# What the menu starts (the entry's command through PATH), from a folder with no data/ in it.
menuCommand="$(sed -n 's/^Exec=//p' "$desktopFile")"
[[ "$menuCommand" == velkarin ]] || fail "the menu runs '$menuCommand', not velkarin"
command -v velkarin >/dev/null || fail "velkarin is not on PATH"
startXvfb 1024x768
mkdir "$scratch/somewhere"
(cd "$scratch/somewhere" && exec "$menuCommand" </dev/null >"$scratch/linux.log" 2>&1) &
programPid=$!
answerStartQuestionNo "$programPid" || fail "no start question; output: $(cat "$scratch/linux.log")"
window="$(waitForScene "$programPid")" || { cp "$scratch/scene.png" "$build/package-linux-scene.png" 2>/dev/null || true; fail "installed velkarin shows no scene (screen: $build/package-linux-scene.png); output: $(cat "$scratch/linux.log")"; }
read -r windowId _ <<<"$window"
# Read whole first: grep -q stopping early would fail the pipe.
windowIcon="$(xprop -id "$windowId" _NET_WM_ICON)"
[[ "$windowIcon" == *"Icon (48 x 48)"* ]] || fail "the window carries no 48 x 48 _NET_WM_ICON: ${windowIcon:0:200}"
quitProgram "$programPid" "$windowId" "installed velkarin" "$scratch/linux.log"
endXSession
pass "the installed velkarin asks, opens its window with its icon and draws the scene"

removeAndCheck
pass "dpkg -r leaves nothing of it"

# --- The arm64 Debian package -------------------------------------------------------------------
# Cross-built for arm64 (the arm64 preset: Debian's cross compiler and the :arm64 libraries), with
# the same files and the same dependencies as the amd64 package, installed through multiarch and
# run under qemu's user-mode emulation: the question, No, the scene from its pictures, Escape.
armBuild="$root/build-arm64"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j"$(nproc)" --target package
armDeb="$armBuild/velkarin_${version}_arm64.deb"
[[ -f "$armDeb" ]] || fail "no $armDeb"
[[ "$(dpkg-deb -f "$armDeb" Architecture)" == arm64 ]] || fail "$armDeb is for $(dpkg-deb -f "$armDeb" Architecture)"
[[ "$(file -b "$armBuild/velkarin")" == *"ARM aarch64"* ]] || fail "the arm64 program is $(file -b "$armBuild/velkarin")"
[[ "$(dependedOn "$armDeb")" == "$(dependedOn "$deb")" ]] ||
    fail "the arm64 package depends on $(dependedOn "$armDeb" | tr '\n' ' '), amd64's on $(dependedOn "$deb" | tr '\n' ' ')"
lintian --fail-on error "$armDeb" || fail "lintian reports errors in $armDeb"
diff <(dpkg-deb -c "$deb" | awk '{print $NF}' | sort) <(dpkg-deb -c "$armDeb" | awk '{print $NF}' | sort) ||
    fail "the arm64 package holds other files than the amd64 one"
pass "$(basename "$armDeb"), $(stat -c %s "$armDeb") bytes: arm64, the amd64 package's files and dependencies"

installed=yes
dpkg -i "$armDeb"
dpkg-query -L velkarin | sort >"$scratch/installed.txt"
# The launcher cannot start a foreign program without the kernel's binfmt hook, which a build
# machine need not have: what it does (the program, in the folder of its pictures) is done here
# through qemu.
grep -q '^cd "$here/../share/velkarin"$' /usr/bin/velkarin || fail "the launcher no longer starts in share/velkarin"
# Emulation first, without a display: a machine whose kernel or sandbox lets qemu run no arm64
# program at all says so and goes on, which is not a fault of the package.
if emulated="$(cd /usr/share/velkarin && DISPLAY= qemu-aarch64-static /usr/lib/velkarin/velkarin --version 2>&1)"; then
    [[ "$emulated" == "Velkarin $version" ]] || fail "the arm64 program's --version under qemu printed: $emulated"
    startXvfb 1024x768
    (cd /usr/share/velkarin && exec qemu-aarch64-static /usr/lib/velkarin/velkarin </dev/null >"$scratch/arm64.log" 2>&1) &
    programPid=$!
    answerStartQuestionNo "$programPid" || fail "no start question from the arm64 program; output: $(cat "$scratch/arm64.log")"
    window="$(waitForScene "$programPid")" || {
        cp "$scratch/scene.png" "$build/package-arm64-scene.png" 2>/dev/null || true
        fail "the arm64 program shows no scene (screen: $build/package-arm64-scene.png); output: $(cat "$scratch/arm64.log")"
    }
    read -r windowId _ <<<"$window"
    quitProgram "$programPid" "$windowId" "the arm64 program" "$scratch/arm64.log"
    endXSession
    removeAndCheck
    pass "the arm64 package installs, asks, draws the scene under qemu and goes again with nothing left"
else
    removeAndCheck
    echo "test_packages: skipped: this machine runs no arm64 program under qemu-aarch64-static, so the arm64 package was installed and removed but not run: $emulated"
fi

# --- The Windows zip ----------------------------------------------------------------------------
windowsBuild="$build/mingw"
if [[ ! -f "$windowsBuild/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$windowsBuild" --preset mingw
fi
cmake --build "$windowsBuild" --target package
zip="$windowsBuild/velkarin-$version-win64.zip"
[[ -f "$zip" ]] || fail "no $zip"
pass "$(basename "$zip"), $(stat -c %s "$zip") bytes"

mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && unzip -q "$zip")
folder="$scratch/unzipped/velkarin-$version-win64"
for file in velkarin.exe data/font.bmp data/textura.bmp LICENSE README.txt; do
    [[ -f "$folder/$file" ]] || fail "the zip has no velkarin-$version-win64/$file"
done
exe="$folder/velkarin.exe"

# The resources, read back from the .exe: the icon with the sizes Windows shows,
# the version record with the one version, the manifest.
wrestool -x --type=14 "$exe" >"$scratch/icon.ico" || fail "no icon group in velkarin.exe"
iconSizes="$(icotool -l "$scratch/icon.ico")"
for size in 16 24 32 48 256; do
    [[ "$iconSizes" == *"--width=$size --height=$size "* ]] || fail "the .exe's icon has no $size x $size image"
done
wrestool -x --raw --type=16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr -d '\0' >"$scratch/version.txt" || fail "no version record"
for text in "ProductName" "Velkarin" "FileDescription" "FileVersion" "$version"; do
    grep -qa -- "$text" "$scratch/version.txt" || fail "the version record has no '$text'"
done
wrestool -x --raw --type=24 "$exe" >"$scratch/manifest.xml" || fail "no manifest"
grep -q 'Microsoft.Windows.Common-Controls' "$scratch/manifest.xml" || fail "the manifest asks for no common controls 6"
grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' "$scratch/manifest.xml" || fail "the manifest names no Windows 10/11"
if grep -qi 'dpiAware' "$scratch/manifest.xml"; then fail "the manifest changes the DPI behaviour"; fi
imports="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')"
for dll in $imports; do
    case "$dll" in
        opengl32.dll | glu32.dll | gdi32.dll | user32.dll | winmm.dll | kernel32.dll | msvcrt.dll) ;;
        *) fail "velkarin.exe imports $dll, which is not a system DLL" ;;
    esac
done
pass "velkarin.exe carries its icon, version $version and manifest, and imports $imports"

# Under Wine, from the unzipped folder: a prefix of its own and the Slovak
# locale (Wine takes its ANSI code page, Windows-1250, from it), and no window
# manager. The prefix is a copy of the one the Wine tests booted (the files
# linked, the registry, which Wine rewrites, copied); a build without them
# boots one as they do. The 64-bit program runs on Wine's 64-bit loader: Debian's
# wine script takes the 32-bit one whenever wine32:i386 is installed too.
wine64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineTemplate="$build/tests/wine/template"
if [[ ! -f "$wineTemplate/prefix/user.reg" ]]; then
    wineTemplate="$scratch/wine-template"
    "$root/tests/wine/make_prefix.sh" "$wineTemplate" "$wine64" >"$scratch/wineboot.log" 2>&1 ||
        fail "the Wine prefix: $(cat "$scratch/wineboot.log")"
fi
# Linked from the same file system as the template's.
winePrefix="$(mktemp -d "$build/package-wine.XXXXXX")/prefix"
cp -a --link "$wineTemplate/prefix" "$winePrefix"
for registry in system.reg user.reg userdef.reg; do
    rm "$winePrefix/$registry"
    cp "$wineTemplate/prefix/$registry" "$winePrefix/$registry"
done
export WINEPREFIX="$winePrefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINELOADER="$wine64"
startXvfb 1024x768
(cd "$folder" && exec env LOCPATH="$wineTemplate/locale" LC_ALL=sk_SK.UTF-8 "$wine64" velkarin.exe </dev/null >"$scratch/wine.log" 2>&1) &
programPid=$!
answerStartQuestionNo "$programPid" || fail "no start question under Wine; log: $(cat "$scratch/wine.log")"
window="$(waitForScene "$programPid")" || { cp "$scratch/scene.png" "$build/package-wine-scene.png" 2>/dev/null || true; fail "velkarin.exe shows no scene under Wine (screen: $build/package-wine-scene.png); output: $(cat "$scratch/wine.log")"; }
read -r windowId _ <<<"$window"
quitProgram "$programPid" "$windowId" "velkarin.exe under Wine" "$scratch/wine.log"
pass "velkarin.exe from the unzipped folder draws the scene under Wine"
# --- The Windows installer ----------------------------------------------------------------------
# Installed silently (/S) under Wine into Program Files, as a user's double-click and Next would;
# its Start-menu shortcut names the program and starts in its folder, and what that shortcut starts
# asks the question and draws the scene; the silent uninstall leaves no file, shortcut or key.
# NSIS's stub is a 32-bit program: Wine's 64-bit loader hands it to its 32-bit half (wine32).
installer="$windowsBuild/velkarin-$version-win64.exe"
[[ -f "$installer" ]] || fail "no $installer"
pass "$(basename "$installer"), $(stat -c %s "$installer") bytes"
endXSession
"$wine64" "$installer" /S </dev/null >"$scratch/install.log" 2>&1 || fail "the installer failed: $(cat "$scratch/install.log")"
wineserver -w
installFolder="$WINEPREFIX/drive_c/Program Files/Velkarin"
for file in velkarin.exe data/font.bmp data/textura.bmp LICENSE README.txt Uninstall.exe; do
    [[ -f "$installFolder/$file" ]] || fail "the installer put no Program Files\\Velkarin\\$file"
done
mapfile -t shortcuts < <(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Velkarin/Velkarin.lnk')
[[ ${#shortcuts[@]} -eq 1 ]] || fail "not one Start-menu shortcut Velkarin\\Velkarin.lnk: ${shortcuts[*]:-none}"
mapfile -t link < <(python3 "$root/tests/wine/read_shortcut.py" "${shortcuts[0]}")
[[ "${link[0],,}" == 'c:\program files\velkarin\velkarin.exe' ]] || fail "the shortcut starts '${link[0]}'"
[[ "${link[1],,}" == 'c:\program files\velkarin' ]] || fail "the shortcut starts in '${link[1]}', not the program's folder"
grep -q 'CurrentVersion\\\\Uninstall\\\\Velkarin\]' "$WINEPREFIX/system.reg" || fail "no entry in the installed programs"
pass "installed in Program Files\\Velkarin with a Start-menu shortcut (${link[0]}, in ${link[1]}) and an uninstall entry"

startXvfb 1024x768
(cd "$(winepath -u "${link[1]}")" && exec "$wine64" "$(winepath -u "${link[0]}")" </dev/null >"$scratch/installed-wine.log" 2>&1) &
programPid=$!
answerStartQuestionNo "$programPid" || fail "no start question from the shortcut's program; log: $(cat "$scratch/installed-wine.log")"
window="$(waitForScene "$programPid")" || { cp "$scratch/scene.png" "$build/package-installer-scene.png" 2>/dev/null || true; fail "the installed velkarin.exe shows no scene (screen: $build/package-installer-scene.png); output: $(cat "$scratch/installed-wine.log")"; }
read -r windowId _ <<<"$window"
quitProgram "$programPid" "$windowId" "the installed velkarin.exe" "$scratch/installed-wine.log"
endXSession
pass "what the shortcut starts asks the question and draws the scene"

"$wine64" "$installFolder/Uninstall.exe" /S </dev/null >"$scratch/uninstall.log" 2>&1 || fail "the uninstaller failed: $(cat "$scratch/uninstall.log")"
wineserver -w
[[ ! -e "$installFolder" ]] || fail "left after the uninstall: $(find "$installFolder" | head -n 5 | tr '\n' ' ')"
[[ ! -e "${shortcuts[0]}" && ! -e "$(dirname "${shortcuts[0]}")" ]] || fail "the Start-menu shortcut is left after the uninstall"
if grep -n 'Velkarin' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" >"$scratch/keys.txt"; then
    fail "registry keys left after the uninstall: $(head -n 5 "$scratch/keys.txt")"
fi
pass "the silent uninstall leaves no file, shortcut or registry key"
echo "test_packages: all passed"
