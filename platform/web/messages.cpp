// platform/web/messages.cpp -- the page's input events as window messages, and the key table
#include "platform/rules/key_messages.h"
#include "platform/rules/message_queue.h"
#include "platform/web/web_state.h"

#include <emscripten.h>

#include <cstring>

namespace {

// Kinds of the page's events, as page/layer.js numbers them.
constexpr int eventKeyDown = 1;
constexpr int eventKeyUp = 2;
constexpr int eventButtonDown = 3;
constexpr int eventButtonUp = 4;
constexpr int eventHidden = 5;
constexpr int eventShown = 6;
constexpr int eventContextLost = 7;

// The mouse buttons as the page numbers them.
constexpr int leftButton = 0;
constexpr int middleButton = 1;
constexpr int rightButton = 2;

// A key's physical name (KeyboardEvent.code) is at most this long.
constexpr int keyNameCapacity = 32;

// One event of the page.
struct PageEvent {
    int kind;
    int button;
    int letter;  // the layout's letter on the key, upper case, or 0
    int altDown;
    char keyName[keyNameCapacity];
};

struct PageKeyboard {
    KeyMessageState rules;
    // Whether each virtual key was last told down, for the previous-state bit.
    bool down[256];
};

PageKeyboard pageKeyboard;

// Virtual-key codes by the physical key's name. Letters come from the layout
// (below) when it puts a Latin letter on the key, so a German Z is 'Z'; the
// digit row is '0' to '9' on every layout, as on Windows.
struct NamedKey {
    const char* keyName;
    BYTE virtualKey;
};

// clang-format off
const NamedKey keyCodes[] = {
    {"KeyA", 'A'}, {"KeyB", 'B'}, {"KeyC", 'C'}, {"KeyD", 'D'}, {"KeyE", 'E'}, {"KeyF", 'F'}, {"KeyG", 'G'},
    {"KeyH", 'H'}, {"KeyI", 'I'}, {"KeyJ", 'J'}, {"KeyK", 'K'}, {"KeyL", 'L'}, {"KeyM", 'M'}, {"KeyN", 'N'},
    {"KeyO", 'O'}, {"KeyP", 'P'}, {"KeyQ", 'Q'}, {"KeyR", 'R'}, {"KeyS", 'S'}, {"KeyT", 'T'}, {"KeyU", 'U'},
    {"KeyV", 'V'}, {"KeyW", 'W'}, {"KeyX", 'X'}, {"KeyY", 'Y'}, {"KeyZ", 'Z'},
    {"Digit0", '0'}, {"Digit1", '1'}, {"Digit2", '2'}, {"Digit3", '3'}, {"Digit4", '4'},
    {"Digit5", '5'}, {"Digit6", '6'}, {"Digit7", '7'}, {"Digit8", '8'}, {"Digit9", '9'},
    {"Numpad0", VK_NUMPAD0}, {"Numpad1", VK_NUMPAD0 + 1}, {"Numpad2", VK_NUMPAD0 + 2}, {"Numpad3", VK_NUMPAD0 + 3},
    {"Numpad4", VK_NUMPAD0 + 4}, {"Numpad5", VK_NUMPAD0 + 5}, {"Numpad6", VK_NUMPAD0 + 6},
    {"Numpad7", VK_NUMPAD0 + 7}, {"Numpad8", VK_NUMPAD0 + 8}, {"Numpad9", VK_NUMPAD0 + 9},
    {"NumpadMultiply", VK_MULTIPLY}, {"NumpadAdd", VK_ADD}, {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE}, {"NumpadEnter", VK_RETURN},
    {"F1", VK_F1}, {"F2", VK_F1 + 1}, {"F3", VK_F1 + 2}, {"F4", VK_F4}, {"F5", VK_F1 + 4}, {"F6", VK_F1 + 5},
    {"F7", VK_F1 + 6}, {"F8", VK_F1 + 7}, {"F9", VK_F1 + 8}, {"F10", VK_F10}, {"F11", VK_F1 + 10},
    {"F12", VK_F12},
    {"Escape", VK_ESCAPE}, {"Tab", VK_TAB}, {"Enter", VK_RETURN}, {"Space", VK_SPACE}, {"Backspace", VK_BACK},
    {"ShiftLeft", VK_SHIFT}, {"ShiftRight", VK_SHIFT}, {"ControlLeft", VK_CONTROL}, {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU}, {"AltRight", VK_MENU}, {"CapsLock", VK_CAPITAL}, {"Pause", VK_PAUSE},
    {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"End", VK_END}, {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT}, {"ArrowUp", VK_UP}, {"ArrowRight", VK_RIGHT}, {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT}, {"Delete", VK_DELETE},
    {"Semicolon", VK_OEM_1}, {"Equal", VK_OEM_PLUS}, {"Comma", VK_OEM_COMMA}, {"Minus", VK_OEM_MINUS},
    {"Period", VK_OEM_PERIOD}, {"Slash", VK_OEM_2}, {"Backquote", VK_OEM_3}, {"BracketLeft", VK_OEM_4},
    {"Backslash", VK_OEM_5}, {"BracketRight", VK_OEM_6}, {"Quote", VK_OEM_7},
};
// clang-format on

bool IsLetterKey(const char* keyName) { return std::strncmp(keyName, "Key", 3) == 0; }

// The window that takes input: the one the canvas shows.
PlatformWindow* InputWindow() { return ShownWindow(); }

bool TranslateKey(const PageEvent& event) {
    PlatformWindow* window = InputWindow();
    BYTE virtualKey = VirtualKeyOfKey(event.keyName, event.letter);
    if (window == nullptr || virtualKey == 0) return false;
    bool released = event.kind == eventKeyUp;
    bool wasDown = pageKeyboard.down[virtualKey];
    pageKeyboard.down[virtualKey] = !released;
    // Keys with Control held stay the browser's, so Control is never held here.
    KeyMessage key = MakeKeyMessage(pageKeyboard.rules, virtualKey, released, wasDown, event.altDown != 0, false);
    return PostToQueue(window, key.message, virtualKey, key.lParam, timeGetTime());
}

bool TranslateButton(const PageEvent& event) {
    PlatformWindow* window = InputWindow();
    if (window == nullptr) return false;
    bool pressed = event.kind == eventButtonDown;
    UINT message;
    switch (event.button) {
    case leftButton: message = pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case rightButton: message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case middleButton: message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return false;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    return PostToQueue(window, message, 0, MAKELPARAM(cursor.x, cursor.y), timeGetTime());
}

// A hidden page is a minimised window; shown again, it is restored.
bool TranslateVisibility(const PageEvent& event) {
    PlatformWindow* window = InputWindow();
    if (window == nullptr) return false;
    window->minimised = event.kind == eventHidden;
    WPARAM state = window->minimised ? MAKEWPARAM(WA_INACTIVE, 1) : MAKEWPARAM(WA_ACTIVE, 0);
    return PostToQueue(window, WM_ACTIVATE, state, 0, timeGetTime());
}

// Without its WebGL context the page can draw nothing more: the user is told,
// and the window is closed as by its close button, which ends the program.
bool TranslateContextLoss() {
    NoteWebGlContextLost();
    MessageBoxA(nullptr, "The browser has taken the WebGL context away; Velkarin cannot draw any more and ends.",
                "ERROR", MB_OK | MB_ICONWARNING);
    PlatformWindow* window = InputWindow();
    return window != nullptr && PostToQueue(window, WM_CLOSE, 0, 0, timeGetTime());
}

bool TranslatePageEvent(const PageEvent& event) {
    switch (event.kind) {
    case eventKeyDown:
    case eventKeyUp: return TranslateKey(event);
    case eventButtonDown:
    case eventButtonUp: return TranslateButton(event);
    case eventHidden:
    case eventShown: return TranslateVisibility(event);
    case eventContextLost: return TranslateContextLoss();
    default: return false;
    }
}

}  // namespace

// The oldest event the page holds for the program; false when there is none.
EM_JS(int, WebTakeEvent, (int* fields, char* keyName, int keyNameSize), {
    var event = VelkarinLayer.takeEvent();
    if (!event) return 0;
    HEAP32[fields >> 2] = event.kind;
    HEAP32[(fields >> 2) + 1] = event.button;
    HEAP32[(fields >> 2) + 2] = event.letter;
    HEAP32[(fields >> 2) + 3] = event.altDown;
    stringToUTF8(event.code, keyName, keyNameSize);
    return 1;
});

EM_JS(int, WebPageHidden, (), { return document.hidden ? 1 : 0; });

// Waits until the page is shown again.
EM_JS(void, WebWaitUntilVisible, (),
      { Asyncify.handleSleep(function(wakeUp) { VelkarinLayer.waitUntilVisible(wakeUp); }); });

BYTE VirtualKeyOfKey(const char* keyName, int layoutLetter) {
    if (IsLetterKey(keyName) && layoutLetter >= 'A' && layoutLetter <= 'Z') return (BYTE)layoutLetter;
    for (const NamedKey& key : keyCodes)
        if (std::strcmp(key.keyName, keyName) == 0) return key.virtualKey;
    return 0;
}

void FillEmptyQueue() {
    bool posted = false;
    for (;;) {
        while (QueueRoom() > 0) {
            PageEvent event = {};
            int fields[4] = {};
            if (!WebTakeEvent(fields, event.keyName, keyNameCapacity)) break;
            event.kind = fields[0];
            event.button = fields[1];
            event.letter = fields[2];
            event.altDown = fields[3];
            if (TranslatePageEvent(event)) posted = true;
        }
        // A hidden page draws nothing: once the program has been told, the
        // loop waits here, so that the tab costs nothing until it is shown.
        if (posted || !WebPageHidden()) return;
        WebWaitUntilVisible();
    }
}

DWORD QuitMessageTime() { return timeGetTime(); }

LRESULT SendToWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* window = WindowOfHandle(handle);
    if (window == nullptr) return 0;
    return window->procedure(handle, message, wParam, lParam);
}
