// platform/sdl/messages.cpp -- the message queue, SDL events as window messages, and the key table
#include "platform/sdl/sdl_state.h"

namespace {

// Room for every event one pump can bring in a busy frame; when it is full the
// rest wait in SDL's own queue for the next poll.
constexpr int queueCapacity = 256;
constexpr int eventBatchSize = 64;

// Bits of a key message's lParam besides the Alt bit: a repeat count of one,
// the key's previous state (down for a repeat or a release) and the transition (release).
constexpr LPARAM singleKeystroke = 1;
constexpr LPARAM keyWasDownBit = (LPARAM)1 << 30;
constexpr LPARAM keyReleasedBit = (LPARAM)1 << 31;

struct MessageQueue {
    MSG ring[queueCapacity];
    int first;
    int count;
    // The quit message is a flag rather than a queued message, as on the
    // platform: it comes out once everything queued before it has.
    bool quitPosted;
    int quitCode;
};

MessageQueue messageQueue;

// Set when Alt goes down; the first key-up while Alt is held (Alt's own
// included) is a system key-up and clears it, later ones are plain, as on Win32.
bool altReleaseIsSystem;

// Virtual-key codes by SDL scancode. Scancodes name the physical key, so the
// digit row, the keypad and the two Shifts are told apart whatever the X
// keymap or NumLock say, and a key always gives the same code.
struct KeyCode {
    SDL_Scancode scancode;
    BYTE virtualKey;
};

const KeyCode keyCodes[] = {
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB}, {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5}, {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_F1, VK_F1}, {SDL_SCANCODE_F2, VK_F1 + 1}, {SDL_SCANCODE_F3, VK_F1 + 2},
    {SDL_SCANCODE_F4, VK_F4}, {SDL_SCANCODE_F5, VK_F1 + 4}, {SDL_SCANCODE_F6, VK_F1 + 5},
    {SDL_SCANCODE_F7, VK_F1 + 6}, {SDL_SCANCODE_F8, VK_F1 + 7}, {SDL_SCANCODE_F9, VK_F1 + 8},
    {SDL_SCANCODE_F10, VK_F10}, {SDL_SCANCODE_F11, VK_F1 + 10}, {SDL_SCANCODE_F12, VK_F12},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT}, {SDL_SCANCODE_HOME, VK_HOME}, {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_END, VK_END}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT}, {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PLUS, VK_ADD}, {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1}, {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2}, {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4}, {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5}, {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7}, {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8}, {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_LCTRL, VK_CONTROL}, {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, VK_MENU}, {SDL_SCANCODE_RALT, VK_MENU},
};

bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
    if (messageQueue.count == queueCapacity) return false;
    MSG& slot = messageQueue.ring[(messageQueue.first + messageQueue.count) % queueCapacity];
    slot = MSG{window, message, wParam, lParam, time, {0, 0}};
    ++messageQueue.count;
    return true;
}

// Brings in what the system has for our windows: one pump, then everything it
// queued, as far as our queue has room.
void PumpSdlEvents() {
    SDL_PumpEvents();
    SDL_Event events[eventBatchSize];
    for (;;) {
        int room = queueCapacity - messageQueue.count;
        int wanted = room < eventBatchSize ? room : eventBatchSize;
        if (wanted == 0) return;
        int taken = SDL_PeepEvents(events, wanted, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int index = 0; index < taken; ++index) TranslateSdlEvent(events[index]);
        if (taken < wanted) return;
    }
}

