// tests/web/reference_frame.cpp -- the program's first frame as Mesa draws it, written as a PPM picture
//
// Usage: reference_frame OUTPUT.ppm [help], from the repository root (the
// program reads data/). The start question is answered No; the first frame,
// with the camera at its start, no spin yet and no key held (with help: the
// first frame drawn with H held, the help screen over the same scene), is read
// back and the program ends with Escape. The page's tests compare it with the
// page's own frame.
#include "platform/scripted/scripted.h"
#include "tests/support/pixels.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool help = argc == 3 && std::strcmp(argv[2], "help") == 0;
    if (argc != 2 && !help) {
        std::fprintf(stderr, "usage: %s OUTPUT.ppm [help]\n", argv[0]);
        return 2;
    }
    const char* output = argv[1];
    bool saved = false;
    bool failed = false;
    // The frames presented before the one to read: with help, those before H went down.
    long framesBefore = help ? -1 : 0;
    scriptedAnswers = {IDNO};
    scriptedOnIdle = [&](long) {
        if (framesBefore < 0) {
            framesBefore = scriptedSwapCount;
            ScriptedKey('H', true);
            return;
        }
        if (saved || scriptedSwapCount <= framesBefore) return;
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
