// platform/sdl/messages.cpp -- SDL events as window messages
#include "platform/rules/message_queue.h"
#include "platform/sdl/sdl_state.h"

#include <csignal>

namespace {

// Events taken from SDL at a time; when our queue is full the rest wait in
// SDL's own queue for the next poll.
constexpr int eventBatchSize = 64;

// Set by the handler of a quit signal until the next poll makes SDL's quit event of it.
volatile sig_atomic_t quitSignalPending;

void OnQuitSignal(int) { quitSignalPending = 1; }

// A quit signal comes to the program's window as SDL's quit event, which SDL
// itself would make of it, at the poll after it.
void PostPendingQuitSignal() {
    if (!quitSignalPending) return;
    quitSignalPending = 0;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool TranslateButton(const SDL_MouseButtonEvent& button) {
    PlatformWindow* window = WindowOfSdlId(button.windowID);
    if (window == nullptr) return false;
    bool pressed = button.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (button.button) {
    case SDL_BUTTON_LEFT: message = pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return false;
    }
    return PostToQueue(window, message, 0, MAKELPARAM(button.x, button.y), button.timestamp);
}

bool TranslateWindowEvent(const SDL_WindowEvent& change) {
    PlatformWindow* window = WindowOfSdlId(change.windowID);
    if (window == nullptr) return false;
    // Every activation message carries the window's present minimised state, so
    // a focus change that arrives after the window was minimised keeps it so.
    switch (change.event) {
    case SDL_WINDOWEVENT_CLOSE: return PostToQueue(window, WM_CLOSE, 0, 0, change.timestamp);
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        window->minimised = true;
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, change.timestamp);
    case SDL_WINDOWEVENT_RESTORED:
        // SDL puts the desktop mode back while a fullscreen window is
        // minimised and its own mode again on the restore; a window manager
        // may have fitted the window to the desktop mode meanwhile.
        RefitFullscreenWindow(window);
        window->minimised = false;
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, change.timestamp);
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        window->minimised = false;
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, change.timestamp);
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        NoteKeyboardFocusGained();
        NoteFocusWindow(window);
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window->minimised), 0, change.timestamp);
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (GetFocus() == window) NoteFocusWindow(nullptr);
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0, change.timestamp);
    case SDL_WINDOWEVENT_SIZE_CHANGED: return PostClientSize(window, change.data1, change.data2, change.timestamp);
    default: return false;
    }
}

}  // namespace

bool TranslateSdlEvent(const SDL_Event& event) {
    // The keyboard sees every event, as it pairs a press of the server's with the event right after it.
    bool keyMessage = TranslateKeyboardEvent(event);
    switch (event.type) {
    case SDL_QUIT: {
        // SDL's Wayland driver asks to quit when its compositor has gone.
        EndIfTheCompositorIsLost();
        // A quit request from outside (a signal) closes the program's window.
        PlatformWindow* window = AnyLiveWindow();
        return window != nullptr && PostToQueue(window, WM_CLOSE, 0, 0, event.quit.timestamp);
    }
    case SDL_WINDOWEVENT: return TranslateWindowEvent(event.window);
    case SDL_SYSWMEVENT:
    case SDL_KEYDOWN:
    case SDL_KEYUP: return keyMessage;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return TranslateButton(event.button);
    case SDL_MOUSEMOTION: {
        PlatformWindow* window = WindowOfSdlId(event.motion.windowID);
        if (window != nullptr) NotePointerMotion(window, event.motion.xrel, event.motion.yrel);
        return window != nullptr &&
               PostToQueue(window, WM_MOUSEMOVE, 0, MAKELPARAM(event.motion.x, event.motion.y), event.motion.timestamp);
    }
    default: return false;
    }
}

// Brings in what the system has for our windows: one pump, then everything it
// queued, as far as our queue has room. A window-manager event's X event stays
// in SDL's queue storage until SDL queues another event, which nothing does
// while a batch is translated, so the batch can be read after it is taken.
void FillEmptyQueue() {
    EndIfTheCompositorIsLost();
    SDL_PumpEvents();
    PostPendingQuitSignal();
    NotePointerEvents();
    SDL_Event events[eventBatchSize];
    for (;;) {
        int room = QueueRoom();
        int wanted = room < eventBatchSize ? room : eventBatchSize;
        if (wanted == 0) return;
        int taken = SDL_PeepEvents(events, wanted, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int index = 0; index < taken; ++index) TranslateSdlEvent(events[index]);
        if (taken < wanted) return;
    }
}

void TakeSignalIfUnclaimed(int number, void (*handler)(int), int flags) {
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) ||
        previous.sa_handler != SIG_DFL)
        return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

void TakeQuitSignals() {
    // A call the signal lands in goes on rather than fail with EINTR.
    for (int number : quitSignals) TakeSignalIfUnclaimed(number, OnQuitSignal, SA_RESTART);
}

DWORD QuitMessageTime() { return (DWORD)SDL_GetTicks64(); }
