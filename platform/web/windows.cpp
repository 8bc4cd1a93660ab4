// platform/web/windows.cpp -- windows, each shown on the page's one canvas
#include "platform/rules/layer_calls.h"
#include "platform/rules/window_classes.h"
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

// The layer's parts of the windows, one per slot of the rules' table.
LayerWindow layerWindows[maxWindows];

PlatformWindow* shownWindow;  // the window on the canvas

void ShowOnCanvas(PlatformWindow* window) {
    shownWindow = window;
    if (window == nullptr) {
        WebShowWindowOnCanvas(0, 0, 0);
        return;
    }
    WebShowWindowOnCanvas(1, window->layer->clientWidth, window->layer->clientHeight);
    ShowPageCursor();
}

}  // namespace

// The page's title is the window's.
EM_JS(void, WebSetPageTitle, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, WebShowWindowOnCanvas, (int visible, int width, int height),
      { VelkarinLayer.showWindow(!!visible, width, height); });

PlatformWindow* ShownWindow() { return shownWindow; }

bool MakeBackendWindow(PlatformWindow* window, const WindowRequest& request) {
    if (request.clientWidth <= 0 || request.clientHeight <= 0) return false;
    // The canvas takes the window's size as its picture's; while the page has
    // the screen (a display mode is in force) it is scaled to fill it, whatever the style.
    LayerWindow* part = &layerWindows[SlotIndexOf(window)];
    *part = LayerWindow{request.clientWidth, request.clientHeight};
    window->layer = part;
    WebSetPageTitle(Utf8OfWindows1250(request.title).c_str());
    return true;
}

void ShowBackendWindow(PlatformWindow* window) {
    ShowOnCanvas(window);
    ReportClientSize(window, window->layer->clientWidth, window->layer->clientHeight);
}

void HideBackendWindow(PlatformWindow* window) {
    if (shownWindow == window) ShowOnCanvas(nullptr);
}

void RaiseBackendWindow(PlatformWindow* window) {
    if (window->visible) ShowOnCanvas(window);
}

// The page's keys go to the window on the canvas, whichever has the focus.
void FocusBackendWindow(PlatformWindow*) {}

void BackendClientSize(const PlatformWindow* window, int* width, int* height) {
    *width = window->layer->clientWidth;
    *height = window->layer->clientHeight;
}

// The page draws the frame, where there is one, around the canvas.
RECT FrameOfStyle(DWORD) { return RECT{0, 0, 0, 0}; }

// The page decides which window shows and takes the keys.
bool RulesKeepTheDesktop() { return false; }

bool LayerDecides(const RuleCall&, bool couldSucceed) { return couldSucceed; }

void EndBackendWindow(PlatformWindow* window) { HideBackendWindow(window); }
