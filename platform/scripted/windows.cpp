// platform/scripted/windows.cpp -- the scripted backend of the window rules: windows as records, the journal of each call, a test's failures and the user's acts
#include "platform/rules/layer_calls.h"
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

// The layer's parts of the windows, one per slot of the rules' table.
LayerWindow layerWindows[maxWindows];

std::string Hex(unsigned long value) {
    char text[24];
    snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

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

std::string CreationLine(const RuleCall& call) {
    return std::string("CreateWindowExA ") + call.title + " ex=" + Hex(call.extendedStyle) +
           " style=" + Hex(call.style) + " " + std::to_string(call.x) + "," + std::to_string(call.y) + " " +
           std::to_string(call.width) + "x" + std::to_string(call.height);
}

// A call a test can make fail: it is journalled with its outcome, and the
// failure is asked for only of a call that would succeed.
bool NoteFailable(const char* operation, const std::string& line, bool couldSucceed) {
    bool ok = couldSucceed && !ScriptedCallFails(operation);
    ScriptedNote(ScriptedOutcome(line, ok));
    return ok;
}

// A call no test fails: journalled as made.
bool NoteMade(const char* line, bool couldSucceed) {
    ScriptedNote(line);
    return couldSucceed;
}

bool DecideDestruction(const RuleCall& call, bool couldSucceed) {
    bool ok = NoteFailable("DestroyWindow", "DestroyWindow", couldSucceed);
    // A window whose destruction a test made fail is left to the platform: it
    // keeps its handle but no longer holds its class, so the tear-down goes on.
    if (couldSucceed && !ok) call.window->classIndex = -1;
    return ok;
}

bool DecideRegistration(const RuleCall& call, bool couldSucceed) {
    std::string line = ClassLine(call.windowClass);
    // Every registration counts towards a test's failures, good or not.
    bool ok = !ScriptedCallFails("RegisterClassExA") && couldSucceed;
    ScriptedNote(ScriptedOutcome(line, ok));
    if (ok) ++scriptedRegisteredClasses;
    return ok;
}

bool DecideUnregistration(const RuleCall& call, bool couldSucceed) {
    bool ok = NoteFailable("UnregisterClassA", std::string("UnregisterClassA ") + call.className, couldSucceed);
    if (ok) --scriptedRegisteredClasses;
    return ok;
}

bool DecideChoice(const RuleCall& call, bool couldSucceed) {
    bool ok = couldSucceed && !ScriptedCallFails("ChoosePixelFormat");
    ScriptedNote("ChoosePixelFormat -> " + std::to_string(ok ? call.number : 0));
    return ok;
}

}  // namespace

bool LayerDecides(const RuleCall& call, bool couldSucceed) {
    switch (call.kind) {
    case RuleCallKind::registerClass: return DecideRegistration(call, couldSucceed);
    case RuleCallKind::unregisterClass: return DecideUnregistration(call, couldSucceed);
    case RuleCallKind::createWindow: return NoteFailable("CreateWindowExA", CreationLine(call), couldSucceed);
    case RuleCallKind::showWindow: ScriptedNote("ShowWindow " + std::to_string(call.number)); return couldSucceed;
    case RuleCallKind::setForegroundWindow: return NoteMade("SetForegroundWindow", couldSucceed);
    case RuleCallKind::setFocus: return NoteMade("SetFocus", couldSucceed);
    case RuleCallKind::destroyWindow: return DecideDestruction(call, couldSucceed);
    case RuleCallKind::getDeviceContext: return NoteFailable("GetDC", "GetDC", couldSucceed);
    case RuleCallKind::releaseDeviceContext: return NoteFailable("ReleaseDC", "ReleaseDC", couldSucceed);
    case RuleCallKind::choosePixelFormat: return DecideChoice(call, couldSucceed);
    case RuleCallKind::setPixelFormat:
        return NoteFailable("SetPixelFormat", "SetPixelFormat " + std::to_string(call.number), couldSucceed);
    }
    return couldSucceed;
}

