#!/usr/bin/env bash
# scripts/web.sh -- builds the page (build-web/, with Debian's Emscripten) and serves it on 127.0.0.1.
# Usage: scripts/web.sh [port]. Without a port a free one is taken. It prints the address to open
# in a browser and serves until Ctrl+C (scripts/serve_page.py: the page's own files only, gzip-compressed
# where the browser accepts it). Only this machine can reach it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
port="${1:-0}"
if ! [[ "$port" =~ ^[0-9]+$ ]] || ((port > 65535)); then
    echo "usage: $0 [port]" >&2
    exit 2
fi
if ! command -v emcc >/dev/null 2>&1; then
    echo "The page is built with Debian's Emscripten: sudo apt-get install emscripten" >&2
    exit 1
fi

# Debian's Emscripten finds its JavaScript parser among Debian's node packages
# (the preset says so too; this covers a cmake run from elsewhere).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
cd "$root"
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"

exec python3 "$root/scripts/serve_page.py" "$root/build-web" "$port"
