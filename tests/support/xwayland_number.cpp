// tests/support/xwayland_number.cpp -- claims Xwayland display numbers and keeps a compositor on its own
#include "tests/support/xwayland_number.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const int firstXwaylandNumber = 200;
const int lastXwaylandNumber = 999;
// Where an X server keeps its lock file and socket for display N.
const char xLockPattern[] = "/tmp/.X%d-lock";
const char xSocketPattern[] = "/tmp/.X11-unix/X%d";

// Runs in the compositor's own mount namespace: $1 the bed's folder, $2
// Xwayland's number, the rest the command line. /tmp becomes a fresh tmpfs
// holding unreadable (empty) lock files for every display below $2, which
// compositors skip; the real X socket folder and the bed's folder are bound
// into it, so clients outside reach both. Paths go through the descriptor of
// the real /tmp, which the tmpfs hides (-c: mount must not resolve them by name).
const char namespaceScript[] =
    "set -e\n"
    "exec 3</tmp\n"
    "mount -t tmpfs -o mode=1777 velkarin-wayland-bed /tmp\n"
    "mkdir -p /tmp/.X11-unix\n"
    "mount -c --bind /proc/self/fd/3/.X11-unix /tmp/.X11-unix\n"
    "case \"$1\" in /tmp/*) mkdir -p \"$1\"; mount -c --bind \"/proc/self/fd/3/${1#/tmp/}\" \"$1\" ;; esac\n"
    "exec 3<&-\n"
    "n=0; while [ \"$n\" -lt \"$2\" ]; do : >\"/tmp/.X$n-lock\"; n=$((n + 1)); done\n"
    "shift 2\n"
    "exec \"$@\"\n";

std::string Numbered(const char* pattern, int number) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// True when nobody listens on display number's abstract socket.
bool AbstractSocketFree(int number) {
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string name = Numbered(xSocketPattern, number);
    // An abstract name starts with a zero byte; its length is given, not terminated.
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(probe);
    return free;
}

// Takes number when no server holds it; false otherwise.
bool Claim(int number) {
    if (Exists(Numbered(xSocketPattern, number)) || !AbstractSocketFree(number)) return false;
    // The PID in 10 columns and a newline: any X server started later sees
    // the number held by a live process and skips it.
    int lock = open(Numbered(xLockPattern, number).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lock < 0) return false;
    char owner[16];
    int length = std::snprintf(owner, sizeof owner, "%10d\n", int(getpid()));
    bool written = write(lock, owner, size_t(length)) == length;
    close(lock);
    if (!written) unlink(Numbered(xLockPattern, number).c_str());
    return written;
}

}  // namespace

int ClaimXwaylandNumber() {
    for (int number = firstXwaylandNumber; number <= lastXwaylandNumber; ++number)
        if (Claim(number)) return number;
    return -1;
}

int ClaimLowXwaylandNumbers(int count, int highest) {
    for (int lowest = highest - count + 1; lowest >= 0; --lowest) {
        int claimed = 0;
        while (claimed < count && Claim(lowest + claimed)) ++claimed;
        if (claimed == count) return lowest;
        while (claimed > 0) GiveUpXwaylandNumber(lowest + --claimed);
    }
    return -1;
}

std::string XSocketPath(int number) { return Numbered(xSocketPattern, number); }

void GiveUpXwaylandNumber(int number) {
    if (number < 0) return;
    unlink(Numbered(xSocketPattern, number).c_str());
    unlink(Numbered(xLockPattern, number).c_str());
}

std::vector<std::string> PinnedXwaylandCommand(const std::string& folder, int number,
                                               const std::vector<std::string>& command) {
    // A mount namespace needs root; anyone else makes a user namespace for it, as root inside it.
    std::vector<std::string> argv = {"unshare", "--mount", "--propagation", "private"};
    if (geteuid() != 0) argv.insert(argv.begin() + 1, {"--user", "--map-root-user"});
    argv.insert(argv.end(), {"sh", "-c", namespaceScript, "xwayland-number", folder, std::to_string(number)});
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}
