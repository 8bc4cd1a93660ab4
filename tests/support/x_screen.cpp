// tests/support/x_screen.cpp -- window tree walks, XTEST input and root screenshots on a private X server
#include "tests/support/x_screen.h"

#include "tests/support/wayland_bed.h"
#include "tests/support/x_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const auto pollInterval = std::chrono::milliseconds(20);
// Shorter than the keyboard's auto-repeat delay, so a tap is one key-down.
const auto tapHold = std::chrono::milliseconds(100);
// How long a message box may ignore an answer before the key is sent again.
const double answerRetrySeconds = 3;

// Windows come and go while the tree is walked; a request about a window that has
// just been destroyed must not end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

Clock::time_point DeadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string ReadUtf8Property(Display* display, Window id, Atom property) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, id, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8 && (type == utf8 || type == XA_STRING)) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

// The title as a person would read it: the UTF-8 name toolkits write for
// non-Latin-1 titles first, then the classic name in whatever encoding it uses.
std::string WindowName(Display* display, Window id) {
    std::string name = ReadUtf8Property(display, id, XInternAtom(display, "_NET_WM_NAME", False));
    if (!name.empty()) return name;
    XTextProperty property;
    if (XGetWMName(display, id, &property) == 0 || property.value == nullptr) return name;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list != nullptr) {
        if (count > 0) name = list[0];
        XFreeStringList(list);
    } else {
        name.assign(reinterpret_cast<char*>(property.value), property.nitems);
    }
    XFree(property.value);
    return name;
}

// Size and root position of a window; false when it went away meanwhile.
bool Geometry(Display* display, Window id, int* x, int* y, int* width, int* height, bool* viewable) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, id, &attributes) == 0) return false;
    Window unused = 0;
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, x, y, &unused);
    *width = attributes.width;
    *height = attributes.height;
    *viewable = attributes.map_state == IsViewable;
    return true;
}

// frame is the child of the root the walk is under (0 at the root itself).
void Walk(Display* display, Window parent, Window frame, std::vector<ScreenWindow>& found) {
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0) return;
    for (unsigned i = 0; i < count; ++i) {
        Window child = children[i];
        ScreenWindow window;
        bool viewable = false;
        if (!Geometry(display, child, &window.x, &window.y, &window.width, &window.height, &viewable) || !viewable)
            continue;
        Window childFrame = frame != 0 ? frame : child;
        window.name = WindowName(display, child);
        if (!window.name.empty()) {
            window.id = child;
            window.frame = childFrame;
            if (childFrame == child) {
                window.frameX = window.x;
                window.frameY = window.y;
                window.frameWidth = window.width;
                window.frameHeight = window.height;
            } else {
                Geometry(display, childFrame, &window.frameX, &window.frameY, &window.frameWidth, &window.frameHeight,
                         &viewable);
            }
            found.push_back(window);
        }
        Walk(display, child, childFrame, found);
    }
    if (children != nullptr) XFree(children);
}

// Where a screen's input goes: in the Wayland bed through the outer server, whose
// keyboard weston's window takes; otherwise the screen itself.
Display* InputScreen(Display* display) {
    WaylandBed* bed = BedOfScreen(display);
    return bed != nullptr ? bed->user : display;
}

// The bed's Wayland window of this id, if weston shows it now.
bool FindWaylandWindow(Display* display, Window id, ScreenWindow* found) {
    WaylandBed* bed = BedOfScreen(display);
    if (bed == nullptr) return false;
    for (const ScreenWindow& window : ListWaylandWindows(*bed))
        if (window.id == id) {
            if (found != nullptr) *found = window;
            return true;
        }
    return false;
}

// In the bed a window gets the keyboard as from a user: a click on it.
void ClickToFocus(WaylandBed& bed, int x, int y) {
    PlaceBedPointer(bed, x, y);
    XTestFakeButtonEvent(bed.user, Button1, True, CurrentTime);
    XTestFakeButtonEvent(bed.user, Button1, False, CurrentTime);
    XSync(bed.user, False);
}

