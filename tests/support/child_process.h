// tests/support/child_process.h -- the one place tests start, wait for and end child processes
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// What to run and where. argv[0] without a slash is looked up in PATH.
struct ChildCommand {
    std::vector<std::string> argv;
    std::string directory;                 // working folder; empty keeps the test's own
    std::vector<std::string> environment;  // "NAME=value" entries set in the child on top of the test's environment
    std::string logPath;                   // stdout and stderr go here; empty keeps the test's own
    bool appendToLog = false;              // append to logPath instead of starting it afresh
    bool pipeInput = false;                // standard input from a pipe the test writes, not /dev/null
    bool pipeOutput = false;               // standard output into a pipe the test reads, not logPath
    bool ownProcessGroup = false;          // the child leads a process group, so kill(-pid, ...) reaches all it starts
};

// The test's ends of a child's pipes (-1 where the command asked for none);
// the test closes them.
struct ChildPipes {
    int toChild = -1;    // written by the test, read by the child as its standard input
    int fromChild = -1;  // the child's standard output, read by the test
};

// Starts the child with standard input from /dev/null, or from a pipe when
// the command asks for one (its ends in *pipes, which must then be given).
// Returns its pid, or -1 when it cannot be started; a program that cannot be
// run exits with 127, a working folder that cannot be entered with 126.
pid_t StartChild(const ChildCommand& command, ChildPipes* pipes = nullptr);

// Waits up to timeoutSeconds for the child; returns its exit code, or -1 when
// it ended by a signal or did not end in time (it is killed and reaped then).
int WaitChild(pid_t pid, double timeoutSeconds);

// Waits up to timeoutSeconds but leaves a child that is still running alone:
// true with *code its exit code (-1 for a signal) once it has ended and been
// reaped, false while it runs.
bool WaitForChildExit(pid_t pid, double timeoutSeconds, int* code);

// True while the child runs; looks without reaping, so a later wait still
// gets the exit code.
bool ChildRunning(pid_t pid);

// Asks the child to end with SIGTERM, then kills it after graceSeconds, and
// reaps it. A pid <= 0 is ignored.
void EndChild(pid_t pid, double graceSeconds = 0);
