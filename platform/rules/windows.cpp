// platform/rules/windows.cpp -- the table of window slots, the focus, and the messages of showing and destroying
//
// Compiled with each layer that keeps its windows in slots: PLATFORM_LAYER_STATE
// names the layer's header, which defines its PlatformWindow.
#include PLATFORM_LAYER_STATE

#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"
#include "platform/rules/windows.h"

namespace {

struct WindowState {
    PlatformWindow windows[maxWindows];
    PlatformWindow* focusWindow;
};

WindowState windowState;

}  // namespace

PlatformWindow* const liveWindowSlots = windowState.windows;

PlatformWindow* WindowOfHandle(HWND window) {
    for (PlatformWindow& slot : windowState.windows)
        if (&slot == window && slot.inUse) return &slot;
    return nullptr;
}

bool WindowLives(HWND window) { return WindowOfHandle(window) != nullptr; }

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
    // The frame, where there is one, is drawn outside the client area (by the
    // window manager on X11, by the page around the canvas), so the window's
    // own rectangle is its client rectangle.
    return rect != nullptr;
}

PlatformWindow* FreeWindowSlot() {
    for (PlatformWindow& slot : windowState.windows)
        if (!slot.inUse) return &slot;
    return nullptr;
}

void OpenWindowSlot(PlatformWindow* window, int classIndex) {
    *window = PlatformWindow{};
    window->inUse = true;
    window->classIndex = classIndex;
    window->procedure = ClassAt(classIndex).procedure;
    window->deviceContext.window = window;
    window->reportedWidth = -1;  // so that the first size is always reported
    window->reportedHeight = -1;
}

HWND AnnounceNewWindow(PlatformWindow* window) {
    // The platform sends these from inside the creation: first WM_CREATE, which
    // a procedure may answer with -1 to refuse the window, then the first
    // WM_SIZE with the client size the window was given.
    HWND handle = window;
    if (SendToWindow(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    RECT client = {};
    GetClientRect(handle, &client);
    ReportClientSize(window, client.right, client.bottom);
    return handle;
}

void ReportClientSize(PlatformWindow* window, int width, int height) {
    if (width == window->reportedWidth && height == window->reportedHeight) return;
    window->reportedWidth = width;
    window->reportedHeight = height;
    SendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

BOOL ShowWindow(HWND handle, int showCommand) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        if (!window->visible) return wasVisible;
        HideBackendWindow(window);
        window->visible = false;
        SendToWindow(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0);
        return wasVisible;
    }
    if (window->visible) return wasVisible;
    window->visible = true;
    ShowBackendWindow(window);
    SendToWindow(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    return wasVisible;
}

void NoteFocusWindow(PlatformWindow* window) { windowState.focusWindow = window; }

HWND SetFocus(HWND handle) {
    PlatformWindow* previous = windowState.focusWindow;
    if (handle == nullptr) {
        windowState.focusWindow = nullptr;
        if (previous != nullptr) SendToWindow(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return nullptr;
    FocusBackendWindow(window);
    if (previous != window) {
        windowState.focusWindow = window;
        if (previous != nullptr) SendToWindow(previous, WM_KILLFOCUS, (WPARAM)window, 0);
        SendToWindow(handle, WM_SETFOCUS, (WPARAM)previous, 0);
    }
    return previous;
}

HWND GetFocus(void) { return windowState.focusWindow; }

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
    EndBackendWindow(window);
    // Messages still queued for this window must not reach a later window in its slot.
    DiscardMessagesOf(handle);
    *window = PlatformWindow{};
    return TRUE;
}
