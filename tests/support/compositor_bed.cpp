// tests/support/compositor_bed.cpp -- starts, drives, reads and stops the headless sway, mutter and kwin desktops of a test
#include "tests/support/compositor_bed.h"

#include "tests/support/child_process.h"
#include "tests/support/kwin_screenshot.h"
#include "tests/support/remote_desktop.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/virtual_keyboard.h"
#include "tests/support/virtual_pointer.h"
#include "tests/support/xwayland_number.h"
#include "tests/support/x_properties.h"
#include "tests/support/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <map>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each wait starts its own limit of this length: a mutter bed may spend it once on the bus, once
// on the compositor, and hands it once more to OpenScreen. A test's own timeout has to leave room
// for the sum.
const double startSeconds = 30;
const double stopGraceSeconds = 5;
// Also the limit for copying kwin's binary in StartKwin, not only for the questions put to a
// running compositor.
const double askSeconds = 5;
const auto pollInterval = std::chrono::milliseconds(20);
const int logLinesShown = 15;
// More states than a window has at once.
const long maximumStates = 32;
// The highest display numbers wlroots' and mutter's Xwayland try.
const int wlrootsHighestNumber = 32;
const int mutterHighestNumber = 49;
// Sway's user and group inside its user namespace: any but root.
const int swayUser = 1000;

// Sway's output of the bed's size, title bars on every window, its Xwayland
// started with it (not on the first X client), and no idle blanking. Sway 1.7
// grants a client's pointer lock only under a seat configuration, which its
// default configuration has none of: the bed gives one, so that the lock is there to test.
const char swayConfiguration[] =
    "output HEADLESS-1 resolution %dx%d position 0 0\n"
    "xwayland force\n"
    "default_border normal\n"
    "default_floating_border normal\n"
    "focus_on_window_activation focus\n"
    "seat * pointer_constraint enable\n";

// The windows of sway's tree, one a line: id, shell, fullscreen mode,
// focused, the client area (the window rectangle inside the container's) and the title.
const char swayWindowsFilter[] =
    ".. | objects | select(.pid? != null and (.type == \"con\" or .type == \"floating_con\")) | "
    "[.id, .shell, .fullscreen_mode, .focused, .rect.x + .window_rect.x, .rect.y + .window_rect.y, "
    ".window_rect.width, .window_rect.height, (.name // \"\")] | @tsv";

// The cast turns fractional seconds into the whole ticks a time_point needs: on a clock of
// nanoseconds, 0.5 becomes 500000000. The clock is steady, so setting the system time during a
// wait neither cuts it short nor stretches it.
Clock::time_point DeadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The first entry of folder whose name starts with prefix, or "".
std::string EntryStartingWith(const std::string& folder, const std::string& prefix) {
    // Stays empty both when the folder cannot be opened and when nothing matches, so a polling
    // caller simply tries again later.
    std::string found;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return found;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        // Matches at position 0 only. A Wayland server keeps a lock file beside its socket
        // (wayland-1.lock beside wayland-1) and readdir gives no fixed order, so without the
        // second test the lock could be taken for the socket.
        if (name.rfind(prefix, 0) == 0 && name.find(".lock") == std::string::npos) {
            found = name;
            break;
        }
    }
    closedir(listing);
    return found;
}

// Runs a short command of the bed with its output in the bed's folder; the
// output, or "" when it failed.
std::string Ask(const CompositorBed& bed, const std::vector<std::string>& argv, bool* ok = nullptr) {
    // Counts over all beds of the process, so that each question gets its own file (ask-1.txt,
    // ask-2.txt) and none reads the answer to an earlier one.
    static int askCount = 0;
    std::string path = bed.folder + "/ask-" + std::to_string(++askCount) + ".txt";
    ChildCommand command;
    command.argv = argv;
    // The command runs as a client of the bed, which is how grim finds the compositor's Wayland
    // socket.
    command.environment = CompositorClientEnvironment(bed);
    command.logPath = path;
    pid_t pid = StartChild(command);
    // Anything but exit status 0 within the limit counts as failure. A command that succeeds and
    // prints nothing also returns "", so a caller that must tell the two apart passes ok.
    bool done = pid > 0 && WaitChild(pid, askSeconds) == 0;
    if (ok != nullptr) *ok = done;
    std::string said = ReadTextFile(path);
    unlink(path.c_str());
    return done ? said : "";
}

// Runs what as a shell script, with sway-ask as its $0 and the IPC socket's path as its $1.
// Scripts therefore write "$1" for the socket instead of pasting the path in. In a pipeline the
// shell reports the last command's status, so that is the one Ask judges by.
std::string Sway(const CompositorBed& bed, const std::string& what) {
    return Ask(bed, {"sh", "-c", what, "sway-ask", bed.swaySocket});
}

