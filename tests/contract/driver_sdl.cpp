// tests/contract/driver_sdl.cpp -- the contract driver of the SDL layer: a private Xvfb (or the Wayland bed),
// SDL video on it, and the user's keys and window changes as real X requests from a second connection
#include "tests/contract/driver.h"

#include "platform/sdl/sdl_state.h"
#include "tests/contract/x_user.h"
#include "tests/support/wayland_bed.h"
#include "tests/support/xvfb.h"

#include <SDL_syswm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const int screenWidth = 800, screenHeight = 600;
// With a window manager its frame needs room around the 800 x 600 client.
const int managedScreenWidth = 1024, managedScreenHeight = 768;
// The window manager to run, named by the environment (ctest sets it to
// "openbox" for the runs under a window manager, "weston" or "weston_native"
// for those in the Wayland bed); none when it is not set.
const char windowManagerVariable[] = "CONTRACT_WINDOW_MANAGER";
const double bedWaitSeconds = 20;
// Another program's window, which takes the focus in the focus cases.
const char otherProgramName[] = "Another program";

struct SdlDriver {
    XServer server;
    WaylandBed bed;
    Display* user = nullptr;    // the connection through which the user acts
    Display* screen = nullptr;  // in the bed: its windows, seen as a user sees them (x_screen.h)
    PlatformInstance instance = {"contract"};
};

SdlDriver driver;

WindowManager ManagerAsked() {
    const char* asked = std::getenv(windowManagerVariable);
    for (WindowManager manager : {WindowManager::openbox, WindowManager::weston, WindowManager::westonNative})
        if (asked != nullptr && std::string(asked) == WindowManagerName(manager)) return manager;
    return WindowManager::none;
}

// In the bed weston gives the keyboard to the window a user clicks, on a
// place that the other program's window, wherever weston put it, leaves clear.
bool ClickInBed(const std::string& name) {
    ScreenWindow window;
    if (!WaitForWindow(driver.screen, name, bedWaitSeconds, &window)) return false;
    ScreenWindow other;
    bool mayBeCovered = name != otherProgramName && FindWindow(driver.screen, otherProgramName, &other);
    const int inset = 8;
    const int places[][2] = {{window.width / 2, window.height / 2},
                             {inset, inset},
                             {window.width - inset, inset},
                             {inset, window.height - inset},
                             {window.width - inset, window.height - inset}};
    for (const auto& place : places) {
        int x = window.x + place[0], y = window.y + place[1];
        bool covered = mayBeCovered && x >= other.frameX && x < other.frameX + other.frameWidth && y >= other.frameY &&
                       y < other.frameY + other.frameHeight;
        if (covered) continue;
        FocusWindow(driver.screen, window, place[0], place[1]);
        return true;
    }
    return false;
}

// Prepares the bed and SDL's environment in it; SDL then takes its default
// driver (X11, on Xwayland) or, natively, Wayland.
bool StartInBed(WindowManager manager, std::string* why) {
    driver.bed = StartWaylandBed(managedScreenWidth, managedScreenHeight, why);
    if (driver.bed.outer.display.empty()) return false;
    for (const std::string& entry : BedClientEnvironment(driver.bed)) putenv(strdup(entry.c_str()));
    if (manager == WindowManager::westonNative) setenv("SDL_VIDEODRIVER", "wayland", 1);
    driver.user = driver.bed.user;
    driver.screen = OpenBedScreen(driver.bed, bedWaitSeconds);
    if (driver.screen == nullptr) *why = "cannot open Xwayland " + driver.bed.xwayland;
    return driver.screen != nullptr;
}

::Window XWindowOf(HWND window) {
    PlatformWindow* record = WindowOfHandle(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!record || !SDL_GetWindowWMInfo(record->layer->sdlWindow, &info)) return 0;
    return info.info.x11.window;
}

}  // namespace

bool DriverStart(std::string* why) {
    WindowManager manager = ManagerAsked();
    if (IsWaylandDesktop(manager)) {
        if (!StartInBed(manager, why)) return false;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            *why = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        return true;
    }
    bool managed = manager == WindowManager::openbox;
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
    if (driver.screen) {
        CloseBedScreen(driver.screen);
    } else if (driver.user) {
        XCloseDisplay(driver.user);
    }
    ReleaseGlForWindows();
    SDL_Quit();
    StopWaylandBed(driver.bed);
    StopXvfb(driver.server);
}

const char* DriverName(void) { return "sdl"; }

HINSTANCE DriverInstance(void) { return &driver.instance; }

// In the bed the compositor gives the keyboard to a shown window a moment
// later; a user presses a key once the window has it.
void AwaitCompositorFocus() {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(bedWaitSeconds);
    for (;;) {
        SDL_PumpEvents();
        SDL_Window* focused = SDL_GetKeyboardFocus();
        for (int index = 0; index < maxWindows && focused != nullptr; ++index)
            if (liveWindowSlots[index].inUse && liveWindowSlots[index].layer->sdlWindow == focused) return;
        if (std::chrono::steady_clock::now() > giveUp) return;
        SDL_Delay(5);
    }
}

// A Wayland compositor shows a window only once it has drawn a frame, as the
// program does at once; the cases draw nothing, so each shown window gets one
// empty frame here, from a context of its own.
void DrawFirstFrames() {
    static Uint32 drawn[64];
    static int drawnCount = 0;
    for (int index = 0; index < maxWindows; ++index) {
        PlatformWindow& window = liveWindowSlots[index];
        if (!window.inUse || !window.visible) continue;
        bool done = false;
        for (int seen = 0; seen < drawnCount; ++seen) done = done || drawn[seen] == window.layer->sdlWindowId;
        if (done || drawnCount == 64) continue;
        drawn[drawnCount++] = window.layer->sdlWindowId;
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        SDL_GLContext frame = SDL_GL_CreateContext(window.layer->sdlWindow);
        if (frame == nullptr) continue;
        SDL_GL_SwapWindow(window.layer->sdlWindow);
        SDL_GL_DeleteContext(frame);
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    }
}

void DriverKey(BYTE virtualKey, bool down) {
    if (driver.screen != nullptr && down) AwaitCompositorFocus();
    PressVirtualKey(driver.user, virtualKey, down);
}

// The X server repeats a held key meanwhile.
void DriverIdle(void) {
    if (driver.screen != nullptr) DrawFirstFrames();
    SDL_Delay(2);
}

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

void DriverFocusElsewhere(HWND) {
    if (driver.screen == nullptr) {
        FocusOtherWindow(driver.user);
        return;
    }
    FocusOtherWindow(driver.screen);
    ClickInBed(otherProgramName);
}

void DriverFocusBack(HWND window) {
    if (driver.screen == nullptr) {
        FocusWindow(driver.user, XWindowOf(window));
        return;
    }
    PlatformWindow* record = WindowOfHandle(window);
    if (record != nullptr) ClickInBed(SDL_GetWindowTitle(record->layer->sdlWindow));
}
