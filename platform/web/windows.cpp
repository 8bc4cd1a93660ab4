// platform/web/windows.cpp -- window classes and windows, each shown on the page's one canvas
#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

struct WindowState {
    PlatformWindow windows[maxWindows];
    PlatformWindow* focusWindow;
    PlatformWindow* shownWindow;  // the window on the canvas
};

WindowState windowState;

void ShowOnCanvas(PlatformWindow* window) {
    windowState.shownWindow = window;
    if (window == nullptr) {
        WebShowWindowOnCanvas(0, 0, 0);
        return;
    }
    WebShowWindowOnCanvas(1, window->clientWidth, window->clientHeight);
    ShowPageCursor();
}

}  // namespace

// The page's title is the window's.
EM_JS(void, WebSetPageTitle, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, WebShowWindowOnCanvas, (int visible, int width, int height),
      { VelkarinLayer.showWindow(!!visible, width, height); });

PlatformWindow* const liveWindowSlots = windowState.windows;

PlatformWindow* WindowOfHandle(HWND window) {
    for (PlatformWindow& slot : windowState.windows)
        if (&slot == window && slot.inUse) return &slot;
    return nullptr;
}

PlatformWindow* ShownWindow() { return windowState.shownWindow; }

bool ClassHasWindows(int classIndex) {
    for (const PlatformWindow& window : windowState.windows)
        if (window.inUse && window.classIndex == classIndex) return true;
    return false;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) { return AddWindowClass(windowClass); }

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    return RemoveWindowClass(className, instance) ? TRUE : FALSE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) {
    // The page is the window's frame: the window's rectangle is its client rectangle.
    return rect != nullptr;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD, int, int, int width, int height, HWND, HMENU,
                     HINSTANCE instance, LPVOID) {
    int classIndex = ClassIndexOf(className, instance);
    if (classIndex < 0 || width <= 0 || height <= 0) return nullptr;
    PlatformWindow* window = nullptr;
    for (PlatformWindow& slot : windowState.windows)
        if (!slot.inUse) {
            window = &slot;
            break;
        }
    if (window == nullptr) return nullptr;
    *window = PlatformWindow{};
    window->inUse = true;
    window->classIndex = classIndex;
    window->procedure = ClassAt(classIndex).procedure;
    // The canvas takes the window's size as its picture's; while the page has
    // the screen (a display mode is in force) it is scaled to fill it, whatever the style.
    window->clientWidth = width;
    window->clientHeight = height;
    window->deviceContext.window = window;
    window->reportedWidth = -1;  // so that the first size is always reported
    WebSetPageTitle(Utf8OfWindows1250(title != nullptr ? title : "").c_str());
    window->reportedHeight = -1;
    // The platform sends these from inside the creation: first WM_CREATE, which
    // a procedure may answer with -1 to refuse the window, then the first
    // WM_SIZE with the client size the window was given.
    HWND handle = window;
    if (SendToWindow(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    ReportClientSize(window, width, height);
    return handle;
}

BOOL ShowWindow(HWND handle, int showCommand) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        if (!window->visible) return wasVisible;
        window->visible = false;
        if (windowState.shownWindow == window) ShowOnCanvas(nullptr);
        SendToWindow(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0);
        return wasVisible;
    }
    if (window->visible) return wasVisible;
    window->visible = true;
    ShowOnCanvas(window);
    ReportClientSize(window, window->clientWidth, window->clientHeight);
    SendToWindow(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    return wasVisible;
}

BOOL SetForegroundWindow(HWND handle) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return FALSE;
    if (window->visible) ShowOnCanvas(window);
    return TRUE;
}

HWND SetFocus(HWND handle) {
    PlatformWindow* previous = windowState.focusWindow;
    if (handle == nullptr) {
        windowState.focusWindow = nullptr;
        if (previous != nullptr) SendToWindow(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return nullptr;
    if (previous != window) {
        windowState.focusWindow = window;
        if (previous != nullptr) SendToWindow(previous, WM_KILLFOCUS, (WPARAM)window, 0);
        SendToWindow(handle, WM_SETFOCUS, (WPARAM)previous, 0);
    }
    return previous;
}

HWND GetFocus(void) { return windowState.focusWindow; }

BOOL GetClientRect(HWND handle, RECT* rect) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    rect->left = 0;
    rect->top = 0;
    rect->right = window->clientWidth;
    rect->bottom = window->clientHeight;
    return TRUE;
}

BOOL DestroyWindow(HWND handle) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return FALSE;
    // The platform deactivates a shown window and takes its focus away before
    // it destroys it, and tells the procedure each time.
    if (window->visible) SendToWindow(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0);
    if (windowState.focusWindow == window) {
        windowState.focusWindow = nullptr;
        SendToWindow(handle, WM_KILLFOCUS, 0, 0);
    }
    SendToWindow(handle, WM_DESTROY, 0, 0);
    if (windowState.shownWindow == window) ShowOnCanvas(nullptr);
    // Messages still queued for this window must not reach a later window in its slot.
    DiscardMessagesOf(handle);
    *window = PlatformWindow{};
    return TRUE;
}
