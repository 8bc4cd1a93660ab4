// tests/contract/x_user.h -- the user at an X server: keys through XTEST, another window taking the focus
//
// Shared by the SDL layer's driver (inside the case's process) and the Wine
// launcher (beside the Windows process), so both layers meet the same input.
#pragma once

#include <X11/Xlib.h>

// Presses (down) or releases the key of a Windows virtual-key code through
// XTEST, to whichever X window has the focus; false for a code with no key here.
bool PressVirtualKey(Display* display, unsigned char virtualKey, bool down);

// Maps a window of our own, as another program's, and gives it the X focus;
// its id, or 0 when it could not be shown.
::Window FocusOtherWindow(Display* display);

// The viewable X window named name (WM_NAME) anywhere in the tree, or 0.
::Window FindNamedWindow(Display* display, const char* name);

// Gives window the X focus, as a window manager does on a click.
void FocusWindow(Display* display, ::Window window);

// Clicks the left button in the middle of window, as a user does to bring it back.
void ClickWindow(Display* display, ::Window window);

// Waits (with a generous bound) until window is viewable; false when it never is.
bool WaitViewable(Display* display, ::Window window);