// On failure this only sets *why and returns. Whatever was started stays recorded in bed, and
// StartCompositorBed's fail ends it; the same holds for StartMutter and StartKwin.
bool StartSway(CompositorBed& bed, std::string* why) {
    char configuration[512];
    // Fills the two %d of the output line, so an 800 by 600 bed gets "resolution 800x600". The
    // position 0 0 in that line makes the window positions sway reports the same as positions in
    // the output, which TakeBedPicture relies on.
    std::snprintf(configuration, sizeof configuration, swayConfiguration, bed.width, bed.height);
    if (!WriteTextFile(bed.folder + "/sway.conf", configuration)) {
        *why = "cannot write sway's configuration";
        return false;
    }
    // Sway refuses to run as root (it checks that it cannot get root back):
    // it runs in a user namespace of its own as an ordinary user, whose files
    // are root's outside. (Unmapped, as nobody, its Xwayland cannot compile its keymap.)
    ChildCommand command;
    command.argv =
        PinnedXwaylandCommand(bed.folder, bed.xwaylandNumber,
                              {"unshare", "--user", "--map-user=" + std::to_string(swayUser),
                               "--map-group=" + std::to_string(swayUser), "sway", "-c", bed.folder + "/sway.conf"});
    // Pixman is wlroots' software renderer, so the bed needs no graphics device.
    command.environment = {"XDG_RUNTIME_DIR=" + bed.runtimeFolder,
                           "WLR_BACKENDS=headless",
                           "WLR_RENDERER=pixman",
                           "WLR_LIBINPUT_NO_DEVICES=1",
                           "WAYLAND_DISPLAY=",
                           "DISPLAY="};
    command.logPath = bed.folder + "/compositor.log";
    bed.compositor = StartChild(command);
    if (bed.compositor < 0) {
        *why = "cannot start sway";
        return false;
    }
    auto deadline = DeadlineAfter(startSeconds);
    // Sway is up only when all three are there: the Wayland socket for clients, the IPC socket for
    // Sway(), and Xwayland's socket at the claimed number. They can appear in any order, so each
    // pass looks again.
    while (bed.socket.empty() || bed.swaySocket.empty() || !PathExists(XSocketPath(bed.xwaylandNumber))) {
        // Asking whether the child still runs ends the wait at once when sway exits early, instead
        // of after the whole limit.
        if (!ChildRunning(bed.compositor) || Clock::now() > deadline) {
            *why = "sway did not come up (Wayland socket " + (bed.socket.empty() ? "missing" : bed.socket) +
                   ", IPC socket " + (bed.swaySocket.empty() ? "missing" : bed.swaySocket) + ", Xwayland " +
                   bed.xwayland + ")";
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
        // Sway picks its socket's name itself, so the bed has to look for it. The runtime folder
        // was made for this bed alone, so a match there is this sway's. The bare name is kept, as
        // WAYLAND_DISPLAY takes it, while the IPC socket below is kept as a full path.
        if (bed.socket.empty()) bed.socket = EntryStartingWith(bed.runtimeFolder, "wayland-");
        std::string ipc = EntryStartingWith(bed.runtimeFolder, "sway-ipc.");
        if (!ipc.empty()) bed.swaySocket = bed.runtimeFolder + "/" + ipc;
    }
    // The headless backend has no input devices: the bed plugs in its keyboard.
    bed.keyboard = PlugVirtualKeyboard(bed.runtimeFolder, bed.socket, why);
    return bed.keyboard != nullptr;
}

// Mutter and kwin get the bus address in their environment, so this has to succeed before either
// is started.
bool StartBus(CompositorBed& bed, std::string* why) {
    std::string path = bed.folder + "/bus";
    ChildCommand command;
    // With --nofork the daemon stays the process that was started, so bed.bus remains the right
    // pid to watch and to end later. The explicit address puts the socket in the bed's folder,
    // where its appearance shows that the bus listens.
    command.argv = {"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--address=unix:path=" + path,
                    "--nofork", "--nopidfile"};
    command.logPath = bed.folder + "/bus.log";
    bed.bus = StartChild(command);
    auto deadline = DeadlineAfter(startSeconds);
    // A daemon that could not be started skips the loop and fails at the check below, the same one
    // that catches an early exit and a timeout.
    while (bed.bus > 0 && !PathExists(path)) {
        if (!ChildRunning(bed.bus) || Clock::now() > deadline) break;
        std::this_thread::sleep_for(pollInterval);
    }
    if (!PathExists(path)) {
        *why = "the session bus did not start: " + ReadTextFile(bed.folder + "/bus.log");
        return false;
    }
    // Set only once the bus is there: CompositorClientEnvironment takes an empty address to mean
    // that the bed has no bus.
    bed.busAddress = "unix:path=" + path;
    return true;
}

bool StartMutter(CompositorBed& bed, std::string* why) {
    if (!StartBus(bed, why)) return false;
    // Here the bed chooses the name, so there is nothing to search for: process 4321 gets
    // velkarin-mutter-4321 in the bed's runtime folder.
    bed.socket = "velkarin-mutter-" + std::to_string(getpid());
    // The headless backend is the one a real session's is made from (nested
    // mutter dies on a pointer grab confined to a window).
    ChildCommand command;
    command.argv = PinnedXwaylandCommand(
        bed.folder, bed.xwaylandNumber,
        {"mutter", "--headless", "--wayland", "--virtual-monitor",
         std::to_string(bed.width) + "x" + std::to_string(bed.height), "--wayland-display=" + bed.socket});
    // The memory backend keeps mutter's settings inside its own process, so it neither reads nor
    // changes the stored settings of the user who runs the tests.
    command.environment = {"XDG_RUNTIME_DIR=" + bed.runtimeFolder, "DBUS_SESSION_BUS_ADDRESS=" + bed.busAddress,
                           "GSETTINGS_BACKEND=memory", "WAYLAND_DISPLAY=", "DISPLAY="};
    command.logPath = bed.folder + "/compositor.log";
    bed.compositor = StartChild(command);
    if (bed.compositor < 0) {
        *why = "cannot start mutter";
        return false;
    }
    auto deadline = DeadlineAfter(startSeconds);
    // Holds the reason the latest RemoteDesktop attempt gave, for the message on a timeout. It
    // stays empty if the sockets or the cookie never got that far.
    std::string input;
    // The input session is the last thing to come up, so having it ends the wait. It is tried only
    // when the cookie and both sockets exist, and tried again on each pass until it succeeds or
    // the limit is reached.
    while (bed.remote == nullptr) {
        if (!ChildRunning(bed.compositor) || Clock::now() > deadline) {
            *why = "mutter did not come up (Wayland socket " +
                   std::string(PathExists(bed.runtimeFolder + "/" + bed.socket) ? "there" : "missing") + ", Xwayland " +
                   bed.xwayland + (PathExists(XSocketPath(bed.xwaylandNumber)) ? "" : " missing") + ", its cookie " +
                   (bed.xauthority.empty() ? "missing" : "there") + ", RemoteDesktop: " + input + ")";
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
        // The cookie file's name ends in a part not known beforehand, so it is found by its
        // prefix. Once found it is kept and not searched for again.
        if (bed.xauthority.empty()) {
            std::string cookie = EntryStartingWith(bed.runtimeFolder, ".mutter-Xwaylandauth.");
            if (!cookie.empty()) bed.xauthority = bed.runtimeFolder + "/" + cookie;
        }
        if (bed.xauthority.empty() || !PathExists(bed.runtimeFolder + "/" + bed.socket) ||
            !PathExists(XSocketPath(bed.xwaylandNumber)))
            continue;
        bed.remote = StartRemoteDesktop(bed.busAddress, &input);
    }
    // Xlib reads the cookie's file name from the environment when it connects.
    setenv("XAUTHORITY", bed.xauthority.c_str(), 1);
    bed.screen = OpenScreen(bed.xwayland, startSeconds);
    // The variable belongs to the whole test process, so it is set only around the connection.
    // Clients of the bed get the path through CompositorClientEnvironment instead.
    unsetenv("XAUTHORITY");
    if (bed.screen == nullptr) *why = "cannot connect to mutter's Xwayland " + bed.xwayland;
    return bed.screen != nullptr;
}

// Kwin's binary carries a file capability (to raise its resource limits) that
// a container's bounding set may lack, and exec then fails with EPERM: the
// bed runs a copy, which carries none.
bool StartKwin(CompositorBed& bed, std::string* why) {
    if (!StartBus(bed, why)) return false;
    std::string binary = bed.folder + "/kwin_wayland";
    ChildCommand copy;
    // A plain cp does not carry over extended attributes, which is where Linux keeps file
    // capabilities. The copy lies in the bed's folder and goes away with it.
    copy.argv = {"cp", "/usr/bin/kwin_wayland", binary};
    pid_t copier = StartChild(copy);
    if (copier < 0 || WaitChild(copier, askSeconds) != 0) {
        *why = "cannot copy /usr/bin/kwin_wayland";
        return false;
    }
    bed.socket = "velkarin-kwin-" + std::to_string(getpid());
    ChildCommand command;
    command.argv =
        PinnedXwaylandCommand(bed.folder, bed.xwaylandNumber,
                              {binary, "--virtual", "--xwayland", "--no-lockscreen", "--socket", bed.socket, "--width",
                               std::to_string(bed.width), "--height", std::to_string(bed.height)});
    command.environment = {
        "XDG_RUNTIME_DIR=" + bed.runtimeFolder, "DBUS_SESSION_BUS_ADDRESS=" + bed.busAddress,
        "WAYLAND_DISPLAY=", "DISPLAY=", "QT_QPA_PLATFORM=", "KDE_FULL_SESSION=",
        // Kwin offers its fake input and its pictures only to the programs its desktop files name, or to all with these.
        "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1"};
    command.logPath = bed.folder + "/compositor.log";
    bed.compositor = StartChild(command);
    if (bed.compositor < 0) {
        *why = "cannot start kwin_wayland";
        return false;
    }
    auto deadline = DeadlineAfter(startSeconds);
    // Both names are known beforehand, the Wayland one chosen above and the X one from the claimed
    // number, so the loop only waits for the two sockets to exist.
    while (!PathExists(bed.runtimeFolder + "/" + bed.socket) || !PathExists(XSocketPath(bed.xwaylandNumber))) {
        if (!ChildRunning(bed.compositor) || Clock::now() > deadline) {
            *why = "kwin_wayland did not come up (Wayland socket " +
                   std::string(PathExists(bed.runtimeFolder + "/" + bed.socket) ? "there" : "missing") + ", Xwayland " +
                   bed.xwayland + (PathExists(XSocketPath(bed.xwaylandNumber)) ? ")" : " missing)");
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    // Looked up once, after both sockets are there. Unlike with mutter, finding no cookie is no
    // failure by itself: xauthority stays empty and clients are given no XAUTHORITY.
    std::string cookie = EntryStartingWith(bed.runtimeFolder, "xauth_");
    if (!cookie.empty()) bed.xauthority = bed.runtimeFolder + "/" + cookie;
    bed.keyboard = PlugVirtualKeyboard(bed.runtimeFolder, bed.socket, why);
    if (bed.keyboard == nullptr) return false;
    setenv("XAUTHORITY", bed.xauthority.c_str(), 1);
    bed.screen = OpenScreen(bed.xwayland, startSeconds);
    unsetenv("XAUTHORITY");
    if (bed.screen == nullptr) *why = "cannot connect to kwin's Xwayland " + bed.xwayland;
    return bed.screen != nullptr;
}

// The watched client's top-level windows from its protocol log: lines such as
//   [12.345]  -> xdg_surface@20.get_toplevel(new id xdg_toplevel@21)
//   [12.345]  -> xdg_toplevel@21.set_title("Velkarin")
//   [12.345]  -> xdg_toplevel@21.set_fullscreen(nil)
//   [12.345] xdg_toplevel@21.configure(800, 600, array[0])
//   [12.345]  -> xdg_toplevel@21.destroy()
std::vector<BedWindow> LoggedWaylandWindows(const std::string& logPath) {
    // Keyed by the protocol object's number as text, so the windows come out in text order: 21
    // before 3.
    std::map<std::string, BedWindow> shown;
    std::istringstream lines(ReadTextFile(logPath));
    std::string line;
    const std::string toplevel = "xdg_toplevel@";
    while (std::getline(lines, line)) {
        size_t at = line.find(toplevel);
        // Protocol lines start with a bracketed time; this drops what else the client printed to
        // the same log.
        if (at == std::string::npos || line.empty() || line[0] != '[') continue;
        // The number ends at "." when the toplevel is the object called, and at ")" when it is the
        // new id of get_toplevel. Both sample forms above give 21.
        size_t end = line.find_first_of(".)", at + toplevel.size());
        if (end == std::string::npos) continue;
        std::string id = line.substr(at + toplevel.size(), end - at - toplevel.size());
        if (line.find("get_toplevel(new id ") != std::string::npos) {
            // Starts afresh even if the number is known: Wayland reuses object numbers after a
            // destroy, and a new window must not inherit the old one's title or fullscreen flag.
            shown[id] = BedWindow();
            shown[id].id = "wayland-" + id;
            continue;
        }
        auto window = shown.find(id);
        // Covers toplevels whose creation is not in the log.
        if (window == shown.end()) continue;
        std::string call = line.substr(end + 1);
        if (call.rfind("set_title(\"", 0) == 0) {
            // The opening set_title(" is 11 characters long. For set_title("Velkarin") the closing
            // quote and bracket are found at 19, and 19 - 11 = 8 characters make the title.
            // Searching from the end keeps a quote and bracket inside the title from cutting it
            // short.
            window->second.title = call.substr(11, call.rfind("\")") - 11);
        } else if (call.rfind("set_fullscreen(", 0) == 0) {
            // This is what the client asked for, not what the compositor granted; configure events
            // are not read.
            window->second.fullscreen = true;
        } else if (call.rfind("unset_fullscreen(", 0) == 0) {
            window->second.fullscreen = false;
        } else if (call.rfind("destroy(", 0) == 0) {
            shown.erase(window);
        }
    }
    std::vector<BedWindow> windows;
    for (const auto& [id, window] : shown) windows.push_back(window);
    return windows;
}

}  // namespace

// Also part of the scratch folder's name, as in bed-sway. The switch has no default, so a compiler
// that warns about unhandled enumerators points here when one is added; "?" answers a value
// outside the enum.
const char* CompositorName(Compositor compositor) {
    switch (compositor) {
    case Compositor::sway: return "sway";
    case Compositor::mutter: return "mutter";
    case Compositor::kwin: return "kwin";
    }
    return "?";
}

// The folders come first, then the display number, then the compositor, as each start function
// needs the ones before. A failure at any step goes through fail, which undoes what was done so
// far. The caller must pass a why that is not null.
CompositorBed StartCompositorBed(Compositor kind, int width, int height, std::string* why) {
    CompositorBed bed;
    bed.kind = kind;
    bed.width = width;
    bed.height = height;
    auto fail = [&](const std::string& reason) {
        *why = reason;
        // Read before the stop below, which removes the folder with the log in it.
        std::string said = CompositorSays(bed);
        if (!said.empty()) *why += "; it said:\n" + said;
        StopCompositorBed(bed);
        return bed;
    };
    bed.folder = MakeScratchFolder(std::string("bed-") + CompositorName(kind));
    if (bed.folder.empty()) return fail("cannot make the bed's folder");
    bed.runtimeFolder = bed.folder + "/run";
    if (mkdir(bed.runtimeFolder.c_str(), 0700) != 0) return fail("cannot make " + bed.runtimeFolder);
    switch (kind) {
    case Compositor::sway: bed.xwaylandNumber = ClaimLowXwaylandNumbers(1, wlrootsHighestNumber); break;
    // Mutter's bed claims two numbers in a row, N and N + 1, and StopCompositorBed gives both
    // back; the other two claim one.
    case Compositor::mutter: bed.xwaylandNumber = ClaimLowXwaylandNumbers(2, mutterHighestNumber); break;
    case Compositor::kwin: bed.xwaylandNumber = ClaimLowXwaylandNumbers(1, wlrootsHighestNumber); break;
    }
    if (bed.xwaylandNumber < 0) return fail("no free display number for Xwayland");
    bed.xwayland = ":" + std::to_string(bed.xwaylandNumber);
    // The start functions write here and not to *why, since fail sets *why from the reason and
    // adds the log's last lines.
    std::string reason;
    bool started = false;
    switch (kind) {
    case Compositor::sway: started = StartSway(bed, &reason); break;
    case Compositor::mutter: started = StartMutter(bed, &reason); break;
    case Compositor::kwin: started = StartKwin(bed, &reason); break;
    }
    if (!started) return fail(reason);
    return bed;
}

// Also called on a bed that failed halfway, so null pointers and pids of -1 are normal here. The
// order matters: input and the X connection go while the compositor still runs, the compositor
// before the bus it uses, the display number once its Xwayland has no compositor, and the folder
// with the sockets and logs last. Fields are reset as they are released.
void StopCompositorBed(CompositorBed& bed) {
    UnplugBedKeyboard(bed);
    UnplugVirtualPointer(bed.pointer);
    bed.pointer = nullptr;
    if (bed.screen != nullptr && bed.compositor > 0) CloseScreen(bed.screen);
    // A connection to an Xwayland that went with its compositor cannot be
    // closed (Xlib's goodbye would end the test): it goes with the process.
    bed.screen = nullptr;
    EndChild(bed.compositor, stopGraceSeconds);
    bed.compositor = -1;
    EndChild(bed.bus, stopGraceSeconds);
    bed.bus = -1;
    GiveUpXwaylandNumber(bed.xwaylandNumber);
    // The second of mutter's two numbers: a bed on :3 gives up 3 and 4. The check keeps a bed that
    // never got a number from giving up 0, which is -1 + 1.
    if (bed.kind == Compositor::mutter && bed.xwaylandNumber >= 0) GiveUpXwaylandNumber(bed.xwaylandNumber + 1);
    bed.xwaylandNumber = -1;
    RemoveScratchFolder(bed.folder);
    bed.folder.clear();
}

// The folder, bus, display number and X connection remain, so CompositorSays can still show the
// log and the bed still needs StopCompositorBed.
void KillBedCompositor(CompositorBed& bed) {
    if (bed.compositor <= 0) return;
    kill(bed.compositor, SIGKILL);
    // Collects the dead child, so that it is gone for certain on return and leaves no zombie.
    waitpid(bed.compositor, nullptr, 0);
    // The mark the other functions test: listing then gives no windows, input and pictures report
    // failure, and the stop leaves the dead X connection alone.
    bed.compositor = -1;
}

std::vector<std::string> CompositorClientEnvironment(const CompositorBed& bed) {
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + bed.runtimeFolder, "WAYLAND_DISPLAY=" + bed.socket,
                                            "DISPLAY=" + bed.xwayland};
    // The optional variables are left out when the bed has no value for them, so that a client
    // does not see one set to nothing.
    if (!bed.busAddress.empty()) environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bed.busAddress);
    if (!bed.swaySocket.empty()) environment.push_back("SWAYSOCK=" + bed.swaySocket);
    if (!bed.xauthority.empty()) environment.push_back("XAUTHORITY=" + bed.xauthority);
    return environment;
}

// Sway is asked for its whole tree, X and Wayland windows alike. For mutter and kwin the X windows
// come from Xwayland, and Wayland ones only from the log of a watched client. The ids differ in
// kind: a container number for sway, a decimal X window id, or "wayland-" and an object number.
std::vector<BedWindow> ListBedWindows(const CompositorBed& bed) {
    std::vector<BedWindow> windows;
    if (bed.compositor <= 0) return windows;
    if (bed.kind == Compositor::sway) {
        std::istringstream lines(
            Sway(bed, std::string("swaymsg -s \"$1\" -r -t get_tree | jq -r '") + swayWindowsFilter + "'"));
        std::string line;
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            std::string field;
            while (std::getline(parts, field, '\t')) fields.push_back(field);
            // A row such as 7, xdg_shell, 0, true, 2, 26, 796, 572, Velkarin has nine fields. With
            // an empty title the row ends in a tab, after which getline gives no further field, so
            // eight are enough and the title is optional. jq writes a tab inside a title as \t, so
            // a title cannot add fields.
            if (fields.size() < 8) continue;
            BedWindow window;
            window.id = fields[0];
            window.xwayland = fields[1] == "xwayland";
            // Sway has two fullscreen modes, 1 for the workspace and 2 for all outputs; both
            // count.
            window.fullscreen = fields[2] != "0";
            window.focused = fields[3] == "true";
            window.x = std::atoi(fields[4].c_str());
            window.y = std::atoi(fields[5].c_str());
            window.width = std::atoi(fields[6].c_str());
            window.height = std::atoi(fields[7].c_str());
            if (fields.size() > 8) window.title = fields[8];
            windows.push_back(window);
        }
    } else if (bed.screen != nullptr) {
        for (const ScreenWindow& shown : ListWindows(bed.screen)) {
            // Windows without a name are left out, so a test's X client has to set a title to be
            // found.
            if (shown.name.empty()) continue;
            BedWindow window;
            window.id = std::to_string(shown.id);
            window.title = shown.name;
            window.xwayland = true;
            window.x = shown.x;
            window.y = shown.y;
            window.width = shown.width;
            window.height = shown.height;
            Atom state = XInternAtom(bed.screen, "_NET_WM_STATE", False);
            Atom fullscreen = XInternAtom(bed.screen, "_NET_WM_STATE_FULLSCREEN", False);
            // The property is a list of atoms, in which fullscreen may stand anywhere among the
            // other states.
            for (long item : ReadProperty32(bed.screen, shown.id, state, XA_ATOM, maximumStates))
                if (Atom(item) == fullscreen) window.fullscreen = true;
            window.focused = FocusedWindow(bed.screen) == shown.id;
            windows.push_back(window);
        }
        if (!bed.watchedClientLog.empty())
            for (const BedWindow& window : LoggedWaylandWindows(bed.watchedClientLog)) windows.push_back(window);
    }
    return windows;
}

