// platform/scripted/scripted.h -- the controls a test has over the scripted platform
//
// The scripted platform implements platform/win32.h without a screen: windows
// are records of the rules in platform/rules/ (the ones the SDL and web layers
// run, with this layer as their backend), message boxes are answered from a
// script, clocks and the pointer are values a test sets, and every call that
// can fail fails when a test asks it to. wglCreateContext makes a real offscreen OpenGL context
// (Mesa, EGL surfaceless, a pbuffer of the window's client size), so drawing
// runs for real and a test reads the pixels back with glReadPixels.
//
// Every test binary runs each test in a process of its own (ctest), so the
// process-wide state here starts fresh; ScriptedReset() is there for tests
// that need a second start inside one process.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <string>
#include <vector>

// One line per call of note, in call order. Calls made every frame
// (PeekMessageA, SwapBuffers, the pointer and the clocks) are counted, not
// journalled. Formats (a failed call ends in " -> failed"):
//   "RegisterClassExA OpenGL style=0x23 icon=stock cursor=stock"  (icon and cursor:
//       stock, none or other; then " extra=c,w", " background", " menu",
//       " smallIcon" for those fields when set)
//   "UnregisterClassA OpenGL"
//   "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 flags=4 -> -2"  (the
//       request's size, depth, dmSize and dmFields, " frequency=n", " displayFlags=n"
//       or " other fields set" when any other field is set, then the result code)
//   "ChangeDisplaySettingsA null flags=0"
//   "CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639"
//   "GetDC"  "ReleaseDC"  "ChoosePixelFormat -> 1"  "SetPixelFormat 1"
//   "wglCreateContext"  "wglMakeCurrent context"  "wglMakeCurrent null"
//   "wglDeleteContext"  "ShowWindow 5"  "SetForegroundWindow"  "SetFocus"
//   "DestroyWindow"  "ShowCursor 0 -> -1" (the new display count)
//   "MessageBoxA ERROR | Chyba pri tvorbe okna. | 0x30 | no owner"  (caption | text |
//       flags | no owner, owner focus (the window with the keyboard focus) or owner other)
// and two GL calls, whatever context is current: "glViewport 0,0 800x600" and
// "glDeleteLists 1 256" (first name, count).
extern std::vector<std::string> scriptedJournal;

// The journal lines that start with one of the given operation names.
std::vector<std::string> ScriptedJournalOf(std::initializer_list<const char*> operations);

// Every message box shown, in order.
struct ScriptedMessageBox {
    bool hasOwner;
    std::string text;  // as the program passed it (Windows-1250 bytes)
    std::string caption;
    UINT flags;
    int answer;
};
extern std::vector<ScriptedMessageBox> scriptedMessageBoxes;

// Answers for the coming message boxes, taken from the front. When it is
// empty a Yes/No box answers IDNO and any other box IDOK.
extern std::vector<int> scriptedAnswers;

// Makes operation (a platform function name such as "GetDC" or
// "ChangeDisplaySettingsA") fail: its first succeedFirst calls succeed, then
// failCount calls fail (-1: every later call). Failing calls are journalled.
void ScriptedFail(const char* operation, int succeedFirst = 0, int failCount = -1);

// Result of ChangeDisplaySettingsA with a mode request, DISP_CHANGE_SUCCESSFUL
// unless a test sets another code; with DISP_CHANGE_SUCCESSFUL a size the
// scripted display does not list (640 x 480, 800 x 600, 1024 x 768) still
// gives DISP_CHANGE_BADMODE. (A null request always succeeds.)
extern LONG scriptedDisplayChangeResult;

// Queues a message for the render window (the window most recently created
// and not yet destroyed), to be taken by PeekMessageA in order.
void ScriptedPostMessage(UINT message, WPARAM wParam, LPARAM lParam);

