// tests/support/xvfb.cpp -- starts and stops private X servers and the window managers in them
#include "tests/support/xvfb.h"

#include "tests/support/child_process.h"
#include "tests/support/x_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const double serverStartSeconds = 20;
const double managerStartSeconds = 20;
const double stopGraceSeconds = 5;
const auto pollInterval = std::chrono::milliseconds(20);

// Starts Xvfb and reads the display number it writes once it accepts connections.
XServer StartServer(int width, int height, int depth) {
    XServer server;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return server;
    ChildCommand command;
    command.argv = {
        "Xvfb",       "-displayfd", std::to_string(pipeFds[1]),
        "-screen",    "0",          std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
        "-nolisten",  "tcp",        "-noreset",
        "+extension", "RANDR"};
    command.logPath = "/dev/null";
    pid_t pid = StartChild(command);
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return server;
    }
    std::string number;
    pollfd waitFor = {pipeFds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(serverStartSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&waitFor, 1, 100) <= 0) continue;
        char c;
        ssize_t got = read(pipeFds[0], &c, 1);
        if (got <= 0 || c == '\n') break;
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty()) {
        EndChild(pid);
        return server;
    }
    server.pid = pid;
    server.display = ":" + number;
    return server;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// True once the manager has reparented a window of ours into a frame. A
// manager can publish its check window before it handles map requests (openbox
// drops those that come during the rest of its start-up), so the map is asked
// for again now and then.
bool ManagerFramesAWindow(Display* display, double timeoutSeconds) {
    const double remapSeconds = 0.5;
    Window root = DefaultRootWindow(display);
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    auto nextMap = std::chrono::steady_clock::now();
    bool framed = false;
    Window frame = None;
    while (!framed && std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= nextMap) {
            XMapWindow(display, probe);
            nextMap =
                std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(remapSeconds));
        }
        XSync(display, False);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, probe, &rootReturn, &parent, &children, &count) != 0) {
            if (children != nullptr) XFree(children);
            framed = parent != root;
            if (framed) frame = parent;
        }
        if (!framed) std::this_thread::sleep_for(pollInterval);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    // The next connection gets the same window ids; until the manager has let go
    // of this frame, it would take a new window of that id for the old one.
    while (frame != None && std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, frame, &attributes) == 0) break;
        std::this_thread::sleep_for(pollInterval);
    }
    return framed;
}

// i3's whole configuration: without one it starts its configuration wizard.
// No bar, so that the program's window takes the output's full height.
const char* const i3Configuration = "font pango:monospace 8\n";

// Writes text to a new file of its own under /tmp; its path, or empty.
std::string WriteScratchFile(const char* pattern, const char* text) {
    std::string path = std::string("/tmp/") + pattern + "-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    size_t length = std::strlen(text);
    bool written = write(fd, text, length) == (ssize_t)length;
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return "";
    }
    return path;
}

// twm's configuration: windows placed where they ask (or anywhere), not by a
// click the user is waited for while twm holds the whole server.
const char* const twmConfiguration = "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n";

// The manager's command line. xfwm4 keeps its settings behind D-Bus and ends
// without a bus, so it gets a session bus of its own.
std::vector<std::string> ManagerCommand(XServer& server, WindowManager manager) {
    switch (manager) {
    case WindowManager::openbox: return {"openbox", "--sm-disable"};
    case WindowManager::icewm: return {"icewm"};
    case WindowManager::i3:
        server.managerConfigPath = WriteScratchFile("velkarin-i3", i3Configuration);
        return {"i3", "-c", server.managerConfigPath};
    case WindowManager::fluxbox: return {"fluxbox"};
    case WindowManager::xfwm4: return {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
    case WindowManager::metacity: return {"metacity", "--sm-disable"};
    case WindowManager::fvwm: return {"fvwm"};
    case WindowManager::twm:
        server.managerConfigPath = WriteScratchFile("velkarin-twm", twmConfiguration);
        return {"twm", "-f", server.managerConfigPath};
    case WindowManager::awesome: return {"awesome"};
    case WindowManager::matchbox: return {"matchbox-window-manager", "-use_titlebar", "yes"};
    case WindowManager::weston:
    case WindowManager::westonNative:
    case WindowManager::westonWaylandOnly:
    case WindowManager::none: break;
    }
    return {};
}

// twm publishes neither the manager selection nor the EWMH check window; it
// is ready once it frames a window.
bool PublishesItself(WindowManager manager) { return manager != WindowManager::twm; }

// True once a window manager announces itself: the EWMH check window on the
// root names itself.
bool ManagerAnnounced(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto readCheck = [&](Window window) -> Window {
        std::vector<long> named = ReadProperty32(display, window, check, XA_WINDOW, 1);
        return named.size() == 1 ? Window(named[0]) : None;
    };
    Window supporting = readCheck(DefaultRootWindow(display));
    return supporting != None && readCheck(supporting) == supporting;
}

bool StartManager(XServer& server, WindowManager manager) {
    ChildCommand command;
    command.argv = ManagerCommand(server, manager);
    command.environment = {"DISPLAY=" + server.display};
    command.logPath = "/dev/null";
    server.windowManagerPid = StartChild(command);
    if (server.windowManagerPid < 0) return false;

    Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(managerStartSeconds);
    bool managing = !PublishesItself(manager);
    while (!managing && ChildRunning(server.windowManagerPid) && std::chrono::steady_clock::now() < deadline) {
        managing = ManagerAnnounced(display);
        if (!managing) std::this_thread::sleep_for(pollInterval);
    }
    if (managing) managing = ManagerFramesAWindow(display, managerStartSeconds);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return managing;
}

// Two monitors side by side, each half the screen, the output's in the left one.
bool SplitIntoTwoMonitors(Display* display) {
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr) return false;
    bool split = resources->noutput >= 1;
    const int halfWidth = DisplayWidth(display, DefaultScreen(display)) / 2;
    const int height = DisplayHeight(display, DefaultScreen(display));
    const char* const names[] = {"left-half", "right-half"};
    for (int half = 0; split && half < 2; ++half) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, half == 0 ? 1 : 0);
        monitor->name = XInternAtom(display, names[half], False);
        monitor->primary = half == 0;
        monitor->automatic = False;
        monitor->x = half * halfWidth;
        monitor->y = 0;
        monitor->width = halfWidth;
        monitor->height = height;
        // A 96 dpi monitor's size in millimetres.
        monitor->mwidth = halfWidth * 254 / 960;
        monitor->mheight = height * 254 / 960;
        if (half == 0) monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XRRFreeScreenResources(resources);
    XSync(display, False);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, False, &count);
    if (monitors != nullptr) XRRFreeMonitors(monitors);
    return split && count == 2;
}

