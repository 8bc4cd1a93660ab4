// tests/alloc/allocation_counter.cpp -- the replaced allocation functions and the attribution of what they saw
#include "tests/alloc/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <execinfo.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

// glibc's allocator under its own names; the replacements below forward to it.
extern "C" {
// The replacements need these names because a call to plain malloc here would come straight back
// to the replacement and recurse.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

const int stackDepth = 48;
// The room for details is fixed, but the totals are not bound by it: the 65th allocation of ours
// still raises the count and only its stack goes unrecorded.
const int ourRecordRoom = 64;
const int driverSiteRoom = 64;
const int maxDriverRanges = 128;

// Only the first depth entries of stack are filled, innermost frame first. The array is part of
// the record, so taking one needs no heap.
struct AllocationRecord {
    size_t size;
    int depth;
    void* stack[stackDepth];
};

// Where the driver allocated from: the innermost driver frame, and the
// outermost one with the frame of our code that called into the driver.
struct DriverSite {
    size_t size;
    void* innermost;
    void* entry;
    void* caller;
};

// Half-open: first belongs to the range, end is the first address past it.
struct AddressRange {
    uintptr_t first;
    uintptr_t end;
};

// Everything sits in static storage, so recording an allocation never makes one. Static storage
// starts zeroed, which leaves counting false for whatever is allocated before the first start. The
// flag is atomic because the replacements read it on every thread.
struct CounterState {
    std::atomic<bool> counting;
    pthread_t countingThread;
    long ours;
    long driver;
    int ourRecorded;
    int driverRecorded;
    AllocationRecord ourRecords[ourRecordRoom];
    DriverSite driverSites[driverSiteRoom];
    int driverRangeCount;
    AddressRange driverRanges[maxDriverRanges];
};

CounterState counter;

// Set while an allocation is being attributed, so that what the unwinder
// itself may allocate is neither counted nor recursed into.
thread_local bool insideRecord;

// Libraries of the GL driver, by a part of their file name.
const char* const driverLibraryNames[] = {"libGL",   "libEGL",  "libOpenGL", "libglapi", "libgallium",
                                          "_dri.so", "libLLVM", "libgbm",    "libdrm"};

// Only the part after the last slash is searched, so a directory name cannot match. A name may
// match anywhere in it: libGLX.so.0 counts because it contains libGL.
bool IsDriverLibrary(const char* path) {
    const char* file = std::strrchr(path, '/');
    file = file != nullptr ? file + 1 : path;
    for (const char* name : driverLibraryNames)
        if (std::strstr(file, name) != nullptr) return true;
    return false;
}

// The loaded code of every driver library, found before the count starts so
// that attributing an allocation is a comparison of addresses, with no lock
// and no allocation of its own.
int NoteDriverRanges(dl_phdr_info* object, size_t, void*) {
    // Zero tells dl_iterate_phdr to go on to the next loaded object; any other value would end the
    // walk.
    if (object->dlpi_name == nullptr || !IsDriverLibrary(object->dlpi_name)) return 0;
    for (int header = 0; header < object->dlpi_phnum; ++header) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[header];
        // Only PT_LOAD segments are mapped from the file into memory. Once the table is full,
        // further segments are passed over.
        if (segment.p_type != PT_LOAD || counter.driverRangeCount == maxDriverRanges) continue;
        // p_vaddr is relative to where the object was loaded, so the load base is added to get an
        // address comparable with those on a stack.
        uintptr_t first = object->dlpi_addr + segment.p_vaddr;
        counter.driverRanges[counter.driverRangeCount++] = AddressRange{first, first + segment.p_memsz};
    }
    return 0;
}

bool InDriver(void* address) {
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    for (int index = 0; index < counter.driverRangeCount; ++index)
        if (value >= counter.driverRanges[index].first && value < counter.driverRanges[index].end) return true;
    return false;
}

// Runs before the request is forwarded, so an allocation that then fails is counted too. The flag
// test comes first to keep the cost low while nothing is being counted.
void NoteAllocation(size_t size) {
    if (!counter.counting.load(std::memory_order_relaxed) || insideRecord) return;
    if (!pthread_equal(pthread_self(), counter.countingThread)) return;
    insideRecord = true;
    AllocationRecord record;
    record.size = size;
    record.depth = backtrace(record.stack, stackDepth);
    int innermost = -1;
    int outermost = -1;
    // The walk goes outwards from this function. With frames 0 NoteAllocation, 1 malloc, 2 and 3
    // driver, 4 our code, innermost becomes 2, outermost 3, and the caller below is frame 4.
    for (int frame = 0; frame < record.depth; ++frame)
        if (InDriver(record.stack[frame])) {
            if (innermost < 0) innermost = frame;
            outermost = frame;
        }
    if (innermost >= 0) {
        ++counter.driver;
        if (counter.driverRecorded < driverSiteRoom) {
            // When the outermost driver frame is also the last one recorded, there is no caller to
            // name; NameOf turns the null into a question mark.
            void* caller = outermost + 1 < record.depth ? record.stack[outermost + 1] : nullptr;
            counter.driverSites[counter.driverRecorded++] =
                DriverSite{size, record.stack[innermost], record.stack[outermost], caller};
        }
    } else {
        ++counter.ours;
        if (counter.ourRecorded < ourRecordRoom) counter.ourRecords[counter.ourRecorded++] = record;
    }
    insideRecord = false;
}

