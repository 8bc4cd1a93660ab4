// tests/e2e/x_screen.h -- looks at and drives an X screen from outside: windows, real input, screenshots
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "tests/support/pixels.h"

// A viewable window found in the screen's window tree, with its place on the root.
struct ScreenWindow {
    Window id = 0;
    std::string name;  // _NET_WM_NAME when set, WM_NAME otherwise, as UTF-8
    int x = 0;         // upper-left corner in root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
};

// Connects to display, retrying until timeoutSeconds have passed; null when it never answers.
// Also makes the atoms that a toolkit only writes when they already exist (window
// decoration hints), so that those properties can be read back with no window manager.
Display* OpenScreen(const std::string& display, double timeoutSeconds);
// Closes the connection; null is allowed.
void CloseScreen(Display* display);

// Every viewable named window of the screen, found by walking the whole tree from the root.
std::vector<ScreenWindow> ListWindows(Display* display);
// The viewable window whose name is exactly name, if there is one.
bool FindWindow(Display* display, const std::string& name, ScreenWindow* found);
// Polls until a viewable window named name exists; false at the deadline.
bool WaitForWindow(Display* display, const std::string& name, double timeoutSeconds, ScreenWindow* found);
// Polls until the window id is no longer viewable (unmapped or destroyed); false at the deadline.
bool WaitForWindowGone(Display* display, Window id, double timeoutSeconds);
// True when the window asks for a frame and a caption: its decoration hint is
// missing or nonzero. A borderless window writes a hint with no decorations.
bool WindowAsksForFrame(Display* display, Window id);

// Real input through the XTEST extension, flushed to the server before returning.
void PressKey(Display* display, KeySym key);
void ReleaseKey(Display* display, KeySym key);
// Presses and releases key with a tenth of a second between, as a person's tap:
// a program that reads its key state once per frame misses a press and release
// that both arrive within one frame.
void TapKey(Display* display, KeySym key);
void PressButton(Display* display, unsigned button);
void ReleaseButton(Display* display, unsigned button);
void MovePointer(Display* display, int x, int y);
// Puts the pointer at (x, y) in the window's coordinates and gives the window the keyboard focus.
void FocusWindow(Display* display, const ScreenWindow& window, int x, int y);
// Sends the window manager's close request (WM_DELETE_WINDOW) to the window.
void SendCloseRequest(Display* display, Window id);

// The whole root window as an image; empty (width 0) when it cannot be read.
Image TakeScreenshot(Display* display);
// The window's own pixels once it is drawn: two screenshots a moment apart that
// are alike and not of one colour (a window not yet drawn shows one colour, or
// what lay beneath it); the last one taken when timeoutSeconds pass first.
Image DrawnPictureOf(Display* display, const ScreenWindow& window, double timeoutSeconds);
// Writes image to path.ppm and, when ImageMagick is at hand, path.png; returns what was written.
std::string SaveScreenshot(const Image& image, const std::string& path);

// Counts of pixels in the rectangle [x0, x1) x [y0, y1) whose every channel is at least
// floor (light text and highlights).
int CountBright(const Image& image, int x0, int y0, int x1, int y1, int floor);
// Mean over the image's pixels of the largest per-channel difference between a and b,
// which must have the same size.
double MeanDifference(const Image& a, const Image& b);
