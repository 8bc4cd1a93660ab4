// tests/contract/driver_sdl.cpp -- the contract driver of the SDL layer: a private Xvfb, SDL video on it,
// and the user's keys and window changes as real X requests from a second connection
#include "tests/contract/driver.h"

#include "platform/sdl/sdl_state.h"
#include "tests/contract/x_user.h"
#include "tests/support/xvfb.h"

#include <SDL_syswm.h>

#include <cstdlib>

namespace {

const int screenWidth = 800, screenHeight = 600;
// With a window manager its frame needs room around the 800 x 600 client.
const int managedScreenWidth = 1024, managedScreenHeight = 768;
// The window manager to run, named by the environment (ctest sets it to
// "openbox" for the runs under a window manager); none when it is not set.
const char windowManagerVariable[] = "CONTRACT_WINDOW_MANAGER";

struct SdlDriver {
    XServer server;
    Display* user = nullptr;  // the connection through which the user acts
    PlatformInstance instance = {"contract"};
};

SdlDriver driver;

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
    bool managed = windowManager && std::string(windowManager) == WindowManagerName(WindowManager::openbox);
    driver.server = managed ? StartDesktop(managedScreenWidth, managedScreenHeight, WindowManager::openbox)
                            : StartXvfb(screenWidth, screenHeight);
    if (driver.server.display.empty()) {
        *why = managed ? "Xvfb with openbox did not start" : "Xvfb did not start";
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
    return true;
}

void DriverStop(void) {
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
