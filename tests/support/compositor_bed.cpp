// tests/support/compositor_bed.cpp -- starts, drives, reads and stops the headless sway, mutter and kwin desktops of a test
#include "tests/support/compositor_bed.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/virtual_keyboard.h"
#include "tests/support/xwayland_number.h"

#include <chrono>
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

const double startSeconds = 30;
const double stopGraceSeconds = 5;
const double askSeconds = 5;
const auto pollInterval = std::chrono::milliseconds(20);
const int logLinesShown = 15;
// Sway's user and group inside its user namespace: any but root.
const int swayUser = 1000;

// Sway's output of the bed's size, title bars on every window, its Xwayland
// started with it (not on the first X client), and no idle blanking.
const char swayConfiguration[] =
    "output HEADLESS-1 resolution %dx%d position 0 0\n"
    "xwayland force\n"
    "default_border normal\n"
    "default_floating_border normal\n"
    "focus_on_window_activation focus\n";

// The windows of sway's tree, one a line: id, shell, fullscreen mode,
// focused, the client area (the window rectangle inside the container's) and the title.
const char swayWindowsFilter[] =
    ".. | objects | select(.pid? != null and (.type == \"con\" or .type == \"floating_con\")) | "
    "[.id, .shell, .fullscreen_mode, .focused, .rect.x + .window_rect.x, .rect.y + .window_rect.y, "
    ".window_rect.width, .window_rect.height, (.name // \"\")] | @tsv";

Clock::time_point DeadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The first entry of folder whose name starts with prefix, or "".
std::string EntryStartingWith(const std::string& folder, const std::string& prefix) {
    std::string found;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return found;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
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
    static int askCount = 0;
    std::string path = bed.folder + "/ask-" + std::to_string(++askCount) + ".txt";
    ChildCommand command;
    command.argv = argv;
    command.environment = CompositorClientEnvironment(bed);
    command.logPath = path;
    pid_t pid = StartChild(command);
    bool done = pid > 0 && WaitChild(pid, askSeconds) == 0;
    if (ok != nullptr) *ok = done;
    std::string said = ReadTextFile(path);
    unlink(path.c_str());
    return done ? said : "";
}

std::string Sway(const CompositorBed& bed, const std::string& what) {
    return Ask(bed, {"sh", "-c", what, "sway-ask", bed.swaySocket});
}

bool StartSway(CompositorBed& bed, std::string* why) {
    char configuration[512];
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
    while (bed.socket.empty() || bed.swaySocket.empty() || !PathExists(XSocketPath(bed.xwaylandNumber))) {
        if (!ChildRunning(bed.compositor) || Clock::now() > deadline) {
            *why = "sway did not come up (Wayland socket " + (bed.socket.empty() ? "missing" : bed.socket) +
                   ", IPC socket " + (bed.swaySocket.empty() ? "missing" : bed.swaySocket) + ", Xwayland " +
                   bed.xwayland + ")";
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
        if (bed.socket.empty()) bed.socket = EntryStartingWith(bed.runtimeFolder, "wayland-");
        std::string ipc = EntryStartingWith(bed.runtimeFolder, "sway-ipc.");
        if (!ipc.empty()) bed.swaySocket = bed.runtimeFolder + "/" + ipc;
    }
    // The headless backend has no input devices: the bed plugs in its keyboard.
    bed.keyboard = PlugVirtualKeyboard(bed.runtimeFolder, bed.socket, why);
    return bed.keyboard != nullptr;
}

}  // namespace

const char* CompositorName(Compositor compositor) {
    switch (compositor) {
    case Compositor::sway: return "sway";
    case Compositor::mutter: return "mutter";
    case Compositor::kwin: return "kwin";
    }
    return "?";
}

CompositorBed StartCompositorBed(Compositor kind, int width, int height, std::string* why) {
    CompositorBed bed;
    bed.kind = kind;
    bed.width = width;
    bed.height = height;
    auto fail = [&](const std::string& reason) {
        *why = reason;
        std::string said = CompositorSays(bed);
        if (!said.empty()) *why += "; it said:\n" + said;
        StopCompositorBed(bed);
        return bed;
    };
    bed.folder = MakeScratchFolder(std::string("bed-") + CompositorName(kind));
    if (bed.folder.empty()) return fail("cannot make the bed's folder");
    bed.runtimeFolder = bed.folder + "/run";
    if (mkdir(bed.runtimeFolder.c_str(), 0700) != 0) return fail("cannot make " + bed.runtimeFolder);
    bed.xwaylandNumber = kind == Compositor::sway ? ClaimWlrootsXwaylandNumber() : ClaimXwaylandNumber();
    if (bed.xwaylandNumber < 0) return fail("no free display number for Xwayland");
    bed.xwayland = ":" + std::to_string(bed.xwaylandNumber);
    std::string reason;
    bool started = false;
    switch (kind) {
    case Compositor::sway: started = StartSway(bed, &reason); break;
    case Compositor::mutter:
    case Compositor::kwin: reason = "not yet"; break;
    }
    if (!started) return fail(reason);
    return bed;
}

