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

// Whether a CRTC turned as rotation says shows a mode's width upright, as its height.
bool TurnedSideways(Rotation rotation) { return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0; }

// Whether id is among the count ids.
bool Lists(const unsigned long* ids, int count, unsigned long id) {
    for (int index = 0; index < count; ++index)
        if (ids[index] == id) return true;
    return false;
}

// Whether mode names what the server has: a connected output that offers the
// mode, a CRTC that can drive that output, and a screen size within the
// server's range that holds the mode (turned as the CRTC is now), with sizes in
// millimetres. A record anyone could have written is only shown when it does.
bool Fits(Display* display, XRRScreenResources* resources, const ScreenMode& mode) {
    if (!Lists(resources->outputs, resources->noutput, mode.output) ||
        !Lists(resources->crtcs, resources->ncrtc, mode.crtc))
        return false;
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, mode.output);
    if (output == nullptr) return false;
    bool offered = output->connection != RR_Disconnected && Lists(output->crtcs, output->ncrtc, mode.crtc) &&
                   Lists(output->modes, output->nmode, mode.mode);
    XRRFreeOutputInfo(output);
    const XRRModeInfo* info = nullptr;
    for (int index = 0; offered && index < resources->nmode; ++index)
        if (resources->modes[index].id == mode.mode) info = &resources->modes[index];
    XRRCrtcInfo* crtc = info != nullptr ? XRRGetCrtcInfo(display, resources, mode.crtc) : nullptr;
    if (crtc == nullptr) return false;
    bool sideways = TurnedSideways(crtc->rotation);
    XRRFreeCrtcInfo(crtc);
    int modeWidth = (int)(sideways ? info->height : info->width);
    int modeHeight = (int)(sideways ? info->width : info->height);
    int smallestWidth = 0, smallestHeight = 0, largestWidth = 0, largestHeight = 0;
    if (!XRRGetScreenSizeRange(display, DefaultRootWindow(display), &smallestWidth, &smallestHeight, &largestWidth,
                               &largestHeight))
        return false;
    return mode.width >= modeWidth && mode.height >= modeHeight && mode.width >= smallestWidth &&
           mode.height >= smallestHeight && mode.width <= largestWidth && mode.height <= largestHeight &&
           mode.widthMm > 0 && mode.heightMm > 0;
}

// The screen's size now, in pixels and (as the server gave them at connection,
// scaled) in millimetres.
void ReadScreenSize(Display* display, int* width, int* height, int* widthMm, int* heightMm) {
    Window rootReturn;
    int x, y;
    unsigned int rootWidth, rootHeight, border, depth;
    XGetGeometry(display, DefaultRootWindow(display), &rootReturn, &x, &y, &rootWidth, &rootHeight, &border, &depth);
    int screen = DefaultScreen(display);
    *width = (int)rootWidth;
    *height = (int)rootHeight;
    *widthMm = DisplayWidthMM(display, screen) * (int)rootWidth / DisplayWidth(display, screen);
    *heightMm = DisplayHeightMM(display, screen) * (int)rootHeight / DisplayHeight(display, screen);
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
        *mode = ScreenMode{output, outputInfo->crtc, crtc->mode, 0, 0, 0, 0};
        ReadScreenSize(display, &mode->width, &mode->height, &mode->widthMm, &mode->heightMm);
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
    XRRCrtcInfo* crtc = Fits(display, resources, mode) ? XRRGetCrtcInfo(display, resources, mode.crtc) : nullptr;
    Status shown = BadRequest;
    if (crtc != nullptr) {
        AbsorbedErrors absorbed(display);
        int oldWidth = 0, oldHeight = 0, oldWidthMm = 0, oldHeightMm = 0;
        ReadScreenSize(display, &oldWidth, &oldHeight, &oldWidthMm, &oldHeightMm);
        // As a mode switch is done: the CRTC goes dark, the screen takes the
        // mode's size, then the CRTC shows the mode, all while others wait.
        XGrabServer(display);
        XRRSetCrtcConfig(display, resources, mode.crtc, CurrentTime, 0, 0, None, crtc->rotation, nullptr, 0);
        XRRSetScreenSize(display, root, mode.width, mode.height, mode.widthMm, mode.heightMm);
        RROutput output = mode.output;
        shown =
            XRRSetCrtcConfig(display, resources, mode.crtc, CurrentTime, 0, 0, mode.mode, crtc->rotation, &output, 1);
        // Refused all the same: the screen and the CRTC as they were, never dark.
        if (shown != Success) {
            XRRSetScreenSize(display, root, oldWidth, oldHeight, oldWidthMm, oldHeightMm);
            XRRSetCrtcConfig(display, resources, mode.crtc, CurrentTime, crtc->x, crtc->y, crtc->mode, crtc->rotation,
                             crtc->outputs, crtc->noutput);
        }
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
    if (!found) return false;
    // Any client can write the record, and a run that was killed leaves it:
    // it counts only while it names a mode the server can show as it says. The
    // resources as the server knows them, without probing the outputs again.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return false;
    bool fits = Fits(display, resources, *user);
    XRRFreeScreenResources(resources);
    return fits;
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
