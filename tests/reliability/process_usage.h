// tests/reliability/process_usage.h -- what a process holds: resident memory and open file descriptors
#pragma once

#include <sys/types.h>

// Resident memory of the process (VmRSS in /proc/PID/status), in kilobytes;
// -1 when it cannot be read. pid 0 is this process.
long ResidentKilobytes(pid_t pid = 0);

// Open file descriptors of the process (entries of /proc/PID/fd); -1 when
// they cannot be listed. For this process the descriptor used for the
// listing itself is not counted.
int OpenDescriptorCount(pid_t pid = 0);
