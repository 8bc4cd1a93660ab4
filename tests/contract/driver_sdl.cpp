// tests/contract/driver_sdl.cpp -- the contract driver of the SDL layer: a private Xvfb, SDL video on it,
// and the user's keys and window changes as real X requests from a second connection
#include "tests/contract/driver.h"

#include "platform/sdl/sdl_state.h"
#include "tests/contract/x_user.h"
#include "tests/support/xvfb.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

const int screenWidth = 800, screenHeight = 600;
// With a window manager its frame needs room around the 800 x 600 client.
const int managedScreenWidth = 1024, managedScreenHeight = 768;
// The window manager to run, named by the environment (ctest sets it for the
// runs under a window manager); none when it is not set.
const char windowManagerVariable[] = "CONTRACT_WINDOW_MANAGER";
const double windowManagerSeconds = 10;

struct SdlDriver {
    XServer server;
    Display* user = nullptr;  // the connection through which the user acts
    pid_t windowManager = -1;
    PlatformInstance instance = {"contract"};
};

SdlDriver driver;

// A window manager has taken the screen once it names its check window on the root.
bool WindowManagerRuns(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(windowManagerSeconds);
    for (;;) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* value = nullptr;
        bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &value) == Success &&
                     count == 1;
        if (value) XFree(value);
        if (named) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

::Window XWindowOf(HWND window) {
    PlatformWindow* record = WindowOfHandle(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!record || !SDL_GetWindowWMInfo(record->sdlWindow, &info)) return 0;
    return info.info.x11.window;
}

}  // namespace

bool DriverStart(std::string* why) {
    const char* windowManager = std::getenv(windowManagerVariable);
    bool managed = windowManager && windowManager[0];
    driver.server = managed ? StartXvfb(managedScreenWidth, managedScreenHeight) : StartXvfb(screenWidth, screenHeight);
    if (driver.server.display.empty()) {
        *why = "Xvfb did not start";
        return false;
    }
    setenv("DISPLAY", driver.server.display.c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *why = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    driver.user = XOpenDisplay(driver.server.display.c_str());
    if (!driver.user) {
        *why = "cannot open " + driver.server.display;
        return false;
    }
    if (managed) {
        driver.windowManager = StartProgram(windowManager, ".", driver.server.display);
        if (driver.windowManager < 0 || !WindowManagerRuns(driver.user)) {
            *why = std::string(windowManager) + " did not take the screen";
            return false;
        }
    }
    return true;
}

void DriverStop(void) {
    if (driver.windowManager > 0) {
        kill(driver.windowManager, SIGTERM);
        WaitProgram(driver.windowManager, windowManagerSeconds);
    }
    if (driver.user) XCloseDisplay(driver.user);
    SDL_Quit();
    StopXvfb(driver.server);
}

const char* DriverName(void) { return "sdl"; }

HINSTANCE DriverInstance(void) { return &driver.instance; }

void DriverKey(BYTE virtualKey, bool down) { PressVirtualKey(driver.user, virtualKey, down); }

// The X server repeats a held key meanwhile.
void DriverIdle(void) { SDL_Delay(2); }

// A request to the window manager when there is one, which keeps to the
// window's size hints; with none the client window is the whole window.
void DriverResize(HWND window, int clientWidth, int clientHeight) {
    XResizeWindow(driver.user, XWindowOf(window), unsigned(clientWidth), unsigned(clientHeight));
    XSync(driver.user, False);
}

// What a window manager does to a window it minimises: it unmaps it and
// marks it hidden; restoring maps it again and gives it the focus back.
void DriverMinimise(HWND window) {
    XUnmapWindow(driver.user, XWindowOf(window));
    XSync(driver.user, False);
}

void DriverRestore(HWND window) {
    ::Window xWindow = XWindowOf(window);
    XMapRaised(driver.user, xWindow);
    XSync(driver.user, False);
    if (WaitViewable(driver.user, xWindow)) FocusWindow(driver.user, xWindow);
}

void DriverFocusElsewhere(HWND) { FocusOtherWindow(driver.user); }

void DriverFocusBack(HWND window) { FocusWindow(driver.user, XWindowOf(window)); }
