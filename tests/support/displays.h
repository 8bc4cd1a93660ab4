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

// The name (":N") of a display with no server behind it: no socket of that number exists.
std::string UnservedDisplay();
