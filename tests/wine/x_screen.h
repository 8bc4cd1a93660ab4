// tests/wine/x_screen.h -- windows, screenshots and real input on a test's X server
#pragma once

#include <string>
#include <vector>

#include "tests/support/pixels.h"

typedef struct _XDisplay Display;

// One X window as a person sees it: its name and its place on the screen.
struct ScreenWindow {
    unsigned long id = 0;
    std::string name;  // _NET_WM_NAME (UTF-8), else WM_NAME; empty when unnamed
    int x = 0, y = 0;  // upper left corner in root coordinates
    int width = 0, height = 0;
    bool viewable = false;
};

// Opens a connection to display (":N"); null when the server cannot be reached.
Display* OpenScreen(const std::string& display);
void CloseScreen(Display* screen);

// Every viewable top-level window (a child of the root) named exactly name.
std::vector<ScreenWindow> FindWindows(Display* screen, const std::string& name);

// Polls until a viewable top-level window named name exists or seconds pass;
// true and *found filled when it appeared.
bool WaitForWindow(Display* screen, const std::string& name, double seconds, ScreenWindow* found);

// Polls until no viewable top-level window named name is left; false on timeout.
bool WaitForWindowGone(Display* screen, const std::string& name, double seconds);

// The area a program draws into: the largest viewable child of window (the
// client window Wine keeps under its own frame), or window itself when it has
// no child.
ScreenWindow ClientArea(Display* screen, const ScreenWindow& window);

// The names of all viewable top-level windows, for failure messages.
std::string DescribeWindows(Display* screen);

// The screen contents of a rectangle in root coordinates, row 0 at the top.
Image Screenshot(Display* screen, int x, int y, int width, int height);
// The whole screen.
Image Screenshot(Display* screen);

// Presses and releases the key named by keyName (an X keysym name such as
// "Escape", "Return", "n") through XTest, to whichever window has the focus.
void TapKey(Display* screen, const std::string& keyName);

// Gives window the keyboard focus. Without a window manager nobody else does,
// and SDL's message boxes do not take it themselves.
void FocusWindow(Display* screen, const ScreenWindow& window);
