// platform/sdl/window_manager.cpp -- the window manager asked and worked around for fullscreen popups: whether one runs, what it supports, a popup kept from it or refitted
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window manager's protocol for window states: remove or add a state, as
// asked by the application itself.
constexpr long netWmStateRemove = 0;
constexpr long netWmStateAdd = 1;
constexpr long netWmRequestFromApplication = 1;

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

// How long a manager that lists the fullscreen state may take to put a shown popup in it.
constexpr Uint32 managerAnswerMilliseconds = 500;
constexpr Uint32 pollMilliseconds = 10;

Display* XDisplayOf(PlatformWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->layer->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// Whether the window's atom list property (kept by its manager) exists, and
// holds atom among its first most entries.
struct AtomListLook {
    bool present;
    bool holds;
};

AtomListLook LookInAtomList(Display* display, Window xWindow, const char* property, const char* atom, long most) {
    Atom wanted = XInternAtom(display, atom, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    AtomListLook look = {false, false};
    if (XGetWindowProperty(display, xWindow, XInternAtom(display, property, False), 0, most, False, XA_ATOM, &type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr)
        return look;
    look.present = type == XA_ATOM;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long index = 0; index < count && !look.holds; ++index) look.holds = atoms[index] == wanted;
    XFree(data);
    return look;
}

// A window's own lists are short; the manager's list of hints it supports is long.
constexpr long windowListMost = 64;
constexpr long supportedListMost = 4096;

bool InFullscreenState(Display* display, Window xWindow) {
    return LookInAtomList(display, xWindow, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", windowListMost).holds;
}

// True when the manager has said which actions it allows on the window, and fullscreen is not among them.
bool FullscreenRefused(Display* display, Window xWindow) {
    AtomListLook allowed =
        LookInAtomList(display, xWindow, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_FULLSCREEN", windowListMost);
    return allowed.present && !allowed.holds;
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

bool ManagerSupports(Display* display, const char* hint) {
    return LookInAtomList(display, DefaultRootWindow(display), "_NET_SUPPORTED", hint, supportedListMost).holds;
}

void KeepFullscreenPopupFromManager(PlatformWindow* window) {
    Display* display = XDisplayOf(window);
    if (display == nullptr || !ManagerRuns(display) || ManagerSupports(display, "_NET_WM_STATE_FULLSCREEN")) return;
    // A manager that knows no fullscreen state would frame the popup and place
    // it where it likes; a window it never sees covers the screen as asked.
    SetOverrideRedirect(display, (Window)window->layer->xWindow);
    XFlush(display);
    window->layer->coversByItself = true;
}

void CoverTheScreen(PlatformWindow* window) {
    const SDL_DisplayMode* mode = ChosenDisplayMode();
    Display* display = mode != nullptr ? XDisplayOf(window) : nullptr;
    if (display == nullptr || (SDL_GetWindowFlags(window->layer->sdlWindow) & SDL_WINDOW_FULLSCREEN) == 0) return;
    Window xWindow = (Window)window->layer->xWindow;
    if (!window->layer->coversByItself) {
        // Only a manager that keeps the allowed actions can say it refuses.
        if (!ManagerRuns(display) || !ManagerSupports(display, "_NET_WM_ALLOWED_ACTIONS")) return;
        // A manager may list the state and still refuse it for this window
        // (fvwm does for a window of fixed size, and says so in the actions it
        // allows); then the popup leaves it. A manager that says nothing is
        // taken to grant the state, however late.
        Uint32 giveUp = SDL_GetTicks() + managerAnswerMilliseconds;
        while (!InFullscreenState(display, xWindow) && !FullscreenRefused(display, xWindow) &&
               !SDL_TICKS_PASSED(SDL_GetTicks(), giveUp))
            SDL_Delay(pollMilliseconds);
        if (InFullscreenState(display, xWindow) || !FullscreenRefused(display, xWindow)) return;
        XWithdrawWindow(display, xWindow, DefaultScreen(display));
        XSync(display, False);
        giveUp = SDL_GetTicks() + managerAnswerMilliseconds;
        while (!ParentIsRoot(display, xWindow) && !SDL_TICKS_PASSED(SDL_GetTicks(), giveUp))
            SDL_Delay(pollMilliseconds);
        SetOverrideRedirect(display, xWindow);
        // Mapped before the caller gives it the focus, which needs a viewable window.
        XMapWindow(display, xWindow);
        XSync(display, False);
        window->layer->coversByItself = true;
    }
    XMoveResizeWindow(display, xWindow, 0, 0, (unsigned)mode->w, (unsigned)mode->h);
    XRaiseWindow(display, xWindow);
    XSync(display, False);
}

void RefitFullscreenWindow(PlatformWindow* window) {
    const SDL_DisplayMode* mode = ChosenDisplayMode();
    if (mode == nullptr || window->layer->xWindow == 0) return;
    if ((SDL_GetWindowFlags(window->layer->sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->layer->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    Window xWindow = (Window)window->layer->xWindow;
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
