// platform/sdl/display.cpp -- display-mode changes for fullscreen popup windows
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

// The display whose modes a fullscreen window takes: the primary one.
constexpr int primaryDisplay = 0;

// The window manager's protocol for window states: remove or add a state, as
// asked by the application itself.
constexpr long netWmStateRemove = 0;
constexpr long netWmStateAdd = 1;
constexpr long netWmRequestFromApplication = 1;

struct DisplayState {
    bool modeChosen;
    SDL_DisplayMode chosenMode;
};

DisplayState displayState;

// Of the display's modes of exactly width x height, the one whose depth is
// nearest the request (on X there are often no 16-bit modes at all); a tie
// goes to the deeper mode. SDL lists deeper and faster modes first.
bool FindMode(int width, int height, int bitsPerPixel, SDL_DisplayMode* found) {
    int modeCount = SDL_GetNumDisplayModes(primaryDisplay);
    bool any = false;
    int bestDistance = 0;
    for (int index = 0; index < modeCount; ++index) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(primaryDisplay, index, &mode) != 0) continue;
        if (mode.w != width || mode.h != height) continue;
        int distance = std::abs((int)SDL_BITSPERPIXEL(mode.format) - bitsPerPixel);
        if (!any || distance < bestDistance) {
            *found = mode;
            bestDistance = distance;
            any = true;
        }
    }
    return any;
}

}  // namespace

const SDL_DisplayMode* ChosenDisplayMode() {
    return displayState.modeChosen ? &displayState.chosenMode : nullptr;
}

void RefitFullscreenWindow(PlatformWindow* window) {
    const SDL_DisplayMode* mode = ChosenDisplayMode();
    if (mode == nullptr || window->xWindow == 0) return;
    if ((SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    Window xWindow = (Window)window->xWindow;
    // SDL asks for the fullscreen state on the restore right after it sets the
    // mode, and a window manager can fit the window before it has seen the new
    // mode. Taking the state away and asking for it again, now that the mode is
    // in place, makes it fit the window anew; the move in between serves a
    // manager that knows no fullscreen state, and a screen with no manager.
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[1] = (long)XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    request.xclient.data.l[3] = netWmRequestFromApplication;
    const long eventMask = SubstructureRedirectMask | SubstructureNotifyMask;
    request.xclient.data.l[0] = netWmStateRemove;
    XSendEvent(display, DefaultRootWindow(display), False, eventMask, &request);
    XMoveResizeWindow(display, xWindow, 0, 0, (unsigned)mode->w, (unsigned)mode->h);
    request.xclient.data.l[0] = netWmStateAdd;
    XSendEvent(display, DefaultRootWindow(display), False, eventMask, &request);
    XFlush(display);
}

void StartVideo() {
    // Once only: with no display to be reached, a second try would fail alike.
    static bool tried = false;
    if (tried) return;
    tried = true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_InitSubSystem(SDL_INIT_VIDEO);
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    StartVideo();
    if (mode == nullptr) {
        // Back to the desktop: every fullscreen window leaves fullscreen, which
        // makes SDL put the desktop mode back.
        displayState.modeChosen = false;
        for (int index = 0; index < maxWindows; ++index) {
            PlatformWindow& window = liveWindowSlots[index];
            if (window.inUse && (SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_FULLSCREEN))
                SDL_SetWindowFullscreen(window.sdlWindow, 0);
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (flags != 0 && flags != CDS_FULLSCREEN) return DISP_CHANGE_BADFLAGS;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(primaryDisplay, &desktop) != 0) return DISP_CHANGE_FAILED;

    // Fields the request leaves out keep the desktop's values.
    int width = (mode->dmFields & DM_PELSWIDTH) ? (int)mode->dmPelsWidth : desktop.w;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? (int)mode->dmPelsHeight : desktop.h;
    int bitsPerPixel = (mode->dmFields & DM_BITSPERPEL) ? (int)mode->dmBitsPerPel : (int)SDL_BITSPERPIXEL(desktop.format);
    // SDL would accept any mode for a fullscreen window and quietly keep the
    // desktop size, so the mode list is checked here.
    SDL_DisplayMode found;
    if (!FindMode(width, height, bitsPerPixel, &found)) return DISP_CHANGE_BADMODE;
    displayState.chosenMode = found;
    displayState.modeChosen = true;
    return DISP_CHANGE_SUCCESSFUL;
}
