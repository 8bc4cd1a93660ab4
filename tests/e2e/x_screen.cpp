// tests/e2e/x_screen.cpp -- window tree walks, XTEST input and root screenshots on a private X server
#include "tests/e2e/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// OpenScreen, WaitForWindow and WaitForWindowGone sleep this long between attempts, so a change is
// noticed quickly without querying the server nonstop.
const auto pollInterval = std::chrono::milliseconds(20);
// Shorter than the keyboard's auto-repeat delay, so a tap is one key-down.
const auto tapHold = std::chrono::milliseconds(100);

// Windows come and go while the tree is walked; a request about a window that has
// just been destroyed must not end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The steady clock keeps a wait's length right even if the system time is changed. Fractions
// survive the conversion: 0.25 becomes 250 ms. Callers test the deadline after an attempt, so a
// timeout of 0 still makes one try.
Clock::time_point DeadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// An absent property, a vanished window and a value of another type all give an empty string,
// which WindowName takes as the cue to try the classic name.
std::string ReadUtf8Property(Display* display, Window id, Atom property) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length argument counts 32-bit units, so 1024 reads at most 4096 bytes of the value.
    if (XGetWindowProperty(display, id, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        // Format 8 means the items are bytes, so count is also the text's length in bytes.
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
    // A positive result is the number of characters that could not be converted, and only negative
    // values are errors, so partly converted text is still accepted.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list != nullptr) {
        if (count > 0) name = list[0];
        XFreeStringList(list);
    } else {
        // No conversion was possible, so the raw bytes serve as the name, with nitems giving their
        // length.
        name.assign(reinterpret_cast<char*>(property.value), property.nitems);
    }
    XFree(property.value);
    return name;
}

// Goes depth first and adds a window before its descendants, so among windows of the same name an
// outer one comes before those inside it. The root itself is never added.
void Walk(Display* display, Window root, Window parent, std::vector<ScreenWindow>& found) {
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Zero means the window could not be queried, for instance because it is already gone; its
    // branch is skipped and the walk goes on.
    if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0) return;
    for (unsigned i = 0; i < count; ++i) {
        Window child = children[i];
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, child, &attributes) == 0) continue;
        // A window is viewable only when all its ancestors are mapped, so skipping the whole
        // branch here loses no viewable window.
        if (attributes.map_state != IsViewable) continue;
        std::string name = WindowName(display, child);
        if (!name.empty()) {
            ScreenWindow window;
            window.id = child;
            window.name = name;
            window.width = attributes.width;
            window.height = attributes.height;
            Window unused = 0;
            // The attributes give a position relative to the parent, which is no use for nested
            // windows. Translating the window's own origin works at every depth: without borders,
            // a child at (10, 10) in a top-level window at (100, 50) lands at (110, 60).
            XTranslateCoordinates(display, child, root, 0, 0, &window.x, &window.y, &unused);
            found.push_back(window);
        }
        // Runs for unnamed windows too, because a named window may sit inside a nameless
        // container.
        Walk(display, root, child, found);
    }
    if (children != nullptr) XFree(children);
}

