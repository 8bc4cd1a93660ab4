// platform/key_messages.h -- which messages Win32 counts as key messages, for both of our layers
#pragma once

#include "platform/win32.h"

// The four key messages: TranslateMessage is nonzero for them, whether or not
// a character comes of them, and zero for every other message.
inline bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}
