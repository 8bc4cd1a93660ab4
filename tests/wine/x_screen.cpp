// tests/wine/x_screen.cpp -- finds windows, reads the screen and types keys on a test's X server
#include "tests/wine/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace {

// Queries and drives an X server through Xlib and XTest, holding no state but the connection,
// which the caller opens first, passes to each call and closes last. Searches walk one level of
// the window tree: Children lists it, Describe fills in each entry, and FindWindows filters by
// name. The two waits repeat that search until it succeeds or time runs out. Windows may disappear
// between any two requests, so failed requests are ignored globally and show up as skipped entries
// or empty results.
const auto pollInterval = std::chrono::milliseconds(50);

std::string WindowName(Display* screen, Window window) {
    // Wine and SDL both set the UTF-8 name; WM_NAME is the older fallback.
    Atom utf8Name = XInternAtom(screen, "_NET_WM_NAME", False);
    Atom utf8String = XInternAtom(screen, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length counts 32-bit units, so at most 4096 bytes of the name are read. A missing
    // property or one of another type leaves name empty and falls through to WM_NAME.
    if (XGetWindowProperty(screen, window, utf8Name, 0, 1024, False, utf8String, &type, &format, &count, &remaining,
                           &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!name.empty()) return name;
    }
    char* plain = nullptr;
    if (XFetchName(screen, window, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

// Geometry in root coordinates; false when the window went away meanwhile.
bool Describe(Display* screen, Window window, ScreenWindow* out) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(screen, window, &attributes)) return false;
    Window child;
    int rootX = 0, rootY = 0;
    // The attributes give a position relative to the parent, so the window's own origin is
    // translated instead. A child at (4, 24) inside a borderless frame at (100, 50) yields (104,
    // 74).
    XTranslateCoordinates(screen, window, DefaultRootWindow(screen), 0, 0, &rootX, &rootY, &child);
    out->id = window;
    out->name = WindowName(screen, window);
    out->x = rootX;
    out->y = rootY;
    out->width = attributes.width;
    out->height = attributes.height;
    out->viewable = attributes.map_state == IsViewable;
    return true;
}

std::vector<ScreenWindow> Children(Display* screen, Window parent) {
    std::vector<ScreenWindow> result;
    Window root, parentOfParent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(screen, parent, &root, &parentOfParent, &children, &count)) return result;
    for (unsigned int i = 0; i < count; ++i) {
        ScreenWindow described;
        // A window destroyed since XQueryTree answered is left out; the others keep the server's
        // stacking order, bottom first.
        if (Describe(screen, children[i], &described)) result.push_back(described);
    }
    if (children) XFree(children);
    return result;
}

// Windows vanish between listing and asking; such errors are not failures.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Display* OpenScreen(const std::string& display) {
    // Xlib's default handler ends the process on a protocol error. The replacement applies to the
    // whole process, every connection included, and leaves callers to check return values.
    XSetErrorHandler(IgnoreXError);
    return XOpenDisplay(display.c_str());
}

void CloseScreen(Display* screen) {
    if (screen) XCloseDisplay(screen);
}

std::vector<ScreenWindow> FindWindows(Display* screen, const std::string& name) {
    std::vector<ScreenWindow> found;
    for (const ScreenWindow& window : Children(screen, DefaultRootWindow(screen)))
        if (window.viewable && window.name == name) found.push_back(window);
    return found;
}

bool WaitForWindow(Display* screen, const std::string& name, double seconds, ScreenWindow* found) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<ScreenWindow> windows = FindWindows(screen, name);
        if (!windows.empty()) {
            // With several matches this is the lowest in the stacking order.
            if (found) *found = windows.front();
            return true;
        }
        // Tested after the search, so even a timeout of 0 looks once. A wait can overrun its
        // deadline by about one poll interval.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool WaitForWindowGone(Display* screen, const std::string& name, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!FindWindows(screen, name).empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

ScreenWindow ClientArea(Display* screen, const ScreenWindow& window) {
    ScreenWindow client = window;
    long largest = 0;
    for (const ScreenWindow& child : Children(screen, window.id)) {
        long area = long(child.width) * child.height;
        // The strict comparison from 0 passes over empty children and keeps the lower one of two
        // equal areas.
        if (child.viewable && area > largest) {
            largest = area;
            client = child;
        }
    }
    return client;
}

std::string DescribeWindows(Display* screen) {
    std::string text;
    for (const ScreenWindow& window : Children(screen, DefaultRootWindow(screen))) {
        if (!window.viewable || window.name.empty()) continue;
        text += "\"" + window.name + "\" " + std::to_string(window.width) + "x" + std::to_string(window.height) + "+" +
                std::to_string(window.x) + "+" + std::to_string(window.y) + "; ";
    }
    return text.empty() ? "no named windows" : text;
}

Image Screenshot(Display* screen, int x, int y, int width, int height) {
    Image image;
    // A rectangle reaching off the screen makes the request fail, and the caller gets an empty
    // Image.
    XImage* shot = XGetImage(screen, DefaultRootWindow(screen), x, y, width, height, AllPlanes, ZPixmap);
    if (!shot) return image;
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * height * 3);

    // The channel masks say where each colour sits in a pixel of any depth.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        // An empty mask has no set bit, so the shift loop below would never end.
        if (mask == 0) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
        // Scales the channel to 0..255, rounding down. Mask 0x07E0 gives shift 5 and top 63, so a
        // value of 32 becomes 8160 / 63 = 129.
        return int(value * 255 / top);
    };
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(shot, column, row);
            uint8_t* out = &image.rgb[(size_t(row) * width + column) * 3];
            out[0] = uint8_t(channel(pixel, shot->red_mask));
            out[1] = uint8_t(channel(pixel, shot->green_mask));
            out[2] = uint8_t(channel(pixel, shot->blue_mask));
        }
    XDestroyImage(shot);
    return image;
}

Image Screenshot(Display* screen) {
    return Screenshot(screen, 0, 0, DisplayWidth(screen, DefaultScreen(screen)),
                      DisplayHeight(screen, DefaultScreen(screen)));
}

void TapKey(Display* screen, const std::string& keyName) {
    KeyCode code = XKeysymToKeycode(screen, XStringToKeysym(keyName.c_str()));
    XTestFakeKeyEvent(screen, code, True, CurrentTime);
    // Without this flush the press could stay in Xlib's buffer during the sleep and reach the
    // server together with the release.
    XFlush(screen);
    // Long enough a press that a program polling its key table sees it held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeKeyEvent(screen, code, False, CurrentTime);
    XFlush(screen);
}

void FocusWindow(Display* screen, const ScreenWindow& window) {
    XSetInputFocus(screen, window.id, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the focus change, so a following TapKey on any connection
    // reaches this window. False keeps queued events.
    XSync(screen, False);
}
