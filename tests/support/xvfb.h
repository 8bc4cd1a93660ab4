// tests/support/xvfb.h -- a private X server per test, with or without a window manager in it
#pragma once

#include <string>
#include <sys/types.h>

// The window managers a test can run its X server with, and the Wayland
// desktops a test runs in the Wayland bed (tests/support/wayland_bed.h):
// weston, where the program takes SDL's default video driver (X11, through
// Xwayland) and GTK's (Wayland), and westonNative, where SDL is asked for Wayland.
enum class WindowManager { none, openbox, icewm, weston, westonNative };

// The manager's program name ("none" for none; "weston_native" for the
// native run), for test names and messages.
const char* WindowManagerName(WindowManager manager);
// True for the desktops of the Wayland bed, which StartXvfb does not start.
bool IsWaylandDesktop(WindowManager manager);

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
