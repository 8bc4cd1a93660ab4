// platform/rules/window_classes.h -- the registry of window classes as Win32 keeps it, for every layer of ours
//
// These rules define RegisterClassExA and UnregisterClassA of platform/win32.h
// (each with the layer's say, rules/layer_calls.h); windows keep the index of their class.
#pragma once

#include "platform/win32.h"

constexpr int maxClasses = 8;
constexpr int maxClassNameLength = 63;

// One registered class: what a window made of it takes from it.
struct WindowClass {
    bool inUse;
    char name[maxClassNameLength + 1];
    HINSTANCE instance;
    WNDPROC procedure;
    HICON icon;
};

// The index of the class registered under name (compared without regard to
// case) for instance, or -1 when there is none.
int ClassIndexOf(LPCSTR name, HINSTANCE instance);
// The class at an index ClassIndexOf gave; valid while it stays registered.
const WindowClass& ClassAt(int classIndex);
// Registers a class, as RegisterClassExA: its atom, or 0 when the record is
// not filled in (its size, name or procedure), the name is too long, the name
// is taken for that instance, or every slot is used.
ATOM AddWindowClass(const WNDCLASSEXA* windowClass);
// Unregisters a class, as UnregisterClassA: false when there is none of that
// name for instance or a window of it still exists (ClassHasWindows).
bool RemoveWindowClass(LPCSTR name, HINSTANCE instance);
// Forgets every class, as at process start.
void ResetWindowClasses();

// Defined with the windows (rules/windows.cpp): true while a window made of the class exists.
bool ClassHasWindows(int classIndex);
