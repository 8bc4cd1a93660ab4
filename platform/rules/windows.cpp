// platform/rules/windows.cpp -- the table of windows, their activation and focus, and the messages of making, showing and destroying them
#include "platform/rules/windows.h"

#include "platform/rules/layer_calls.h"
#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"

namespace {

struct WindowState {
    PlatformWindow windows[maxWindows];
    PlatformWindow* focusWindow;
    PlatformWindow* activeWindow;  // kept where RulesKeepTheDesktop
};

WindowState windowState;

PlatformWindow* FreeWindowSlot() {
    for (PlatformWindow& slot : windowState.windows)
        if (!slot.inUse) return &slot;
    return nullptr;
}

void OpenWindowSlot(PlatformWindow* window, int classIndex, DWORD style) {
    *window = PlatformWindow{};
    window->inUse = true;
    window->classIndex = classIndex;
    window->procedure = ClassAt(classIndex).procedure;
    window->style = style;
    window->deviceContext.window = window;
    window->reportedWidth = -1;  // so that the first size is always reported
    window->reportedHeight = -1;
}

void TellClientSize(PlatformWindow* window) {
    RECT client = {};
    GetClientRect(window, &client);
    ReportClientSize(window, client.right, client.bottom);
}

// The end of a window, destroyed or refused at its creation: it is told last,
// and messages still queued for it must not reach a later window in its slot.
void EndWindow(PlatformWindow* window) {
    SendToWindow(window, WM_DESTROY, 0, 0);
    EndBackendWindow(window);
    DiscardMessagesOf(window);
    *window = PlatformWindow{};
}

// What the platform sends from inside CreateWindowExA once the window is made:
// first WM_CREATE, which a procedure may answer with -1 to refuse the window,
// then, where the window hears it now, the first WM_SIZE with its client size.
HWND AnnounceNewWindow(PlatformWindow* window) {
    if (SendToWindow(window, WM_CREATE, 0, 0) == -1) {
        EndWindow(window);
        return nullptr;
    }
    if (!RulesKeepTheDesktop() || (window->style & WS_POPUP)) TellClientSize(window);
    return window;
}

// Whether the window counts as the active one, which is told it is no more
// as it is hidden or destroyed: where a backend decides, every shown window.
bool CountsAsActive(const PlatformWindow* window) {
    return RulesKeepTheDesktop() ? windowState.activeWindow == window : window->visible;
}

void ShowNow(PlatformWindow* window) {
    window->visible = true;
    ShowBackendWindow(window);
    if (RulesKeepTheDesktop())
        ActivateWindow(window, WA_ACTIVE);
    else
        SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    // A window that has not heard its size yet hears it when first shown.
    if (window->reportedWidth < 0) TellClientSize(window);
}

void HideNow(PlatformWindow* window) {
    HideBackendWindow(window);
    bool wasActive = CountsAsActive(window);
    window->visible = false;
    if (!wasActive) return;
    if (RulesKeepTheDesktop())
        ActivateWindow(nullptr, WA_INACTIVE);
    else
        SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0);
}

}  // namespace

PlatformWindow* const liveWindowSlots = windowState.windows;

PlatformWindow* WindowOfHandle(HWND window) {
    for (PlatformWindow& slot : windowState.windows)
        if (&slot == window && slot.inUse) return &slot;
    return nullptr;
}

int SlotIndexOf(const PlatformWindow* window) { return int(window - windowState.windows); }

bool WindowLives(HWND window) { return WindowOfHandle(window) != nullptr; }

LRESULT SendToWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return 0;
    return window->procedure(handle, message, wParam, lParam);
}

