// platform/scripted/display.cpp -- the scripted display-mode change, whose result a test chooses
#include "platform/scripted/scripted_state.h"

#include <cstdio>
#include <cstring>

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

// The fields of a request besides size, depth, dmSize and dmFields: a
// request that sets any of them (a refresh rate, display flags) says so.
std::string OtherFieldsOf(const DEVMODEA* mode) {
    DEVMODEA rest = *mode;
    rest.dmSize = 0;
    rest.dmFields = 0;
    rest.dmPelsWidth = 0;
    rest.dmPelsHeight = 0;
    rest.dmBitsPerPel = 0;
    std::string text;
    if (rest.dmDisplayFrequency) text += " frequency=" + std::to_string(rest.dmDisplayFrequency);
    if (rest.dmDisplayFlags) text += " displayFlags=" + std::to_string(rest.dmDisplayFlags);
    rest.dmDisplayFrequency = 0;
    rest.dmDisplayFlags = 0;
    const DEVMODEA cleared = {};
    if (memcmp(&rest, &cleared, sizeof rest) != 0) text += " other fields set";
    return text;
}

std::string Hex(unsigned long value) {
    char text[24];
    snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

}  // namespace

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    if (!mode) {
        ScriptedNote("ChangeDisplaySettingsA null flags=" + std::to_string(flags));
        return DISP_CHANGE_SUCCESSFUL;
    }
    LONG result = ScriptedCallFails("ChangeDisplaySettingsA") ? DISP_CHANGE_FAILED : scriptedDisplayChangeResult;
    // As on Win32, a size the display does not list is refused.
    if (result == DISP_CHANGE_SUCCESSFUL && !Listed(mode)) result = DISP_CHANGE_BADMODE;
    ScriptedNote("ChangeDisplaySettingsA " + std::to_string(mode->dmPelsWidth) + "x" +
                 std::to_string(mode->dmPelsHeight) + "x" + std::to_string(mode->dmBitsPerPel) +
                 " size=" + std::to_string(mode->dmSize) + " fields=" + Hex(mode->dmFields) + OtherFieldsOf(mode) +
                 " flags=" + std::to_string(flags) + " -> " + std::to_string(result));
    return result;
}

void ScriptedResetDisplay(void) { scriptedDisplayChangeResult = DISP_CHANGE_SUCCESSFUL; }
