// platform/web/keyboard.cpp -- the page's keys as key messages: the key table and the keyboard's state
#include "platform/rules/key_messages.h"
#include "platform/rules/message_queue.h"
#include "platform/web/web_state.h"

#include <cstring>

namespace {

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
    {"F1", VK_F1}, {"F2", VK_F2}, {"F3", VK_F3}, {"F4", VK_F4}, {"F5", VK_F5}, {"F6", VK_F6},
    {"F7", VK_F7}, {"F8", VK_F8}, {"F9", VK_F9}, {"F10", VK_F10}, {"F11", VK_F11},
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

}  // namespace

BYTE VirtualKeyOfKey(const char* keyName, int layoutLetter) {
    if (IsLetterKey(keyName) && layoutLetter >= 'A' && layoutLetter <= 'Z') return (BYTE)layoutLetter;
    for (const NamedKey& key : keyCodes)
        if (std::strcmp(key.keyName, keyName) == 0) return key.virtualKey;
    return 0;
}

bool TranslatePageKey(const char* keyName, int layoutLetter, bool released, bool altDown) {
    // The keys go to the window the canvas shows, as the page's other input does.
    PlatformWindow* window = ShownWindow();
    BYTE virtualKey = VirtualKeyOfKey(keyName, layoutLetter);
    if (window == nullptr || virtualKey == 0) return false;
    bool wasDown = pageKeyboard.down[virtualKey];
    pageKeyboard.down[virtualKey] = !released;
    // Keys with Control held stay the browser's, so Control is never held here.
    KeyMessage key = MakeKeyMessage(pageKeyboard.rules, virtualKey, released, wasDown, altDown, false);
    return PostToQueue(window, key.message, virtualKey, key.lParam, timeGetTime());
}