bool BedPicturesWaylandWindows(const CompositorBed& bed, std::string* why) {
    // Sway's windows are cut out of its output and kwin gives its active window, as TakeBedPicture
    // does; *why is left alone for both.
    if (bed.kind != Compositor::mutter) return true;
    *why = "mutter shows its output only as a PipeWire ScreenCast stream, which this bed does not read";
    return false;
}

std::string DescribeCompositorBed(const CompositorBed& bed) {
    std::string text;
    for (const BedWindow& window : ListBedWindows(bed)) {
        char line[256];
        // Gives lines such as 7 "Velkarin" 796x572+2+26 focused, with the size before the position
        // as X geometry has it.
        std::snprintf(line, sizeof line, "  %s \"%s\" %dx%d+%d+%d%s%s%s\n", window.id.c_str(), window.title.c_str(),
                      window.width, window.height, window.x, window.y, window.xwayland ? " (X)" : "",
                      window.fullscreen ? " fullscreen" : "", window.focused ? " focused" : "");
        text += line;
    }
    if (text.empty()) text = "  (no windows)\n";
    // After KillBedCompositor the pointer is still set but its connection is dead, and Xlib ends
    // the process on a broken connection; hence the test of the pid too.
    if (bed.screen != nullptr && bed.compositor > 0) text += "Xwayland's screen:\n" + DescribeWindows(bed.screen);
    return text;
}

