// tests/contract/x_user.cpp -- XTEST keys by virtual-key code and focus moves on a test's X server
#include "tests/contract/x_user.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The keys the cases press, by the virtual-key code the layer must report.
struct KeyOfCode {
    unsigned char virtualKey;
    KeySym keysym;
};

// Searched in order by KeysymOf, and only for codes outside its letter, digit and function-key
// ranges; a code missing here ends as NoSymbol, so PressVirtualKey returns false for it.
const KeyOfCode namedKeys[] = {
    {0x10, XK_Shift_L}, {0x11, XK_Control_L}, {0x12, XK_Alt_L}, {0x1B, XK_Escape}, {0x20, XK_space},
    {0x0D, XK_Return},  {0x25, XK_Left},      {0x26, XK_Up},    {0x27, XK_Right},  {0x28, XK_Down},
    {0x21, XK_Prior},   {0x22, XK_Next},      {0xBD, XK_minus},
};

// Letters and digits are their upper-case characters; F1 to F12 follow each other.
enum { firstFunctionKey = 0x70, lastFunctionKey = 0x7B };

// Each range maps by its offset, since the keysyms in it run consecutively: 'C' (0x43) is 2 past
// 'A' and gives XK_c, and 0x7B is 11 past 0x70 and gives XK_F12. Letters use the lower-case
// keysym, so no Shift is implied.
KeySym KeysymOf(unsigned char virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey >= firstFunctionKey && virtualKey <= lastFunctionKey) return XK_F1 + (virtualKey - firstFunctionKey);
    for (const KeyOfCode& key : namedKeys)
        if (key.virtualKey == virtualKey) return key.keysym;
    return NoSymbol;
}

bool NameIs(Display* display, ::Window window, const char* name) {
    char* windowName = nullptr;
    // A window without a WM_NAME makes XFetchName return 0 and counts as no match. The name is
    // Xlib's allocation, hence the XFree below.
    bool same = XFetchName(display, window, &windowName) && windowName && std::strcmp(windowName, name) == 0;
    if (windowName) XFree(windowName);
    return same;
}

::Window FindBelow(Display* display, ::Window parent, const char* name) {
    ::Window root, parentOfParent;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return 0;
    ::Window found = 0;
    // Depth first, stopping at the first match. A window with the right name that is not viewable
    // is not taken, but its own children are still searched.
    for (unsigned index = 0; index < count && !found; ++index) {
        XWindowAttributes attributes;
        if (NameIs(display, children[index], name) && XGetWindowAttributes(display, children[index], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[index];
        else
            found = FindBelow(display, children[index], name);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

bool PressVirtualKey(Display* display, unsigned char virtualKey, bool down) {
    KeySym keysym = KeysymOf(virtualKey);
    // Keycode 0 is never a real key, so it stands both for a code without a keysym and for a
    // keysym the server's keyboard map lacks.
    KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // Waits until the server has processed the key, so a caller that reports success does so after
    // the event, not while it sits in Xlib's buffer.
    XSync(display, False);
    return true;
}

bool WaitViewable(Display* display, ::Window window) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

::Window FocusOtherWindow(Display* display) {
    ::Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 500, 400, 200, 150, 0, 0, 0);
    XStoreName(display, other, "Another program");
    XMapRaised(display, other);
    XSync(display, False);
    // Setting the focus to a window that is not viewable is a BadMatch error in X, so the wait
    // must come before FocusWindow.
    if (!WaitViewable(display, other)) return 0;
    FocusWindow(display, other);
    return other;
}

::Window FindNamedWindow(Display* display, const char* name) {
    return FindBelow(display, DefaultRootWindow(display), name);
}

void FocusWindow(Display* display, ::Window window) {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

void ClickWindow(Display* display, ::Window window) {
    XWindowAttributes attributes;
    ::Window child;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    // Window coordinates become root coordinates, which the fake motion needs: an 800x600 window
    // with its origin at 100,50 is clicked at 500,350.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2, &x,
                          &y, &child);
    // Screen -1 means the one the pointer is already on. The motion must precede the press, which
    // lands wherever the pointer is.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
}
