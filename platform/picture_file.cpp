// platform/picture_file.cpp -- picture files opened and mapped read-only, and read through the mapping, with each platform's own calls
#include "platform/picture_file.h"

#include "platform/win32.h"

#include <stdint.h>
#include <stdio.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

bool MapPictureFile(const char* path, MappedFile* mapped) {
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
              uint64_t(size.QuadPart) <= SIZE_MAX;
    HANDLE mapping = ok ? CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    CloseHandle(file);
    if (mapping == nullptr) return false;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        CloseHandle(mapping);
        return false;
    }
    *mapped = MappedFile{static_cast<const uint8_t*>(view), size_t(size.QuadPart), mapping};
    return true;
}

void UnmapPictureFile(const MappedFile& mapped) {
    UnmapViewOfFile(mapped.bytes);
    CloseHandle(static_cast<HANDLE>(mapped.mapping));
}

bool ReadMappedPictureFile(const MappedFile&, void (*read)(void* context), void* context) {
    read(context);
    return true;
}

#else

// Only a regular file is a picture. The open does not wait for a writer (a
// FIFO would block it), and what is not a regular file is refused before
// anything is read from it, as the platform's own open refuses a directory.
bool MapPictureFile(const char* path, MappedFile* mapped) {
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return false;
    struct stat status;
    bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
              uint64_t(status.st_size) <= SIZE_MAX;
    void* view = ok ? mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0) : MAP_FAILED;
    close(descriptor);
    if (view == MAP_FAILED) return false;
    *mapped = MappedFile{static_cast<const uint8_t*>(view), size_t(status.st_size), nullptr};
    return true;
}

void UnmapPictureFile(const MappedFile& mapped) { munmap(const_cast<uint8_t*>(mapped.bytes), mapped.byteCount); }

namespace {

// A read through a mapping past the end of a file that has been cut short
// meanwhile faults with SIGBUS at the address read. While a guarded read runs,
// such a fault in its mapping jumps back to ReadMappedPictureFile.
struct ReadGuard {
    sigjmp_buf* cutShort;  // null while no guarded read runs
    const uint8_t* start;
    size_t byteCount;  // the mapping's, to the end of its last page
    struct sigaction previous;
};

ReadGuard readGuard;

void OnBusError(int number, siginfo_t* info, void*) {
    const uint8_t* address = static_cast<const uint8_t*>(info->si_addr);
    if (readGuard.cutShort != nullptr && info->si_code > 0 && address >= readGuard.start &&
        size_t(address - readGuard.start) < readGuard.byteCount)
        siglongjmp(*readGuard.cutShort, 1);
    // Any other SIGBUS goes to the action ours stood in for: a fault takes it
    // when the access runs again, a sent signal once this handler returns.
    sigaction(SIGBUS, &readGuard.previous, nullptr);
    if (info->si_code <= 0) raise(number);
}

}  // namespace

bool ReadMappedPictureFile(const MappedFile& mapped, void (*read)(void* context), void* context) {
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    sigjmp_buf cutShort;
    struct sigaction ours = {};
    ours.sa_sigaction = OnBusError;
    ours.sa_flags = SA_SIGINFO;
    sigemptyset(&ours.sa_mask);
    readGuard.start = mapped.bytes;
    readGuard.byteCount = (mapped.byteCount + page - 1) / page * page;
    readGuard.cutShort = &cutShort;
    sigaction(SIGBUS, &ours, &readGuard.previous);
    bool whole = true;
    if (sigsetjmp(cutShort, 1) == 0)
        read(context);
    else
        whole = false;
    sigaction(SIGBUS, &readGuard.previous, nullptr);
    readGuard.cutShort = nullptr;
    return whole;
}

#endif

bool PictureFileOpens(const char* path) {
    if (!path) return false;
#if defined(_WIN32)
    FILE* file = fopen(path, "r");
    if (!file) return false;
    fclose(file);
    return true;
#else
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return false;
    struct stat status;
    bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    close(descriptor);
    return regular;
#endif
}
