#!/usr/bin/env python3
# tests/wine/read_shortcut.py -- prints the target and the working folder of a Windows shortcut (.lnk)
#
# Usage: read_shortcut.py FILE.lnk. Prints two lines: the target's local path (from the link's
# location record) and its working folder ("Start in"), empty when the link has none. Reads the
# shell link format as documented for Windows: a 76-byte header, an optional item list, the
# location record, then counted strings, of which the working folder is the third.
import struct
import sys

HAS_ITEM_LIST, HAS_LOCATION, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_FOLDER, IS_UNICODE = 0x1, 0x2, 0x4, 0x8, 0x10, 0x80
HEADER_SIZE = 76


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        sys.exit(f"{sys.argv[1]}: not a shortcut")
    flags = struct.unpack_from("<I", data, 20)[0]
    at = HEADER_SIZE
    if flags & HAS_ITEM_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LOCATION:
        size, header_size, location_flags, _, local_path_at = struct.unpack_from("<IIIII", data, at)
        if location_flags & 1:
            end = data.index(b"\0", at + local_path_at)
            target = data[at + local_path_at:end].decode("mbcs" if sys.platform == "win32" else "latin-1")
        at += size
    strings = []
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_FOLDER):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & IS_UNICODE else 1
            text = data[at + 2:at + 2 + count * width]
            strings.append(text.decode("utf-16-le" if width == 2 else "latin-1"))
            at += 2 + count * width
        else:
            strings.append("")
    print(target)
    print(strings[2])


main()