bool TranslateKey(const SDL_KeyboardEvent& key) {
    // SDL names no window for keys that arrive just after the X focus moved to
    // ours and before SDL has noticed; the keyboard is the render window's then.
    PlatformWindow* window = key.windowID == 0 ? AnyLiveWindow() : WindowOfSdlId(key.windowID);
    BYTE virtualKey = VirtualKeyOfScancode(key.keysym.scancode);
    if (window == nullptr || virtualKey == 0) return false;
    bool released = key.type == SDL_KEYUP;
    // SDL's modifier state already holds Alt on its own press and no longer on
    // its release, but the platform counts the Alt key itself as held both times.
    bool altHeld = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    bool controlHeld = (key.keysym.mod & KMOD_CTRL) != 0;
    // Alt with a key, Alt alone and F10 are system keys; Ctrl+Alt (AltGr) is not.
    bool systemKey = !controlHeld && (altHeld || virtualKey == VK_F10);
    // So Alt let go after Alt+L is a plain WM_KEYUP.
    if (!released && virtualKey == VK_MENU && !key.repeat) altReleaseIsSystem = true;
    if (released && altHeld && virtualKey != VK_F10) {
        if (!altReleaseIsSystem) {
            systemKey = false;
            if (virtualKey == VK_MENU) altHeld = false;
        }
        altReleaseIsSystem = false;
    }
    LPARAM lParam = singleKeystroke;
    if (altHeld) lParam |= KF_ALTDOWN_LPARAM_BIT;
    if (released || key.repeat) lParam |= keyWasDownBit;
    if (released) lParam |= keyReleasedBit;
    UINT message = released ? (systemKey ? WM_SYSKEYUP : WM_KEYUP) : (systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN);
    return PostToQueue(window, message, virtualKey, lParam, key.timestamp);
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
    case SDL_WINDOWEVENT_CLOSE:
        return PostToQueue(window, WM_CLOSE, 0, 0, change.timestamp);
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        window->minimised = true;
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, change.timestamp);
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        window->minimised = false;
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, change.timestamp);
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        NoteFocusWindow(window);
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window->minimised), 0, change.timestamp);
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (GetFocus() == window) NoteFocusWindow(nullptr);
        return PostToQueue(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised), 0, change.timestamp);
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The platform reports a size only when it changes.
        if (change.data1 == window->reportedWidth && change.data2 == window->reportedHeight) return false;
        window->reportedWidth = change.data1;
        window->reportedHeight = change.data2;
        return PostToQueue(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(change.data1, change.data2), change.timestamp);
    default:
        return false;
    }
}

}  // namespace

BYTE VirtualKeyOfScancode(SDL_Scancode scancode) {
    for (const KeyCode& entry : keyCodes)
        if (entry.scancode == scancode) return entry.virtualKey;
    return 0;
}

bool TranslateSdlEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: {
        // A quit request from outside (a signal) closes the program's window.
        PlatformWindow* window = AnyLiveWindow();
        return window != nullptr && PostToQueue(window, WM_CLOSE, 0, 0, event.quit.timestamp);
    }
    case SDL_WINDOWEVENT:
        return TranslateWindowEvent(event.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return TranslateKey(event.key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return TranslateButton(event.button);
    case SDL_MOUSEMOTION: {
        PlatformWindow* window = WindowOfSdlId(event.motion.windowID);
        return window != nullptr &&
               PostToQueue(window, WM_MOUSEMOVE, 0, MAKELPARAM(event.motion.x, event.motion.y), event.motion.timestamp);
    }
    default:
        return false;
    }
}

LRESULT SendToWindow(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window->procedure(window, message, wParam, lParam);
}

void ReportClientSize(PlatformWindow* window, int width, int height) {
    if (width == window->reportedWidth && height == window->reportedHeight) return;
    window->reportedWidth = width;
    window->reportedHeight = height;
    SendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void DiscardMessagesOf(HWND window) {
    int kept = 0;
    for (int index = 0; index < messageQueue.count; ++index) {
        const MSG& message = messageQueue.ring[(messageQueue.first + index) % queueCapacity];
        if (message.hwnd == window) continue;
        messageQueue.ring[(messageQueue.first + kept) % queueCapacity] = message;
        ++kept;
    }
    messageQueue.count = kept;
}

BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT removal) {
    if (messageQueue.count == 0 && !messageQueue.quitPosted) PumpSdlEvents();
    if (messageQueue.count > 0) {
        *message = messageQueue.ring[messageQueue.first];
        if (removal & PM_REMOVE) {
            messageQueue.first = (messageQueue.first + 1) % queueCapacity;
            --messageQueue.count;
        }
        return TRUE;
    }
    if (messageQueue.quitPosted) {
        *message = MSG{nullptr, WM_QUIT, (WPARAM)messageQueue.quitCode, 0, (DWORD)SDL_GetTicks64(), {0, 0}};
        if (removal & PM_REMOVE) messageQueue.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    // The program reads no characters, so no WM_CHAR is made; the result says,
    // as on the platform, whether this was a key message.
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* message) {
    PlatformWindow* window = WindowOfHandle(message->hwnd);
    if (window == nullptr) return 0;
    return SendToWindow(window, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Alt+F4 is the platform's keyboard way to close a window.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & KF_ALTDOWN_LPARAM_BIT)) {
        PlatformWindow* target = WindowOfHandle(window);
        if (target != nullptr) SendToWindow(target, WM_CLOSE, 0, 0);
    }
    return 0;
}

void PostQuitMessage(int exitCode) {
    messageQueue.quitPosted = true;
    messageQueue.quitCode = exitCode;
}