bool MakeBackendWindow(PlatformWindow* window, const WindowRequest& request) {
    LayerWindow* part = &layerWindows[SlotIndexOf(window)];
    *part = LayerWindow{request.clientWidth, request.clientHeight, EGL_NO_SURFACE};
    if (scriptedGrantedClientWidth > 0 && scriptedGrantedClientHeight > 0) {
        part->clientWidth = scriptedGrantedClientWidth;
        part->clientHeight = scriptedGrantedClientHeight;
    }
    window->layer = part;
    scriptedCurrentWindow = window;
    scriptedClientWidth = part->clientWidth;
    scriptedClientHeight = part->clientHeight;
    ++scriptedLiveWindows;
    return true;
}

// A window's surface ends with it; the render window ended is forgotten.
void EndBackendWindow(PlatformWindow* window) {
    EGLDisplay display;
    EGLConfig config;
    if (window->layer->surface != EGL_NO_SURFACE && ScriptedEGL(&display, &config))
        eglDestroySurface(display, window->layer->surface);
    *window->layer = LayerWindow{};
    --scriptedLiveWindows;
    if (scriptedCurrentWindow != window) return;
    scriptedCurrentWindow = nullptr;
    scriptedClientWidth = 0;
    scriptedClientHeight = 0;
}

// Without a screen, showing, focusing and raising a window are the rules' records alone.
void ShowBackendWindow(PlatformWindow*) {}
void HideBackendWindow(PlatformWindow*) {}
void FocusBackendWindow(PlatformWindow*) {}
void RaiseBackendWindow(PlatformWindow*) {}

void BackendClientSize(const PlatformWindow* window, int* width, int* height) {
    // A minimised window has no client area.
    *width = window->minimised ? 0 : window->layer->clientWidth;
    *height = window->minimised ? 0 : window->layer->clientHeight;
}

RECT FrameOfStyle(DWORD style) {
    // A framed window grows by its frame and caption, a popup keeps its size.
    if ((style & WS_OVERLAPPEDWINDOW) != WS_OVERLAPPEDWINDOW) return RECT{0, 0, 0, 0};
    return RECT{scriptedFrameSide, scriptedFrameTop, scriptedFrameSide, scriptedFrameSide};
}

// No window manager: the desktop is the rules' own, in Win32's order.
bool RulesKeepTheDesktop() { return true; }

void ScriptedResizeWindow(int clientWidth, int clientHeight) {
    PlatformWindow* window = scriptedCurrentWindow;
    if (!window) return;
    window->layer->clientWidth = clientWidth;
    window->layer->clientHeight = clientHeight;
    scriptedClientWidth = clientWidth;
    scriptedClientHeight = clientHeight;
    ReportClientSize(window, clientWidth, clientHeight);
}

void ScriptedMinimiseWindow(void) {
    PlatformWindow* window = scriptedCurrentWindow;
    if (!window || window->minimised) return;
    window->minimised = true;
    ReportMinimised(window);
    // Another window of the desktop takes the activation.
    if (ActiveWindow() == window) ActivateWindow(nullptr, WA_INACTIVE);
    MoveFocus(nullptr);
}

void ScriptedRestoreWindow(void) {
    PlatformWindow* window = scriptedCurrentWindow;
    if (!window || !window->minimised) return;
    window->minimised = false;
    ReportClientSize(window, window->layer->clientWidth, window->layer->clientHeight);
    ActivateWindow(window, WA_ACTIVE);
}

void ScriptedFocusElsewhere(void) { ActivateWindow(nullptr, WA_INACTIVE); }

void ScriptedClickIntoWindow(void) {
    if (scriptedCurrentWindow) ActivateWindow(scriptedCurrentWindow, WA_CLICKACTIVE);
}

void ScriptedResetWindows(void) {
    // Windows a test kept from being destroyed are the platform's until now.
    EGLDisplay display;
    EGLConfig config;
    for (LayerWindow& part : layerWindows)
        if (part.surface != EGL_NO_SURFACE && ScriptedEGL(&display, &config)) eglDestroySurface(display, part.surface);
    for (LayerWindow& part : layerWindows) part = LayerWindow{};
    ResetWindows();
    scriptedCurrentWindow = nullptr;
    scriptedClientWidth = 0;
    scriptedClientHeight = 0;
    ResetWindowClasses();
    scriptedRegisteredClasses = 0;
    scriptedLiveWindows = 0;
}