// Scales one colour field of a pixel to 0..255. With mask 0xf800 and pixel 0x8000 the shift is 11,
// the field is 16 and its maximum 31, so the result is 16 * 255 / 31 = 131. A zero mask must
// return early, since the search for its lowest set bit would never end.
int ChannelOf(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    unsigned long maximum = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

Display* OpenScreen(const std::string& displayName, double timeoutSeconds) {
    // The handler applies to the whole process, not to one connection. Xlib's default handler
    // exits on an error, and the walks and polls here rely on a failed request merely returning
    // zero.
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
    Window root = DefaultRootWindow(display);
    XGrabServer(display);  // one consistent picture of the tree
    Walk(display, root, root, found);
    XUngrabServer(display);
    // The ungrab request is only buffered until something sends it; without this other clients
    // could stay blocked after the list is returned.
    XSync(display, False);
    return found;
}

// Walks the tree anew on each call and takes the first match in walk order. found may be null when
// only existence matters, and is left untouched when nothing matches.
bool FindWindow(Display* display, const std::string& name, ScreenWindow* found) {
    for (const ScreenWindow& window : ListWindows(display)) {
        if (window.name == name) {
            if (found != nullptr) *found = window;
            return true;
        }
    }
    return false;
}

bool WaitForWindow(Display* display, const std::string& name, double timeoutSeconds, ScreenWindow* found) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        // The name is read again on every round, so a window that is mapped first and titled later
        // is still found.
        if (FindWindow(display, name, found)) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool WaitForWindowGone(Display* display, Window id, double timeoutSeconds) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    for (;;) {
        XWindowAttributes attributes;
        // A destroyed window makes the request fail and return zero, which IgnoreXError keeps from
        // ending the process. Unmapping an ancestor also counts as gone, since the window is then
        // no longer viewable.
        if (XGetWindowAttributes(display, id, &attributes) == 0 || attributes.map_state != IsViewable) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

bool WindowAsksForFrame(Display* display, Window id) {
    // The hint is five longs: flags, functions, decorations, input mode, status;
    // flag bit 1 says the decorations field is valid.
    const long decorationsValid = 1L << 1;
    Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Stays true unless a valid hint says otherwise, so a window without the property counts as
    // framed.
    bool framed = true;
    if (XGetWindowProperty(display, id, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands over format 32 data as an array of C longs, even where a long has 64 bits, so
        // a 32-bit type would read the wrong fields.
        const long* fields = reinterpret_cast<const long*>(data);
        // The count check comes first so that fields[2] exists. Flags 2 with decorations 0 gives
        // false; flags 0 leaves the default, whatever the decorations field holds.
        if (format == 32 && count >= 3 && (fields[0] & decorationsValid) != 0) framed = fields[2] != 0;
        XFree(data);
    }
    return framed;
}

// XTEST works with keycodes, so the keysym is looked up in the keyboard mapping. No modifier is
// added: a shifted symbol needs Shift pressed separately.
void PressKey(Display* display, KeySym key) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    // Waits until the server has processed the request, which does not mean that the program under
    // test has handled the event yet.
    XSync(display, False);
}

// The server holds the key down until this is called, so every PressKey needs its matching
// release.
void ReleaseKey(Display* display, KeySym key) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    XSync(display, False);
}

void TapKey(Display* display, KeySym key) {
    PressKey(display, key);
    std::this_thread::sleep_for(tapHold);
    ReleaseKey(display, key);
}

// The press lands wherever the pointer is, so move the pointer first. X numbers the buttons 1
// left, 2 middle, 3 right.
void PressButton(Display* display, unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
}

void ReleaseButton(Display* display, unsigned button) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

// The coordinates are absolute positions on the default screen's root, not offsets from the
// current place.
void MovePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

// The window's position is the one recorded when it was listed; if it has moved since, look it up
// again first.
void FocusWindow(Display* display, const ScreenWindow& window, int x, int y) {
    // With no window manager the focus follows the pointer; setting it as well
    // makes the keys land even if the window is not under the pointer.
    MovePointer(display, window.x + x, window.y + y);
    // Should the window go away later, RevertToPointerRoot hands the focus back to whichever
    // window is under the pointer.
    XSetInputFocus(display, window.id, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// Only asks: the program decides whether to close, so follow with WaitForWindowGone to see the
// outcome.
void SendCloseRequest(Display* display, Window id) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display, id, False, NoEventMask, &event);
    XSync(display, False);
}

Image TakeScreenshot(Display* display) {
    Image image;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, root, &attributes) == 0) return image;
    XImage* shot = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (shot == nullptr) return image;
    image.width = shot->width;
    image.height = shot->height;
    image.rgb.resize(size_t(image.width) * image.height * 3);
    // Decided once for the whole image: this common layout is copied byte by byte, and any other
    // goes through XGetPixel and ChannelOf, which is slower but follows the image's own masks.
    bool direct = shot->bits_per_pixel == 32 && shot->red_mask == 0xff0000 && shot->green_mask == 0xff00 &&
                  shot->blue_mask == 0xff && shot->byte_order == LSBFirst;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* out = &image.rgb[size_t(y) * image.width * 3];
        // Rows are stepped by bytes_per_line because the server's rows may be padded, while the
        // output rows are packed at three bytes a pixel.
        const uint8_t* row = reinterpret_cast<const uint8_t*>(shot->data) + size_t(y) * shot->bytes_per_line;
        for (int x = 0; x < image.width; ++x, out += 3) {
            if (direct) {
                // Little-endian 0x00RRGGBB: blue, green, red, unused.
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
            } else {
                unsigned long pixel = XGetPixel(shot, x, y);
                out[0] = uint8_t(ChannelOf(pixel, shot->red_mask));
                out[1] = uint8_t(ChannelOf(pixel, shot->green_mask));
                out[2] = uint8_t(ChannelOf(pixel, shot->blue_mask));
            }
        }
    }
    // Frees the pixel data along with the structure, so shot->data must not be used after this.
    XDestroyImage(shot);
    return image;
}

