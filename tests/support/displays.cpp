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
const unsigned long dotClockHz = 40000000;
const unsigned int horizontalSyncStart = 840;
const unsigned int horizontalSyncEnd = 968;
const unsigned int horizontalTotal = 1056;
const unsigned int verticalSyncStart = 601;
const unsigned int verticalSyncEnd = 605;
const unsigned int verticalTotal = 628;

// Display numbers far above those Xvfb -displayfd hands out.
const int firstUnservedCandidate = 977;

}  // namespace

bool AddProgramModeToScreen(Display* display) {
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr) return false;
    bool added = false;
    if (resources->noutput >= 1) {
        char name[] = "800x600";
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
        info.name = name;
        info.nameLength = (unsigned int)std::strlen(name);
        info.modeFlags = RR_HSyncPositive | RR_VSyncPositive;
        RRMode mode = XRRCreateMode(display, root, &info);
        if (mode != None) {
            XRRAddOutputMode(display, resources->outputs[0], mode);
            added = true;
        }
    }
    XRRFreeScreenResources(resources);
    XSync(display, False);
    return added;
}

std::string UnservedDisplay() {
    for (int number = firstUnservedCandidate;; ++number) {
        struct stat found;
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (stat(socket.c_str(), &found) != 0) return ":" + std::to_string(number);
    }
}
