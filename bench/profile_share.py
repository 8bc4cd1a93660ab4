#!/usr/bin/env python3
# bench/profile_share.py -- our code's share of the frames in a callgrind profile of velkarin_bench_program
#
# Usage: bench/profile_share.py CALLGRIND_FILE [FRAMES]
# Reads the profile of the measured frames (the dump the benchmark requests
# at the end of its measured period, of the loop's thread) and splits its
# instructions in three: our code (the functions of shell/, render/, motion/,
# overlay/ and platform/sdl/ themselves, with whatever SDL, X11 and C
# library code they call, except the present), the GL driver (every call from
# our code into libGL, libOpenGL, GLU, glapi or the Mesa driver, and the
# present through SDL_GL_SwapWindow; GL's dispatch stubs, made at run time,
# belong to no object file), and the rest (the benchmark's own counting). FRAMES divides the figures per frame.
import re
import sys
from collections import defaultdict

OUR_FOLDERS = ("/shell/", "/render/", "/motion/", "/overlay/", "/platform/sdl/")
GL_OBJECTS = ("libGL", "libOpenGL", "libGLU", "libglapi", "libGLX", "libGLdispatch", "_dri.so", "libgallium", "libLLVM")
PRESENT_FUNCTIONS = ("SDL_GL_SwapWindow", "__wrap_SDL_GL_SwapWindow")


def main():
    if len(sys.argv) < 2:
        print(__doc__ or "usage: profile_share.py CALLGRIND_FILE [FRAMES]")
        return 2
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    names = {"ob": {}, "fl": {}, "fn": {}}

    def name(kind, text):
        # Compressed names: "(id) name" defines, "(id)" refers.
        match = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not match:
            return text
        if match.group(2) is not None:
            names[kind][match.group(1)] = match.group(2)
        return names[kind].get(match.group(1), text)

    self_cost = defaultdict(int)   # (object, file, function) -> instructions
    call_cost = defaultdict(int)   # (caller, callee) -> inclusive instructions of the calls
    total = 0
    obj = fl = fn = None
    cob = cfl = cfn = None
    pending_call = False
    for raw in open(sys.argv[1], encoding="utf-8", errors="replace"):
        line = raw.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        key, _, value = line.partition("=")
        if key in ("ob", "fl", "fi", "fe", "fn", "cob", "cfl", "cfi", "cfn") and _:
            if key == "ob":
                obj = name("ob", value)
            elif key == "fl":
                fl = name("fl", value)
            elif key in ("fi", "fe"):
                name("fl", value)
            elif key == "fn":
                fn = name("fn", value)
                cob, cfl = obj, fl
            elif key == "cob":
                cob = name("ob", value)
            elif key in ("cfl", "cfi"):
                cfl = name("fl", value)
            elif key == "cfn":
                cfn = name("fn", value)
            continue
        if key == "calls":
            pending_call = True
            continue
        if key == "summary" or key == "totals":
            continue
        if re.match(r"^[+\-*]?\d|^\*", line):
            parts = line.split()
            cost = int(parts[1]) if len(parts) > 1 else 0
            if pending_call:
                call_cost[((obj, fl, fn), (cob, cfl, cfn))] += cost
                pending_call = False
                cob, cfl = obj, fl
            else:
                self_cost[(obj, fl, fn)] += cost
                total += cost

    def ours(function):
        return function[1] is not None and any(folder in function[1] for folder in OUR_FOLDERS)

    def gl(function):
        # GL's dispatch stubs are generated at run time, outside any object file.
        obj = function[0] or "???"
        return obj == "???" or any(part in obj for part in GL_OBJECTS) or function[2] in PRESENT_FUNCTIONS

    our_self = sum(cost for function, cost in self_cost.items() if ours(function))
    our_libraries = 0
    driver = 0
    library_calls = defaultdict(int)
    for (caller, callee), cost in call_cost.items():
        if not ours(caller) or ours(callee):
            continue
        if gl(callee) or callee[1] and "/bench/" in callee[1]:
            driver += cost
        else:
            our_libraries += cost
            library_calls[(caller[2], callee[2])] += cost
    our_total = our_self + our_libraries
    print(f"instructions of the loop's thread: {total:,} ({total // frames:,} per frame over {frames} frames)")
    print(f"our code: {our_total:,} = {100.0 * our_total / total:.2f}%  "
          f"(own {our_self:,}, SDL/X11/C library called by it {our_libraries:,})")
    print(f"GL driver and present, called by our code: {driver:,} = {100.0 * driver / total:.2f}%")
    print("our functions, own instructions per frame:")
    for function, cost in sorted(self_cost.items(), key=lambda item: -item[1]):
        if ours(function) and cost > 0:
            print(f"  {cost // frames:>9,}  {function[2]}")
    print("library calls made by our code, instructions per frame:")
    for (caller, callee), cost in sorted(library_calls.items(), key=lambda item: -item[1])[:12]:
        print(f"  {cost // frames:>9,}  {caller} -> {callee}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
