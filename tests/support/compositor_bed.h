// tests/support/compositor_bed.h -- a private headless desktop per test on the compositors users run: sway, mutter, kwin
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/pixels.h"

struct VirtualKeyboard;
struct VirtualPointer;
struct RemoteDesktop;
// Xlib's connection, declared as Xlib does (no Xlib macros here).
typedef struct _XDisplay Display;

enum class Compositor { sway, mutter, kwin };

// "sway", "mutter", "kwin", for test names and messages.
const char* CompositorName(Compositor compositor);

// One running bed: the compositor on its headless backend with one output of
// the asked size and software rendering, its Xwayland on a display number the
// bed claimed, and a keyboard in its seat for the test's keys.
struct CompositorBed {
    Compositor kind = Compositor::sway;
    pid_t compositor = -1;      // -1 once it has been stopped or killed
    pid_t bus = -1;             // the private session bus of mutter and kwin
    std::string folder;         // the bed's scratch folder: configuration, logs
    std::string runtimeFolder;  // XDG_RUNTIME_DIR of the compositor and its clients
    std::string socket;         // WAYLAND_DISPLAY, a name in runtimeFolder
    std::string xwayland;       // ":N"
    int xwaylandNumber = -1;
    std::string busAddress;  // DBUS_SESSION_BUS_ADDRESS where the bed has a bus
    std::string swaySocket;  // sway's IPC socket
    int width = 0;
    int height = 0;
    VirtualKeyboard* keyboard = nullptr;  // sway's and kwin's keyboard
    VirtualPointer* pointer = nullptr;    // sway's and kwin's mouse, plugged in when first moved
    RemoteDesktop* remote = nullptr;      // mutter's input
    std::string xauthority;               // the cookie file mutter gives its Xwayland
    Display* screen = nullptr;            // mutter's Xwayland, for its windows and their pictures
    // Where the compositor cannot be asked for its Wayland windows (mutter):
    // the protocol log (WAYLAND_DEBUG=client) of the client being watched,
    // from which ListBedWindows reads that client's top-level windows.
    std::string watchedClientLog;
};

// Starts a bed of kind with a width x height output and returns once the
// compositor, its Xwayland and the bed's keyboard answer. On failure
// compositor is -1, nothing is left running and *why says what failed, with
// the compositor's last lines.
CompositorBed StartCompositorBed(Compositor kind, int width, int height, std::string* why);
// Ends the compositor (and its Xwayland), the bus, and gives up the display number.
void StopCompositorBed(CompositorBed& bed);
// Kills the compositor at once, as a crash does; its clients lose the display.
void KillBedCompositor(CompositorBed& bed);
// The environment of a client: XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DISPLAY and
// the session bus, as the compositor's session sets them.
std::vector<std::string> CompositorClientEnvironment(const CompositorBed& bed);

// A top-level window the compositor shows: the client area in output positions.
struct BedWindow {
    std::string id;  // the compositor's name for it
    std::string title;
    bool xwayland = false;  // an X client's window
    bool fullscreen = false;
    bool focused = false;
    int x = 0, y = 0, width = 0, height = 0;
};
// The top-level windows shown now; empty when the compositor cannot be asked.
std::vector<BedWindow> ListBedWindows(const CompositorBed& bed);
// Whether the bed can take pictures of windows of clients on Wayland, or only
// of those of Xwayland; false sets *why.
bool BedPicturesWaylandWindows(const CompositorBed& bed, std::string* why);
// What the bed sees (its windows), for failure messages.
std::string DescribeCompositorBed(const CompositorBed& bed);

// Presses or releases a key of the bed's keyboard by its evdev code; false
// when the compositor has gone.
bool SendBedKey(CompositorBed& bed, int evdevCode, bool pressed);
// Moves the bed's mouse by (dx, dy) output pixels, relative and unaccelerated
// as a mouse's motion, or presses or releases its button (BTN_LEFT...). The
// first use plugs the mouse into the seat (the headless outputs have none);
// false, with *why, when it cannot be or the compositor has gone.
bool MoveBedPointer(CompositorBed& bed, double dx, double dy, std::string* why);
bool PressBedButton(CompositorBed& bed, int evdevButton, bool pressed, std::string* why);
// Takes the bed's keyboard out of the seat, and plugs it in again; false
// (with *why) when it cannot be plugged in.
void UnplugBedKeyboard(CompositorBed& bed);
bool PlugBedKeyboard(CompositorBed& bed, std::string* why);
// Another keyboard beside the bed's: a second virtual keyboard (sway) or
// RemoteDesktop session (mutter). Null, with *why, when none can be added.
struct ExtraKeyboard;
ExtraKeyboard* PlugExtraKeyboard(const CompositorBed& bed, std::string* why);
bool SendExtraKey(ExtraKeyboard* keyboard, int evdevCode, bool pressed);
void UnplugExtraKeyboard(ExtraKeyboard* keyboard);

// Asks the window to close, as its close button does: sway's kill command
// (its title bars have no button), mutter's and kwin's Alt+F4 on the focused window.
bool CloseBedWindow(CompositorBed& bed, const BedWindow& window);
// A picture of the window's client area, as the output shows it; false
// when none could be taken.
bool TakeBedPicture(const CompositorBed& bed, const BedWindow& window, Image* picture);
// The compositor's last log lines, for failure messages.
std::string CompositorSays(const CompositorBed& bed);
