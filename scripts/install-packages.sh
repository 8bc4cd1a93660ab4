#!/usr/bin/env bash
# scripts/install-packages.sh -- installs the Debian packages of scripts/packages.txt that are missing.
# Usage: install-packages.sh [demo|package|all]: demo installs the [demo] section only (building,
# running and packaging the program for Debian), package the [demo] and [package] sections (both
# packages, scripts/package.sh), all (the default) every section.
# Recommended packages come too, as on the machines the tests were made on.
# Runs apt-get as root, or through sudo; does nothing (and needs no network) when all are present.
# Under CI (CI=true) the package lists are always refreshed first.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
which="${1:-all}"
case "$which" in
    demo | package | all) ;;
    *) echo "usage: $0 [demo|package|all]" >&2; exit 2 ;;
esac
# Lines of the wanted sections, without comments and section headers.
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" |
    awk -v which="$which" '/^\[.*\]$/ { section = $0; next }
        NF && (which == "all" || section == "[demo]" || section == "[" which "]")')

missing=()
for package in "${wanted[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 && "${CI:-}" != "true" ]]; then
    echo "All needed packages are installed."
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this as root or install sudo, so that apt-get can install them." >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# A package named NAME:ARCH is another architecture's (multiarch): dpkg must know the
# architecture before apt's lists are read.
known="$(dpkg --print-architecture; dpkg --print-foreign-architectures)"
for architecture in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
    grep -qx "$architecture" <<<"$known" || "${as_root[@]}" dpkg --add-architecture "$architecture"
done
"${as_root[@]}" apt-get update
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get install -y "${missing[@]}" </dev/null
fi
