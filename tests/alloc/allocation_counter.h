// tests/alloc/allocation_counter.h -- counts heap allocations of the main thread and tells whose they are
//
// The test binary replaces malloc, calloc, realloc, the aligned allocators
// and every global operator new; the replacements forward to glibc's own
// allocator. Between StartCountingAllocations and StopCountingAllocations
// every allocation made on the thread that started counting is recorded
// with its call stack (other threads, such as the GL driver's rasteriser
// threads, are not ours and are not counted).
//
// Whose an allocation is: one made while a function of the GL driver (libGL,
// libEGL, libOpenGL, libGLdispatch, libglapi, Mesa's gallium and DRI drivers,
// LLVM) is on the call stack was made by the driver, inside a gl* call; the
// system's code is never called back from the driver, so any other allocation
// was made by our code or by a library our code called directly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct AllocationTally {
    long ours;      // allocations with no GL driver function on the stack
    long glDriver;  // allocations made inside the GL driver
    // One line per allocation of ours (the first few): its size and symbolised stack.
    std::vector<std::string> ourStacks;
    // One line per driver allocation (the first few): its size, the driver
    // code that allocated, where the driver was entered and from which caller.
    std::vector<std::string> driverSites;
};

void StartCountingAllocations();
void StopCountingAllocations();
// Whose the recorded allocations were; call after StopCountingAllocations.
AllocationTally TallyAllocations();
