// platform/sdl/sdl_state.h -- the records behind the handles, and what the SDL services share
#pragma once

#include "platform/rules/device_contexts.h"
#include "platform/rules/handle_records.h"
#include "platform/rules/message_queue.h"
#include "platform/rules/window_classes.h"
#include "platform/rules/windows.h"
#include "platform/rules/windows1250.h"
#include "platform/win32.h"

#include <SDL.h>

#include <csignal>
#include <string>

// What every window of the program is known by, the message boxes' and the
// render window's alike: the name (X's WM_CLASS name, the Wayland app id, the
// desktop entry's file name) and the class (WM_CLASS class, the desktop entry's
// StartupWMClass), so that a dock shows them all under the menu entry's icon.
constexpr char programWindowName[] = "velkarin";
constexpr char programWindowClass[] = "Velkarin";

// The signals by which a user ends the program from outside (Ctrl+C, kill).
inline constexpr int quitSignals[] = {SIGINT, SIGTERM};

// The layer's part of a window (rules/handle_records.h): its SDL window and what X knows of it.
struct LayerWindow {
    SDL_Window* sdlWindow;
    Uint32 sdlWindowId;
    unsigned long xWindow;  // the X window behind the SDL window, 0 on other video drivers
    bool coversByItself;    // a fullscreen popup kept from a manager that would frame it
    bool drawsGl;           // made with a GL visual; false where the screen has none
};

// A GL rendering context.
struct PlatformRenderContext {
    bool inUse;
    SDL_GLContext glContext;
};

// windows.cpp: the live window SDL knows by this id, or null.
PlatformWindow* WindowOfSdlId(Uint32 sdlWindowId);
// windows.cpp: the live window whose X window this is, or null.
PlatformWindow* WindowOfXWindow(unsigned long xWindow);
// windows.cpp: the first live window, or null; the target of events that name no window.
PlatformWindow* AnyLiveWindow();

// display_connection.cpp: before SDL video starts, keeps SDL from choosing a video driver
// that shows nothing (offscreen, dummy) when no real display can be reached;
// a driver named in SDL_VIDEODRIVER is left to be used as asked.
void UseOnlyVisibleVideoDrivers();
// display_connection.cpp: starts SDL video (once) if it is not started yet,
// loading SDL first (sdl_library.cpp) and keeping to the visible video drivers.
// The program starts with its question, which needs no SDL: video starts while
// the question is on the screen (the GTK box asks for it), or else with the
// first display-mode change or window.
void StartVideo();
// display_connection.cpp: from now on a lost connection to the X display (its server
// ended) ends the process at once with exit code 1, saying so on standard error;
// so does a protocol error that comes as the server goes away. Other protocol
// errors go on to the handler in force before (Xlib's own prints them and ends
// with 1). Called again after a toolkit has put its own handlers in place.
void EndWhenTheDisplayIsLost();
// display_connection.cpp: ends the process as a lost X display does, for the connection to
// the Wayland compositor named by WAYLAND_DISPLAY (SDL's or GTK's). Said once
// when two threads call it: the second waits for the end.
[[noreturn]] void EndOnLostWaylandDisplay();
// display_connection.cpp: from now on EndIfTheCompositorIsLost watches this
// connection to the Wayland compositor (SDL's, once a window shows it). A
// thread of the layer's watches the compositor as well, from before SDL's
// Wayland start (StartVideo) or else from this call: when the compositor hangs
// up it ends the process as EndOnLostWaylandDisplay does, whatever the
// program's thread is doing, waiting inside SDL included; a crash (SIGSEGV,
// SIGBUS, where nobody else handles them) once it has hung up ends so too.
void WatchTheCompositor(struct wl_display* display);
// display_connection.cpp: when the video driver is Wayland and its connection is lost
// (the compositor ended), ends the process as EndOnLostWaylandDisplay does;
// otherwise returns at once. Called before SDL reads the connection, which
// could otherwise go round a dead one for good.
void EndIfTheCompositorIsLost();
// display_connection.cpp: when the server at the other end of this X connection
// (the toolkit's, say) has already hung up, ends the process as a lost X display
// does; otherwise returns at once, without a request to the server.
void EndIfTheXDisplayHasGone(struct _XDisplay* display);
// display_connection.cpp: the same for a connection to a Wayland compositor,
// ending as EndOnLostWaylandDisplay does.
void EndIfTheCompositorHasGone(struct wl_display* display);
// display_connection.cpp: asks the compositor the environment names for a round
// trip on a connection of its own; when it takes the connection but hangs up
// instead (it is being killed), ends as EndOnLostWaylandDisplay does. Returns
// at once where nobody listens; waits as long as a live compositor takes to answer.
void EndIfTheCompositorDoesNotAnswer();
// windows.cpp: ends the process as a quit request from outside (SIGINT,
// SIGTERM) ends the scene: every window goes, the desktop's display mode
// comes back, and the exit code is 0. For requests that come while a box is shown.
[[noreturn]] void EndOnQuitRequest();

// window_manager.cpp: true when the running window manager lists the hint named so
// (an atom's name) among those it supports (_NET_SUPPORTED).
bool ManagerSupports(struct _XDisplay* display, const char* hint);
// windows.cpp: waits, a second at most, until the window the program gave the
// focus (when it is shown on X or Wayland) is the system's active window: on X,
// under a manager that names the active window, once the manager names it;
// otherwise once it has the keyboard focus. Called before a box is shown, so
// that the box comes up above the program's window with the keys, as a Windows
// box does: a manager may put a window on the screen some time after the call
// that showed it (Xwayland's compositor does), over a box shown meanwhile.
void AwaitTheFocusWindowShown();

