// platform/scripted/scripted_state.h -- records shared by the scripted platform's files
#pragma once

#include "platform/rules/device_contexts.h"
#include "platform/rules/handle_records.h"
#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"
#include "platform/rules/windows.h"
#include "platform/scripted/scripted.h"

#include <EGL/egl.h>

// The layer's part of a window (rules/handle_records.h): its client area and the surface GL draws on.
struct LayerWindow {
    int clientWidth;
    int clientHeight;
    EGLSurface surface;  // pbuffer of the client size, made with the window's first GL context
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

// The EGL display and the one config every surface and context uses;
// false when Mesa offers none.
bool ScriptedEGL(EGLDisplay* display, EGLConfig* config);

// Contexts whose release a test made fail: the platform still holds them, as
// a real one would, until ScriptedReset (windows stay in the rules' table).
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