// The user at the scripted keyboard presses (down) or releases a key, named
// by its virtual-key code. The key message is queued for the window with the
// keyboard focus, as Win32 makes it: WM_SYSKEYDOWN / WM_SYSKEYUP for F10 and
// for keys while Alt is held (Control not held), but of the key-ups while
// Alt is held only the first is a system one (so Alt let go after Alt+L
// gives WM_KEYUP); lParam has a repeat count of
// 1, bit 29 while Alt is held, bit 30 when the key was down before, bit 31 on
// a release. With no window focused nothing is queued.
void ScriptedKey(BYTE virtualKey, bool down);
// The keyboard's auto-repeat: one more key-down for the key pressed last, if it is held.
void ScriptedRepeatHeldKey(void);

// The user acting on the render window, with the messages Win32 sends for it:
// resizing its client area (WM_SIZE); minimising it (WM_SIZE SIZE_MINIMIZED
// 0 x 0, WM_ACTIVATE inactive with the minimised flag, WM_KILLFOCUS) and
// restoring it (WM_SIZE, WM_ACTIVATE active, WM_SETFOCUS); another program's
// window taking the focus (WM_ACTIVATE inactive, WM_KILLFOCUS) and a click
// back into the render window (WM_ACTIVATE click-active, WM_SETFOCUS).
void ScriptedResizeWindow(int clientWidth, int clientHeight);
void ScriptedMinimiseWindow(void);
void ScriptedRestoreWindow(void);
void ScriptedFocusElsewhere(void);
void ScriptedClickIntoWindow(void);

// Called by PeekMessageA whenever it finds the queue empty, before it answers;
// messages the hook posts are taken by that same call. The argument counts the
// empty polls so far, from 1. A loop that never ends is a test's fault: the
// hook is where a test posts Escape or WM_CLOSE.
extern std::function<void(long emptyPolls)> scriptedOnIdle;

// Clocks. With scriptedHasPerformanceCounter false QueryPerformanceFrequency
// fails and the program falls back to timeGetTime.
extern bool scriptedHasPerformanceCounter;
extern int64_t scriptedPerformanceFrequency;  // ticks per second
extern int64_t scriptedPerformanceCounter;
extern DWORD scriptedMilliseconds;

// Pointer and cursor: the position GetCursorPos reports and SetCursorPos
// writes, and the cursor's display count (shown while >= 0, 0 at start).
extern POINT scriptedCursorPos;
extern int scriptedCursorCount;
extern long scriptedSetCursorPosCalls;

// Counts of what exists now and of frames presented.
extern int scriptedRegisteredClasses;
extern int scriptedLiveWindows;
extern int scriptedLiveContexts;
extern long scriptedSwapCount;

// The render window's current client size (from CreateWindowExA's outer size
// less the frame AdjustWindowRectEx added), 0 x 0 when there is none.
extern int scriptedClientWidth;
extern int scriptedClientHeight;

// When both are above 0, every window made from then on gets this client size
// instead of the one it asks for, as a desktop with less room would give it.
// For runs that need frames drawn but not their size: software GL's cost
// grows with the pixels. 0 x 0 at start.
extern int scriptedGrantedClientWidth;
extern int scriptedGrantedClientHeight;

// Frame AdjustWindowRectEx adds around a WS_OVERLAPPEDWINDOW client area,
// like the platform's: 8 pixels at the sides and bottom, 31 on top.
enum { scriptedFrameSide = 8, scriptedFrameTop = 31 };

// Makes a GL context current on an offscreen surface of width x height
// without any window, for tests of drawing code alone. Returns false when
// no context can be made. Release with ScriptedEndGL.
bool ScriptedBeginGL(int width, int height);
void ScriptedEndGL(void);

// The module instance the scripted program runs with, and its start: WinMain
// with that instance, no previous instance, an empty command line and
// SW_SHOW, as the system's start-up code calls it. Returns WinMain's result.
extern HINSTANCE const scriptedInstance;
int ScriptedRunWinMain(void);

// Puts every value above back to its start state, destroying whatever
// windows and contexts still exist.
void ScriptedReset(void);
