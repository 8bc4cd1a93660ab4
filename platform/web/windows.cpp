// platform/web/windows.cpp -- windows, each shown on the page's one canvas
#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

PlatformWindow* shownWindow;  // the window on the canvas

void ShowOnCanvas(PlatformWindow* window) {
    shownWindow = window;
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

PlatformWindow* ShownWindow() { return shownWindow; }

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD, int, int, int width, int height, HWND, HMENU,
                     HINSTANCE instance, LPVOID) {
    int classIndex = ClassIndexOf(className, instance);
    if (classIndex < 0 || width <= 0 || height <= 0) return nullptr;
    PlatformWindow* window = FreeWindowSlot();
    if (window == nullptr) return nullptr;
    OpenWindowSlot(window, classIndex);
    // The canvas takes the window's size as its picture's; while the page has
    // the screen (a display mode is in force) it is scaled to fill it, whatever the style.
    window->clientWidth = width;
    window->clientHeight = height;
    WebSetPageTitle(Utf8OfWindows1250(title != nullptr ? title : "").c_str());
    return AnnounceNewWindow(window);
}

void ShowBackendWindow(PlatformWindow* window) {
    ShowOnCanvas(window);
    ReportClientSize(window, window->clientWidth, window->clientHeight);
}

void HideBackendWindow(PlatformWindow* window) {
    if (shownWindow == window) ShowOnCanvas(nullptr);
}

BOOL SetForegroundWindow(HWND handle) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return FALSE;
    if (window->visible) ShowOnCanvas(window);
    return TRUE;
}

// The page's keys go to the window on the canvas, whichever has the focus.
void FocusBackendWindow(PlatformWindow*) {}

BOOL GetClientRect(HWND handle, RECT* rect) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    rect->left = 0;
    rect->top = 0;
    rect->right = window->clientWidth;
    rect->bottom = window->clientHeight;
    return TRUE;
}

void EndBackendWindow(PlatformWindow* window) { HideBackendWindow(window); }
