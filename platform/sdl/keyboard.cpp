// platform/sdl/keyboard.cpp -- key events as key messages: the key table, the display server's own key events, key-ups
#include "platform/rules/key_messages.h"
#include "platform/rules/message_queue.h"
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

// X key codes run from 8 to 255.
constexpr int xKeyCodeCount = 256;

// On X11 the key messages follow the server's own key events, which SDL hands
// on as window-manager events just before the key events it makes of them.
// SDL forgets every held key when a window loses the keyboard focus or is
// destroyed: it sends releases of its own then, and drops the real release
// that comes later. So presses are SDL's key-downs that follow a real press,
// and releases are the real ones, whatever SDL thinks is held.
struct XKeyboard {
    bool inUse;
    // The last events were a window's focus gain and SDL's key-downs that
    // follow it for modifiers held elsewhere.
    bool afterFocusGain;
    // The press just seen, waiting for SDL's key-down of it; 0 when the last
    // event was anything else.
    unsigned int pressKeyCode;
    unsigned long pressWindow;
    // What each key code was last pressed as, and whether the program was told
    // it is down and not yet told it is up.
    SDL_Scancode scancodeOfKeyCode[xKeyCodeCount];
    // The virtual key it was pressed as, which its release gives whatever the layout is by then.
    BYTE virtualKeyOfKeyCode[xKeyCodeCount];
    bool toldDown[xKeyCodeCount];
};

XKeyboard xKeyboard;

// On Wayland SDL forgets held keys at the same two moments. The compositor's
// own key events come to a keyboard of ours on SDL's connection and event
// queue, so they are read among SDL's, each right beside the key event SDL
// makes of it (before or after it, as the compositor orders the two
// keyboards), and go into SDL's queue as events of ours. Their key codes are
// the kernel's, which X servers give plus 8: the X keyboard's table of what
// each code was pressed as serves them too.
struct WaylandKeyboard {
    Uint32 eventType;  // 0 until registered
    wl_seat* seat;
    wl_keyboard* keyboard;
    // A press of the compositor's waiting for SDL's key-down beside it (0 for
    // none), and SDL's key-down waiting for the press beside it (unknown for none).
    unsigned int pressKeyCode;
    SDL_Scancode unpairedScancode;
    BYTE unpairedVirtualKey;
};

WaylandKeyboard waylandKeyboard;

constexpr unsigned int kernelToXKeyCode = 8;
constexpr Sint32 waylandKeyReleased = 0;
constexpr Sint32 waylandKeyPressed = 1;
// The oldest seat version that has what the keyboard needs.
constexpr uint32_t seatVersion = 1;

KeyMessageState keyMessageState;

// Virtual-key codes by SDL scancode and, for the keys a layout may move, by
// the symbol the layout puts on the key. Scancodes name the physical key, so
// the digit row, the keypad and the two Shifts are told apart whatever the
// X keymap or NumLock say.
struct KeyEntry {
    SDL_Scancode scancode;
    SDL_Keycode symbol;  // SDLK_UNKNOWN for keys known by their place alone
    BYTE virtualKey;
};

