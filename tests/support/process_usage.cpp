// tests/support/process_usage.cpp -- reads a process's resident memory and descriptor count from /proc
#include "tests/support/process_usage.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string ProcPath(pid_t pid, const char* entry) {
    return (pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid)) + "/" + entry;
}

}  // namespace

long ResidentKilobytes(pid_t pid) {
    std::ifstream status(ProcPath(pid, "status"));
    std::string line;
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
