// platform/sdl/display_connection.cpp -- which video driver SDL may use, when video starts, and the end of a run whose display is lost
#include "platform/sdl/sdl_state.h"

#include <X11/Xlib.h>
#include <wayland-client.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Video drivers that make windows and GL contexts nobody can see. SDL falls
// back to them when no display answers, which would leave the program running
// unseen; they are used only when asked for by name.
const char* const invisibleVideoDrivers[] = {"offscreen", "dummy", "evdev"};
// The hint's value when no visible driver is built in: no driver has this
// name, so SDL video cannot start.
const char* const noVideoDriver = "none";

// The end of a run whose X display went away: the same code as X's own
// handler gives, so that a caller can tell it from the program's own ends (0).
constexpr int lostDisplayExitCode = 1;

// SDL's connection to the Wayland compositor, once a window on the Wayland
// video driver has shown it; null on other drivers.
wl_display* waylandDisplay;

// Whether the environment names a Wayland display at all, by libwayland's own
// rule: a socket handed over, an absolute socket path, or a socket name in the
// runtime folder, which must be an absolute path. With none of these libwayland
// says so on standard error and fails, at every start of SDL video.
bool WaylandDisplayNamed() {
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (socket != nullptr && socket[0] != '\0') || (name != nullptr && name[0] == '/') ||
           (runtime != nullptr && runtime[0] == '/');
}

bool ShowsNothing(const char* driver) {
    for (const char* invisible : invisibleVideoDrivers)
        if (strcasecmp(driver, invisible) == 0) return true;
    return false;
}

// A driver named in SDL_VIDEODRIVER is used as asked; an empty name asks for none.
bool DriverAskedFor() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && asked[0] != '\0';
}

// SDL's video drivers in its order, less those that show nothing and Wayland
// where no Wayland display is named.
std::vector<std::string> VisibleVideoDrivers() {
    std::vector<std::string> drivers;
    for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index) {
        const char* driver = SDL_GetVideoDriver(index);
        if (ShowsNothing(driver)) continue;
        if (strcasecmp(driver, "wayland") == 0 && !WaylandDisplayNamed()) continue;
        drivers.push_back(driver);
    }
    return drivers;
}

// X calls this when the connection to the server is lost (the server ended or
// the display was closed). Nothing can be shown or released any more and X
// allows no return, so the program ends here and says why. _exit skips the
// exit handlers, which could wait on the dead connection.
int EndOnLostDisplay(Display* display) {
    // The program's own connection is gone; the watcher's may not be (the
    // window was killed, not the server).
    PutUsersModeBackBeforeTheEnd();
    std::fprintf(stderr, "velkarin: the connection to the X display %s was lost; the program ends.\n",
                 DisplayString(display));
    std::fflush(stderr);
    _exit(lostDisplayExitCode);
}

// A server that goes away can refuse requests on windows it is tearing down
// (BadDrawable on a frame being put out, say) a moment before it hangs up.
// An error that would end the program waits this long for the connection to
// hang up before it is taken for what it says.
constexpr int hangUpWaitMilliseconds = 500;
// Handlers that ours has taken the place of, kept for errors that are not
// the display going away; more than a few means handlers keep being swapped.
constexpr int displacedHandlersKept = 8;

// Xlib's own handler of protocol errors: it prints the error and ends the program with 1.
XErrorHandler xlibErrorHandler;
// The handlers in force when ours was put in place, oldest first (one found
// twice running is kept once). A toolkit's handler that calls the one it
// replaced (SDL's does) comes back to ours, which goes on to the one before.
XErrorHandler displacedHandlers[displacedHandlersKept];
int displacedHandlerCount;
// How deep the calls of ours are on this thread, while an error passes down the handlers.
thread_local int errorHandlerDepth;

// True when the server hangs up its end of the connection within the wait:
// it closed it (a local socket hangs up, a network one is shut for reading).
bool HangsUpWithin(Display* display, int waitMilliseconds) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        pollfd connection = {ConnectionNumber(display), POLLRDHUP, 0};
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int ready = poll(&connection, 1, left > 0 ? left : 0);
        if (ready > 0) return (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
        // A signal cut the wait short: wait out the rest.
        if (ready < 0 && errno == EINTR && left > 0) continue;
        return false;
    }
}