namespace {

// The bed's mouse on sway and kwin, plugged in at its first use.
bool HavePointer(CompositorBed& bed, std::string* why) {
    if (bed.compositor <= 0) {
        *why = "the compositor has gone";
        return false;
    }
    if (bed.remote != nullptr || bed.pointer != nullptr) return true;
    if (bed.kind == Compositor::mutter) {
        *why = "mutter's RemoteDesktop session has ended";
        return false;
    }
    bed.pointer = PlugVirtualPointer(bed.runtimeFolder, bed.socket, why);
    return bed.pointer != nullptr;
}

}  // namespace

bool MoveBedPointer(CompositorBed& bed, double dx, double dy, std::string* why) {
    if (!HavePointer(bed, why)) return false;
    bool sent = bed.remote != nullptr ? MoveRemotePointer(bed.remote, dx, dy) : MoveVirtualPointer(bed.pointer, dx, dy);
    if (!sent) *why = "the compositor took no pointer motion";
    return sent;
}

bool PressBedButton(CompositorBed& bed, int evdevButton, bool pressed, std::string* why) {
    if (!HavePointer(bed, why)) return false;
    bool sent = bed.remote != nullptr ? PressRemoteButton(bed.remote, evdevButton, pressed)
                                      : PressVirtualButton(bed.pointer, evdevButton, pressed);
    if (!sent) *why = "the compositor took no button";
    return sent;
}