// keyboard.cpp: makes key messages from the X server's own key events when the
// video driver is X11, so that SDL's made-up releases (on a focus loss or a
// destroyed window) never reach the program and every real release does.
void TakeKeysFromX();
// keyboard.cpp: the same on the Wayland video driver, from the compositor's own
// key events on SDL's connection display; once per process, at the first window.
void TakeKeysFromWayland(struct wl_display* display);

// keyboard.cpp: the virtual-key code of the key at scancode on which the layout
// puts symbol (SDLK_UNKNOWN when not known), 0 for a key with no code.
BYTE VirtualKeyOf(SDL_Scancode scancode, SDL_Keycode symbol);
// keyboard.cpp: queues the key message of a key event (SDL's key-down or
// key-up, or an X event of the server's); false when none is queued. Every
// event passes through here in order, key event or not: a press of the
// server's pairs only with the event right after it.
bool TranslateKeyboardEvent(const SDL_Event& event);
// keyboard.cpp: a window has gained the keyboard focus (after the event went
// through TranslateKeyboardEvent): SDL's key-downs that follow it for
// modifiers held elsewhere are no presses.
void NoteKeyboardFocusGained();
// messages.cpp: turns one SDL event into at most one queued message; false when
// the event means nothing to the program's windows or the queue is full.
bool TranslateSdlEvent(const SDL_Event& event);
// messages.cpp: from now on SIGINT and SIGTERM (where nobody has taken or
// ignored them) come as SDL's quit event at the next poll, as SDL's own
// handlers make them, whether SDL is loaded yet or not. Called at the start,
// before SDL or a message box can take them.
void TakeQuitSignals();
// messages.cpp: handler (with sigaction's flags) takes the signal when it still
// has its default action; a handler of someone else's, or an ignored signal, is left alone.
void TakeSignalIfUnclaimed(int number, void (*handler)(int), int flags);

// display.cpp: the display mode ChangeDisplaySettingsA chose for the next
// popup window, or null when the desktop mode is in force.
const SDL_DisplayMode* ChosenDisplayMode();
// users_mode.cpp: before ChangeDisplaySettingsA sets a mode of width x height
// (X only): takes the mode shown now for the user's own, unless another
// fullscreen program's mode is in force, whose user's mode that program keeps
// on the root window; keeps it there in turn, and starts the watcher once.
void NoteUsersMode(int width, int height);
// users_mode.cpp: after SDL has put back the mode it took for the desktop's at
// its start: shows the user's own mode noted before, where that differs.
void PutUsersModeBack();
// users_mode.cpp: while a mode of the program's is in force, has the user's own
// mode put back (by the watcher, which outlives the program) and waits until
// it is, for a bounded while. For an end that the program's own path does not
// take (a signal, a lost display); async-signal-safe; does nothing when no
// mode of the program's is in force.
void PutUsersModeBackBeforeTheEnd();
// window_manager.cpp: puts a fullscreen window back over the whole display in its
// mode, where a window manager left it at the size of another mode.
void RefitFullscreenWindow(PlatformWindow* window);

// cursor.cpp: after each pump of SDL's events and before they are translated,
// takes note of what the pointer did meanwhile that SDL does not report.
void NotePointerEvents();
// cursor.cpp: relative pointer motion in window, in pixels; it moves the
// virtual cursor while that is hidden and the window has the keyboard focus.
void NotePointerMotion(PlatformWindow* window, int dx, int dy);
// cursor.cpp: before SDL video ends, releases what the layer made on SDL's display connection.
void ReleasePointerWatch();

// window_manager.cpp: before a fullscreen popup is first shown, keeps it from a
// window manager that does not support the fullscreen state (it would frame
// the popup and place it where it likes): the X window is not redirected then.
void KeepFullscreenPopupFromManager(PlatformWindow* window);
// window_manager.cpp: once a fullscreen popup is shown: where the manager said it will
// not allow it the fullscreen state, takes the popup from the manager too; a
// popup kept from it is then put over the screen in the chosen mode, on top.
void CoverTheScreen(PlatformWindow* window);

// context.cpp: loads the GL libraries (GLVND's libGL, Mesa's GLX and its DRI
// driver with LLVM) on a helper thread, once, so that the first GL window finds
// them loaded; meant for while the program waits for the user. loaded, if not
// null, is called on the helper thread when they are in.
void StartLoadingGl(void (*loaded)());
// context.cpp: waits until StartLoadingGl's thread is done, if there is one.
// Called before the process can end after starting it: the libraries register
// their destructors as they load, so exit would run them while the thread
// still constructs.
void WaitForGlLoader();
// context.cpp: on the program's thread, with video started, has SDL load and
// start GL for its windows now, once, and holds it until ReleaseGlForWindows,
// so that no window starts it anew; best after StartLoadingGl's libraries are in.
void LoadGlForWindows();
// context.cpp: lets go of what LoadGlForWindows holds; before SDL_Quit, which
// would leave it allocated.
void ReleaseGlForWindows();

// icon.cpp: sets the picture of a class's icon on a new window (on X11 its
// _NET_WM_ICON); a class without an icon leaves the window manager's own.
void ShowClassIcon(SDL_Window* window, HICON icon);
