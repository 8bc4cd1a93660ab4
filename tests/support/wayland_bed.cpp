// tests/support/wayland_bed.cpp -- starts, drives, reads and stops the nested weston desktop of a test
#include "tests/support/wayland_bed.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/xwayland_number.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

const double startSeconds = 30;
const double stopGraceSeconds = 5;
const double sceneGraphSeconds = 5;
const auto pollInterval = std::chrono::milliseconds(20);
// The outer screen is larger than weston's window, so that the pointer can leave it.
const int outerMargin = 256;
// Idle never blanks the output; windows come and go without animations, so a
// screenshot shows the end state at once, unless the bed asks for weston's
// own fade of a closed window.
std::string WestonConfiguration(bool closeAnimation) {
    return std::string(
               "[core]\n"
               "idle-time=0\n"
               "[shell]\n"
               "locking=false\n"
               "animation=none\n"
               "startup-animation=none\n"
               "close-animation=") +
           (closeAnimation ? "fade" : "none") +
           "\n"
           "focus-animation=none\n";
}

// The marks of a Wayland window's id: a bit no X id uses, the client's PID
// and its surface's protocol id.
const Window waylandIdMark = Window(1) << 48;
const int surfaceIdBits = 24;

std::vector<std::pair<Display*, WaylandBed*>> bedScreens;
// Connections to an Xwayland that went with a killed compositor, kept to the
// end of the process (Xlib cannot close them); never destroyed, so that they
// stay reachable to the end.
std::vector<Display*>* const abandonedScreens = new std::vector<Display*>;

int sessionCount = 0;

