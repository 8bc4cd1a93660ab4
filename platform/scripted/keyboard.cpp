// platform/scripted/keyboard.cpp -- the scripted keyboard: a test's key presses as key messages
#include "platform/rules/key_messages.h"
#include "platform/scripted/scripted_state.h"

namespace {

struct Keyboard {
    bool held[256];
    KeyMessageState keyMessageState;
    int lastPressed;  // -1: none
};

Keyboard keyboard = {{}, {}, -1};

}  // namespace

void ScriptedKey(BYTE virtualKey, bool down) {
    bool wasDown = keyboard.held[virtualKey];
    keyboard.held[virtualKey] = down;
    KeyMessage key = MakeKeyMessage(keyboard.keyMessageState, virtualKey, !down, wasDown, keyboard.held[VK_MENU],
                                    keyboard.held[VK_CONTROL]);
    keyboard.lastPressed = down ? virtualKey : (keyboard.lastPressed == virtualKey ? -1 : keyboard.lastPressed);
    // The keyboard belongs to the window with the focus; with none it goes elsewhere.
    HWND focus = GetFocus();
    if (focus) ScriptedPostTo(focus, key.message, virtualKey, key.lParam);
}

void ScriptedRepeatHeldKey(void) {
    if (keyboard.lastPressed >= 0 && keyboard.held[keyboard.lastPressed]) ScriptedKey(BYTE(keyboard.lastPressed), true);
}

void ScriptedResetKeyboard(void) { keyboard = Keyboard{{}, {}, -1}; }
