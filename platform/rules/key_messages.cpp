// platform/rules/key_messages.cpp -- the system-key rule and the lParam of a key message
#include "platform/rules/key_messages.h"

KeyMessage MakeKeyMessage(KeyMessageState& state, BYTE virtualKey, bool released, bool wasDown, bool altDown,
                          bool controlDown) {
    // The platform counts the Alt key itself as held on its press and on its release.
    bool altHeld = altDown || virtualKey == VK_MENU;
    // Alt with a key, Alt alone and F10 are system keys; Ctrl+Alt (AltGr) is not.
    bool systemKey = !controlDown && (altHeld || virtualKey == VK_F10);
    if (!released && virtualKey == VK_MENU && !wasDown) state.altReleaseIsSystem = true;
    // So Alt let go after Alt+L is a plain WM_KEYUP.
    if (released && altHeld && virtualKey != VK_F10) {
        if (!state.altReleaseIsSystem) {
            systemKey = false;
            if (virtualKey == VK_MENU) altHeld = false;
        }
        state.altReleaseIsSystem = false;
    }
    LPARAM lParam = 1;
    if (altHeld) lParam |= keyAltHeldBit;
    if (wasDown) lParam |= keyWasDownBit;
    if (released) lParam |= keyReleasedBit;
    UINT message = released ? (systemKey ? WM_SYSKEYUP : WM_KEYUP) : (systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN);
    return KeyMessage{message, lParam};
}