bool ClassHasWindows(int classIndex) {
    for (const PlatformWindow& window : windowState.windows)
        if (window.inUse && window.classIndex == classIndex) return true;
    return false;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
    if (rect == nullptr) return FALSE;
    RECT frame = FrameOfStyle(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

HWND CreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, LPVOID) {
    int classIndex = ClassIndexOf(className, instance);
    PlatformWindow* window = FreeWindowSlot();
    RuleCall call = {
        RuleCallKind::createWindow, nullptr, nullptr, className, title, extendedStyle, style, x, y, width, height, 0};
    if (!LayerDecides(call, classIndex >= 0 && window != nullptr)) return nullptr;

    OpenWindowSlot(window, classIndex, style);
    RECT frame = FrameOfStyle(style);
    WindowRequest request = {
        title != nullptr ? title : "",    style, x, y, width, height, width - frame.left - frame.right,
        height - frame.top - frame.bottom};
    if (!MakeBackendWindow(window, request)) {
        *window = PlatformWindow{};
        return nullptr;
    }
    return AnnounceNewWindow(window);
}

void ReportClientSize(PlatformWindow* window, int width, int height) {
    if (width == window->reportedWidth && height == window->reportedHeight) return;
    window->reportedWidth = width;
    window->reportedHeight = height;
    SendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

bool PostClientSize(PlatformWindow* window, int width, int height, DWORD time) {
    // The platform reports a size only when it changes.
    if (width == window->reportedWidth && height == window->reportedHeight) return false;
    window->reportedWidth = width;
    window->reportedHeight = height;
    return PostToQueue(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height), time);
}

void ReportMinimised(PlatformWindow* window) {
    window->reportedWidth = 0;
    window->reportedHeight = 0;
    SendToWindow(window, WM_SIZE, SIZE_MINIMIZED, 0);
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    int width = 0;
    int height = 0;
    BackendClientSize(window, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL ShowWindow(HWND handle, int showCommand) {
    PlatformWindow* window = WindowOfHandle(handle);
    RuleCall call = CallOnWindow(RuleCallKind::showWindow, handle);
    call.number = showCommand;
    if (!LayerDecides(call, window != nullptr)) return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        if (window->visible) HideNow(window);
    } else if (!window->visible) {
        ShowNow(window);
    }
    return wasVisible;
}

BOOL SetForegroundWindow(HWND handle) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (!LayerDecides(CallOnWindow(RuleCallKind::setForegroundWindow, handle), window != nullptr)) return FALSE;
    RaiseBackendWindow(window);
    return TRUE;
}

void ActivateWindow(PlatformWindow* window, WORD how) {
    PlatformWindow* previous = windowState.activeWindow;
    if (previous == window) return;
    windowState.activeWindow = window;
    if (previous != nullptr)
        SendToWindow(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, previous->minimised), LPARAM(window));
    if (window != nullptr) SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(how, window->minimised), LPARAM(previous));
    // Win32's default handling of WM_ACTIVATE gives the focus to the window activated.
    MoveFocus(window);
}

PlatformWindow* ActiveWindow() { return windowState.activeWindow; }

void NoteFocusWindow(PlatformWindow* window) { windowState.focusWindow = window; }

void MoveFocus(PlatformWindow* window) {
    PlatformWindow* previous = windowState.focusWindow;
    if (previous == window) return;
    windowState.focusWindow = window;
    if (previous != nullptr) SendToWindow(previous, WM_KILLFOCUS, WPARAM(window), 0);
    if (window != nullptr) SendToWindow(window, WM_SETFOCUS, WPARAM(previous), 0);
}

HWND SetFocus(HWND handle) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (!LayerDecides(CallOnWindow(RuleCallKind::setFocus, handle), handle == nullptr || window != nullptr))
        return nullptr;
    PlatformWindow* previous = windowState.focusWindow;
    if (window != nullptr) FocusBackendWindow(window);
    MoveFocus(window);
    return previous;
}

HWND GetFocus(void) { return windowState.focusWindow; }

BOOL DestroyWindow(HWND handle) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (!LayerDecides(CallOnWindow(RuleCallKind::destroyWindow, handle), window != nullptr)) return FALSE;
    // The platform deactivates the active window and takes its focus away
    // before it destroys it, and tells the procedure each time.
    if (CountsAsActive(window)) {
        if (windowState.activeWindow == window) windowState.activeWindow = nullptr;
        SendToWindow(handle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0);
    }
    if (windowState.focusWindow == window) {
        windowState.focusWindow = nullptr;
        SendToWindow(handle, WM_KILLFOCUS, 0, 0);
    }
    EndWindow(window);
    return TRUE;
}

void ResetWindows() { windowState = WindowState{}; }