Clock::time_point DeadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Weston's output window: the one viewable child of the outer root.
Window FindOutputWindow(Display* outer) {
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(outer, DefaultRootWindow(outer), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(outer, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Weston's window manager of Xwayland holds the ICCCM manager selection once it manages windows.
bool XwaylandManaged(Display* xwayland) {
    return XGetSelectionOwner(xwayland, XInternAtom(xwayland, "WM_S0", False)) != 0;
}

// One view of weston's scene graph: a client's top-level window or a sub-surface after it.
struct SceneView {
    bool topLevel = false;
    bool subSurface = false;
    int pid = 0;
    unsigned surfaceId = 0;
    std::string title;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Reads the views of weston's scene graph in its order (topmost first). Lines look like
//   View 0 (role xdg_toplevel, PID 7, surface ID 18, top-level window 'Start FullScreen?' of velkarin, 0x5...):
//       position: (65, 272) -> (465, 437)
std::vector<SceneView> ParseSceneGraph(const std::string& text) {
    std::vector<SceneView> views;
    std::istringstream lines(text);
    std::string line;
    const std::string titleStart = "top-level window '";
    while (std::getline(lines, line)) {
        size_t view = line.find("View ");
        if (view != std::string::npos && line.find("(role ") != std::string::npos) {
            SceneView found;
            found.topLevel = line.find("role xdg_toplevel,") != std::string::npos;
            found.subSurface = line.find("role wl_subsurface,") != std::string::npos;
            size_t pid = line.find("PID ");
            size_t surface = line.find("surface ID ");
            if (pid != std::string::npos) found.pid = std::atoi(line.c_str() + pid + 4);
            if (surface != std::string::npos) found.surfaceId = unsigned(std::atoi(line.c_str() + surface + 11));
            size_t title = line.find(titleStart);
            if (title != std::string::npos) {
                size_t begin = title + titleStart.size();
                size_t end = line.find("' of ", begin);
                if (end == std::string::npos) end = line.rfind("', ");
                if (end != std::string::npos && end >= begin) found.title = line.substr(begin, end - begin);
            }
            views.push_back(found);
            continue;
        }
        size_t position = line.find("position: (");
        if (position != std::string::npos && !views.empty()) {
            SceneView& last = views.back();
            std::sscanf(line.c_str() + position, "position: (%d, %d) -> (%d, %d)", &last.x1, &last.y1, &last.x2,
                        &last.y2);
        }
    }
    return views;
}

std::string SceneGraphText(const WaylandBed& bed) {
    std::string path = bed.folder + "/scene-graph.txt";
    ChildCommand command;
    command.argv = {"weston-debug", "scene-graph"};
    command.environment = {"XDG_RUNTIME_DIR=" + bed.runtimeFolder, "WAYLAND_DISPLAY=" + bed.socket};
    command.logPath = path;
    pid_t pid = StartChild(command);
    if (pid < 0 || WaitChild(pid, sceneGraphSeconds) != 0) return "";
    return ReadTextFile(path);
}

Window WaylandIdOf(const SceneView& view) {
    return waylandIdMark | (Window(view.pid) << surfaceIdBits) | (view.surfaceId & ((1u << surfaceIdBits) - 1));
}

}  // namespace

WaylandBed StartWaylandBed(int width, int height, std::string* why, const WaylandBedOptions& options) {
    WaylandBed bed;
    bed.width = width;
    bed.height = height;
    auto fail = [&](const std::string& reason) {
        *why = reason;
        StopWaylandBed(bed);
        bed.outer.display.clear();
        return bed;
    };
    bed.outer = StartXvfb(width + outerMargin, height + outerMargin);
    if (bed.outer.display.empty()) return fail("the outer Xvfb did not start");
    bed.folder = MakeScratchFolder("wayland-bed");
    if (bed.folder.empty()) return fail("cannot make the bed's folder");
    bed.runtimeFolder = bed.folder + "/run";
    if (mkdir(bed.runtimeFolder.c_str(), 0700) != 0) return fail("cannot make " + bed.runtimeFolder);
    if (!WriteTextFile(bed.folder + "/weston.ini", WestonConfiguration(options.closeAnimation)))
        return fail("cannot write weston.ini");
    if (options.xwayland) {
        bed.xwaylandNumber = ClaimXwaylandNumber();
        if (bed.xwaylandNumber < 0) return fail("no free display number for Xwayland");
        bed.xwayland = ":" + std::to_string(bed.xwaylandNumber);
    }
    bed.socket = "velkarin-bed-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCount);

    ChildCommand command;
    // Without Xwayland no display number is held for it: none is shown as taken.
    command.argv = PinnedXwaylandCommand(
        bed.folder, options.xwayland ? bed.xwaylandNumber : 0,
        {"weston", "--backend=x11-backend.so", "--use-pixman", "--debug", "--socket=" + bed.socket,
         "--width=" + std::to_string(width), "--height=" + std::to_string(height),
         "--config=" + bed.folder + "/weston.ini", "--log=" + bed.folder + "/weston.log"});
    if (options.xwayland) command.argv.push_back("--xwayland");
    command.environment = {"DISPLAY=" + bed.outer.display, "XDG_RUNTIME_DIR=" + bed.runtimeFolder};
    command.logPath = bed.folder + "/weston.out";
    // unshare and sh exec what follows them: the PID is weston's.
    bed.weston = StartChild(command);
    if (bed.weston < 0) return fail("cannot start weston");

    auto deadline = DeadlineAfter(startSeconds);
    auto waitFor = [&](const std::function<bool()>& ready) {
        while (!ready()) {
            if (!ChildRunning(bed.weston) || Clock::now() > deadline) return false;
            std::this_thread::sleep_for(pollInterval);
        }
        return true;
    };
    auto westonSays = [&] {
        return LastLines(ReadTextFile(bed.folder + "/weston.out") + ReadTextFile(bed.folder + "/weston.log"), 12);
    };
    if (!waitFor([&] { return PathExists(bed.runtimeFolder + "/" + bed.socket); }))
        return fail("weston did not start:\n" + westonSays());
    bed.user = OpenScreen(bed.outer.display, startSeconds);
    if (bed.user == nullptr) return fail("cannot connect to the outer server " + bed.outer.display);
    if (!waitFor([&] { return (bed.outputWindow = FindOutputWindow(bed.user)) != 0; }))
        return fail("weston's window did not appear on " + bed.outer.display);
    Window unused = 0;
    XTranslateCoordinates(bed.user, bed.outputWindow, DefaultRootWindow(bed.user), 0, 0, &bed.outputX, &bed.outputY,
                          &unused);
    // The desktop is up once its shell shows a background.
    if (!waitFor([&] { return SceneGraphText(bed).find("background for output") != std::string::npos; }))
        return fail("weston's shell did not start:\n" + westonSays());
    if (!options.xwayland) {
        PlaceBedPointer(bed, width / 2, height - 1);
        return bed;
    }
    if (!waitFor([&] { return PathExists(XSocketPath(bed.xwaylandNumber)); }))
        return fail("weston's Xwayland is not on " + bed.xwayland + ":\n" + westonSays());
    // The first X client makes weston start Xwayland and its window manager.
    Display* xwayland = nullptr;
    bool managed = waitFor([&] {
        if (xwayland == nullptr) xwayland = XOpenDisplay(bed.xwayland.c_str());
        return xwayland != nullptr && XwaylandManaged(xwayland);
    });
    if (xwayland != nullptr) XCloseDisplay(xwayland);
    if (!managed) return fail("Xwayland " + bed.xwayland + " did not come up managed:\n" + westonSays());
    // With no window manager on the outer server the keyboard follows the
    // pointer, so it stays inside weston's window, off any client window.
    PlaceBedPointer(bed, width / 2, height - 1);
    return bed;
}

void StopWaylandBed(WaylandBed& bed) {
    // Weston ends its Xwayland and its shell itself.
    EndChild(bed.weston, stopGraceSeconds);
    bed.weston = -1;
    GiveUpXwaylandNumber(bed.xwaylandNumber);
    bed.xwaylandNumber = -1;
    if (bed.user != nullptr) XCloseDisplay(bed.user);
    bed.user = nullptr;
    StopXvfb(bed.outer);
    RemoveScratchFolder(bed.folder);
    bed.folder.clear();
}

void KillCompositor(WaylandBed& bed) {
    if (bed.weston <= 0) return;
    kill(bed.weston, SIGKILL);
    waitpid(bed.weston, nullptr, 0);
    bed.weston = -1;
    bed.compositorKilled = true;
}

std::vector<std::string> BedClientEnvironment(const WaylandBed& bed) {
    return {"XDG_RUNTIME_DIR=" + bed.runtimeFolder, "WAYLAND_DISPLAY=" + bed.socket, "DISPLAY=" + bed.xwayland};
}

Display* OpenBedScreen(WaylandBed& bed, double timeoutSeconds) {
    Display* display = OpenScreen(bed.xwayland.empty() ? bed.outer.display : bed.xwayland, timeoutSeconds);
    if (display != nullptr) bedScreens.emplace_back(display, &bed);
    return display;
}

void CloseBedScreen(Display* display) {
    bool lost = false;
    for (auto entry = bedScreens.begin(); entry != bedScreens.end(); ++entry)
        if (entry->first == display) {
            lost = entry->second->compositorKilled && !entry->second->xwayland.empty();
            bedScreens.erase(entry);
            break;
        }
    // Xlib's goodbye to a server that has gone would end the test process; the
    // connection's memory goes with the process instead.
    if (lost)
        abandonedScreens->push_back(display);
    else
        CloseScreen(display);
}

WaylandBed* BedOfScreen(Display* display) {
    for (const auto& [screen, bed] : bedScreens)
        if (screen == display) return bed;
    return nullptr;
}

bool IsWaylandWindow(Window id) { return (id & waylandIdMark) != 0; }

BedScene ReadBedScene(const WaylandBed& bed) {
    BedScene scene;
    std::vector<ScreenWindow>& windows = scene.waylandWindows;
    int ownerPid = 0;
    for (const SceneView& view : ParseSceneGraph(SceneGraphText(bed))) {
        if (!view.topLevel && !view.subSurface && !view.title.empty()) {
            // Weston's view of an Xwayland window, frame included.
            ScreenWindow shown;
            shown.name = view.title;
            shown.x = shown.frameX = view.x1;
            shown.y = shown.frameY = view.y1;
            shown.width = shown.frameWidth = view.x2 - view.x1;
            shown.height = shown.frameHeight = view.y2 - view.y1;
            scene.xwaylandViews.push_back(shown);
            ownerPid = 0;
        } else if (view.topLevel) {
            ScreenWindow window;
            window.id = WaylandIdOf(view);
            window.name = view.title;
            window.x = view.x1;
            window.y = view.y1;
            window.width = view.x2 - view.x1;
            window.height = view.y2 - view.y1;
            window.frame = window.id;
            window.frameX = window.x;
            window.frameY = window.y;
            window.frameWidth = window.width;
            window.frameHeight = window.height;
            windows.push_back(window);
            ownerPid = view.pid;
        } else if (view.subSurface && !windows.empty() && view.pid == ownerPid) {
            // A decoration: the frame grows to hold it.
            ScreenWindow& window = windows.back();
            int right = std::max(window.frameX + window.frameWidth, view.x2);
            int bottom = std::max(window.frameY + window.frameHeight, view.y2);
            window.frameX = std::min(window.frameX, view.x1);
            window.frameY = std::min(window.frameY, view.y1);
            window.frameWidth = right - window.frameX;
            window.frameHeight = bottom - window.frameY;
        } else {
            ownerPid = 0;
        }
    }
    return scene;
}

std::vector<ScreenWindow> ListWaylandWindows(const WaylandBed& bed) { return ReadBedScene(bed).waylandWindows; }

bool ClickCloseButton(const WaylandBed& bed, Window id) {
    // The close button is the bar's rightmost, a square as high as the bar.
    const SceneView* window = nullptr;
    std::vector<SceneView> views = ParseSceneGraph(SceneGraphText(bed));
    for (const SceneView& view : views) {
        if (view.topLevel) window = WaylandIdOf(view) == id ? &view : nullptr;
        if (window == nullptr || !view.subSurface || view.pid != window->pid) continue;
        if (view.y2 != window->y1 || view.x1 != window->x1 || view.x2 != window->x2) continue;
        int half = (view.y2 - view.y1) / 2;
        PlaceBedPointer(bed, view.x2 - half, view.y1 + half);
        XTestFakeButtonEvent(bed.user, Button1, True, CurrentTime);
        XTestFakeButtonEvent(bed.user, Button1, False, CurrentTime);
        XSync(bed.user, False);
        return true;
    }
    return false;
}

std::string DescribeBed(const WaylandBed& bed) { return SceneGraphText(bed); }

void PlaceBedPointer(const WaylandBed& bed, int x, int y) {
    if (bed.user == nullptr) return;
    int screen = DefaultScreen(bed.user);
    XTestFakeMotionEvent(bed.user, screen, DisplayWidth(bed.user, screen) - 1, DisplayHeight(bed.user, screen) - 1,
                         CurrentTime);
    XSync(bed.user, False);
    XTestFakeMotionEvent(bed.user, screen, bed.outputX + x, bed.outputY + y, CurrentTime);
    XSync(bed.user, False);
}

void NudgeBedPointer(const WaylandBed& bed, int dx, int dy) {
    if (bed.user == nullptr) return;
    XTestFakeRelativeMotionEvent(bed.user, dx, dy, CurrentTime);
    XSync(bed.user, False);
}
