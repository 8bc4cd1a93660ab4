// tests/support/displays.h -- displays a test arranges: the program's mode added to a screen, a display nobody serves
#pragma once

#include <string>

// Xlib's connection, declared as Xlib does, so that this header brings in none
// of Xlib's macros (None, Bool, Status) where they clash with other headers.
typedef struct _XDisplay Display;

// Adds the program's 800 x 600 mode to the screen's first output, as
// "xrandr --newmode 800x600 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync"
// and "xrandr --addmode screen 800x600" do; false when the server refuses.
bool AddProgramModeToScreen(Display* display);

// Adds a mode of width x height at 60 Hz to the screen's first output, as
// "xrandr --newmode" and "--addmode" do; false when the server refuses.
bool AddModeToScreen(Display* display, int width, int height);

// The size of the mode the screen's first output shows now (asked of the
// server, not taken from what Xlib last heard); false when it shows none.
bool CurrentModeSize(Display* display, int* width, int* height);

// Switches the screen's first output to its mode of width x height and the
// screen to that size, as a user's "xrandr -s WIDTHxHEIGHT" does; false when
// the output has no such mode or the server refuses.
bool SwitchScreenMode(Display* display, int width, int height);

// The name (":N") of a display with no server behind it: no socket of that number exists.
std::string UnservedDisplay();
