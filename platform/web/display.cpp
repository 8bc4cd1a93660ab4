// platform/web/display.cpp -- display-mode changes as the page's fullscreen: the canvas scaled to the screen
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

struct DisplayState {
    bool modeInForce;
};

DisplayState displayState;

}  // namespace

// Waits for the browser's answer to the fullscreen request: 1 granted, 0 refused.
EM_JS(int, WebRequestFullscreen, (),
      { return Asyncify.handleSleep(function(wakeUp) { VelkarinLayer.requestFullscreen(wakeUp); }); });

EM_JS(void, WebLeaveFullscreen, (), { VelkarinLayer.leaveFullscreen(); });

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    if (mode == nullptr) {
        // Back to the desktop: the page gives the screen back.
        displayState.modeInForce = false;
        WebLeaveFullscreen();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (flags != 0 && flags != CDS_FULLSCREEN) return DISP_CHANGE_BADFLAGS;
    // Any size is shown, scaled to the screen with its aspect kept; the
    // browser may still refuse the screen (no user action just before, or
    // fullscreen not allowed), which is the display driver failing the mode.
    if (!displayState.modeInForce && WebRequestFullscreen() == 0) return DISP_CHANGE_FAILED;
    displayState.modeInForce = true;
    return DISP_CHANGE_SUCCESSFUL;
}
