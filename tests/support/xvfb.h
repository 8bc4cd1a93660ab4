// tests/support/xvfb.h -- a private X server per test, and child processes in it
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

// A running Xvfb on a display number it chose itself.
struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"
};

// Starts Xvfb with one screen of width x height x depth; display is empty on failure.
XServer StartXvfb(int width, int height, int depth = 24);
// Ends the server and waits for it.
void StopXvfb(XServer& server);

// Starts program with arguments in directory, DISPLAY set to display and
// extra environment entries ("NAME=value") added; stdout and stderr go to
// logPath when it is not empty. Returns the child's pid, -1 on failure.
pid_t StartProgram(const std::string& program, const std::string& directory, const std::string& display,
                   const std::string& logPath = "", const std::vector<std::string>& environment = {});
// Waits up to timeoutSeconds for the child; returns its exit code, or -1 when it
// did not end in time (it is killed then) or ended by a signal.
int WaitProgram(pid_t pid, double timeoutSeconds);
// True while the child runs.
bool ProgramRunning(pid_t pid);
