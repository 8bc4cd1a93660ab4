// tests/support/xvfb.h -- a private X server per test, with or without a window manager in it
#pragma once

#include <string>
#include <sys/types.h>

// The window managers a test can run its X server with.
enum class WindowManager { none, openbox, icewm };

// The manager's program name ("none" for none), for test names and messages.
const char* WindowManagerName(WindowManager manager);

// A running Xvfb on a display number it chose itself, and the window manager
// running in it, if any.
struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"; empty when the server did not start
    WindowManager windowManager = WindowManager::none;
    pid_t windowManagerPid = -1;
};

// Starts Xvfb with one screen of width x height x depth, then the window
// manager asked for, and returns once that manager manages windows: it owns
// the WM_S0 selection, has published its _NET_SUPPORTING_WM_CHECK window and
// has framed a window mapped to try it, so any window mapped afterwards is framed. The display is empty
// when the server or the manager did not come up; nothing is left running then.
XServer StartXvfb(int width, int height, int depth = 24, WindowManager manager = WindowManager::none);
// The same at depth 24: the screen a desktop test starts with.
XServer StartDesktop(int width, int height, WindowManager manager);
// Ends the window manager and the server and waits for both.
void StopXvfb(XServer& server);
