// tests/support/virtual_keyboard.h -- a keyboard plugged into a compositor's seat: wlroots' virtual keyboard, or KWin's fake input
#pragma once

#include <string>

struct VirtualKeyboard;

// Connects to the compositor (runtimeFolder/socket) and adds a keyboard with
// the standard US layout (evdev key codes) to its seat, as plugging one in
// does: through the virtual-keyboard protocol, or where the compositor has
// none, KWin's fake input (whose keys go through kwin's own keymap). Null,
// with the reason in *why, when it offers neither or cannot be reached.
VirtualKeyboard* PlugVirtualKeyboard(const std::string& runtimeFolder, const std::string& socket, std::string* why);
// Presses or releases the key of the evdev code (linux/input-event-codes.h)
// and sends it at once; false once the compositor has gone.
bool SendVirtualKey(VirtualKeyboard* keyboard, int evdevCode, bool pressed);
// Takes the keyboard out of the seat and closes its connection. Null is ignored.
void UnplugVirtualKeyboard(VirtualKeyboard* keyboard);
