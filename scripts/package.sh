#!/usr/bin/env bash
# scripts/package.sh -- makes both packages from a clone: build/velkarin_VERSION_amd64.deb and
# build-mingw/velkarin-VERSION-win64.zip.
# Usage: scripts/package.sh. Installs what is missing of the [demo] and [package] sections of
# scripts/packages.txt first (apt-get, as root or with sudo), then builds the Debian package in
# build/ and the Windows zip in build-mingw/ (the mingw preset) and prints their paths.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/install-packages.sh" package

cd "$root"
cmake --preset program
cmake --build --preset program -j"$jobs" --target package
cmake --preset mingw
cmake --build --preset mingw -j"$jobs" --target package

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"
deb="build/velkarin_${version}_amd64.deb"
zip="build-mingw/velkarin-${version}-win64.zip"
for made in "$deb" "$zip"; do
    [[ -f "$made" ]] || { echo "package.sh: $made was not made" >&2; exit 1; }
done
echo "Debian package: $root/$deb"
echo "Windows zip:    $root/$zip"
