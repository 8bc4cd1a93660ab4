// platform/sdl/display.cpp -- display-mode changes for fullscreen popup windows
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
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

// Set by the probe below when the server refuses a second client the root's redirection.
bool redirectRefused;

int NoteRedirectRefused(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) redirectRefused = true;
    return 0;
}

// True while a window manager runs: it holds the redirection of the root's
// children, which the server then refuses everyone else.
bool ManagerRuns(Display* display) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) return false;
    redirectRefused = false;
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(NoteRedirectRefused);
    XSelectInput(display, root, attributes.your_event_mask | SubstructureRedirectMask);
    XSync(display, False);
    // Our own redirection, had it been granted, goes again at once.
    if (!redirectRefused) XSelectInput(display, root, attributes.your_event_mask);
    XSync(display, False);
    XSetErrorHandler(previous);
    return redirectRefused;
}

// True when the running manager lists the fullscreen state among those it supports.
bool ManagerSupportsFullscreen(Display* display) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom fullscreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const long most = 4096;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, most, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success || data == nullptr)
        return false;
    bool found = false;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long index = 0; index < count && !found; ++index) found = atoms[index] == fullscreenState;
    XFree(data);
    return found;
}

}  // namespace

namespace {

// How long a manager that lists the fullscreen state may take to put a shown popup in it.
constexpr Uint32 managerAnswerMilliseconds = 500;
constexpr Uint32 pollMilliseconds = 10;

Display* XDisplayOf(PlatformWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// True when the window's _NET_WM_STATE, which its manager keeps, holds the fullscreen state.
bool InFullscreenState(Display* display, Window xWindow) {
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullscreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const long most = 64;
    if (XGetWindowProperty(display, xWindow, state, 0, most, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success || data == nullptr)
        return false;
    bool found = false;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long index = 0; index < count && !found; ++index) found = atoms[index] == fullscreenState;
    XFree(data);
    return found;
}

bool ParentIsRoot(Display* display, Window xWindow) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, xWindow, &root, &parent, &children, &count) == 0) return true;
    if (children != nullptr) XFree(children);
    return parent == root;
}

void SetOverrideRedirect(Display* display, Window xWindow) {
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, xWindow, CWOverrideRedirect, &attributes);
}

}  // namespace

void KeepFullscreenPopupFromManager(PlatformWindow* window) {
    Display* display = XDisplayOf(window);
    if (display == nullptr || !ManagerRuns(display) || ManagerSupportsFullscreen(display)) return;
    // A manager that knows no fullscreen state would frame the popup and place
    // it where it likes; a window it never sees covers the screen as asked.
    SetOverrideRedirect(display, (Window)window->xWindow);
    XFlush(display);
    window->coversByItself = true;
}

void CoverTheScreen(PlatformWindow* window) {
    const SDL_DisplayMode* mode = ChosenDisplayMode();
    Display* display = mode != nullptr ? XDisplayOf(window) : nullptr;
    if (display == nullptr || (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_FULLSCREEN) == 0) return;
    Window xWindow = (Window)window->xWindow;
    if (!window->coversByItself) {
        if (!ManagerRuns(display)) return;
        // A manager may list the state and still refuse it for this window
        // (fvwm does for a window of fixed size); then the popup leaves it.
        Uint32 giveUp = SDL_GetTicks() + managerAnswerMilliseconds;
        while (!InFullscreenState(display, xWindow) && !SDL_TICKS_PASSED(SDL_GetTicks(), giveUp)) SDL_Delay(pollMilliseconds);
        if (InFullscreenState(display, xWindow)) return;
        XWithdrawWindow(display, xWindow, DefaultScreen(display));
        XSync(display, False);
        giveUp = SDL_GetTicks() + managerAnswerMilliseconds;
        while (!ParentIsRoot(display, xWindow) && !SDL_TICKS_PASSED(SDL_GetTicks(), giveUp)) SDL_Delay(pollMilliseconds);
        SetOverrideRedirect(display, xWindow);
        XMapWindow(display, xWindow);
        window->coversByItself = true;
    }
    XMoveResizeWindow(display, xWindow, 0, 0, (unsigned)mode->w, (unsigned)mode->h);
    XRaiseWindow(display, xWindow);
    XSync(display, False);
}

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

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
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
