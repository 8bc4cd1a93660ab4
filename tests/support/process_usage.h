// tests/support/process_usage.h -- what a process holds and uses: resident memory, open file descriptors, processor time
#pragma once

#include <sys/types.h>

// Resident memory of the process (Rss in /proc/PID/smaps_rollup, else VmRSS
// in /proc/PID/status), in kilobytes; -1 when it cannot be read. pid 0 is this process.
long ResidentKilobytes(pid_t pid = 0);

// Bytes this process's allocator has handed out and not had back: glibc's
// count of chunks in use (in every arena, mapped ones included), or in a
// sanitized build the sanitizer allocator's (blocks in quarantine not counted).
// Unlike resident memory it moves by the byte, with no page or pool in it.
long HeapBytesInUse(void);

// Open file descriptors of the process (entries of /proc/PID/fd); -1 when
// they cannot be listed. For this process the descriptor used for the
// listing itself is not counted.
int OpenDescriptorCount(pid_t pid = 0);

// Processor time the process has used so far, user and system together, in
// seconds; -1 when it cannot be read. pid 0 is this process.
double ProcessorSeconds(pid_t pid = 0);

// Whether growth of resident memory tells of a leak in this build. A build with
// AddressSanitizer (VELKARIN_SANITIZED, given to the tests' own code) keeps
// freed blocks in quarantine, so resident memory grows with any allocation at
// all; LeakSanitizer checks that build instead.
#if defined(VELKARIN_SANITIZED)
const bool residentMemoryIsMeaningful = false;
#else
const bool residentMemoryIsMeaningful = true;
#endif
