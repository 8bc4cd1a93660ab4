// platform/scripted/windows.cpp -- scripted window classes and windows
#include "platform/scripted/scripted_state.h"

#include <cstdio>

int scriptedRegisteredClasses;
int scriptedLiveWindows;
int scriptedClientWidth;
int scriptedClientHeight;
int scriptedGrantedClientWidth;
int scriptedGrantedClientHeight;
PlatformWindow* scriptedCurrentWindow;

namespace {

struct WindowState {
    PlatformWindow* focus;
    PlatformWindow* active;
};

WindowState windows;

// The keyboard focus moves, and both windows are told, as Win32 tells them.
void MoveFocus(PlatformWindow* window) {
    PlatformWindow* previous = windows.focus;
    if (previous == window) return;
    windows.focus = window;
    if (previous) SendToWindow(previous, WM_KILLFOCUS, WPARAM(window), 0);
    if (window) SendToWindow(window, WM_SETFOCUS, WPARAM(previous), 0);
}

// Activation moves to window (null: to another program): the one losing it
// hears WM_ACTIVATE inactive, the one gaining it how it was activated; then
// the focus follows, as Win32's default handling of WM_ACTIVATE does.
void MoveActivation(PlatformWindow* window, WORD how) {
    PlatformWindow* previous = windows.active;
    if (previous == window) return;
    windows.active = window;
    if (previous) SendToWindow(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, previous->minimised), LPARAM(window));
    if (window) SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(how, window->minimised), LPARAM(previous));
    MoveFocus(window);
}

// A framed window is told its size when first shown, a popup when created.
void TellSize(PlatformWindow* window) {
    window->sizeTold = true;
    SendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->clientWidth, window->clientHeight));
}

std::string Hex(unsigned long value) {
    char text[24];
    snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// A window's own device context ends with it.
void FreeWindow(PlatformWindow* window) {
    if (window->deviceContext) {
        PlatformDeviceContext* deviceContext = window->deviceContext;
        EGLDisplay display;
        EGLConfig config;
        if (deviceContext->surface != EGL_NO_SURFACE && ScriptedEGL(&display, &config))
            eglDestroySurface(display, deviceContext->surface);
        delete deviceContext;
    }
    delete window;
}

// The current window is gone: it is told so last, and forgotten.
void EndCurrentWindow(PlatformWindow* window) {
    SendToWindow(window, WM_DESTROY, 0, 0);
    FreeWindow(window);
    scriptedCurrentWindow = nullptr;
    scriptedClientWidth = 0;
    scriptedClientHeight = 0;
    --scriptedLiveWindows;
}

}  // namespace

std::vector<PlatformWindow*> scriptedUnreleasedWindows;

// A class keeps its registration while a window of it exists; a window whose
// destruction a test made fail counts as gone.
bool ClassHasWindows(int classIndex) {
    PlatformWindow* window = scriptedCurrentWindow;
    return window && !window->destructionFailed && window->classIndex == classIndex;
}

namespace {

// How a class record names its icon or cursor: the stock one, none, or another.
std::string StockOrNot(const void* handle, const void* stock) {
    return !handle ? "none" : handle == stock ? "stock" : "other";
}

// A class as the journal names it: its style, icon and cursor, and whatever
// else of the record is set (extra bytes, a background, a menu, a small icon).
std::string ClassLine(const WNDCLASSEXA* windowClass) {
    std::string line = std::string("RegisterClassExA ") + windowClass->lpszClassName +
                       " style=" + Hex(windowClass->style) +
                       " icon=" + StockOrNot(windowClass->hIcon, LoadIconA(nullptr, IDI_WINLOGO)) +
                       " cursor=" + StockOrNot(windowClass->hCursor, LoadCursorA(nullptr, IDC_ARROW));
    if (windowClass->cbClsExtra || windowClass->cbWndExtra)
        line += " extra=" + std::to_string(windowClass->cbClsExtra) + "," + std::to_string(windowClass->cbWndExtra);
    if (windowClass->hbrBackground) line += " background";
    if (windowClass->lpszMenuName) line += " menu";
    if (windowClass->hIconSm) line += " smallIcon";
    return line;
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    std::string line = ClassLine(windowClass);
    ATOM atom = ScriptedCallFails("RegisterClassExA") ? 0 : AddWindowClass(windowClass);
    ScriptedNote(ScriptedOutcome(line, atom != 0));
    if (atom != 0) ++scriptedRegisteredClasses;
    return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    // A test's failure is asked for only of a call that would succeed.
    int classIndex = ClassIndexOf(className, instance);
    bool ok = classIndex >= 0 && !ClassHasWindows(classIndex) && !ScriptedCallFails("UnregisterClassA") &&
              RemoveWindowClass(className, instance);
    ScriptedNote(ScriptedOutcome(std::string("UnregisterClassA ") + className, ok));
    if (!ok) return FALSE;
    --scriptedRegisteredClasses;
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
    // A framed window grows by its frame and caption, a popup keeps its size.
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) {
        rect->left -= scriptedFrameSide;
        rect->right += scriptedFrameSide;
        rect->top -= scriptedFrameTop;
        rect->bottom += scriptedFrameSide;
    }
    return TRUE;
}

