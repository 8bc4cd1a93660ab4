// platform/sdl/screen_modes.cpp -- the X screen's mode through RandR: read, shown again, and the user's own kept on the root window
#include "platform/sdl/screen_modes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// The root window property that keeps the user's mode, and its fields.
const char keptModeProperty[] = "VELKARIN_USERS_MODE";
enum KeptField {
    keptOutput,
    keptCrtc,
    keptMode,
    keptWidth,
    keptHeight,
    keptWidthMm,
    keptHeightMm,
    keptSetWidth,
    keptSetHeight,
    keptFieldCount
};

// A RandR request on a mode or CRTC that has gone meanwhile fails with an X
// error, which must not end the program: errors are absorbed around our requests.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class AbsorbedErrors {
public:
    explicit AbsorbedErrors(Display* display) : display(display), previous(XSetErrorHandler(IgnoreError)) {}
    ~AbsorbedErrors() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

// The output SDL shows its first display on: the primary one, else the first that shows a mode.
RROutput MainOutput(Display* display, XRRScreenResources* resources) {
    RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    RROutput first = None;
    for (int index = 0; index < resources->noutput; ++index) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[index]);
        if (info == nullptr) continue;
        bool showing = info->connection != RR_Disconnected && info->crtc != None;
        XRRFreeOutputInfo(info);
        if (!showing) continue;
        if (resources->outputs[index] == primary) return primary;
        if (first == None) first = resources->outputs[index];
    }
    return first;
}

}  // namespace

bool ReadScreenMode(Display* display, ScreenMode* mode) {
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool found = false;
    RROutput output = MainOutput(display, resources);
    XRROutputInfo* outputInfo = output != None ? XRRGetOutputInfo(display, resources, output) : nullptr;
    XRRCrtcInfo* crtc = outputInfo != nullptr ? XRRGetCrtcInfo(display, resources, outputInfo->crtc) : nullptr;
    if (crtc != nullptr && crtc->mode != None) {
        // The screen's own size now, and its millimetres as the server gave them at connection.
        Window rootReturn;
        int x, y;
        unsigned int width, height, border, depth;
        XGetGeometry(display, root, &rootReturn, &x, &y, &width, &height, &border, &depth);
        int screen = DefaultScreen(display);
        *mode = ScreenMode{output,
                           outputInfo->crtc,
                           crtc->mode,
                           (int)width,
                           (int)height,
                           DisplayWidthMM(display, screen) * (int)width / DisplayWidth(display, screen),
                           DisplayHeightMM(display, screen) * (int)height / DisplayHeight(display, screen)};
        found = true;
    }
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    if (outputInfo != nullptr) XRRFreeOutputInfo(outputInfo);
    XRRFreeScreenResources(resources);
    return found;
}

bool ShowScreenMode(Display* display, const ScreenMode& mode) {
    ScreenMode now;
    if (ReadScreenMode(display, &now) && now.crtc == mode.crtc && now.mode == mode.mode && now.width == mode.width &&
        now.height == mode.height)
        return true;
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr) return false;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, mode.crtc);
    Status shown = BadRequest;
    if (crtc != nullptr) {
        AbsorbedErrors absorbed(display);
        // As a mode switch is done: the CRTC goes dark, the screen takes the
        // mode's size, then the CRTC shows the mode, all while others wait.
        XGrabServer(display);
        XRRSetCrtcConfig(display, resources, mode.crtc, CurrentTime, 0, 0, None, crtc->rotation, nullptr, 0);
        XRRSetScreenSize(display, root, mode.width, mode.height, mode.widthMm, mode.heightMm);
        RROutput output = mode.output;
        shown =
            XRRSetCrtcConfig(display, resources, mode.crtc, CurrentTime, 0, 0, mode.mode, crtc->rotation, &output, 1);
        XUngrabServer(display);
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return shown == Success;
}

bool ReadKeptUsersMode(Display* display, ScreenMode* user, int* setWidth, int* setHeight) {
    Atom property = XInternAtom(display, keptModeProperty, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, keptFieldCount, False, XA_INTEGER, &type,
                           &format, &count, &after, &data) != Success)
        return false;
    bool found = type == XA_INTEGER && format == 32 && count == keptFieldCount;
    if (found) {
        const long* fields = reinterpret_cast<const long*>(data);
        *user = ScreenMode{(unsigned long)fields[keptOutput], (unsigned long)fields[keptCrtc],
                           (unsigned long)fields[keptMode],   (int)fields[keptWidth],
                           (int)fields[keptHeight],           (int)fields[keptWidthMm],
                           (int)fields[keptHeightMm]};
        *setWidth = (int)fields[keptSetWidth];
        *setHeight = (int)fields[keptSetHeight];
    }
    if (data != nullptr) XFree(data);
    return found;
}

void KeepUsersMode(Display* display, const ScreenMode& user, int setWidth, int setHeight) {
    long fields[keptFieldCount] = {(long)user.output, (long)user.crtc, (long)user.mode, user.width, user.height,
                                   user.widthMm,      user.heightMm,   setWidth,        setHeight};
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, keptModeProperty, False), XA_INTEGER, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(fields), keptFieldCount);
    XFlush(display);
}

void ForgetUsersMode(Display* display) {
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, keptModeProperty, False));
    XFlush(display);
}