int ChannelOf(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    unsigned long maximum = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

Display* OpenScreen(const std::string& displayName, double timeoutSeconds) {
    XSetErrorHandler(IgnoreXError);
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        Display* display = XOpenDisplay(displayName.c_str());
        if (display != nullptr) {
            // Toolkits write the decoration hint only when its atom already exists,
            // which on a server with no window manager it otherwise never does.
            XInternAtom(display, "_MOTIF_WM_HINTS", False);
            XSync(display, False);
            return display;
        }
        if (Clock::now() > deadline) return nullptr;
        std::this_thread::sleep_for(pollInterval);
    }
}

void CloseScreen(Display* display) {
    if (display != nullptr) XCloseDisplay(display);
}

std::vector<ScreenWindow> ListWindows(Display* display) {
    std::vector<ScreenWindow> found;
    XGrabServer(display);  // one consistent picture of the tree
    Walk(display, DefaultRootWindow(display), 0, found);
    XUngrabServer(display);
    XSync(display, False);
    WaylandBed* bed = BedOfScreen(display);
    if (bed == nullptr) return found;
    // In the bed an X window counts once weston shows it where Xwayland has it
    // (weston places it after it is mapped); weston's own windows lie above.
    BedScene scene = ReadBedScene(*bed);
    std::vector<ScreenWindow> placed;
    for (const ScreenWindow& window : found)
        for (const ScreenWindow& view : scene.xwaylandViews)
            if (view.name == window.name && view.x == window.frameX && view.y == window.frameY) {
                placed.push_back(window);
                break;
            }
    placed.insert(placed.end(), scene.waylandWindows.rbegin(), scene.waylandWindows.rend());
    return placed;
}

std::vector<ScreenWindow> FindWindows(Display* display, const std::string& name) {
    std::vector<ScreenWindow> named;
    for (const ScreenWindow& window : ListWindows(display))
        if (window.name == name) named.push_back(window);
    return named;
}

bool FindWindow(Display* display, const std::string& name, ScreenWindow* found) {
    std::vector<ScreenWindow> named = FindWindows(display, name);
    if (named.empty()) return false;
    if (found != nullptr) *found = named.front();
    return true;
}

bool WaitForWindow(Display* display, const std::string& name, double timeoutSeconds, ScreenWindow* found) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        if (FindWindow(display, name, found)) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool WaitForWindowGone(Display* display, Window id, double timeoutSeconds, const std::string& title) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        XWindowAttributes attributes;
        ScreenWindow shown;
        if (IsWaylandWindow(id)) {
            if (!FindWaylandWindow(display, id, &shown)) return true;
            // The client gives a destroyed surface's number to the next surface it makes.
            if (!title.empty() && shown.name != title) return true;
        } else if (XGetWindowAttributes(display, id, &attributes) == 0 || attributes.map_state != IsViewable) {
            return true;
        }
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool WaitForWindowGone(Display* display, const std::string& name, double timeoutSeconds) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        if (!FindWindow(display, name, nullptr)) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

ScreenWindow ClientArea(Display* display, const ScreenWindow& window) {
    ScreenWindow client = window;
    // A Wayland surface is its own client area; its decorations are sub-surfaces beside it.
    if (IsWaylandWindow(window.id)) return client;
    long largest = 0;
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window.id, &rootReturn, &parentReturn, &children, &count) == 0) return client;
    for (unsigned i = 0; i < count; ++i) {
        int x = 0, y = 0, width = 0, height = 0;
        bool viewable = false;
        if (!Geometry(display, children[i], &x, &y, &width, &height, &viewable) || !viewable) continue;
        long area = long(width) * height;
        if (area > largest) {
            largest = area;
            client.id = children[i];
            client.x = x;
            client.y = y;
            client.width = width;
            client.height = height;
        }
    }
    if (children != nullptr) XFree(children);
    return client;
}

std::string DescribeWindows(Display* display) {
    std::ostringstream text;
    for (const ScreenWindow& window : ListWindows(display)) {
        text << "  \"" << window.name << "\" " << window.width << "x" << window.height << "+" << window.x << "+"
             << window.y;
        if (window.frame != window.id)
            text << " in a frame " << window.frameWidth << "x" << window.frameHeight << "+" << window.frameX << "+"
                 << window.frameY;
        text << "\n";
    }
    std::string listed = text.str();
    return listed.empty() ? "  (no named window)\n" : listed;
}