bool SendBedKey(CompositorBed& bed, int evdevCode, bool pressed) {
    if (bed.compositor <= 0) return false;
    // Only a mutter bed has a remote, so its presence picks the path without looking at kind.
    if (bed.remote != nullptr) return SendRemoteKey(bed.remote, evdevCode, pressed);
    return SendVirtualKey(bed.keyboard, evdevCode, pressed);
}

// Mutter's one session carries both keys and mouse, so there the pointer goes too, until
// PlugBedKeyboard starts a new session. On sway and kwin a plugged mouse stays.
void UnplugBedKeyboard(CompositorBed& bed) {
    UnplugVirtualKeyboard(bed.keyboard);
    bed.keyboard = nullptr;
    StopRemoteDesktop(bed.remote);
    bed.remote = nullptr;
}

bool PlugBedKeyboard(CompositorBed& bed, std::string* why) {
    if (bed.kind == Compositor::mutter) return (bed.remote = StartRemoteDesktop(bed.busAddress, why)) != nullptr;
    return (bed.keyboard = PlugVirtualKeyboard(bed.runtimeFolder, bed.socket, why)) != nullptr;
}

// One of the two is set, by the kind of bed it was plugged into; the other stays null.
struct ExtraKeyboard {
    VirtualKeyboard* keyboard = nullptr;
    RemoteDesktop* remote = nullptr;
};

