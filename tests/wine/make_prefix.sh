#!/bin/bash
# tests/wine/make_prefix.sh -- prepares the Wine prefix and the Slovak and Western locales that every Wine test copies
#
# Usage: make_prefix.sh FOLDER [WINE64]. WINE64 is Wine's 64-bit loader (default: wine64 on the
# PATH, else Debian's /usr/lib/wine/wine64; Debian's wine script would take the 32-bit one
# whenever wine32:i386 is installed too, which cannot run a 64-bit prefix). Makes FOLDER/prefix (booted, no window
# manager expected) and FOLDER/locale/sk_SK.UTF-8 and en_US.UTF-8 (Wine takes
# its ANSI code page, Windows-1250 and Windows-1252 here, from the locale it runs in).
set -euo pipefail
folder=$1
wine64=${2:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

rm -rf "$folder"
mkdir -p "$folder/locale"

# The locale data goes under the build folder, so no root rights are needed.
for locale in sk_SK en_US; do
    if ! localedef -i $locale -f UTF-8 "$folder/locale/$locale.UTF-8" || [ ! -e "$folder/locale/$locale.UTF-8/LC_CTYPE" ]; then
        echo "make_prefix.sh: cannot make the $locale.UTF-8 locale (is the Debian package 'locales' installed?)" >&2
        exit 1
    fi
done

export WINEPREFIX=$folder/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINELOADER=$wine64
# Booting needs no screen; without one Wine opens no progress window.
unset DISPLAY WAYLAND_DISPLAY

"$wine64" wineboot -i
wineserver -w

# With no window manager Wine waits 2 s each time a window is hidden unless
# it manages its windows itself.
"$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
wineserver -w

grep -q '"Managed"="N"' "$WINEPREFIX/user.reg"
echo "make_prefix.sh: prefix ready in $WINEPREFIX"