const KeyEntry keyCodes[] = {
    {SDL_SCANCODE_A, SDLK_a, 'A'},
    {SDL_SCANCODE_B, SDLK_b, 'B'},
    {SDL_SCANCODE_C, SDLK_c, 'C'},
    {SDL_SCANCODE_D, SDLK_d, 'D'},
    {SDL_SCANCODE_E, SDLK_e, 'E'},
    {SDL_SCANCODE_F, SDLK_f, 'F'},
    {SDL_SCANCODE_G, SDLK_g, 'G'},
    {SDL_SCANCODE_H, SDLK_h, 'H'},
    {SDL_SCANCODE_I, SDLK_i, 'I'},
    {SDL_SCANCODE_J, SDLK_j, 'J'},
    {SDL_SCANCODE_K, SDLK_k, 'K'},
    {SDL_SCANCODE_L, SDLK_l, 'L'},
    {SDL_SCANCODE_M, SDLK_m, 'M'},
    {SDL_SCANCODE_N, SDLK_n, 'N'},
    {SDL_SCANCODE_O, SDLK_o, 'O'},
    {SDL_SCANCODE_P, SDLK_p, 'P'},
    {SDL_SCANCODE_Q, SDLK_q, 'Q'},
    {SDL_SCANCODE_R, SDLK_r, 'R'},
    {SDL_SCANCODE_S, SDLK_s, 'S'},
    {SDL_SCANCODE_T, SDLK_t, 'T'},
    {SDL_SCANCODE_U, SDLK_u, 'U'},
    {SDL_SCANCODE_V, SDLK_v, 'V'},
    {SDL_SCANCODE_W, SDLK_w, 'W'},
    {SDL_SCANCODE_X, SDLK_x, 'X'},
    {SDL_SCANCODE_Y, SDLK_y, 'Y'},
    {SDL_SCANCODE_Z, SDLK_z, 'Z'},
    {SDL_SCANCODE_1, SDLK_1, '1'},
    {SDL_SCANCODE_2, SDLK_2, '2'},
    {SDL_SCANCODE_3, SDLK_3, '3'},
    {SDL_SCANCODE_4, SDLK_4, '4'},
    {SDL_SCANCODE_5, SDLK_5, '5'},
    {SDL_SCANCODE_6, SDLK_6, '6'},
    {SDL_SCANCODE_7, SDLK_7, '7'},
    {SDL_SCANCODE_8, SDLK_8, '8'},
    {SDL_SCANCODE_9, SDLK_9, '9'},
    {SDL_SCANCODE_0, SDLK_0, '0'},
    {SDL_SCANCODE_MINUS, SDLK_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, SDLK_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, SDLK_UNKNOWN, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, SDLK_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, SDLK_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, SDLK_SLASH, VK_OEM_2},
    {SDL_SCANCODE_RETURN, SDLK_UNKNOWN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, SDLK_UNKNOWN, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, SDLK_UNKNOWN, VK_BACK},
    {SDL_SCANCODE_TAB, SDLK_UNKNOWN, VK_TAB},
    {SDL_SCANCODE_SPACE, SDLK_UNKNOWN, VK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, SDLK_UNKNOWN, VK_CAPITAL},
    {SDL_SCANCODE_F1, SDLK_UNKNOWN, VK_F1},
    {SDL_SCANCODE_F2, SDLK_UNKNOWN, VK_F2},
    {SDL_SCANCODE_F3, SDLK_UNKNOWN, VK_F3},
    {SDL_SCANCODE_F4, SDLK_UNKNOWN, VK_F4},
    {SDL_SCANCODE_F5, SDLK_UNKNOWN, VK_F5},
    {SDL_SCANCODE_F6, SDLK_UNKNOWN, VK_F6},
    {SDL_SCANCODE_F7, SDLK_UNKNOWN, VK_F7},
    {SDL_SCANCODE_F8, SDLK_UNKNOWN, VK_F8},
    {SDL_SCANCODE_F9, SDLK_UNKNOWN, VK_F9},
    {SDL_SCANCODE_F10, SDLK_UNKNOWN, VK_F10},
    {SDL_SCANCODE_F11, SDLK_UNKNOWN, VK_F11},
    {SDL_SCANCODE_F12, SDLK_UNKNOWN, VK_F12},
    {SDL_SCANCODE_PAUSE, SDLK_UNKNOWN, VK_PAUSE},
    {SDL_SCANCODE_INSERT, SDLK_UNKNOWN, VK_INSERT},
    {SDL_SCANCODE_HOME, SDLK_UNKNOWN, VK_HOME},
    {SDL_SCANCODE_PAGEUP, SDLK_UNKNOWN, VK_PRIOR},
    {SDL_SCANCODE_DELETE, SDLK_UNKNOWN, VK_DELETE},
    {SDL_SCANCODE_END, SDLK_UNKNOWN, VK_END},
    {SDL_SCANCODE_PAGEDOWN, SDLK_UNKNOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, SDLK_UNKNOWN, VK_RIGHT},
    {SDL_SCANCODE_LEFT, SDLK_UNKNOWN, VK_LEFT},
    {SDL_SCANCODE_DOWN, SDLK_UNKNOWN, VK_DOWN},
    {SDL_SCANCODE_UP, SDLK_UNKNOWN, VK_UP},
    {SDL_SCANCODE_KP_DIVIDE, SDLK_UNKNOWN, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, SDLK_UNKNOWN, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, SDLK_UNKNOWN, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, SDLK_UNKNOWN, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, SDLK_UNKNOWN, VK_RETURN},
    {SDL_SCANCODE_KP_1, SDLK_UNKNOWN, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, SDLK_UNKNOWN, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, SDLK_UNKNOWN, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, SDLK_UNKNOWN, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, SDLK_UNKNOWN, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, SDLK_UNKNOWN, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_7, SDLK_UNKNOWN, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, SDLK_UNKNOWN, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, SDLK_UNKNOWN, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_0, SDLK_UNKNOWN, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, SDLK_UNKNOWN, VK_DECIMAL},
    {SDL_SCANCODE_LCTRL, SDLK_UNKNOWN, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, SDLK_UNKNOWN, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, SDLK_UNKNOWN, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, SDLK_UNKNOWN, VK_SHIFT},
    {SDL_SCANCODE_LALT, SDLK_UNKNOWN, VK_MENU},
    {SDL_SCANCODE_RALT, SDLK_UNKNOWN, VK_MENU},
};

