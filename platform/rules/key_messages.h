// platform/rules/key_messages.h -- what a key message is and carries, as Win32 makes it, for every layer of ours
#pragma once

#include "platform/win32.h"

// The fields of a key message's lParam.
constexpr LPARAM keyRepeatCountMask = 0xFFFF;  // presses this message stands for
constexpr int keyScanCodeShift = 16;           // the keyboard's scan code, 8 bits from here
constexpr LPARAM keyScanCodeMask = LPARAM(0xFF) << keyScanCodeShift;
constexpr LPARAM keyExtendedBit = LPARAM(1) << 24;  // a key of the enhanced keyboard's extra block
constexpr LPARAM keyAltHeldBit = LPARAM(1) << 29;   // the context code: Alt was held
constexpr LPARAM keyWasDownBit = LPARAM(1) << 30;   // the previous state: down before this message
constexpr LPARAM keyReleasedBit = LPARAM(1) << 31;  // the transition: this is a release

// The four key messages: TranslateMessage is nonzero for them, whether or not
// a character comes of them, and zero for every other message.
inline bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// What the keyboard rules remember between keys: one per keyboard, zeroed at start.
struct KeyMessageState {
    // Set when Alt goes down; the first key-up while Alt is held (Alt's own
    // included) is a system key-up and clears it, later ones are plain.
    bool altReleaseIsSystem;
};

// A key message ready to be queued for the window with the keyboard focus.
struct KeyMessage {
    UINT message;
    LPARAM lParam;
};

// The message Win32 makes of one press or release of virtualKey, and its
// lParam (a repeat count of one, no scan code). wasDown: the key was down
// before (a repeat, or a release). altDown, controlDown: whether Alt and
// Control are held as the key meets them (Alt's own press and release count
// as held either way). Alt with a key, Alt alone and F10 are system keys unless
// Control is held (AltGr); of the key-ups while Alt is held only the first is
// a system one, so Alt let go after Alt+L is WM_KEYUP. Updates state.
KeyMessage MakeKeyMessage(KeyMessageState& state, BYTE virtualKey, bool released, bool wasDown, bool altDown,
                          bool controlDown);
