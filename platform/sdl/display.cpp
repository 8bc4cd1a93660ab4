// platform/sdl/display.cpp -- display-mode changes for fullscreen popup windows
#include "platform/sdl/sdl_state.h"

#include "platform/sdl/screen_modes.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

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

// The helper beside the program that puts the user's mode back when the
// program cannot (killed, crashed), and how long an ending program waits for it.
const char watcherName[] = "velkarin-mode-watcher";
const int restoreWaitMilliseconds = 3000;

// Signals whose default action ends the process and that nothing else in
// the program handles: before such an end the user's mode is put back.
// SIGINT and SIGTERM are not among them: they close the program's window
// and it ends by its own path.
const int endingSignals[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGSEGV,
                             SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGSYS,  SIGVTALRM, SIGXCPU, SIGXFSZ};
// Room for the handler to run on when the program ends by overflowing its stack.
const size_t signalStackBytes = 64 * 1024;

// The user's own mode, to which the display returns whatever a fullscreen
// program (this one, or another) set before it; known from the first switch on.
struct UsersModeState {
    Display* display;  // our own connection for RandR, opened at the first switch
    ScreenMode user;
    bool keeping;  // a mode of ours is, or is about to be, in force
    bool handlersInstalled;
};

UsersModeState usersMode;
// What a signal handler reads: the watcher's socket (-1 without a watcher)
// and whether it keeps a mode of ours to put back.
int watcherSocket = -1;
volatile sig_atomic_t watcherKeeps = 0;

void TellWatcher(const std::string& line) {
    if (watcherSocket < 0) return;
    std::string message = line + "\n";
    send(watcherSocket, message.data(), message.size(), MSG_NOSIGNAL);
}

// The watcher is the program's own helper beside it; with no helper there the
// program runs on without one.
void StartWatcher() {
    char programPath[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", programPath, sizeof programPath - 1);
    if (length <= 0) return;
    programPath[length] = '\0';
    std::string path = programPath;
    path = path.substr(0, path.rfind('/') + 1) + watcherName;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
    // Its own session, so that a signal to the program's terminal or group
    // does not end it too; its standard input is its end of the socket.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string displayName = DisplayString(usersMode.display);
    char* arguments[] = {path.data(), displayName.data(), nullptr};
    pid_t watcher = 0;
    bool started = posix_spawn(&watcher, path.c_str(), &actions, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    if (started)
        watcherSocket = sockets[0];
    else
        close(sockets[0]);
}

void OnEndingSignal(int number) {
    int savedErrno = errno;
    PutUsersModeBackBeforeTheEnd();
    // Then the end the signal would have given.
    signal(number, SIG_DFL);
    raise(number);
    errno = savedErrno;
}

// Only where the signal would end the process: a handler of someone else's
// (or an ignored signal) is left alone, and the watcher covers that end.
void InstallEndingHandlers() {
    if (usersMode.handlersInstalled) return;
    usersMode.handlersInstalled = true;
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        static char signalStack[signalStackBytes];
        stack_t ours = {};
        ours.ss_sp = signalStack;
        ours.ss_size = sizeof signalStack;
        sigaltstack(&ours, nullptr);
    }
    for (int number : endingSignals) TakeSignalIfUnclaimed(number, OnEndingSignal, SA_ONSTACK);
}

// Before the mode of width x height is set: the mode shown now is the user's,
// unless a fullscreen program's mode is in force, whose user's mode that
// program keeps on the root window. Only X has modes to keep.
void NoteUsersMode(int width, int height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    if (usersMode.display == nullptr) usersMode.display = XOpenDisplay(nullptr);
    if (usersMode.display == nullptr) return;
    ScreenMode now;
    if (!ReadScreenMode(usersMode.display, &now)) return;
    ScreenMode kept;
    int keptWidth = 0, keptHeight = 0;
    bool programsMode = ReadKeptUsersMode(usersMode.display, &kept, &keptWidth, &keptHeight) &&
                        now.width == keptWidth && now.height == keptHeight;
    usersMode.user = programsMode ? kept : now;
    KeepUsersMode(usersMode.display, usersMode.user, width, height);
    usersMode.keeping = true;

    if (watcherSocket < 0) StartWatcher();
    const ScreenMode& user = usersMode.user;
    TellWatcher("keep " + std::to_string(user.output) + " " + std::to_string(user.crtc) + " " +
                std::to_string(user.mode) + " " + std::to_string(user.width) + " " + std::to_string(user.height) + " " +
                std::to_string(user.widthMm) + " " + std::to_string(user.heightMm));
    watcherKeeps = 1;
    InstallEndingHandlers();
}

// After SDL has put back the mode it took for the desktop's at its start:
// the user's own, where that differs (another program's mode was in force
// then, or the user has changed it since).
void PutUsersModeBack() {
    if (!usersMode.keeping) return;
    usersMode.keeping = false;
    ShowScreenMode(usersMode.display, usersMode.user);
    ScreenMode kept;
    int keptWidth = 0, keptHeight = 0;
    if (ReadKeptUsersMode(usersMode.display, &kept, &keptWidth, &keptHeight) && kept.mode == usersMode.user.mode &&
        kept.crtc == usersMode.user.crtc)
        ForgetUsersMode(usersMode.display);
    XFlush(usersMode.display);
    watcherKeeps = 0;
    TellWatcher("done");
}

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

}  // namespace

