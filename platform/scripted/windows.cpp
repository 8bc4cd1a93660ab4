// platform/scripted/windows.cpp -- scripted window classes and windows
#include "platform/scripted/scripted_state.h"

#include <cstring>

int scriptedRegisteredClasses;
int scriptedLiveWindows;
int scriptedClientWidth;
int scriptedClientHeight;
PlatformWindow* scriptedCurrentWindow;

namespace {

// The class registry: name and instance, as the platform keys it.
enum { classCapacity = 8 };

struct RegisteredClass {
    bool used;
    char name[64];
    HINSTANCE instance;
    WNDPROC procedure;
};

struct WindowState {
    RegisteredClass classes[classCapacity];
    PlatformWindow* focus;
};

WindowState windows;

RegisteredClass* FindClass(LPCSTR name, HINSTANCE instance) {
    for (RegisteredClass& entry : windows.classes)
        if (entry.used && entry.instance == instance && strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

std::string Hex(unsigned long value) {
    char text[24];
    snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// Stock icon and cursor handles: any distinct non-null values do.
PlatformIcon* const stockIcon = reinterpret_cast<PlatformIcon*>(uintptr_t(0x1001));
PlatformCursor* const stockCursor = reinterpret_cast<PlatformCursor*>(uintptr_t(0x1002));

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

}  // namespace

std::vector<PlatformWindow*> scriptedUnreleasedWindows;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    std::string line = std::string("RegisterClassExA ") + windowClass->lpszClassName;
    bool ok = windowClass->cbSize == sizeof(WNDCLASSEXA) && !ScriptedCallFails("RegisterClassExA") &&
              !FindClass(windowClass->lpszClassName, windowClass->hInstance) &&
              strlen(windowClass->lpszClassName) < sizeof windows.classes[0].name;
    RegisteredClass* slot = nullptr;
    if (ok) {
        for (RegisteredClass& entry : windows.classes)
            if (!entry.used) {
                slot = &entry;
                break;
            }
        ok = slot != nullptr;
    }
    ScriptedNote(ScriptedOutcome(line, ok));
    if (!ok) return 0;
    slot->used = true;
    strcpy(slot->name, windowClass->lpszClassName);
    slot->instance = windowClass->hInstance;
    slot->procedure = windowClass->lpfnWndProc;
    ++scriptedRegisteredClasses;
    return ATOM(1 + (slot - windows.classes));
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    RegisteredClass* entry = FindClass(className, instance);
    bool ok = entry && !ScriptedCallFails("UnregisterClassA");
    ScriptedNote(ScriptedOutcome(std::string("UnregisterClassA ") + className, ok));
    if (!ok) return FALSE;
    entry->used = false;
    --scriptedRegisteredClasses;
    return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR) { return stockIcon; }
HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return stockCursor; }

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
    RegisteredClass* windowClass = FindClass(className, instance);
    bool ok = windowClass && !ScriptedCallFails("CreateWindowExA");
    ScriptedNote(ScriptedOutcome(line, ok));
    if (!ok) return nullptr;

    // A window whose destruction failed is still the platform's.
    if (scriptedCurrentWindow) scriptedUnreleasedWindows.push_back(scriptedCurrentWindow);
    PlatformWindow* window = new PlatformWindow{};
    window->procedure = windowClass->procedure;
    window->style = style;
    window->clientWidth = width;
    window->clientHeight = height;
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) {
        window->clientWidth -= 2 * scriptedFrameSide;
        window->clientHeight -= scriptedFrameTop + scriptedFrameSide;
    }
    scriptedCurrentWindow = window;
    scriptedClientWidth = window->clientWidth;
    scriptedClientHeight = window->clientHeight;
    ++scriptedLiveWindows;

    // The platform tells a new window its size before CreateWindowExA returns.
    ScriptedSend(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->clientWidth, window->clientHeight));
    return window;
}

BOOL ShowWindow(HWND window, int showCommand) {
    ScriptedNote("ShowWindow " + std::to_string(showCommand));
    if (!window) return FALSE;
    bool wasShown = window->shown;
    window->shown = showCommand != SW_HIDE;
    if (window->shown && !wasShown) ScriptedSend(window, WM_ACTIVATE, WA_ACTIVE, 0);
    return wasShown;
}

BOOL SetForegroundWindow(HWND window) {
    ScriptedNote("SetForegroundWindow");
    return window != nullptr;
}

HWND SetFocus(HWND window) {
    ScriptedNote("SetFocus");
    HWND previous = windows.focus;
    windows.focus = window;
    return previous;
}

HWND GetFocus(void) { return windows.focus; }

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!window) return FALSE;
    *rect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    bool ok = window && window == scriptedCurrentWindow && !ScriptedCallFails("DestroyWindow");
    ScriptedNote(ScriptedOutcome("DestroyWindow", ok));
    if (!ok) return FALSE;
    ScriptedSend(window, WM_ACTIVATE, WA_INACTIVE, 0);
    ScriptedSend(window, WM_DESTROY, 0, 0);
    if (windows.focus == window) windows.focus = nullptr;
    FreeWindow(window);
    scriptedCurrentWindow = nullptr;
    scriptedClientWidth = 0;
    scriptedClientHeight = 0;
    --scriptedLiveWindows;
    return TRUE;
}

void ScriptedResetWindows(void) {
    if (scriptedCurrentWindow) scriptedUnreleasedWindows.push_back(scriptedCurrentWindow);
    for (PlatformWindow* window : scriptedUnreleasedWindows) FreeWindow(window);
    scriptedUnreleasedWindows.clear();
    scriptedCurrentWindow = nullptr;
    scriptedClientWidth = 0;
    scriptedClientHeight = 0;
    windows = WindowState{};
    scriptedDisplayChangeResult = DISP_CHANGE_SUCCESSFUL;
    scriptedCursorPos = POINT{};
    scriptedCursorCount = 0;
    scriptedSetCursorPosCalls = 0;
    scriptedRegisteredClasses = 0;
    scriptedLiveWindows = 0;
}
