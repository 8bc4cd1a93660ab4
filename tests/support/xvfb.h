// tests/support/xvfb.h -- a private X server per test, with or without a window manager in it
#pragma once

#include <string>
#include <sys/types.h>

// The window managers a test can run its X server with (Debian's floating,
// tiling and older ones), and the Wayland desktops a test runs in the Wayland
// bed (tests/support/wayland_bed.h): weston, where the program takes SDL's
// default video driver (X11, through Xwayland) and GTK's (Wayland),
// westonNative, where SDL is asked for Wayland, and westonWaylandOnly, a
// session with Wayland alone: no Xwayland, no DISPLAY, SDL asked for Wayland.
enum class WindowManager {
    none,
    openbox,
    icewm,
    weston,
    westonNative,
    westonWaylandOnly,
    i3,
    fluxbox,
    xfwm4,
    metacity,
    fvwm,
    twm,
    awesome,
    matchbox
};

// The manager's program name ("none" for none; "weston_native" and
// "weston_wayland_only" for the native runs), for test names and messages.
const char* WindowManagerName(WindowManager manager);
// True for the desktops of the Wayland bed, which StartXvfb does not start.
bool IsWaylandDesktop(WindowManager manager);

// What a desktop has besides its window manager.
struct DesktopExtras {
    // The one output split into two side-by-side monitors (RandR 1.5), as a
    // wide screen is split for two halves, set before the manager starts.
    bool splitIntoTwoMonitors = false;
    // A terminal (xterm) opened before the program, so that a tiling manager
    // puts the program beside it and the pointer has another window to land on.
    bool terminalBeside = false;
    // An XKB layout and variant (setxkbmap -layout -variant) in place of the
    // server's US one; an empty layout keeps that.
    std::string keyboardLayout;
    std::string keyboardVariant;
};

// A running Xvfb on a display number it chose itself, and the window manager
// running in it, if any.
struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"; empty when the server did not start
    WindowManager windowManager = WindowManager::none;
    pid_t windowManagerPid = -1;
    pid_t terminalPid = -1;
    std::string managerConfigPath;  // a file written for the manager, removed with the server
};

// The title of the terminal DesktopExtras::terminalBeside opens.
extern const char* const terminalBesideTitle;

// Starts Xvfb with one screen of width x height x depth, then the window
// manager asked for, and returns once that manager manages windows: it has
// published its _NET_SUPPORTING_WM_CHECK window (twm has none) and has framed
// a window mapped to try it, so any window mapped afterwards is framed. The display is empty
// when the server or the manager did not come up; nothing is left running then.
XServer StartXvfb(int width, int height, int depth = 24, WindowManager manager = WindowManager::none);
// The same at depth 24: the screen a desktop test starts with, with extras
// set up in it; the display is empty when one of them could not be.
XServer StartDesktop(int width, int height, WindowManager manager, const DesktopExtras& extras = DesktopExtras());
// Ends the terminal, the window manager and the server and waits for them.
void StopXvfb(XServer& server);