Image DrawnPictureOf(Display* display, const ScreenWindow& window, double timeoutSeconds) {
    auto deadline = DeadlineAfter(timeoutSeconds);
    Image previous;
    for (;;) {
        Image shot = TakeScreenshot(display);
        Image picture;
        // Cuts off what lies past the right edge: a window 400 wide at x 700 on a 1024 wide screen
        // keeps 324 columns. One wholly beyond the edge gets width 0 and never counts as drawn.
        picture.width = std::max(0, std::min(window.width, shot.width - window.x));
        picture.height = std::max(0, std::min(window.height, shot.height - window.y));
        for (int y = 0; y < picture.height; ++y) {
            auto row = shot.rgb.begin() + (size_t(window.y + y) * shot.width + window.x) * 3;
            picture.rgb.insert(picture.rgb.end(), row, row + size_t(picture.width) * 3);
        }
        // The size tests come first so that At is asked for a pixel only when there is one. The
        // reference colour is taken from the left edge, halfway down.
        bool drawn = picture.width > 0 && picture.height > 0 &&
                     CountUnlike(picture, 0, 0, picture.width, picture.height, picture.At(0, picture.height / 2), 8) > 0;
        // previous starts empty, so the first round can return only through the deadline. Equal
        // bytes and equal width also imply equal height. A window that keeps animating may never
        // match itself and then uses up the whole timeout.
        if ((drawn && picture.rgb == previous.rgb && picture.width == previous.width) || Clock::now() > deadline)
            return picture;
        previous = picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// path comes without an extension. The PPM is written first because it is the input for the
// conversion; if that fails the result is empty.
std::string SaveScreenshot(const Image& image, const std::string& path) {
    std::string ppm = path + ".ppm";
    if (!SavePpm(image, ppm)) return "";
    std::string png = path + ".png";
    std::string command = "convert '" + ppm + "' '" + png + "' >/dev/null 2>&1";
    // A missing or failing convert gives a nonzero status, and then only the PPM is reported.
    if (std::system(command.c_str()) == 0) return ppm + " and " + png;
    return ppm;
}

int CountBright(const Image& image, int x0, int y0, int x1, int y1, int floor) {
    int count = 0;
    // Clipping to the image lets callers pass a rectangle that sticks out: x from -5 to 10 on an
    // image 8 wide visits columns 0 to 7.
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            Rgb c = image.At(x, y);
            // All three channels must reach the floor, so a pure red of (255, 0, 0) does not count
            // at a floor of 200.
            if (c.r >= floor && c.g >= floor && c.b >= floor) ++count;
        }
    return count;
}

double MeanDifference(const Image& a, const Image& b) {
    // Images of different size get the largest difference possible, so a comparison against a
    // tolerance fails instead of reading past the smaller one.
    if (a.width != b.width || a.height != b.height || a.width == 0) return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int largest = 0;
        // Pixels (10, 20, 30) and (12, 20, 90) differ by 2, 0 and 60, so this pixel adds 60; a
        // change in a single channel is not diluted by the other two.
        for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        sum += largest;
    }
    return sum / double(a.width * a.height);
}