// The key message for one press or release of virtualKey, with the Alt and
// Ctrl state the key met.
bool PostKey(PlatformWindow* window, BYTE virtualKey, bool released, bool repeat, bool altDown, bool controlDown,
             Uint32 time) {
    // A release always follows a press; a press with the key down is a repeat.
    KeyMessage key = MakeKeyMessage(keyMessageState, virtualKey, released, released || repeat, altDown, controlDown);
    return PostToQueue(window, key.message, virtualKey, key.lParam, time);
}

// The window a key event is for: the one SDL names, else the one X delivered
// it to. SDL names none for keys that arrive just after the X focus moved to
// ours and before SDL has noticed; the keyboard is the render window's then.
PlatformWindow* KeyWindow(Uint32 sdlWindowId, unsigned long xWindow) {
    PlatformWindow* window = sdlWindowId != 0 ? WindowOfSdlId(sdlWindowId) : nullptr;
    if (window == nullptr) window = WindowOfXWindow(xWindow);
    if (window == nullptr && sdlWindowId == 0) window = AnyLiveWindow();
    return window;
}

// Whether the program was told that the key with this scancode is down.
bool ToldDown(SDL_Scancode scancode) {
    for (int keyCode = 0; keyCode < xKeyCodeCount; ++keyCode)
        if (xKeyboard.toldDown[keyCode] && xKeyboard.scancodeOfKeyCode[keyCode] == scancode) return true;
    return false;
}

// SDL's key-down; pressKeyCode is the real press it follows (0 for none).
bool TranslateKeyDown(const SDL_KeyboardEvent& key, unsigned int pressKeyCode, unsigned long pressWindow,
                      bool afterFocusGain) {
    BYTE virtualKey = VirtualKeyOf(key.keysym.scancode, key.keysym.sym);
    bool repeat = key.repeat != 0;
    if (xKeyboard.inUse && pressKeyCode == 0 && afterFocusGain) {
        // SDL's own key-downs for the modifiers held when a window gains the
        // focus; the platform sends none then.
        xKeyboard.afterFocusGain = true;
        return false;
    }
    // A key-down that follows no press of the server's and no focus gain was
    // put into SDL's queue by another part of the process, and is taken as it is.
    if (xKeyboard.inUse && pressKeyCode != 0 && pressKeyCode < xKeyCodeCount) {
        xKeyboard.scancodeOfKeyCode[pressKeyCode] = key.keysym.scancode;
        xKeyboard.virtualKeyOfKeyCode[pressKeyCode] = virtualKey;
        // SDL takes a key still held after it forgot it for a new press.
        repeat = repeat || xKeyboard.toldDown[pressKeyCode];
        if (virtualKey != 0) xKeyboard.toldDown[pressKeyCode] = true;
    }
    PlatformWindow* window = KeyWindow(key.windowID, pressWindow);
    if (window == nullptr || virtualKey == 0) return false;
    return PostKey(window, virtualKey, false, repeat, (key.keysym.mod & KMOD_ALT) != 0,
                   (key.keysym.mod & KMOD_CTRL) != 0, key.timestamp);
}