// X calls this with a protocol error (a request the server refused). One that
// comes as the server goes away ends the program as a lost connection does;
// any other goes on to the handler in force before ours, in the end Xlib's.
// No Xlib call is made on the display here: it may be half gone.
int EndOnErrorOfLostDisplay(Display* display, XErrorEvent* error) {
    int depth = errorHandlerDepth;
    // A connection already hung up is lost, whichever handler would follow.
    if (depth == 0 && HangsUpWithin(display, 0)) EndOnLostDisplay(display);
    XErrorHandler next =
        depth < displacedHandlerCount ? displacedHandlers[displacedHandlerCount - 1 - depth] : xlibErrorHandler;
    if (next == xlibErrorHandler) {
        // The program ends on this error either way; the wait only decides
        // which of the two reasons it gives.
        if (HangsUpWithin(display, hangUpWaitMilliseconds)) EndOnLostDisplay(display);
        return xlibErrorHandler(display, error);
    }
    ++errorHandlerDepth;
    int result = next(display, error);
    --errorHandlerDepth;
    return result;
}

// Ours in force, over whichever handler a toolkit has put in place since.
void EndOnErrorsOfALostDisplay() {
    if (xlibErrorHandler == nullptr) {
        // Putting no handler in place puts Xlib's back; the next change names it.
        XErrorHandler inForce = XSetErrorHandler(nullptr);
        xlibErrorHandler = XSetErrorHandler(inForce);
    }
    XErrorHandler displaced = XSetErrorHandler(EndOnErrorOfLostDisplay);
    if (displaced == EndOnErrorOfLostDisplay) return;
    if (displacedHandlerCount > 0 && displacedHandlers[displacedHandlerCount - 1] == displaced) return;
    if (displacedHandlerCount == displacedHandlersKept) --displacedHandlerCount;
    displacedHandlers[displacedHandlerCount++] = displaced;
}

// The end of a run whose compositor has gone is said once: the watcher's
// thread, the program's and a crash handler may all find it gone.
std::atomic<bool> endingOnLostCompositor{false};

// The watch on the compositor: a thread asleep until the watched connection
// hangs up, and handlers of the crashes that SDL and Mesa meet on a
// connection the compositor has just closed (they go on reading it as if it
// were there). The connection is one of the layer's own, opened before SDL's
// Wayland start, or SDL's where SDL video was started by someone else.
struct CompositorWatch {
    bool watching;
    wl_display* ownConnection;  // null when the watched connection is SDL's
    int connection;
    int stopPipe[2];  // the thread returns once a byte is written here
    // The lost compositor's line, made before any crash can need it.
    char line[256];
    size_t lineLength;
};

CompositorWatch compositorWatch;

// The crashes, silent ones, that a compositor's end brings about inside SDL or Mesa.
const int crashSignals[] = {SIGSEGV, SIGBUS};

bool WatchedConnectionHungUp() {
    pollfd watched = {compositorWatch.connection, POLLRDHUP, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// A crash once the compositor has hung up is the lost compositor's end; any
// other is the crash it is. Only async-signal-safe calls.
void OnCrash(int number) {
    if (compositorWatch.watching && WatchedConnectionHungUp()) {
        if (endingOnLostCompositor.exchange(true))
            for (;;) pause();
        ssize_t written = write(STDERR_FILENO, compositorWatch.line, compositorWatch.lineLength);
        (void)written;
        _exit(lostDisplayExitCode);
    }
    signal(number, SIG_DFL);
    raise(number);
}

void WatchConnection(int connection) {
    CompositorWatch& watch = compositorWatch;
    if (watch.watching || pipe2(watch.stopPipe, O_CLOEXEC) != 0) return;
    watch.watching = true;
    watch.connection = connection;
    // Wayland's own default when the variable is not set.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    int length = std::snprintf(watch.line, sizeof watch.line,
                               "velkarin: the connection to the Wayland display %s was lost; the program ends.\n",
                               name != nullptr && name[0] != '\0' ? name : "wayland-0");
    watch.lineLength = length > 0 && size_t(length) < sizeof watch.line ? size_t(length) : 0;
    std::thread([connection, stop = watch.stopPipe[0]] {
        for (;;) {
            // No events asked for but the hang-up: the compositor's messages do not wake it.
            pollfd watched[2] = {{connection, POLLRDHUP, 0}, {stop, POLLIN, 0}};
            int ready = poll(watched, 2, -1);
            if (ready > 0 && (watched[0].revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) EndOnLostWaylandDisplay();
            if ((ready < 0 && errno != EINTR) || watched[1].revents != 0 || (watched[0].revents & POLLNVAL) != 0)
                return;
        }
    }).detach();
    for (int number : crashSignals) TakeSignalIfUnclaimed(number, OnCrash, 0);
}

// Before SDL's Wayland start: a compositor that has stopped answering ends the
// run at once, and one that goes during the start ends it as well.
void WatchTheCompositorBeforeSdl() {
    EndIfTheCompositorDoesNotAnswer();
    if (compositorWatch.watching) return;
    wl_display* own = wl_display_connect(nullptr);
    if (own == nullptr) return;
    compositorWatch.ownConnection = own;
    WatchConnection(wl_display_get_fd(own));
}

// SDL video did not start on Wayland: the compositor is none of the run's.
void StopWatchingTheCompositor() {
    CompositorWatch& watch = compositorWatch;
    if (!watch.watching) return;
    for (int number : crashSignals) {
        struct sigaction current;
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == OnCrash) signal(number, SIG_DFL);
    }
    // The thread's poll holds the pipe and the connection until it returns.
    char stop = 0;
    if (write(watch.stopPipe[1], &stop, 1) != 1) return;
    close(watch.stopPipe[0]);
    close(watch.stopPipe[1]);
    if (watch.ownConnection != nullptr) wl_display_disconnect(watch.ownConnection);
    watch = CompositorWatch{};
}

// Whether SDL_VIDEODRIVER asks for Wayland.
bool WaylandAskedFor() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && strcasecmp(asked, "wayland") == 0;
}

}  // namespace