bool WindowAsksForFrame(Display* display, Window id) {
    // The hint is five longs: flags, functions, decorations, input mode, status;
    // flag bit 1 says the decorations field is valid.
    const long decorationsValid = 1L << 1;
    // A Wayland window is framed when decorations are drawn beside its surface.
    ScreenWindow wayland;
    if (IsWaylandWindow(id))
        return FindWaylandWindow(display, id, &wayland) &&
               (wayland.frameWidth > wayland.width || wayland.frameHeight > wayland.height);
    std::vector<long> fields =
        ReadProperty32(display, id, XInternAtom(display, "_MOTIF_WM_HINTS", False), AnyPropertyType, 5);
    bool framed = true;
    if (fields.size() >= 3 && (fields[0] & decorationsValid) != 0) framed = fields[2] != 0;
    return framed;
}

bool WaitForFrame(Display* display, Window id, double timeoutSeconds) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        if (WindowAsksForFrame(display, id)) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

Window FocusedWindow(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Weston gives Xwayland's focus to none of its windows while one of its own
    // has the keyboard, which is the one it raised last: its topmost.
    // Without Xwayland the screen is the outer server, whose focus is weston's.
    WaylandBed* bed = BedOfScreen(display);
    if (bed != nullptr &&
        (bed->xwayland.empty() || focus == None || focus == PointerRoot || focus == DefaultRootWindow(display))) {
        std::vector<ScreenWindow> wayland = ListWaylandWindows(*bed);
        focus = wayland.empty() ? None : wayland.front().id;
    }
    return focus;
}

void PressKey(Display* display, KeySym key) {
    Display* input = InputScreen(display);
    XTestFakeKeyEvent(input, XKeysymToKeycode(input, key), True, CurrentTime);
    XSync(input, False);
}

void ReleaseKey(Display* display, KeySym key) {
    Display* input = InputScreen(display);
    XTestFakeKeyEvent(input, XKeysymToKeycode(input, key), False, CurrentTime);
    XSync(input, False);
}

void TapKey(Display* display, KeySym key) {
    PressKey(display, key);
    std::this_thread::sleep_for(tapHold);
    ReleaseKey(display, key);
}

void PressButton(Display* display, unsigned button) {
    Display* input = InputScreen(display);
    XTestFakeButtonEvent(input, button, True, CurrentTime);
    XSync(input, False);
}

void ReleaseButton(Display* display, unsigned button) {
    Display* input = InputScreen(display);
    XTestFakeButtonEvent(input, button, False, CurrentTime);
    XSync(input, False);
}

