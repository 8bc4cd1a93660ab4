#!/usr/bin/env python3
"""scripts/serve_page.py -- serves the page's own files from a build folder on 127.0.0.1, gzip-compressed where the browser accepts it.

Usage: scripts/serve_page.py FOLDER [PORT]. Without a port (or with 0) a free one is taken. It
prints the address to open and serves until Ctrl+C. Only the page's files are served (the rest
of the build folder is not); / leads to the page.
"""
import gzip
import http.server
import os
import sys
import threading

# The page's files and their types; every other name is not found.
PAGE_FILES = {
    "velkarin.html": "text/html; charset=utf-8",
    "velkarin.js": "text/javascript",
    "velkarin-standalone.js": "text/javascript",
    "velkarin.wasm": "application/wasm",
    "velkarin.data": "application/octet-stream",
    "velkarin.webmanifest": "application/manifest+json",
    "service_worker.js": "text/javascript",
    "velkarin-256.png": "image/png",
}
PAGE = "velkarin.html"
# A PNG is compressed already.
UNCOMPRESSED = {"velkarin-256.png"}


def accepts_gzip(header):
    """Whether an Accept-Encoding header accepts gzip (by name or by *), with a weight above 0."""
    for part in (header or "").split(","):
        fields = [field.strip() for field in part.split(";")]
        if fields[0].lower() not in ("gzip", "*"):
            continue
        weight = 1.0
        for field in fields[1:]:
            name, _, value = field.partition("=")
            if name.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        if weight > 0:
            return True
    return False


class PageFiles:
    """The files as last read, with their compressed form, read again when a build changes them."""

    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.kept = {}

    def get(self, name):
        path = os.path.join(self.folder, name)
        try:
            stamp = os.stat(path)
        except OSError:
            return None
        key = (stamp.st_mtime_ns, stamp.st_size)
        with self.lock:
            kept = self.kept.get(name)
            if kept and kept[0] == key:
                return kept[1], kept[2]
        with open(path, "rb") as file:
            body = file.read()
        compressed = None if name in UNCOMPRESSED else gzip.compress(body, compresslevel=9, mtime=0)
        with self.lock:
            self.kept[name] = (key, body, compressed)
        return body, compressed


class PageHandler(http.server.BaseHTTPRequestHandler):
    files = None

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path == "/":
            self.send_response(302)
            self.send_header("Location", "/" + PAGE)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        name = path[1:]
        found = self.files.get(name) if name in PAGE_FILES else None
        if found is None:
            body = b"Not found: this server serves Velkarin's page only.\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if send_body:
                self.wfile.write(body)
            return
        body, compressed = found
        self.send_response(200)
        self.send_header("Content-Type", PAGE_FILES[name])
        # A new build is seen at the next load: the browser asks every time.
        self.send_header("Cache-Control", "no-cache")
        if compressed is not None:
            self.send_header("Vary", "Accept-Encoding")
            if accepts_gzip(self.headers.get("Accept-Encoding")):
                self.send_header("Content-Encoding", "gzip")
                body = compressed
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        # Only what went wrong is worth a line.
        if len(args) > 1 and str(args[1]).startswith(("4", "5")):
            super().log_message(format, *args)


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and not sys.argv[2].isdigit()):
        print(f"usage: {sys.argv[0]} FOLDER [PORT]", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    if not os.path.isfile(os.path.join(folder, PAGE)):
        print(f"{folder} holds no {PAGE}: build the page first (scripts/web.sh)", file=sys.stderr)
        return 1
    PageHandler.files = PageFiles(folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), PageHandler) as server:
        print(f"Velkarin is served at http://127.0.0.1:{server.server_address[1]}/{PAGE} (Ctrl+C ends)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
