// tests/support/wayland_bed.h -- a private Wayland desktop per test: weston with Xwayland, nested in an Xvfb
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/support/x_screen.h"
#include "tests/support/xvfb.h"

// How a bed's weston differs from the default one (Xwayland, no animations).
struct WaylandBedOptions {
    // Weston starts Xwayland; without it the session has Wayland alone.
    bool xwayland = true;
    // Weston fades a closed window out, as its default configuration does:
    // the closed surface stays on the screen a moment, and its toplevel
    // keeps getting events meanwhile.
    bool closeAnimation = false;
};

// One running bed. Weston runs on its x11 backend as one output window of a
// private Xvfb (the outer server), with software rendering and Xwayland on a
// display number the bed claimed. The user's input goes in through the outer
// server, over weston's window, and pictures of the output come out of it.
struct WaylandBed {
    XServer outer;  // empty display when the bed did not start
    pid_t weston = -1;
    std::string folder;         // the bed's scratch folder: configuration, logs
    std::string runtimeFolder;  // XDG_RUNTIME_DIR of weston and its clients
    std::string socket;         // WAYLAND_DISPLAY, a name in runtimeFolder
    std::string xwayland;       // ":N", weston's Xwayland; empty in a bed without it
    int xwaylandNumber = -1;    // N, whose lock file in /tmp the bed holds
    int width = 0;              // the output's size; output positions run from (0, 0)
    int height = 0;
    Window outputWindow = 0;  // weston's window on the outer server
    int outputX = 0;          // where it sits there: output (0, 0) on the outer screen
    int outputY = 0;
    Display* user = nullptr;        // the outer server, as the user's hands and eyes
    bool compositorKilled = false;  // set by KillCompositor: Xwayland is gone with weston
};

// Starts a bed whose output is width x height and returns once weston, its
// shell and its Xwayland answer. Xwayland's number is one no other server
// holds; weston is kept on it in a mount namespace of its own, whose /tmp
// shows weston the lower numbers as taken (weston takes the lowest free one)
// and shares the real X socket folder and the bed's folder. On failure the
// outer display is empty, nothing is left running and *why says what failed.
WaylandBed StartWaylandBed(int width, int height, std::string* why, const WaylandBedOptions& options = {});
// Ends weston (and with it Xwayland) and the outer server, and gives up the
// display number. A bed that did not start is ignored.
void StopWaylandBed(WaylandBed& bed);
// Kills weston at once, as a crashing compositor goes; its clients lose the
// display, and so do the bed's screens on Xwayland: nothing but CloseBedScreen
// may be asked of them afterwards.
void KillCompositor(WaylandBed& bed);
// The environment of a client of the bed: XDG_RUNTIME_DIR, WAYLAND_DISPLAY
// and DISPLAY (Xwayland's), as a Wayland session with Xwayland sets them;
// without Xwayland DISPLAY is empty, which names no display.
std::vector<std::string> BedClientEnvironment(const WaylandBed& bed);

// Connects to the bed's Xwayland as OpenScreen does; the functions of
// x_screen.h then act on the connection as a user of the bed sees it: they
// list Xwayland's windows and weston's own top-level windows (named by title,
// with ids that IsWaylandWindow tells apart), give input and take pictures
// through the outer server. Close it with CloseBedScreen, which leaves alone
// a connection whose Xwayland went with a killed compositor. In a bed without
// Xwayland the connection is a second one to the outer server, which stands
// for the bed: only weston's own windows are listed then.
Display* OpenBedScreen(WaylandBed& bed, double timeoutSeconds);
void CloseBedScreen(Display* display);
// The bed whose Xwayland display is this connection, or null for a plain X screen.
WaylandBed* BedOfScreen(Display* display);

// Whether a ScreenWindow id names a Wayland top-level window of the bed
// rather than an X window.
bool IsWaylandWindow(Window id);
// What weston shows now, from its scene graph, topmost first.
struct BedScene {
    // The Wayland top-level windows: the client surface's geometry and, as the
    // frame, the box around it and its sub-surfaces (decorations drawn beside it).
    std::vector<ScreenWindow> waylandWindows;
    // Where weston shows Xwayland's top-level windows, named by title: each
    // view is the window with its frame. Weston places a window some time after
    // Xwayland has mapped it; until then it is not among these at its place.
    std::vector<ScreenWindow> xwaylandViews;
};
BedScene ReadBedScene(const WaylandBed& bed);
// The Wayland top-level windows of ReadBedScene.
std::vector<ScreenWindow> ListWaylandWindows(const WaylandBed& bed);
// What weston shows (its scene graph as weston-debug prints it), for failure messages.
std::string DescribeBed(const WaylandBed& bed);

// Clicks the close button of a Wayland window's title bar, as libdecor draws
// it: a sub-surface along the top of the window's surface. False when the
// window has no such bar (a box draws its own title bar inside its surface).
bool ClickCloseButton(const WaylandBed& bed, Window id);

// Puts weston's pointer at output position (x, y). Weston moves its own pointer
// by the outer pointer's deltas and clamps it to the output, so the outer
// pointer first leaves weston's window and then enters it at the target: the
// client under it sees a leave and an enter there.
void PlaceBedPointer(const WaylandBed& bed, int x, int y);
// Moves weston's pointer by (dx, dy), as a hand on the mouse does.
void NudgeBedPointer(const WaylandBed& bed, int dx, int dy);
