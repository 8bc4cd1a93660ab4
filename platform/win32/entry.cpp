// platform/win32/entry.cpp -- the Windows program's start: the system's C runtime calls WinMain
//
// On Windows there is no platform layer of ours: the window procedure, message
// boxes, display modes, WGL and the clocks are Win32's, and WinMain (in our
// library velkarin_program_code) is called by the C runtime's start-up code.
#include "platform/win32.h"

namespace {

// The runtime's start-up code asks for WinMain only after our libraries have
// been searched, so the linker would not take it from velkarin_program_code;
// naming it in this object makes it part of the program from the start.
[[gnu::used]] int(WINAPI* const systemEntry)(HINSTANCE, HINSTANCE, LPSTR, int) = WinMain;

}  // namespace
