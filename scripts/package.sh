#!/usr/bin/env bash
# scripts/package.sh -- makes every package from a clone: build/velkarin_VERSION_amd64.deb,
# build-arm64/velkarin_VERSION_arm64.deb, and build-mingw/velkarin-VERSION-win64.zip with the
# Windows installer build-mingw/velkarin-VERSION-win64.exe.
# Usage: scripts/package.sh. Installs what is missing of the [demo] and [package] sections of
# scripts/packages.txt first (apt-get, as root or with sudo; the arm64 libraries through multiarch),
# then builds the Debian packages in build/ and build-arm64/ (the arm64 preset) and the Windows zip
# and installer in build-mingw/ (the mingw preset) and prints their paths.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/install-packages.sh" package

cd "$root"
cmake --preset program
cmake --build --preset program -j"$jobs" --target package
cmake --preset arm64
cmake --build --preset arm64 -j"$jobs" --target package
cmake --preset mingw
cmake --build --preset mingw -j"$jobs" --target package

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"
deb="build/velkarin_${version}_amd64.deb"
armDeb="build-arm64/velkarin_${version}_arm64.deb"
zip="build-mingw/velkarin-${version}-win64.zip"
installer="build-mingw/velkarin-${version}-win64.exe"
for made in "$deb" "$armDeb" "$zip" "$installer"; do
    [[ -f "$made" ]] || { echo "package.sh: $made was not made" >&2; exit 1; }
done
echo "Debian package (amd64): $root/$deb"
echo "Debian package (arm64): $root/$armDeb"
echo "Windows zip:            $root/$zip"
echo "Windows installer:      $root/$installer"
