// tests/contract/driver_scripted.cpp -- the contract driver of the scripted layer: the user is its script API
#include "tests/contract/driver.h"

#include "platform/scripted/scripted.h"

#include <chrono>
#include <thread>

bool DriverStart(std::string*) { return true; }

void DriverStop(void) { ScriptedReset(); }

const char* DriverName(void) { return "scripted"; }

// The cases are a module of their own, not the program (whose start,
// ScriptedRunWinMain, would need the shell's WinMain).
HINSTANCE DriverInstance(void) { return reinterpret_cast<HINSTANCE>(uintptr_t(0x500000)); }

void DriverKey(BYTE virtualKey, bool down) { ScriptedKey(virtualKey, down); }

// A moment passes: the scripted keyboard repeats the held key once.
void DriverIdle(void) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ScriptedRepeatHeldKey();
}

// The scripted user acts on the render window, the one most recently made.
void DriverResize(HWND, int clientWidth, int clientHeight) { ScriptedResizeWindow(clientWidth, clientHeight); }

void DriverMinimise(HWND) { ScriptedMinimiseWindow(); }

void DriverRestore(HWND) { ScriptedRestoreWindow(); }

void DriverFocusElsewhere(HWND) { ScriptedFocusElsewhere(); }

void DriverFocusBack(HWND) { ScriptedClickIntoWindow(); }
