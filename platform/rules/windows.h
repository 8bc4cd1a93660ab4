// platform/rules/windows.h -- windows kept in a table of slots, as Win32 makes, focuses and destroys them
//
// For the layers whose windows are slots of one table (SDL, web). These rules
// define WindowLives and ClassHasWindows, RegisterClassExA, UnregisterClassA,
// AdjustWindowRectEx, ShowWindow, SetFocus, GetFocus and DestroyWindow of
// platform/win32.h; the layer's CreateWindowExA takes a slot and announces the
// window through them. They are compiled with the layer, whose PlatformWindow
// they read: its inUse, classIndex, procedure, visible, minimised,
// reportedWidth, reportedHeight and deviceContext, which it names alike.
#pragma once

#include "platform/rules/handle_records.h"
#include "platform/win32.h"

constexpr int maxWindows = 4;

// Every window slot, live or free, for services that act on all of them; maxWindows slots.
extern PlatformWindow* const liveWindowSlots;

// The window with this handle, or null when the handle names no live window.
PlatformWindow* WindowOfHandle(HWND window);
// A free slot for a new window, or null when every slot is used; the slot
// stays free until OpenWindowSlot.
PlatformWindow* FreeWindowSlot();
// Makes the free slot a live window of the class at classIndex (ClassIndexOf),
// with its procedure, its own device context and no size reported yet; the
// layer adds what its backend keeps.
void OpenWindowSlot(PlatformWindow* window, int classIndex);
// What the platform sends from inside CreateWindowExA once the window is made:
// WM_CREATE, then the first WM_SIZE with its client size (GetClientRect). The
// handle, or null when the procedure refused the window (answered -1), which
// is then destroyed.
HWND AnnounceNewWindow(PlatformWindow* window);
// Records which window has the keyboard focus (null: none) without telling
// anyone, for a focus that the backend moved.
void NoteFocusWindow(PlatformWindow* window);
// Sends WM_SIZE with the client size when it differs from the last one reported.
void ReportClientSize(PlatformWindow* window, int width, int height);

// What each layer defines.
// Shows the window on the backend; called by ShowWindow once the window is
// marked visible and before WM_ACTIVATE, and reports its client size as the
// backend settles it.
void ShowBackendWindow(PlatformWindow* window);
// Hides the window on the backend; called by ShowWindow before the window is
// marked hidden and told it is inactive.
void HideBackendWindow(PlatformWindow* window);
// Gives the window the backend's keyboard focus, as SetFocus moves it there.
void FocusBackendWindow(PlatformWindow* window);
// Ends what the backend keeps of the window; called by DestroyWindow after
// WM_DESTROY and before the window's queued messages and slot go.
void EndBackendWindow(PlatformWindow* window);
