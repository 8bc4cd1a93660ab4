// platform/web/cursor.cpp -- the stock cursor, the cursor's display count and a pointer moved by pointer-lock motion
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

// The pointer the program reads and moves. The page has no screen position to
// give: while the pointer is locked to the canvas (from the first click on it)
// its motion moves this point, and before that it holds still.
struct CursorState {
    // The platform's display count: the cursor shows while it is not negative.
    int displayCount;
    int x;
    int y;
};

CursorState cursorState;

PlatformCursor stockCursor = {nullptr};

}  // namespace

EM_JS(void, WebSetCursorHidden, (int hidden), { VelkarinLayer.setCursorHidden(!!hidden); });

EM_JS(void, WebTakePointerMotion, (int* x, int* y), {
    var motion = VelkarinLayer.takeMotion();
    HEAP32[x >> 2] = motion.x;
    HEAP32[y >> 2] = motion.y;
});

void ShowPageCursor() { WebSetCursorHidden(cursorState.displayCount < 0 ? 1 : 0); }

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return &stockCursor; }

int ShowCursor(BOOL show) {
    bool wasShown = cursorState.displayCount >= 0;
    cursorState.displayCount += show ? 1 : -1;
    if ((cursorState.displayCount >= 0) != wasShown) ShowPageCursor();
    return cursorState.displayCount;
}

BOOL SetCursorPos(int x, int y) {
    // Motion not yet read belongs to the position being replaced.
    int motionX = 0;
    int motionY = 0;
    WebTakePointerMotion(&motionX, &motionY);
    cursorState.x = x;
    cursorState.y = y;
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    int motionX = 0;
    int motionY = 0;
    WebTakePointerMotion(&motionX, &motionY);
    cursorState.x += motionX;
    cursorState.y += motionY;
    point->x = cursorState.x;
    point->y = cursorState.y;
    return TRUE;
}