// The caller owns the result and must hand it to UnplugExtraKeyboard: the bed keeps no record of
// it, so StopCompositorBed does not take it out.
ExtraKeyboard* PlugExtraKeyboard(const CompositorBed& bed, std::string* why) {
    ExtraKeyboard plugged;
    if (bed.kind == Compositor::mutter)
        plugged.remote = StartRemoteDesktop(bed.busAddress, why);
    else
        plugged.keyboard = PlugVirtualKeyboard(bed.runtimeFolder, bed.socket, why);
    // Filled in on the stack first, so a failed plug has nothing to free.
    if (plugged.keyboard == nullptr && plugged.remote == nullptr) return nullptr;
    return new ExtraKeyboard(plugged);
}

bool SendExtraKey(ExtraKeyboard* keyboard, int evdevCode, bool pressed) {
    if (keyboard == nullptr) return false;
    if (keyboard->remote != nullptr) return SendRemoteKey(keyboard->remote, evdevCode, pressed);
    return SendVirtualKey(keyboard->keyboard, evdevCode, pressed);
}

void UnplugExtraKeyboard(ExtraKeyboard* keyboard) {
    if (keyboard == nullptr) return;
    UnplugVirtualKeyboard(keyboard->keyboard);
    StopRemoteDesktop(keyboard->remote);
    delete keyboard;
}

