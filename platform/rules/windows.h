// platform/rules/windows.h -- windows as Win32 makes, shows, focuses, sizes and destroys them, for every layer of ours
//
// These rules define CreateWindowExA, ShowWindow, SetForegroundWindow,
// SetFocus, GetFocus, GetClientRect, AdjustWindowRectEx and DestroyWindow of
// platform/win32.h, and WindowLives, SendToWindow and ClassHasWindows of the
// other rules. Windows are slots of one table of records (rules/handle_records.h);
// a layer gives the rules the hooks under "What each layer defines", which
// make and end its native window, show, focus and size it, and have their say
// in each call (rules/layer_calls.h).
#pragma once

#include "platform/rules/handle_records.h"
#include "platform/win32.h"

constexpr int maxWindows = 4;

// Every window slot, live or free, for services that act on all of them; maxWindows slots.
extern PlatformWindow* const liveWindowSlots;

// The window with this handle, or null when the handle names no live window.
PlatformWindow* WindowOfHandle(HWND window);
// The index of a window's slot in liveWindowSlots, for a layer's own table of parts.
int SlotIndexOf(const PlatformWindow* window);
// Records which window has the keyboard focus (null: none) without telling
// anyone, for a focus that the backend moved.
void NoteFocusWindow(PlatformWindow* window);
// Moves the keyboard focus to window (null: to none), telling the window that
// loses it (WM_KILLFOCUS) and then the one that gains it (WM_SETFOCUS), as
// Win32 does; nothing when it is there already.
void MoveFocus(PlatformWindow* window);
// Moves the activation to window (null: to another program's), as Win32 does:
// the window active before hears WM_ACTIVATE inactive, window hears how it was
// activated (WA_ACTIVE, WA_CLICKACTIVE), each with its minimised state and the
// other window in lParam; then the focus follows (MoveFocus). For layers whose
// desktop is the rules' own (RulesKeepTheDesktop).
void ActivateWindow(PlatformWindow* window, WORD how);
// The window ActivateWindow made active, or null.
PlatformWindow* ActiveWindow();
// Sends WM_SIZE with the client size when it differs from the last one reported.
void ReportClientSize(PlatformWindow* window, int width, int height);
// Queues WM_SIZE, stamped with time (the layer's milliseconds), with the
// client size when it differs from the last one reported; false when it does
// not or the queue is full.
bool PostClientSize(PlatformWindow* window, int width, int height, DWORD time);
// Sends WM_SIZE SIZE_MINIMIZED with a client area of 0 x 0, as Win32 tells a
// window that is minimised; the size it has once restored is then reported anew.
void ReportMinimised(PlatformWindow* window);
// Forgets every window without telling it, as at process start; the layer
// ends its parts first.
void ResetWindows();

// What each layer defines.

// What CreateWindowExA asks of the backend: the title (Windows-1250), the
// style, the outer rectangle, and the client size that is that rectangle less
// the frame FrameOfStyle gives the style.
struct WindowRequest {
    LPCSTR title;
    DWORD style;
    int x;
    int y;
    int width;
    int height;
    int clientWidth;
    int clientHeight;
};
// Makes the native window of a new record (live, of its class, not visible,
// no size reported yet) and hangs the layer's part on window->layer; false
// when the backend cannot, and the record is then freed. Called by
// CreateWindowExA before the procedure hears of the window.
bool MakeBackendWindow(PlatformWindow* window, const WindowRequest& request);
// Ends what the backend keeps of the window (window->layer with it); called
// by DestroyWindow after WM_DESTROY and before the window's queued messages and slot go.
void EndBackendWindow(PlatformWindow* window);
// Shows the window on the backend; called by ShowWindow once the window is
// marked visible and before its activation, and reports its client size as
// the backend settles it.
void ShowBackendWindow(PlatformWindow* window);
// Hides the window on the backend; called by ShowWindow before the window is
// marked hidden and told it is inactive.
void HideBackendWindow(PlatformWindow* window);
// Gives the window the backend's keyboard focus, as SetFocus moves it there.
void FocusBackendWindow(PlatformWindow* window);
// Brings the window to the front of the backend's windows, for SetForegroundWindow.
void RaiseBackendWindow(PlatformWindow* window);
// The client size the backend gives the window now, in pixels, for GetClientRect.
void BackendClientSize(const PlatformWindow* window, int* width, int* height);
// How far the frame of a window of this style reaches out of its client area
// on each side, in pixels (all 0 where the frame is drawn outside the window's
// own rectangle), for AdjustWindowRectEx and the client size of CreateWindowExA.
RECT FrameOfStyle(DWORD style);
// True where no window manager or page decides over the layer's windows (the
// scripted layer): the rules then keep Win32's own order: showing activates
// the window (ActivateWindow), which takes the focus with it, and a framed
// window hears its size when first shown, a popup as it is made. False where
// the backend decides (SDL's window manager, the page): showing sends the
// window WM_ACTIVATE, the focus moves by SetFocus and the backend's events,
// and every window hears its size as it is made, the size the backend gave it.
bool RulesKeepTheDesktop();