HWND CreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, LPVOID) {
    std::string line = std::string("CreateWindowExA ") + title + " ex=" + Hex(extendedStyle) + " style=" + Hex(style) +
                       " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                       std::to_string(height);
    int classIndex = ClassIndexOf(className, instance);
    bool ok = classIndex >= 0 && !ScriptedCallFails("CreateWindowExA");
    ScriptedNote(ScriptedOutcome(line, ok));
    if (!ok) return nullptr;

    // A window whose destruction failed is still the platform's.
    if (scriptedCurrentWindow) scriptedUnreleasedWindows.push_back(scriptedCurrentWindow);
    PlatformWindow* window = new PlatformWindow{};
    window->procedure = ClassAt(classIndex).procedure;
    window->classIndex = classIndex;
    window->style = style;
    window->clientWidth = width;
    window->clientHeight = height;
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) {
        window->clientWidth -= 2 * scriptedFrameSide;
        window->clientHeight -= scriptedFrameTop + scriptedFrameSide;
    }
    if (scriptedGrantedClientWidth > 0 && scriptedGrantedClientHeight > 0) {
        window->clientWidth = scriptedGrantedClientWidth;
        window->clientHeight = scriptedGrantedClientHeight;
    }
    scriptedCurrentWindow = window;
    scriptedClientWidth = window->clientWidth;
    scriptedClientHeight = window->clientHeight;
    ++scriptedLiveWindows;

    // Win32 sends WM_CREATE from inside the creation, and a procedure that
    // answers -1 refuses the window; a popup then hears its size at once.
    if (SendToWindow(window, WM_CREATE, 0, 0) == -1) {
        EndCurrentWindow(window);
        return nullptr;
    }
    if (style & WS_POPUP) TellSize(window);
    return window;
}

BOOL ShowWindow(HWND window, int showCommand) {
    ScriptedNote("ShowWindow " + std::to_string(showCommand));
    if (!window) return FALSE;
    bool wasShown = window->shown;
    window->shown = showCommand != SW_HIDE;
    // Showing activates the window, which takes the focus; a framed window
    // shown for the first time is then told its size.
    if (window->shown && !wasShown) {
        MoveActivation(window, WA_ACTIVE);
        if (!window->sizeTold) TellSize(window);
    }
    if (!window->shown && wasShown && windows.active == window) MoveActivation(nullptr, WA_INACTIVE);
    return wasShown;
}

BOOL SetForegroundWindow(HWND window) {
    ScriptedNote("SetForegroundWindow");
    return window != nullptr;
}

HWND SetFocus(HWND window) {
    ScriptedNote("SetFocus");
    HWND previous = windows.focus;
    MoveFocus(window);
    return previous;
}

HWND GetFocus(void) { return windows.focus; }

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!window) return FALSE;
    // A minimised window has no client area.
    if (window->minimised) {
        *rect = RECT{0, 0, 0, 0};
        return TRUE;
    }
    *rect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    bool injectedFailure = window && window == scriptedCurrentWindow && ScriptedCallFails("DestroyWindow");
    bool ok = window && window == scriptedCurrentWindow && !injectedFailure;
    ScriptedNote(ScriptedOutcome("DestroyWindow", ok));
    if (injectedFailure) window->destructionFailed = true;
    if (!ok) return FALSE;
    // Win32 deactivates the window and takes its focus before WM_DESTROY.
    if (windows.active == window) {
        windows.active = nullptr;
        SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0);
    }
    if (windows.focus == window) {
        windows.focus = nullptr;
        SendToWindow(window, WM_KILLFOCUS, 0, 0);
    }
    EndCurrentWindow(window);
    return TRUE;
}

bool WindowLives(HWND window) {
    if (!window) return false;
    if (window == scriptedCurrentWindow) return true;
    for (PlatformWindow* unreleased : scriptedUnreleasedWindows)
        if (unreleased == window) return true;
    return false;
}

void ScriptedResizeWindow(int clientWidth, int clientHeight) {
    PlatformWindow* window = scriptedCurrentWindow;
    if (!window) return;
    window->clientWidth = clientWidth;
    window->clientHeight = clientHeight;
    scriptedClientWidth = clientWidth;
    scriptedClientHeight = clientHeight;
    TellSize(window);
}

void ScriptedMinimiseWindow(void) {
    PlatformWindow* window = scriptedCurrentWindow;
    if (!window || window->minimised) return;
    window->minimised = true;
    SendToWindow(window, WM_SIZE, SIZE_MINIMIZED, 0);
    // Another window of the desktop takes the activation.
    if (windows.active == window) MoveActivation(nullptr, WA_INACTIVE);
    MoveFocus(nullptr);
}

void ScriptedRestoreWindow(void) {
    PlatformWindow* window = scriptedCurrentWindow;
    if (!window || !window->minimised) return;
    window->minimised = false;
    TellSize(window);
    MoveActivation(window, WA_ACTIVE);
}

void ScriptedFocusElsewhere(void) { MoveActivation(nullptr, WA_INACTIVE); }

void ScriptedClickIntoWindow(void) {
    if (scriptedCurrentWindow) MoveActivation(scriptedCurrentWindow, WA_CLICKACTIVE);
}

void ScriptedResetWindows(void) {
    if (scriptedCurrentWindow) scriptedUnreleasedWindows.push_back(scriptedCurrentWindow);
    for (PlatformWindow* window : scriptedUnreleasedWindows) FreeWindow(window);
    scriptedUnreleasedWindows.clear();
    scriptedCurrentWindow = nullptr;
    scriptedClientWidth = 0;
    scriptedClientHeight = 0;
    windows = WindowState{};
    ResetWindowClasses();
    scriptedRegisteredClasses = 0;
    scriptedLiveWindows = 0;
}
