// shell/shell.h -- the application shell: entry, window messages, render window
#pragma once

#include "platform/win32.h"

extern bool windowActive;  // false while the window is minimised
extern bool fullscreen;    // the render window is, or is to be, fullscreen

// Handles of the render window, null while there is none.
extern HINSTANCE instanceHandle;
extern HWND windowHandle;
extern HDC deviceContext;
extern HGLRC renderContext;

// The pixel-format request, filled by the first creation that gets past the
// window and reused unchanged by every later one.
extern PIXELFORMATDESCRIPTOR pixelFormat;

// Window procedure of the render window: turns messages into keys
// (shared/keys.h), windowActive, viewport sizes and, on a close request, WM_QUIT.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the render window (client size width x height, colour depth bits),
// makes its GL context current and runs the start-up sequence. Returns false
// after a failure it has already reported to the user.
bool CreateRenderWindow(const char* title, int width, int height, int bits, bool fullscreenRequest);

// Releases everything CreateRenderWindow acquired; safe after a partial creation.
void DestroyRenderWindow(void);
