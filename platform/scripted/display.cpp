// platform/scripted/display.cpp -- the scripted display-mode change, whose result a test chooses
#include "platform/scripted/scripted_state.h"

LONG scriptedDisplayChangeResult = DISP_CHANGE_SUCCESSFUL;

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    if (!mode) {
        ScriptedNote("ChangeDisplaySettingsA null");
        return DISP_CHANGE_SUCCESSFUL;
    }
    LONG result = ScriptedCallFails("ChangeDisplaySettingsA") ? DISP_CHANGE_FAILED : scriptedDisplayChangeResult;
    ScriptedNote("ChangeDisplaySettingsA " + std::to_string(mode->dmPelsWidth) + "x" +
                 std::to_string(mode->dmPelsHeight) + "x" + std::to_string(mode->dmBitsPerPel) +
                 " flags=" + std::to_string(flags) + " -> " + std::to_string(result));
    return result;
}
