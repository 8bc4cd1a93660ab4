// tests/support/openbox.cpp -- starts openbox on a private X server and waits until it manages the screen
#include "tests/support/openbox.h"

#include "tests/support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

const char openboxProgram[] = "/usr/bin/openbox";

// A window manager that follows the desktop conventions names its check window
// on the root once it has taken the screen over.
bool ScreenIsManaged(const std::string& display) {
    Display* screen = XOpenDisplay(display.c_str());
    if (screen == nullptr) return false;
    Atom check = XInternAtom(screen, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool managed = XGetWindowProperty(screen, DefaultRootWindow(screen), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &remaining, &data) == Success &&
                   count == 1;
    if (data != nullptr) XFree(data);
    XCloseDisplay(screen);
    return managed;
}

}  // namespace

pid_t StartOpenbox(const std::string& display, double timeoutSeconds, const std::string& logPath) {
    pid_t pid = StartProgram(openboxProgram, "", display, logPath);
    if (pid < 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!ScreenIsManaged(display)) {
        if (!ProgramRunning(pid) || std::chrono::steady_clock::now() > deadline) {
            StopOpenbox(pid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pid;
}

void StopOpenbox(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    WaitProgram(pid, 10);
}
