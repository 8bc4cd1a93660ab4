// tests/support/displays.cpp -- adds a RandR mode to a test screen, finds a display number nobody serves
#include "tests/support/displays.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// The program's mode with the timings of a common 800 x 600 monitor mode at 60 Hz.
const unsigned int modeWidth = 800;
const unsigned int modeHeight = 600;
// Divided by the total pixels of a frame this gives the refresh rate: 40000000 / (1056 * 628) is
// about 60.3 Hz.
const unsigned long dotClockHz = 40000000;
const unsigned int horizontalSyncStart = 840;
const unsigned int horizontalSyncEnd = 968;
// Totals include blanking. Of the 256 columns beyond the visible 800, 40 come before the sync
// pulse, 128 are the pulse and 88 follow it.
const unsigned int horizontalTotal = 1056;
const unsigned int verticalSyncStart = 601;
const unsigned int verticalSyncEnd = 605;
const unsigned int verticalTotal = 628;

// Display numbers far above those Xvfb -displayfd hands out.
const int firstUnservedCandidate = 977;

// Creates the mode info describes and offers it on the screen's first output.
bool AddMode(Display* display, XRRModeInfo info, const std::string& name) {
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr) return false;
    bool added = false;
    if (resources->noutput >= 1) {
        // XRRModeInfo wants a writable char pointer, so the name is copied into a local that
        // outlives the XRRCreateMode call.
        std::string modeName = name;
        info.name = modeName.data();
        info.nameLength = (unsigned int)modeName.size();
        info.modeFlags = RR_HSyncPositive | RR_VSyncPositive;
        RRMode mode = XRRCreateMode(display, root, &info);
        if (mode != None) {
            // Creating a mode only makes it known to the server; an output can show it once it is
            // added to that output's list.
            XRRAddOutputMode(display, resources->outputs[0], mode);
            added = true;
        }
    }
    XRRFreeScreenResources(resources);
    // Adding the mode has no reply, so this waits until the server has handled it and other
    // clients can find it.
    XSync(display, False);
    return added;
}

}  // namespace

bool AddProgramModeToScreen(Display* display) {
    XRRModeInfo info = {};
    info.width = modeWidth;
    info.height = modeHeight;
    info.dotClock = dotClockHz;
    info.hSyncStart = horizontalSyncStart;
    info.hSyncEnd = horizontalSyncEnd;
    info.hTotal = horizontalTotal;
    info.vSyncStart = verticalSyncStart;
    info.vSyncEnd = verticalSyncEnd;
    info.vTotal = verticalTotal;
    return AddMode(display, info, "800x600");
}

bool AddModeToScreen(Display* display, int width, int height) {
    // Blanking of about a quarter of each side, refreshed 60 times a second.
    const unsigned int refreshHz = 60;
    XRRModeInfo info = {};
    info.width = (unsigned)width;
    info.height = (unsigned)height;
    // For 640 x 480 the sync runs from column 660 to 740 of 800 and from row 481 to 485 of 504,
    // which gives a dot clock of 800 * 504 * 60 = 24192000 Hz. The height must be at least 100, so
    // that height / 20 leaves room for the five rows up to the end of the vertical sync.
    info.hSyncStart = info.width + info.width / 32;
    info.hSyncEnd = info.hSyncStart + info.width / 8;
    info.hTotal = info.width + info.width / 4;
    info.vSyncStart = info.height + 1;
    info.vSyncEnd = info.vSyncStart + 4;
    info.vTotal = info.height + info.height / 20;
    // Widened before multiplying, so the product is computed in unsigned long.
    info.dotClock = (unsigned long)info.hTotal * info.vTotal * refreshHz;
    return AddMode(display, info, std::to_string(width) + "x" + std::to_string(height));
}

bool CurrentModeSize(Display* display, int* width, int* height) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return false;
    bool found = false;
    XRROutputInfo* output =
        resources->noutput >= 1 ? XRRGetOutputInfo(display, resources, resources->outputs[0]) : nullptr;
    // An output without a CRTC is switched off and has no current mode.
    if (output != nullptr && output->crtc != None) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
        if (crtc != nullptr && crtc->mode != None) {
            *width = (int)crtc->width;
            *height = (int)crtc->height;
            found = true;
        }
        // Freed outside the test above, because a CRTC without a mode still returns an info block.
        if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    }
    if (output != nullptr) XRRFreeOutputInfo(output);
    XRRFreeScreenResources(resources);
    return found;
}

bool SwitchScreenMode(Display* display, int width, int height) {
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr) return false;
    bool switched = false;
    XRROutputInfo* output =
        resources->noutput >= 1 ? XRRGetOutputInfo(display, resources, resources->outputs[0]) : nullptr;
    RRMode mode = None;
    // The resource list holds the modes of all outputs, so a mode must match in size and also be
    // offered by the first output. When several match, for example at different refresh rates, the
    // last one in the list wins.
    for (int index = 0; output != nullptr && index < resources->nmode; ++index)
        if ((int)resources->modes[index].width == width && (int)resources->modes[index].height == height)
            for (int offered = 0; offered < output->nmode; ++offered)
                if (output->modes[offered] == resources->modes[index].id) mode = resources->modes[index].id;
    // Only an output that is already lit can be switched, since its CRTC and rotation are reused.
    if (mode != None && output->crtc != None) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
        // The output goes dark while the screen takes the mode's size, then shows the mode.
        XGrabServer(display);
        // The server refuses a screen size that an active CRTC would not fit into, so the CRTC is
        // turned off before the resize.
        XRRSetCrtcConfig(display, resources, output->crtc, CurrentTime, 0, 0, None, crtc->rotation, nullptr, 0);
        int screen = DefaultScreen(display);
        // The millimetres scale with the pixels to keep the dots per inch: a screen 1024 pixels
        // and 270 mm wide becomes 270 * 800 / 1024 = 210 mm at 800 pixels.
        XRRSetScreenSize(display, root, width, height,
                         DisplayWidthMM(display, screen) * width / DisplayWidth(display, screen),
                         DisplayHeightMM(display, screen) * height / DisplayHeight(display, screen));
        // The result rests on this call alone; a refusal here leaves switched false.
        switched = XRRSetCrtcConfig(display, resources, output->crtc, CurrentTime, 0, 0, mode, crtc->rotation,
                                    &resources->outputs[0], 1) == Success;
        XUngrabServer(display);
        XRRFreeCrtcInfo(crtc);
    }
    if (output != nullptr) XRRFreeOutputInfo(output);
    XRRFreeScreenResources(resources);
    // Sends the buffered ungrab and waits for it, so other clients are running again when the
    // caller goes on.
    XSync(display, False);
    return switched;
}

std::string UnservedDisplay() {
    // Counts upwards until a socket path is absent: with no X977 in the directory the answer is
    // ":977", otherwise X978 is tried next.
    for (int number = firstUnservedCandidate;; ++number) {
        struct stat found;
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (stat(socket.c_str(), &found) != 0) return ":" + std::to_string(number);
    }
}
