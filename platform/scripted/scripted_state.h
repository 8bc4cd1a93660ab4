// platform/scripted/scripted_state.h -- records shared by the scripted platform's files
#pragma once

#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"
#include "platform/scripted/scripted.h"

#include <EGL/egl.h>

struct PlatformWindow {
    WNDPROC procedure;
    int classIndex;  // the class it was made of
    DWORD style;
    int clientWidth;
    int clientHeight;
    bool shown;
    bool sizeTold;  // WM_SIZE has told the procedure its size
    bool minimised;
    bool destructionFailed;  // a test made DestroyWindow fail on it
    PlatformDeviceContext* deviceContext;
};

struct PlatformDeviceContext {
    PlatformWindow* window;
    int pixelFormat;     // 0 until SetPixelFormat
    EGLSurface surface;  // pbuffer of the client size, made with the pixel format
};

struct PlatformRenderContext {
    EGLContext context;
};

// True when a call of operation is to fail now; counts the call.
bool ScriptedCallFails(const char* operation);
// Adds a line to the journal.
void ScriptedNote(const std::string& line);
// The line for a call, with " -> failed" when it failed.
std::string ScriptedOutcome(const std::string& line, bool succeeded);

// The window most recently created and not yet destroyed, or null.
extern PlatformWindow* scriptedCurrentWindow;

// The windows that exist (WindowLives) are the current one and those whose
// destruction failed.

// The EGL display and the one config every surface and context uses;
// false when Mesa offers none.
bool ScriptedEGL(EGLDisplay* display, EGLConfig* config);

// Windows and contexts whose release a test made fail: the platform still
// holds them, as a real one would, until ScriptedReset.
extern std::vector<PlatformWindow*> scriptedUnreleasedWindows;
extern std::vector<PlatformRenderContext*> scriptedUnreleasedContexts;

// Posts a message for window to the queue.
void ScriptedPostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Resets the files' own state (called by ScriptedReset).
void ScriptedResetMessages(void);
void ScriptedResetKeyboard(void);
void ScriptedResetWindows(void);
void ScriptedResetContexts(void);
void ScriptedResetDisplay(void);
void ScriptedResetCursor(void);