// True when the running manager lists the hint named so among those it supports.
bool ManagerSupports(Display* display, const char* hint) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom wanted = XInternAtom(display, hint, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const long most = 4096;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, most, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr)
        return false;
    bool found = false;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long index = 0; index < count && !found; ++index) found = atoms[index] == wanted;
    XFree(data);
    return found;
}

namespace {

// How long a manager that lists the fullscreen state may take to put a shown popup in it.
constexpr Uint32 managerAnswerMilliseconds = 500;
constexpr Uint32 pollMilliseconds = 10;

Display* XDisplayOf(PlatformWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->layer->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// Whether the window's atom list property (kept by its manager) exists, and holds atom.
struct AtomListLook {
    bool present;
    bool holds;
};

AtomListLook LookInAtomList(Display* display, Window xWindow, const char* property, const char* atom) {
    Atom wanted = XInternAtom(display, atom, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const long most = 64;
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

bool InFullscreenState(Display* display, Window xWindow) {
    return LookInAtomList(display, xWindow, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN").holds;
}

// True when the manager has said which actions it allows on the window, and fullscreen is not among them.
bool FullscreenRefused(Display* display, Window xWindow) {
    AtomListLook allowed = LookInAtomList(display, xWindow, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_FULLSCREEN");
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

void PutUsersModeBackBeforeTheEnd() {
    if (watcherSocket < 0 || !watcherKeeps) return;
    watcherKeeps = 0;
    static const char request[] = "restore\n";
    if (send(watcherSocket, request, sizeof request - 1, MSG_NOSIGNAL) <= 0) return;
    pollfd answer = {watcherSocket, POLLIN, 0};
    char restored;
    if (poll(&answer, 1, restoreWaitMilliseconds) > 0) recv(watcherSocket, &restored, 1, 0);
}

const SDL_DisplayMode* ChosenDisplayMode() { return displayState.modeChosen ? &displayState.chosenMode : nullptr; }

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

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    StartVideo();
    if (mode == nullptr) {
        // Back to the desktop: every fullscreen window leaves fullscreen, which
        // makes SDL put the desktop mode back.
        displayState.modeChosen = false;
        for (int index = 0; index < maxWindows; ++index) {
            PlatformWindow& window = liveWindowSlots[index];
            if (window.inUse && (SDL_GetWindowFlags(window.layer->sdlWindow) & SDL_WINDOW_FULLSCREEN))
                SDL_SetWindowFullscreen(window.layer->sdlWindow, 0);
        }
        PutUsersModeBack();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (flags != 0 && flags != CDS_FULLSCREEN) return DISP_CHANGE_BADFLAGS;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(primaryDisplay, &desktop) != 0) return DISP_CHANGE_FAILED;

    // Fields the request leaves out keep the desktop's values.
    int width = (mode->dmFields & DM_PELSWIDTH) ? (int)mode->dmPelsWidth : desktop.w;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? (int)mode->dmPelsHeight : desktop.h;
    int bitsPerPixel =
        (mode->dmFields & DM_BITSPERPEL) ? (int)mode->dmBitsPerPel : (int)SDL_BITSPERPIXEL(desktop.format);
    // SDL would accept any mode for a fullscreen window and quietly keep the
    // desktop size, so the mode list is checked here.
    SDL_DisplayMode found;
    if (!FindMode(width, height, bitsPerPixel, &found)) return DISP_CHANGE_BADMODE;
    NoteUsersMode(found.w, found.h);
    displayState.chosenMode = found;
    displayState.modeChosen = true;
    return DISP_CHANGE_SUCCESSFUL;
}