// The window's id must come from ListBedWindows: for sway it is the con_id that the command
// selects by, and "true" in the reply is sway's report of success. For the others true means that
// the keys were taken, not that the window has closed.
bool CloseBedWindow(CompositorBed& bed, const BedWindow& window) {
    if (bed.kind == Compositor::sway)
        return Sway(bed, "swaymsg -s \"$1\" '[con_id=" + window.id + "] kill'").find("true") != std::string::npos;
    // Mutter's and kwin's close binding acts on the focused window, which the test's window is.
    bool sent = SendBedKey(bed, KEY_LEFTALT, true) && SendBedKey(bed, KEY_F4, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // The result of the presses is tested last, so that the releases are sent even when a press
    // failed; tested first, it would skip them and could leave Alt held down.
    return SendBedKey(bed, KEY_F4, false) && SendBedKey(bed, KEY_LEFTALT, false) && sent;
}

// There are three sources: kwin's own screenshot for a Wayland window, Xwayland for X windows on
// mutter and kwin, and grim on the output for sway. Only the last shows whatever covers the window
// as well.
bool TakeBedPicture(const CompositorBed& bed, const BedWindow& window, Image* picture) {
    if (bed.compositor <= 0) return false;
    // Kwin lists no Wayland windows, but gives a picture of the active one: the program's, once it is shown.
    if (bed.kind == Compositor::kwin && !window.xwayland) {
        std::string ignored;  // no picture this time is all the caller needs to know
        return TakeKwinActiveWindowPicture(bed.busAddress, picture, &ignored);
    }
    // Windows read from a protocol log have no size and stop here.
    if (window.width <= 0 || window.height <= 0) return false;
    if (bed.kind != Compositor::sway) {
        // An X window's own contents, from Xwayland, which keeps them.
        if (!window.xwayland || bed.screen == nullptr) return false;
        // For X windows ListBedWindows stored the id in decimal, which stoul reads back. The check
        // above keeps out the "wayland-" ids, on which it would throw.
        XImage* image = XGetImage(bed.screen, Window(std::stoul(window.id)), 0, 0, unsigned(window.width),
                                  unsigned(window.height), AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        picture->width = window.width;
        picture->height = window.height;
        picture->rgb.resize(size_t(window.width) * size_t(window.height) * 3);
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x) {
                unsigned long pixel = XGetPixel(image, x, y);
                // Three bytes a pixel, row by row without padding: in a picture 800 wide, x 5 and
                // y 2 start at (2 * 800 + 5) * 3 = 4815.
                uint8_t* out = &picture->rgb[(size_t(y) * size_t(window.width) + size_t(x)) * 3];
                // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, the usual
                // layout of a 24-bit X visual: 0x336699 gives 0x33, 0x66, 0x99. The casts drop the
                // higher bits.
                out[0] = uint8_t(pixel >> 16);
                out[1] = uint8_t(pixel >> 8);
                out[2] = uint8_t(pixel);
            }
        XDestroyImage(image);
        return true;
    }
    // One name for each picture, so the next overwrites it; the file goes with the bed's folder.
    std::string path = bed.folder + "/picture.ppm";
    char area[64];
    // Grim takes an area as "x,y WxH", for example "2,26 796x572", in the layout's coordinates.
    std::snprintf(area, sizeof area, "%d,%d %dx%d", window.x, window.y, window.width, window.height);
    bool ok = false;
    // The picture goes to the file and the returned text says nothing about success, so ok
    // decides.
    Ask(bed, {"grim", "-t", "ppm", "-g", area, path}, &ok);
    if (!ok) return false;
    // grim writes P6, 8 bits a channel, one header field a line.
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    // Reading the maximum stops before the single whitespace that ends the header. It has to be
    // skipped, or all the pixel bytes would be shifted by one.
    file.get();
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return false;
    // The size comes from the file's header and not from the window, so it always fits the pixels
    // that follow.
    picture->width = width;
    picture->height = height;
    picture->rgb.resize(size_t(width) * size_t(height) * 3);
    file.read(reinterpret_cast<char*>(picture->rgb.data()), std::streamsize(picture->rgb.size()));
    // A read that ends early sets the stream's fail state, so a cut-off file gives false, though
    // picture has been resized by then.
    return bool(file);
}

std::string CompositorSays(const CompositorBed& bed) {
    // A bed that was stopped, or never got its folder, has no log. One whose compositor was killed
    // still has.
    if (bed.folder.empty()) return "";
    return LastLines(ReadTextFile(bed.folder + "/compositor.log"), logLinesShown);
}
