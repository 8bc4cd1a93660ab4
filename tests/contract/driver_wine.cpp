// tests/contract/driver_wine.cpp -- the contract driver of the Windows build under Wine: the system's own paths,
// and real X keys asked of the launcher beside the process
//
// Keys are what only the X server can give: the case writes a request on
// standard output ("@driver key 65 down") and waits for the launcher's "ok"
// on standard input, the launcher having sent the key through XTEST. The
// window operations a user makes (sizing, the minimise and restore commands)
// go through the system's own handling, as the frame's buttons do.
#include "tests/contract/driver.h"

#include <cstdio>
#include <cstring>

namespace {

// Asks the launcher for one thing and waits until it is done.
bool AskLauncher(const std::string& request) {
    std::printf("@driver %s\n", request.c_str());
    std::fflush(stdout);
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin)) return false;
    return std::strncmp(answer, "ok", 2) == 0;
}

}  // namespace

bool DriverStart(std::string* why) {
    if (!AskLauncher("hello")) {
        *why = "no launcher answers on standard input";
        return false;
    }
    return true;
}

void DriverStop(void) {}

const char* DriverName(void) { return "wine"; }

HINSTANCE DriverInstance(void) { return GetModuleHandleA(nullptr); }

void DriverKey(BYTE virtualKey, bool down) {
    AskLauncher("key " + std::to_string(int(virtualKey)) + (down ? " down" : " up"));
}

void DriverIdle(void) { Sleep(2); }

void DriverResize(HWND window, int clientWidth, int clientHeight) {
    // The outer size for the client size, as dragging the sizing frame ends in.
    RECT rect = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caption's minimise button and the restore that brings the window back
// are system commands handled by DefWindowProcA.
void DriverMinimise(HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void DriverRestore(HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0); }

void DriverFocusElsewhere(HWND) { AskLauncher("focus-elsewhere"); }

void DriverFocusBack(HWND) { AskLauncher("focus-back"); }
