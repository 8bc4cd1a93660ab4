// platform/scripted/display.cpp -- the scripted display-mode change, whose result a test chooses
#include "platform/scripted/scripted_state.h"

LONG scriptedDisplayChangeResult = DISP_CHANGE_SUCCESSFUL;

namespace {

// The sizes the scripted display offers, at any depth.
struct DisplaySize {
    DWORD width;
    DWORD height;
};
const DisplaySize listedSizes[] = {{640, 480}, {800, 600}, {1024, 768}};

bool Listed(const DEVMODEA* mode) {
    for (const DisplaySize& size : listedSizes)
        if (mode->dmPelsWidth == size.width && mode->dmPelsHeight == size.height) return true;
    return false;
}

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    if (!mode) {
        ScriptedNote("ChangeDisplaySettingsA null");
        return DISP_CHANGE_SUCCESSFUL;
    }
    LONG result = ScriptedCallFails("ChangeDisplaySettingsA") ? DISP_CHANGE_FAILED : scriptedDisplayChangeResult;
    // As on Win32, a size the display does not list is refused.
    if (result == DISP_CHANGE_SUCCESSFUL && !Listed(mode)) result = DISP_CHANGE_BADMODE;
    ScriptedNote("ChangeDisplaySettingsA " + std::to_string(mode->dmPelsWidth) + "x" +
                 std::to_string(mode->dmPelsHeight) + "x" + std::to_string(mode->dmBitsPerPel) +
                 " flags=" + std::to_string(flags) + " -> " + std::to_string(result));
    return result;
}

void ScriptedResetDisplay(void) { scriptedDisplayChangeResult = DISP_CHANGE_SUCCESSFUL; }
