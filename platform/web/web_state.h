// platform/web/web_state.h -- the records behind the handles, and what the browser layer's services share
#pragma once

#include "platform/rules/device_contexts.h"
#include "platform/rules/handle_records.h"
#include "platform/rules/windows.h"
#include "platform/rules/windows1250.h"
#include "platform/win32.h"

// The layer's part of a window (rules/handle_records.h). Every window is shown
// on the page's one canvas, at its client size; while a display mode is in
// force the canvas fills the screen.
struct LayerWindow {
    int clientWidth;
    int clientHeight;
};

// A GL rendering context: the canvas's one WebGL context with our GL 1.1 over it.
struct PlatformRenderContext {
    bool inUse;
};

// windows.cpp: the window the canvas shows (the last one shown), or null.
PlatformWindow* ShownWindow();

// keyboard.cpp: the virtual-key code of a key by its physical name (KeyboardEvent.code)
// and the Latin letter the layout puts on it (upper case, 0 for none); 0 for a key with no code.
BYTE VirtualKeyOfKey(const char* keyName, int layoutLetter);
// keyboard.cpp: queues the key message of a press or release of the page's key
// (named as VirtualKeyOfKey takes it) for the window on the canvas, with Alt
// held or not; false when the key has no code, no window shows or the queue is full.
bool TranslatePageKey(const char* keyName, int layoutLetter, bool released, bool altDown);

// cursor.cpp: the page's cursor over the canvas follows the display count.
void ShowPageCursor();

// context.cpp: whether the canvas's WebGL context was lost; the page can make no new one then.
bool WebGlContextLost();
// context.cpp: notes that the browser took the WebGL context away.
void NoteWebGlContextLost();

// fixed_function.cpp: makes the shader and buffers of our GL 1.1 in the current
// WebGL context and puts its state to GL's initial values; false when WebGL
// refuses them.
bool FixedFunctionStart();
// fixed_function.cpp: whether the program has its GL context current; GL calls do nothing while it has not.
void FixedFunctionSetCurrent(bool current);
// fixed_function.cpp: releases everything the program made through our GL 1.1
// since the start (textures, lists and their buffers) and puts WebGL's state
// back to a new context's, as the deletion of a GL context would; the layer's
// own shader stays for the next context.
void FixedFunctionRelease();

// windows.cpp, the page side (page/layer.js): the canvas shows a window of this
// client size, or none; in fullscreen it is scaled to the screen.
extern "C" void WebShowWindowOnCanvas(int visible, int width, int height);