void StopCompositorBed(CompositorBed& bed) {
    UnplugVirtualKeyboard(bed.keyboard);
    bed.keyboard = nullptr;
    EndChild(bed.compositor, stopGraceSeconds);
    bed.compositor = -1;
    EndChild(bed.bus, stopGraceSeconds);
    bed.bus = -1;
    GiveUpXwaylandNumber(bed.xwaylandNumber);
    bed.xwaylandNumber = -1;
    RemoveScratchFolder(bed.folder);
    bed.folder.clear();
}

void KillBedCompositor(CompositorBed& bed) {
    if (bed.compositor <= 0) return;
    kill(bed.compositor, SIGKILL);
    waitpid(bed.compositor, nullptr, 0);
    bed.compositor = -1;
}

std::vector<std::string> CompositorClientEnvironment(const CompositorBed& bed) {
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + bed.runtimeFolder, "WAYLAND_DISPLAY=" + bed.socket,
                                            "DISPLAY=" + bed.xwayland};
    if (!bed.busAddress.empty()) environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bed.busAddress);
    if (!bed.swaySocket.empty()) environment.push_back("SWAYSOCK=" + bed.swaySocket);
    return environment;
}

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
            if (fields.size() < 8) continue;
            BedWindow window;
            window.id = fields[0];
            window.xwayland = fields[1] == "xwayland";
            window.fullscreen = fields[2] != "0";
            window.focused = fields[3] == "true";
            window.x = std::atoi(fields[4].c_str());
            window.y = std::atoi(fields[5].c_str());
            window.width = std::atoi(fields[6].c_str());
            window.height = std::atoi(fields[7].c_str());
            if (fields.size() > 8) window.title = fields[8];
            windows.push_back(window);
        }
    }
    return windows;
}

bool BedSeesWaylandWindows(const CompositorBed& bed, std::string* why) {
    if (bed.kind == Compositor::sway) return true;
    *why = "no window list or picture of a Wayland client";
    return false;
}

std::string DescribeCompositorBed(const CompositorBed& bed) {
    std::string text;
    for (const BedWindow& window : ListBedWindows(bed)) {
        char line[256];
        std::snprintf(line, sizeof line, "  %s \"%s\" %dx%d+%d+%d%s%s%s\n", window.id.c_str(), window.title.c_str(),
                      window.width, window.height, window.x, window.y, window.xwayland ? " (X)" : "",
                      window.fullscreen ? " fullscreen" : "", window.focused ? " focused" : "");
        text += line;
    }
    return text.empty() ? "  (no windows)\n" : text;
}

bool SendBedKey(CompositorBed& bed, int evdevCode, bool pressed) {
    if (bed.compositor <= 0) return false;
    return SendVirtualKey(bed.keyboard, evdevCode, pressed);
}

bool CloseBedWindow(const CompositorBed& bed, const BedWindow& window) {
    if (bed.kind == Compositor::sway)
        return Sway(bed, "swaymsg -s \"$1\" '[con_id=" + window.id + "] kill'").find("true") != std::string::npos;
    return false;
}

bool TakeBedPicture(const CompositorBed& bed, const BedWindow& window, Image* picture) {
    if (bed.kind != Compositor::sway || window.width <= 0 || window.height <= 0) return false;
    std::string path = bed.folder + "/picture.ppm";
    char area[64];
    std::snprintf(area, sizeof area, "%d,%d %dx%d", window.x, window.y, window.width, window.height);
    bool ok = false;
    Ask(bed, {"grim", "-t", "ppm", "-g", area, path}, &ok);
    if (!ok) return false;
    // grim writes P6, 8 bits a channel, one header field a line.
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return false;
    picture->width = width;
    picture->height = height;
    picture->rgb.resize(size_t(width) * size_t(height) * 3);
    file.read(reinterpret_cast<char*>(picture->rgb.data()), std::streamsize(picture->rgb.size()));
    return bool(file);
}

std::string CompositorSays(const CompositorBed& bed) {
    if (bed.folder.empty()) return "";
    return LastLines(ReadTextFile(bed.folder + "/compositor.log"), logLinesShown);
}