// SDL's key-up: used only where the server's own releases are not seen.
bool TranslateKeyUp(const SDL_KeyboardEvent& key) {
    if (xKeyboard.inUse) return false;
    BYTE virtualKey = VirtualKeyOf(key.keysym.scancode, key.keysym.sym);
    PlatformWindow* window = KeyWindow(key.windowID, 0);
    if (window == nullptr || virtualKey == 0) return false;
    return PostKey(window, virtualKey, true, false, (key.keysym.mod & KMOD_ALT) != 0, (key.keysym.mod & KMOD_CTRL) != 0,
                   key.timestamp);
}

// One of the server's own events. A press is remembered for the key-down SDL
// makes of it next; a release becomes the key-up, for a key code whose key
// SDL has named at an earlier press.
bool TranslateXEvent(const SDL_SysWMmsg& system, Uint32 time) {
    if (system.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = system.msg.x11.event;
    if (event.type == KeyPress) {
        xKeyboard.pressKeyCode = event.xkey.keycode;
        xKeyboard.pressWindow = event.xkey.window;
        return false;
    }
    if (event.type != KeyRelease || event.xkey.keycode >= xKeyCodeCount) return false;
    unsigned int keyCode = event.xkey.keycode;
    xKeyboard.toldDown[keyCode] = false;
    BYTE virtualKey = xKeyboard.virtualKeyOfKeyCode[keyCode];
    PlatformWindow* window = KeyWindow(0, event.xkey.window);
    if (window == nullptr || virtualKey == 0) return false;
    // The event's state is that of the modifiers before this release.
    return PostKey(window, virtualKey, true, false, (event.xkey.state & Mod1Mask) != 0,
                   (event.xkey.state & ControlMask) != 0, time);
}

// The window with the keyboard: the one SDL names, else the only one there is.
PlatformWindow* WaylandKeyWindow() {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return KeyWindow(focus != nullptr ? SDL_GetWindowID(focus) : 0, 0);
}

// Pairs a press of the compositor's with SDL's key-down of it: the code was pressed as that key.
void NotePressedAs(unsigned int keyCode, SDL_Scancode scancode, BYTE virtualKey) {
    xKeyboard.scancodeOfKeyCode[keyCode] = scancode;
    xKeyboard.virtualKeyOfKeyCode[keyCode] = virtualKey;
    xKeyboard.toldDown[keyCode] = virtualKey != 0;
}

// SDL's key-down on Wayland: a press beside a press of the compositor's, or SDL's own repeat.
bool TranslateWaylandKeyDown(const SDL_KeyboardEvent& key) {
    unsigned int pressKeyCode = waylandKeyboard.pressKeyCode;
    waylandKeyboard.pressKeyCode = 0;
    waylandKeyboard.unpairedScancode = SDL_SCANCODE_UNKNOWN;
    bool repeat = key.repeat != 0;
    if (pressKeyCode != 0) {
        // SDL takes a key still held after it forgot it for a new press.
        repeat = repeat || xKeyboard.toldDown[pressKeyCode];
        NotePressedAs(pressKeyCode, key.keysym.scancode, VirtualKeyOf(key.keysym.scancode, key.keysym.sym));
    } else if (repeat) {
        // SDL repeats a held key itself, and its timer can fire after the release.
        if (!ToldDown(key.keysym.scancode)) return false;
    } else {
        waylandKeyboard.unpairedScancode = key.keysym.scancode;
        waylandKeyboard.unpairedVirtualKey = VirtualKeyOf(key.keysym.scancode, key.keysym.sym);
    }
    BYTE virtualKey = VirtualKeyOf(key.keysym.scancode, key.keysym.sym);
    PlatformWindow* window = KeyWindow(key.windowID, 0);
    if (window == nullptr || virtualKey == 0) return false;
    return PostKey(window, virtualKey, false, repeat, (key.keysym.mod & KMOD_ALT) != 0,
                   (key.keysym.mod & KMOD_CTRL) != 0, key.timestamp);
}

// One of the compositor's own key events: a press is paired with SDL's
// key-down beside it, a release becomes the key-up.
bool TranslateWaylandKey(const SDL_UserEvent& event) {
    unsigned int keyCode = unsigned(uintptr_t(event.data1)) + kernelToXKeyCode;
    SDL_Scancode unpaired = waylandKeyboard.unpairedScancode;
    waylandKeyboard.pressKeyCode = 0;
    waylandKeyboard.unpairedScancode = SDL_SCANCODE_UNKNOWN;
    if (keyCode >= xKeyCodeCount) return false;
    if (event.code == waylandKeyPressed) {
        if (unpaired != SDL_SCANCODE_UNKNOWN)
            NotePressedAs(keyCode, unpaired, waylandKeyboard.unpairedVirtualKey);
        else
            waylandKeyboard.pressKeyCode = keyCode;
        return false;
    }
    xKeyboard.toldDown[keyCode] = false;
    BYTE virtualKey = xKeyboard.virtualKeyOfKeyCode[keyCode];
    PlatformWindow* window = WaylandKeyWindow();
    if (window == nullptr || virtualKey == 0) return false;
    // The modifiers held when the key went up, as SDL knew them then.
    SDL_Keymod modifiers = SDL_Keymod(uintptr_t(event.data2));
    return PostKey(window, virtualKey, true, false, (modifiers & KMOD_ALT) != 0, (modifiers & KMOD_CTRL) != 0,
                   event.timestamp);
}

void PushWaylandKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    SDL_Event event = {};
    event.type = waylandKeyboard.eventType;
    event.user.timestamp = SDL_GetTicks();
    event.user.code = state == WL_KEYBOARD_KEY_STATE_PRESSED ? waylandKeyPressed : waylandKeyReleased;
    event.user.data1 = reinterpret_cast<void*>(uintptr_t(key));
    // SDL has read the events before this one: its modifier state is this key's.
    event.user.data2 = reinterpret_cast<void*>(uintptr_t(SDL_GetModState()));
    SDL_PushEvent(&event);
}

