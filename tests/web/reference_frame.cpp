// tests/web/reference_frame.cpp -- the program's first frame as Mesa draws it, written as a PPM picture
//
// Usage: reference_frame OUTPUT.ppm, from the repository root (the program
// reads data/). The start question is answered No; the first frame, with the
// camera at its start, no spin yet and no key held, is read back and the
// program ends with Escape. The page's test compares it with the page's own
// first frame.
#include "platform/scripted/scripted.h"
#include "tests/support/pixels.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ppm\n", argv[0]);
        return 2;
    }
    const char* output = argv[1];
    bool saved = false;
    bool failed = false;
    scriptedAnswers = {IDNO};
    scriptedOnIdle = [&](long) {
        if (saved || scriptedSwapCount < 1) return;
        saved = true;
        failed = !SavePpm(ReadGLImage(scriptedClientWidth, scriptedClientHeight), output);
        ScriptedKey(VK_ESCAPE, true);
    };
    ScriptedRunWinMain();
    if (!saved || failed) {
        std::fprintf(stderr, "reference_frame: no frame was written to %s\n", output);
        return 1;
    }
    return 0;
}
