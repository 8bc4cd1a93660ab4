// tests/support/x_screen.h -- looks at and drives an X screen from outside: windows, real input, screenshots
//
// The same functions drive the Wayland bed (tests/support/wayland_bed.h) on a
// connection that OpenBedScreen made: there they see weston's windows too and
// give input and take pictures as a user of that desktop does.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "tests/support/pixels.h"

// A viewable named window found anywhere in the screen's window tree. With a
// window manager the named window is the client, reparented into the
// manager's frame; with none the client is itself the top-level window and
// the frame is the same window.
struct ScreenWindow {
    Window id = 0;     // the named (client) window
    std::string name;  // _NET_WM_NAME when set, WM_NAME otherwise, as UTF-8
    int x = 0;         // the client window's upper-left corner in root coordinates
    int y = 0;
    int width = 0;  // the client window's size
    int height = 0;
    Window frame = 0;  // the child of the root that holds the client: the manager's frame, or id
    int frameX = 0;    // the frame's outer geometry in root coordinates
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// Connects to display, retrying until timeoutSeconds have passed; null when it never answers.
// X errors about windows that vanish meanwhile are ignored from then on. Also makes
// the atoms that a toolkit only writes when they already exist (window decoration
// hints), so that those properties can be read back with no window manager.
Display* OpenScreen(const std::string& display, double timeoutSeconds);
// Closes the connection; null is allowed.
void CloseScreen(Display* display);

// Every viewable named window of the screen, found by walking the whole tree
// from the root, in stacking order from the bottom.
std::vector<ScreenWindow> ListWindows(Display* display);
// Every viewable window named exactly name.
std::vector<ScreenWindow> FindWindows(Display* display, const std::string& name);
// The first viewable window named exactly name, if there is one.
bool FindWindow(Display* display, const std::string& name, ScreenWindow* found);
// Polls until a viewable window named name exists; false at the deadline.
bool WaitForWindow(Display* display, const std::string& name, double timeoutSeconds, ScreenWindow* found);
// Polls until the window id is no longer viewable (unmapped or destroyed); false at the deadline.
// A Wayland window's id is its client's surface number, which the client gives
// again to the next surface it makes: with title given, a window of another
// title under the id counts as the one waited for gone.
bool WaitForWindowGone(Display* display, Window id, double timeoutSeconds, const std::string& title = "");
// Polls until no viewable window named name is left; false at the deadline.
bool WaitForWindowGone(Display* display, const std::string& name, double timeoutSeconds);
// The area a program draws into: the largest viewable child of window (the
// client window Wine keeps under the frame it draws itself), or window itself
// when it has no child.
ScreenWindow ClientArea(Display* display, const ScreenWindow& window);
// The named windows with their client and frame geometry, one per line, for failure messages.
std::string DescribeWindows(Display* display);
// True when the window asks for a frame and a caption: its decoration hint is
// missing or nonzero. A borderless window writes a hint with no decorations.
bool WindowAsksForFrame(Display* display, Window id);
// Waits up to timeoutSeconds until the window asks for a frame, as
// WindowAsksForFrame tells; a Wayland window's frame (libdecor's) comes a moment
// after its surface. True once it does.
bool WaitForFrame(Display* display, Window id, double timeoutSeconds);
// The window that has the keyboard focus (None, PointerRoot or a window id).
Window FocusedWindow(Display* display);
// Polls until the keyboard focus is on the window id or on one inside it; false at the deadline.
bool WaitForFocus(Display* display, Window id, double timeoutSeconds);

// Real input through the XTEST extension, flushed to the server before returning.
void PressKey(Display* display, KeySym key);
void ReleaseKey(Display* display, KeySym key);
// Presses and releases key with a tenth of a second between, as a person's tap:
// a program that reads its key state once per frame misses a press and release
// that both arrive within one frame.
void TapKey(Display* display, KeySym key);
void PressButton(Display* display, unsigned button);
void ReleaseButton(Display* display, unsigned button);
// Puts the pointer at (x, y) in root coordinates.
void MovePointer(Display* display, int x, int y);
// Moves the pointer by (dx, dy), as a hand on the mouse does: relative motion.
void NudgePointer(Display* display, int dx, int dy);
// Gives the window the keyboard focus (and raises it), as a click on it would.
void FocusWindow(Display* display, const ScreenWindow& window);
// Puts the pointer at (x, y) in the window's client coordinates, then gives it the focus.
void FocusWindow(Display* display, const ScreenWindow& window, int x, int y);
// Sends the window manager's close request (WM_DELETE_WINDOW) to the window.
void SendCloseRequest(Display* display, Window id);

// Waits up to timeoutSeconds for the message box captioned caption and answers
// it as a user would: lets it take the keyboard focus, as a box does when it
// comes up, then focuses it, taps key (Return for the default button, N
// for No) and waits until it has closed, giving the key again now and then (a
// key sent while a box still sets up its input can be lost). True once the box
// has closed; *box gets the box when it appeared (id 0 when it never did).
bool AnswerBox(Display* display, const std::string& caption, KeySym key, double timeoutSeconds, ScreenWindow* box);

// The whole root window as an image; empty (width 0) when it cannot be read.
Image TakeScreenshot(Display* display);
// The rectangle of the root window at (x, y), row 0 at the top; empty when it cannot be read.
Image TakeScreenshot(Display* display, int x, int y, int width, int height);
// The window's own pixels once it is drawn: two screenshots a moment apart that
// are alike and not of one colour (a window not yet drawn shows one colour, or
// what lay beneath it); the last one taken when timeoutSeconds pass first.
Image DrawnPictureOf(Display* display, const ScreenWindow& window, double timeoutSeconds);
// Writes image to path.ppm and, when ImageMagick is at hand, path.png; returns what was written.
std::string SaveScreenshot(const Image& image, const std::string& path);
