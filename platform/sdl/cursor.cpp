// platform/sdl/cursor.cpp -- the stock cursor, the cursor's display count and the pointer position
#include "platform/sdl/sdl_state.h"

namespace {

struct CursorState {
    // The platform's display count: the cursor shows while it is not negative.
    int displayCount;
};

CursorState cursorState;

PlatformCursor stockCursor = {nullptr};

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) {
    return &stockCursor;
}

int ShowCursor(BOOL show) {
    bool wasShown = cursorState.displayCount >= 0;
    cursorState.displayCount += show ? 1 : -1;
    bool shown = cursorState.displayCount >= 0;
    // SDL is told only when the visibility changes.
    if (shown != wasShown) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    return cursorState.displayCount;
}

BOOL SetCursorPos(int x, int y) {
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return TRUE;
}