void MovePointer(Display* display, int x, int y) {
    if (WaylandBed* bed = BedOfScreen(display)) return PlaceBedPointer(*bed, x, y);
    // A warp, as a mouse's own motion never is absolute: XTEST's absolute
    // motion reaches raw-motion readers as the position itself, a jump no hand
    // makes. Crossing and motion events follow a warp as they follow a hand.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

void NudgePointer(Display* display, int dx, int dy) {
    if (WaylandBed* bed = BedOfScreen(display)) return NudgeBedPointer(*bed, dx, dy);
    XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
    XSync(display, False);
}

void FocusWindow(Display* display, const ScreenWindow& window) {
    if (WaylandBed* bed = BedOfScreen(display))
        return ClickToFocus(*bed, window.x + window.width / 2, window.y + window.height / 2);
    // With no window manager nobody else gives the focus; with one, raising the
    // frame is what a click on it would do as well.
    if (window.frame != 0) XRaiseWindow(display, window.frame);
    XSetInputFocus(display, window.id, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

void FocusWindow(Display* display, const ScreenWindow& window, int x, int y) {
    if (WaylandBed* bed = BedOfScreen(display)) return ClickToFocus(*bed, window.x + x, window.y + y);
    // With no window manager the focus follows the pointer; setting it as well
    // makes the keys land even if the window is not under the pointer.
    MovePointer(display, window.x + x, window.y + y);
    FocusWindow(display, window);
}

void SendCloseRequest(Display* display, Window id) {
    // Only the compositor asks a Wayland window to close: its close button does.
    if (IsWaylandWindow(id)) {
        if (WaylandBed* bed = BedOfScreen(display)) ClickCloseButton(*bed, id);
        return;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, id, False, NoEventMask, &event);
    XSync(display, False);
}

bool WaitForFocus(Display* display, Window id, double timeoutSeconds) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        if (IsWaylandWindow(id) && FocusedWindow(display) == id) return true;
        for (Window focus = FocusedWindow(display); focus != None && focus != PointerRoot && !IsWaylandWindow(focus);) {
            if (focus == id) return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, focus, &root, &parent, &children, &count)) break;
            if (children != nullptr) XFree(children);
            focus = parent == root ? None : parent;
        }
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool AnswerBox(Display* display, const std::string& caption, KeySym key, double timeoutSeconds, ScreenWindow* box) {
    ScreenWindow found;
    auto deadline = DeadlineAfter(timeoutSeconds);
    bool appeared = WaitForWindow(display, caption, timeoutSeconds, &found);
    if (box != nullptr) *box = found;
    if (!appeared) return false;
    // The GTK box takes the focus once it is on the screen; until then its
    // window is up but its input is not yet set up.
    WaitForFocus(display, found.id, answerRetrySeconds);
    do {
        // The pointer goes onto the box, above its buttons, as a person looking at it.
        FocusWindow(display, found, found.width / 2, found.height / 4);
        TapKey(display, key);
        if (WaitForWindowGone(display, found.id, answerRetrySeconds, found.name)) return true;
    } while (Clock::now() < deadline);
    return false;
}

Image TakeScreenshot(Display* display, int x, int y, int width, int height) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    // The bed's output is weston's window on the outer server.
    if (WaylandBed* bed = BedOfScreen(display))
        return TakeScreenshot(bed->user, bed->outputX + x, bed->outputY + y, width, height);
    XImage* shot =
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (shot == nullptr) return image;
    image.width = shot->width;
    image.height = shot->height;
    image.rgb.resize(size_t(image.width) * image.height * 3);
    bool direct = shot->bits_per_pixel == 32 && shot->red_mask == 0xff0000 && shot->green_mask == 0xff00 &&
                  shot->blue_mask == 0xff && shot->byte_order == LSBFirst;
    for (int row = 0; row < image.height; ++row) {
        uint8_t* out = &image.rgb[size_t(row) * image.width * 3];
        const uint8_t* in = reinterpret_cast<const uint8_t*>(shot->data) + size_t(row) * shot->bytes_per_line;
        for (int column = 0; column < image.width; ++column, out += 3) {
            if (direct) {
                // Little-endian 0x00RRGGBB: blue, green, red, unused.
                out[0] = in[column * 4 + 2];
                out[1] = in[column * 4 + 1];
                out[2] = in[column * 4 + 0];
            } else {
                // The channel masks say where each colour sits in a pixel of any depth.
                unsigned long pixel = XGetPixel(shot, column, row);
                out[0] = uint8_t(ChannelOf(pixel, shot->red_mask));
                out[1] = uint8_t(ChannelOf(pixel, shot->green_mask));
                out[2] = uint8_t(ChannelOf(pixel, shot->blue_mask));
            }
        }
    }
    XDestroyImage(shot);
    return image;
}

Image TakeScreenshot(Display* display) {
    if (WaylandBed* bed = BedOfScreen(display)) return TakeScreenshot(display, 0, 0, bed->width, bed->height);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) == 0) return Image();
    return TakeScreenshot(display, 0, 0, attributes.width, attributes.height);
}

Image DrawnPictureOf(Display* display, const ScreenWindow& window, double timeoutSeconds) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    Image previous;
    for (;;) {
        Image picture = TakeScreenshot(display, window.x, window.y, window.width, window.height);
        bool drawn =
            picture.width > 0 && picture.height > 0 &&
            CountUnlike(picture, 0, 0, picture.width, picture.height, picture.At(0, picture.height / 2), 8) > 0;
        if ((drawn && picture.rgb == previous.rgb && picture.width == previous.width) || Clock::now() > deadline)
            return picture;
        previous = picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string SaveScreenshot(const Image& image, const std::string& path) {
    std::string ppm = path + ".ppm";
    if (!SavePpm(image, ppm)) return "";
    std::string png = path + ".png";
    std::string command = "convert '" + ppm + "' '" + png + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return ppm + " and " + png;
    return ppm;
}
