// tests/support/xvfb.cpp -- starts and stops private X servers and the window managers in them
#include "tests/support/xvfb.h"

#include "tests/support/child_process.h"
#include "tests/support/x_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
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
    command.argv = {"Xvfb",   "-displayfd", std::to_string(pipeFds[1]), "-screen",   "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
                 "-nolisten", "tcp", "-noreset", "+extension", "RANDR"};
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

// True once a window manager owns the screen: the ICCCM manager selection is
// held and the EWMH check window on the root names itself.
bool ManagerIsManaging(Display* display) {
    if (XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == None) return false;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto readCheck = [&](Window window) -> Window {
        std::vector<long> named = ReadProperty32(display, window, check, XA_WINDOW, 1);
        return named.size() == 1 ? Window(named[0]) : None;
    };
    Window supporting = readCheck(DefaultRootWindow(display));
    return supporting != None && readCheck(supporting) == supporting;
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
            nextMap = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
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

bool StartManager(XServer& server, WindowManager manager) {
    ChildCommand command;
    if (manager == WindowManager::openbox)
        command.argv = {"openbox", "--sm-disable"};
    else
        command.argv = {"icewm"};
    command.environment = {"DISPLAY=" + server.display};
    command.logPath = "/dev/null";
    server.windowManagerPid = StartChild(command);
    if (server.windowManagerPid < 0) return false;

    Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(managerStartSeconds);
    bool managing = false;
    while (!managing && ChildRunning(server.windowManagerPid) && std::chrono::steady_clock::now() < deadline) {
        managing = ManagerIsManaging(display);
        if (!managing) std::this_thread::sleep_for(pollInterval);
    }
    if (managing) managing = ManagerFramesAWindow(display, managerStartSeconds);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return managing;
}

}  // namespace

const char* WindowManagerName(WindowManager manager) {
    switch (manager) {
    case WindowManager::openbox:
        return "openbox";
    case WindowManager::icewm:
        return "icewm";
    case WindowManager::weston:
        return "weston";
    case WindowManager::westonNative:
        return "weston_native";
    case WindowManager::none:
        break;
    }
    return "none";
}

bool IsWaylandDesktop(WindowManager manager) {
    return manager == WindowManager::weston || manager == WindowManager::westonNative;
}

XServer StartXvfb(int width, int height, int depth, WindowManager manager) {
    XServer server = StartServer(width, height, depth);
    server.windowManager = manager;
    if (server.display.empty() || manager == WindowManager::none || IsWaylandDesktop(manager)) return server;
    if (!StartManager(server, manager)) StopXvfb(server);
    return server;
}

XServer StartDesktop(int width, int height, WindowManager manager) { return StartXvfb(width, height, 24, manager); }

void StopXvfb(XServer& server) {
    // The manager first: it would only complain about its display going away.
    EndChild(server.windowManagerPid, stopGraceSeconds);
    server.windowManagerPid = -1;
    EndChild(server.pid, stopGraceSeconds);
    server.pid = -1;
    server.display.clear();
}
