// tests/contract/driver.h -- what a contract case asks of the layer under test beyond platform/win32.h: the user
//
// One driver per layer: the scripted layer's script API, the SDL layer with
// real X input through XTEST on the case's own Xvfb, and the Windows build
// under Wine, whose keys come through XTEST from the launcher beside it.
#pragma once

#include "platform/win32.h"

#include <string>

// Prepares the layer for one case (its X server, its SDL video); false with
// the reason in *why when it cannot be prepared.
bool DriverStart(std::string* why);
// Ends what DriverStart started.
void DriverStop(void);
// The layer's name in reports: "scripted", "sdl" or "wine".
const char* DriverName(void);
// The module instance the case registers its classes with.
HINSTANCE DriverInstance(void);

// The user presses (down) or releases a key, named by its virtual-key code,
// on the keyboard: it reaches whichever window has the keyboard focus.
void DriverKey(BYTE virtualKey, bool down);
// Called by a case's message pump whenever the queue is empty: lets time pass
// (the keyboard repeats held keys meanwhile).
void DriverIdle(void);

// The user (or the window manager) gives the window a client area of width x height.
void DriverResize(HWND window, int clientWidth, int clientHeight);
// The user minimises the window, and restores it.
void DriverMinimise(HWND window);
void DriverRestore(HWND window);
// Another program's window takes the keyboard focus; then the user clicks
// back into the window.
void DriverFocusElsewhere(HWND window);
void DriverFocusBack(HWND window);