void EndWhenTheDisplayIsLost() {
    XSetIOErrorHandler(EndOnLostDisplay);
    EndOnErrorsOfALostDisplay();
}

void EndOnLostWaylandDisplay() {
    // The first to find the compositor gone says so and ends the process; any other waits for that.
    if (endingOnLostCompositor.exchange(true))
        for (;;) pause();
    // Wayland's own default when the variable is not set.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "velkarin: the connection to the Wayland display %s was lost; the program ends.\n",
                 name != nullptr && name[0] != '\0' ? name : "wayland-0");
    std::fflush(stderr);
    _exit(lostDisplayExitCode);
}

void EndIfTheCompositorDoesNotAnswer() {
    // A compositor being killed holds its sockets open for a moment after it
    // has stopped answering; where nobody listens, SDL's own connection fails
    // by itself.
    wl_display* probe = wl_display_connect(nullptr);
    if (probe == nullptr) return;
    bool answered = wl_display_roundtrip(probe) >= 0;
    wl_display_disconnect(probe);
    if (!answered) EndOnLostWaylandDisplay();
}

void WatchTheCompositor(wl_display* display) {
    waylandDisplay = display;
    // SDL waits on the compositor in loops of its own that go round a dead
    // connection for good (showing a window waits for its first configure,
    // dispatching again at once whenever the dispatch fails), where no check
    // of the program's thread comes: the watch ends the run from outside
    // them. Started before SDL's Wayland start, or else on SDL's connection.
    WatchConnection(wl_display_get_fd(display));
}

void EndIfTheCompositorIsLost() { EndIfTheCompositorHasGone(waylandDisplay); }

void EndIfTheXDisplayHasGone(Display* display) {
    if (display != nullptr && HangsUpWithin(display, 0)) EndOnLostDisplay(display);
}

void EndIfTheCompositorHasGone(wl_display* display) {
    if (display == nullptr) return;
    // A compositor that ended has closed its end: the socket hangs up. A
    // connection the library has found broken is lost as well.
    pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
    bool hungUp = poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0;
    if (hungUp || wl_display_get_error(display) != 0) EndOnLostWaylandDisplay();
}

void StartVideo() {
    // Once only: with no display to be reached, a second try would fail alike.
    static bool tried = false;
    if (tried) return;
    tried = true;
    // A program that started SDL video itself keeps its drivers.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    SDL_SetMainReady();
    if (DriverAskedFor()) {
        if (WaylandAskedFor() && WaylandDisplayNamed()) WatchTheCompositorBeforeSdl();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || strcasecmp(driver, "wayland") != 0) StopWatchingTheCompositor();
        return;
    }
    // The drivers in SDL's order, one at a time rather than through SDL's own
    // list, so that the compositor can be asked first whether it still
    // answers: X through Xwayland fails as the compositor ends, and SDL's
    // Wayland start on a compositor going at that moment can crash in SDL.
    for (const std::string& driver : VisibleVideoDrivers()) {
        bool wayland = strcasecmp(driver.c_str(), "wayland") == 0;
        if (wayland) WatchTheCompositorBeforeSdl();
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) break;
        if (wayland) StopWatchingTheCompositor();
    }
    // Later starts of SDL video (none of ours) keep to the same drivers.
    UseOnlyVisibleVideoDrivers();
}

void UseOnlyVisibleVideoDrivers() {
    if (DriverAskedFor()) return;
    // SDL tries the listed drivers in turn and starts no video when none can
    // start. The hint must override: an empty SDL_VIDEODRIVER (which names no
    // driver) would otherwise stand in for it.
    std::string list;
    for (const std::string& driver : VisibleVideoDrivers()) list += (list.empty() ? "" : ",") + driver;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list.empty() ? noVideoDriver : list.c_str(), SDL_HINT_OVERRIDE);
}