// True when a window titled title is anywhere in the tree under window.
bool HasWindowTitled(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        bool same = std::strcmp(name, title) == 0;
        XFree(name);
        if (same) return true;
    }
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) == 0) return false;
    bool found = false;
    for (unsigned index = 0; index < count && !found; ++index) found = HasWindowTitled(display, children[index], title);
    if (children != nullptr) XFree(children);
    return found;
}

// Opens the terminal and waits until its window is there.
bool OpenTerminal(XServer& server) {
    ChildCommand command;
    command.argv = {"xterm", "-title", terminalBesideTitle};
    command.environment = {"DISPLAY=" + server.display};
    command.logPath = "/dev/null";
    server.terminalPid = StartChild(command);
    if (server.terminalPid < 0) return false;
    Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(managerStartSeconds);
    bool open = false;
    while (!open && ChildRunning(server.terminalPid) && std::chrono::steady_clock::now() < deadline) {
        open = HasWindowTitled(display, DefaultRootWindow(display), terminalBesideTitle);
        if (!open) std::this_thread::sleep_for(pollInterval);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return open;
}

bool SetKeyboardLayout(const XServer& server, const DesktopExtras& extras) {
    ChildCommand command;
    command.argv = {"setxkbmap", "-display", server.display, "-layout", extras.keyboardLayout};
    if (!extras.keyboardVariant.empty()) command.argv.insert(command.argv.end(), {"-variant", extras.keyboardVariant});
    command.logPath = "/dev/null";
    pid_t tool = StartChild(command);
    return tool > 0 && WaitChild(tool, serverStartSeconds) == 0;
}

}  // namespace

const char* const terminalBesideTitle = "terminal beside";

const char* WindowManagerName(WindowManager manager) {
    switch (manager) {
    case WindowManager::openbox: return "openbox";
    case WindowManager::icewm: return "icewm";
    case WindowManager::weston: return "weston";
    case WindowManager::westonNative: return "weston_native";
    case WindowManager::westonWaylandOnly: return "weston_wayland_only";
    case WindowManager::i3: return "i3";
    case WindowManager::fluxbox: return "fluxbox";
    case WindowManager::xfwm4: return "xfwm4";
    case WindowManager::metacity: return "metacity";
    case WindowManager::fvwm: return "fvwm";
    case WindowManager::twm: return "twm";
    case WindowManager::awesome: return "awesome";
    case WindowManager::matchbox: return "matchbox";
    case WindowManager::none: break;
    }
    return "none";
}

bool IsWaylandDesktop(WindowManager manager) {
    return manager == WindowManager::weston || manager == WindowManager::westonNative ||
           manager == WindowManager::westonWaylandOnly;
}

XServer StartXvfb(int width, int height, int depth, WindowManager manager) {
    XServer server = StartServer(width, height, depth);
    server.windowManager = manager;
    if (server.display.empty() || manager == WindowManager::none || IsWaylandDesktop(manager)) return server;
    if (!StartManager(server, manager)) StopXvfb(server);
    return server;
}

XServer StartDesktop(int width, int height, WindowManager manager, const DesktopExtras& extras) {
    const int depth = 24;
    XServer server = StartServer(width, height, depth);
    server.windowManager = manager;
    if (server.display.empty()) return server;
    bool ready = true;
    if (extras.splitIntoTwoMonitors) {
        // The monitors live as long as the server (it never resets), not as the connection that set them.
        Display* display = XOpenDisplay(server.display.c_str());
        ready = display != nullptr && SplitIntoTwoMonitors(display);
        if (display != nullptr) XCloseDisplay(display);
    }
    if (ready && !extras.keyboardLayout.empty()) ready = SetKeyboardLayout(server, extras);
    if (ready && manager != WindowManager::none && !IsWaylandDesktop(manager)) ready = StartManager(server, manager);
    if (ready && extras.terminalBeside) ready = OpenTerminal(server);
    if (!ready) StopXvfb(server);
    return server;
}

void StopXvfb(XServer& server) {
    EndChild(server.terminalPid, stopGraceSeconds);
    server.terminalPid = -1;
    // The manager first: it would only complain about its display going away.
    EndChild(server.windowManagerPid, stopGraceSeconds);
    server.windowManagerPid = -1;
    EndChild(server.pid, stopGraceSeconds);
    server.pid = -1;
    server.display.clear();
    if (!server.managerConfigPath.empty()) unlink(server.managerConfigPath.c_str());
    server.managerConfigPath.clear();
}
