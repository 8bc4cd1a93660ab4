// tests/support/process_usage.cpp -- reads a process's resident memory, descriptor count and processor time from /proc
#include "tests/support/process_usage.h"

#include <dirent.h>
#include <malloc.h>

#include <cstddef>

#if defined(VELKARIN_SANITIZED)
// The sanitizer runtime's count of the bytes its allocator has handed out (GCC
// ships no header of its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string ProcPath(pid_t pid, const char* entry) {
    return (pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid)) + "/" + entry;
}

}  // namespace

long HeapBytesInUse(void) {
#if defined(VELKARIN_SANITIZED)
    return long(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 counts = mallinfo2();
    return long(counts.uordblks + counts.hblkhd);
#endif
}

long ResidentKilobytes(pid_t pid) {
    // The rollup counts the pages mapped now; status's VmRSS is the kernel's
    // running estimate, which can be off by a few hundred pages on many cores.
    std::ifstream rollup(ProcPath(pid, "smaps_rollup"));
    std::string line;
    while (std::getline(rollup, line)) {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kilobytes) == 1) return kilobytes;
    }
    std::ifstream status(ProcPath(pid, "status"));
    while (std::getline(status, line)) {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kilobytes) == 1) return kilobytes;
    }
    return -1;
}

int OpenDescriptorCount(pid_t pid) {
    DIR* listing = opendir(ProcPath(pid, "fd").c_str());
    if (listing == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
    // Listing our own descriptors opens one more for the listing itself.
    if (pid == 0) --count;
    closedir(listing);
    return count;
}

double ProcessorSeconds(pid_t pid) {
    std::ifstream stat(ProcPath(pid, "stat"));
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The command name in parentheses may hold spaces; the fields after it are
    // the state (3rd) and so on, user and system time the 14th and 15th, in clock ticks.
    size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    unsigned long long userTicks = 0, systemTicks = 0;
    if (std::sscanf(line.c_str() + nameEnd + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &userTicks,
                    &systemTicks) != 2)
        return -1;
    return double(userTicks + systemTicks) / double(sysconf(_SC_CLK_TCK));
}
