// tests/reliability/shrink_on_map.cpp -- preloaded into a run of the program: cuts a picture file short right after the program maps it
//
// VELKARIN_SHRINK_PATH names the file and VELKARIN_SHRINK_BYTES the length it
// is cut to. The first mapping of that file is made whole, then the file is
// cut, before anything is read through the mapping: the file shrinks while it
// is read, at the same point on every run.
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool cut;

void CutIfThePicture(int descriptor) {
    const char* path = std::getenv("VELKARIN_SHRINK_PATH");
    const char* bytes = std::getenv("VELKARIN_SHRINK_BYTES");
    if (cut || path == nullptr || bytes == nullptr) return;
    struct stat picture, mapped;
    if (stat(path, &picture) != 0 || fstat(descriptor, &mapped) != 0) return;
    if (picture.st_dev != mapped.st_dev || picture.st_ino != mapped.st_ino) return;
    cut = true;
    if (truncate(path, std::atoll(bytes)) != 0) std::abort();
}

}  // namespace

// Made by the system call itself: the C library's mmap is what this one stands in for.
extern "C" void* mmap(void* address, size_t length, int protection, int flags, int descriptor, off_t offset) {
    void* mapped = reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, descriptor, offset));
    if (mapped != MAP_FAILED && descriptor >= 0) CutIfThePicture(descriptor);
    return mapped;
}
