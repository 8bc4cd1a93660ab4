// tests/support/gtk_text.h -- how wide GTK draws a text, the witness for the message boxes' screenshots
#pragma once

#include <string>

// Where a box shows a text: its message (a plain label) or its caption (the
// title of its title bar, in the title's bolder font).
enum class TextPlace { message, caption };

// The width in pixels of the ink of utf8 as GTK draws it in place, in the
// font GTK chooses on display (an X display name such as ":5"). GTK is started
// in this process on the first call, on that display; 0 when it cannot start.
int DrawnTextWidth(const std::string& display, const std::string& utf8, TextPlace place);
