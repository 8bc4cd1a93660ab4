// tests/support/kwin_screenshot.h -- pictures of kwin's active window through its ScreenShot2 D-Bus interface
#pragma once

#include <string>

#include "tests/support/pixels.h"

// Takes a picture of the client area of the window kwin has active (no
// frame, no cursor, at the window's own pixel size), asking the kwin on the
// session bus at busAddress. Kwin answers only callers its desktop files name,
// or every caller when it runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.
// False, with the reason in *why, when kwin gives none.
bool TakeKwinActiveWindowPicture(const std::string& busAddress, Image* picture, std::string* why);
