// shell/window_proc.cpp -- the render window's procedure and the key table it fills
#include "shell/shell.h"

#include "render/render.h"
#include "shared/keys.h"

KeyTable keys;
bool windowActive = true;

namespace {

// The key table has an entry for every code the system sends; a larger code
// in a key message has no entry and changes nothing.
void SetKey(WPARAM virtualKey, bool held) {
    if (virtualKey < sizeof keys / sizeof keys[0]) keys[virtualKey] = held;
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: ResizeViewport(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_ACTIVATE:
        // The high word is the minimised flag; activation alone does not stop drawing.
        windowActive = HIWORD(wParam) == 0;
        return 0;
    case WM_CLOSE:
        // The loop ends on WM_QUIT; the window is torn down after the loop.
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN: SetKey(wParam, true); return 0;
    case WM_KEYUP: SetKey(wParam, false); return 0;
    case WM_LBUTTONDOWN: keys[VK_LBUTTON] = true; return 0;
    case WM_LBUTTONUP: keys[VK_LBUTTON] = false; return 0;
    case WM_RBUTTONDOWN: keys[VK_RBUTTON] = true; return 0;
    case WM_RBUTTONUP: keys[VK_RBUTTON] = false; return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