void IgnoreKeymap(void*, wl_keyboard*, uint32_t, int32_t keymap, uint32_t) { close(keymap); }
void IgnoreEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void IgnoreLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void IgnoreModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void IgnoreRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener = {IgnoreKeymap,   IgnoreEnter,     IgnoreLeave,
                                               PushWaylandKey, IgnoreModifiers, IgnoreRepeatInfo};

// The seat's keyboards come and go (one plugged in, a virtual one of an input
// tool): ours follows the seat's keyboard capability. A keyboard taken once
// the seat is on SDL's queue is made on that queue.
void TakeKeyboardOfSeat(void*, wl_seat* seat, uint32_t capabilities) {
    bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (!hasKeyboard && waylandKeyboard.keyboard != nullptr) {
        // The compositor sends a gone keyboard nothing more (wlroots makes it
        // inert); the next keyboard comes as a new one.
        wl_keyboard_destroy(waylandKeyboard.keyboard);
        waylandKeyboard.keyboard = nullptr;
        waylandKeyboard.pressKeyCode = 0;
        waylandKeyboard.unpairedScancode = SDL_SCANCODE_UNKNOWN;
        return;
    }
    if (!hasKeyboard || waylandKeyboard.keyboard != nullptr) return;
    waylandKeyboard.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(waylandKeyboard.keyboard, &keyboardListener, nullptr);
    xKeyboard.inUse = true;
}

void IgnoreSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {TakeKeyboardOfSeat, IgnoreSeatName};

void BindFirstSeat(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (waylandKeyboard.seat != nullptr || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    waylandKeyboard.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, seatVersion));
    wl_seat_add_listener(waylandKeyboard.seat, &seatListener, nullptr);
}

void IgnoreGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {BindFirstSeat, IgnoreGlobalRemoved};

}  // namespace

void TakeKeysFromWayland(wl_display* display) {
    if (waylandKeyboard.eventType != 0) return;
    waylandKeyboard.eventType = SDL_RegisterEvents(1);
    if (waylandKeyboard.eventType == Uint32(-1)) return;
    // The seat and its keyboard are found on a queue of our own, so that
    // nothing of SDL's is dispatched meanwhile; both then move to SDL's queue,
    // where the seat's later events (a keyboard added or taken away) are read
    // and dispatched among SDL's. No proxy may stay on the queue destroyed here.
    wl_event_queue* setup = wl_display_create_queue(display);
    wl_display* onSetup = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(onSetup), setup);
    wl_registry* registry = wl_display_get_registry(onSetup);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip_queue(display, setup);
    if (waylandKeyboard.seat != nullptr) wl_display_roundtrip_queue(display, setup);
    if (waylandKeyboard.seat != nullptr) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(waylandKeyboard.seat), nullptr);
    if (waylandKeyboard.keyboard != nullptr)
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(waylandKeyboard.keyboard), nullptr);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(onSetup);
    wl_event_queue_destroy(setup);
}

BYTE VirtualKeyOf(SDL_Scancode scancode, SDL_Keycode symbol) {
    // A letter key gives the code of the letter the layout puts on it, or of
    // the punctuation it puts there instead (Dvorak's ' on the Q key), as the
    // platform's virtual keys do; every other key, the digit row with its
    // symbols (AZERTY's & on the 1 key) included, and a letter key whose
    // symbol has no code of its own (a Cyrillic letter) go by their place.
    bool letterPlace = scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
    bool letterSymbol = symbol >= SDLK_a && symbol <= SDLK_z;
    if ((letterPlace || letterSymbol) && symbol != SDLK_UNKNOWN)
        for (const KeyEntry& entry : keyCodes)
            if (entry.symbol == symbol) return entry.virtualKey;
    for (const KeyEntry& entry : keyCodes)
        if (entry.scancode == scancode) return entry.virtualKey;
    return 0;
}

void TakeKeysFromX() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    xKeyboard.inUse = true;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool TranslateKeyboardEvent(const SDL_Event& event) {
    // A press of the server's pairs only with the event that comes right after it.
    unsigned int pressKeyCode = xKeyboard.pressKeyCode;
    unsigned long pressWindow = xKeyboard.pressWindow;
    bool afterFocusGain = xKeyboard.afterFocusGain;
    xKeyboard.pressKeyCode = 0;
    xKeyboard.pressWindow = 0;
    xKeyboard.afterFocusGain = false;
    if (waylandKeyboard.keyboard != nullptr) {
        // Releases are the compositor's; SDL's key-ups, its own or not, are left out.
        if (event.type == waylandKeyboard.eventType) return TranslateWaylandKey(event.user);
        if (event.type == SDL_KEYDOWN) return TranslateWaylandKeyDown(event.key);
        if (event.type == SDL_KEYUP) {
            waylandKeyboard.pressKeyCode = 0;
            waylandKeyboard.unpairedScancode = SDL_SCANCODE_UNKNOWN;
        }
        return false;
    }
    switch (event.type) {
    case SDL_SYSWMEVENT: return event.syswm.msg != nullptr && TranslateXEvent(*event.syswm.msg, event.syswm.timestamp);
    case SDL_KEYDOWN: return TranslateKeyDown(event.key, pressKeyCode, pressWindow, afterFocusGain);
    case SDL_KEYUP: return TranslateKeyUp(event.key);
    default: return false;
    }
}

void NoteKeyboardFocusGained() { xKeyboard.afterFocusGain = true; }