// Builds strings and calls backtrace_symbols, which itself allocates, so it belongs after the
// count has stopped. The names come as one block, hence the single free; if that block could not
// be had, each frame prints as a question mark.
std::string Describe(const AllocationRecord& record) {
    std::string text = std::to_string(record.size) + " bytes:";
    char** names = backtrace_symbols(record.stack, record.depth);
    for (int frame = 0; frame < record.depth; ++frame) {
        text += "\n    ";
        text += names != nullptr ? names[frame] : "?";
    }
    std::free(names);
    return text;
}

// A code address as its function (or file) and offset.
std::string NameOf(void* address) {
    if (address == nullptr) return "?";
    Dl_info info;
    if (dladdr(address, &info) == 0) return "?";
    // The directory is dropped, and the symbol follows in parentheses if dladdr found one;
    // otherwise the file name stands alone.
    const char* file = info.dli_fname != nullptr ? std::strrchr(info.dli_fname, '/') : nullptr;
    std::string name = file != nullptr ? file + 1 : (info.dli_fname != nullptr ? info.dli_fname : "?");
    if (info.dli_sname != nullptr) name += std::string("(") + info.dli_sname + ")";
    return name;
}

void* Aligned(size_t alignment, size_t size) {
    NoteAllocation(size);
    return __libc_memalign(alignment, size);
}

}  // namespace

void StartCountingAllocations() {
    // The unwinder loads itself on first use; that happens here, uncounted.
    void* warmUp[4];
    backtrace(warmUp, 4);
    // NoteDriverRanges appends, so without this reset a second start would add every range again.
    // A library loaded after the walk has no range.
    counter.driverRangeCount = 0;
    dl_iterate_phdr(NoteDriverRanges, nullptr);
    counter.ours = 0;
    counter.driver = 0;
    counter.ourRecorded = 0;
    counter.driverRecorded = 0;
    counter.countingThread = pthread_self();
    // Raised last, once the ranges, totals and thread are in place.
    counter.counting.store(true);
}

// Leaves totals and records as they are for TallyAllocations; a second call changes nothing.
void StopCountingAllocations() { counter.counting.store(false); }

// The strings and vectors built here go through the replaced functions, so with counting still on
// they would change the very records being read.
AllocationTally TallyAllocations() {
    AllocationTally tally = {};
    tally.ours = counter.ours;
    tally.glDriver = counter.driver;
    for (int index = 0; index < counter.ourRecorded; ++index)
        tally.ourStacks.push_back(Describe(counter.ourRecords[index]));
    for (int index = 0; index < counter.driverRecorded; ++index) {
        const DriverSite& site = counter.driverSites[index];
        tally.driverSites.push_back(std::to_string(site.size) + " bytes in " + NameOf(site.innermost) +
                                    ", entered at " + NameOf(site.entry) + " from " + NameOf(site.caller));
    }
    return tally;
}

extern "C" {

void* malloc(size_t size) {
    NoteAllocation(size);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    // The product is only for the record; glibc receives both factors and does its own overflow
    // check.
    NoteAllocation(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    // Each call counts as one allocation of the new size, even if the block is resized in place.
    NoteAllocation(size);
    return __libc_realloc(block, size);
}

void free(void* block) { __libc_free(block); }

void* memalign(size_t alignment, size_t size) { return Aligned(alignment, size); }

void* aligned_alloc(size_t alignment, size_t size) { return Aligned(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32 and
    // is refused. A refused request is not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* made = Aligned(alignment, size);
    if (made == nullptr) return ENOMEM;
    *block = made;
    return 0;
}

void* valloc(size_t size) { return Aligned((size_t)sysconf(_SC_PAGESIZE), size); }

}  // extern "C"

// The global operators new, forwarded to glibc as the standard library's do;
// a failed allocation throws (or, for the nothrow forms, gives null).
namespace {

// Forwards to __libc_malloc and not malloc, so one new is counted once. A zero size is recorded as
// 0 but requested as 1, since operator new must return a non-null pointer.
void* NewBlock(size_t size) {
    NoteAllocation(size);
    void* block = __libc_malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewAlignedBlock(size_t size, std::align_val_t alignment) {
    NoteAllocation(size);
    void* block = __libc_memalign((size_t)alignment, size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(size_t size) { return NewBlock(size); }
void* operator new[](size_t size) { return NewBlock(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    NoteAllocation(size);
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    NoteAllocation(size);
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new(size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    NoteAllocation(size);
    return __libc_memalign((size_t)alignment, size != 0 ? size : 1);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    NoteAllocation(size);
    return __libc_memalign((size_t)alignment, size != 0 ? size : 1);
}

// Every form of delete ends in the same call, because plain and aligned blocks alike come from
// glibc's allocator, which needs neither size nor alignment to free them.
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, size_t) noexcept { __libc_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { __libc_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(block); }
