// tests/support/virtual_pointer.h -- a mouse plugged into a compositor's seat: wlroots' virtual pointer, or KWin's fake input
#pragma once

#include <string>

struct VirtualPointer;

// Connects to the compositor (runtimeFolder/socket) and adds a pointer to its
// seat: through wlroots' virtual-pointer protocol, or where the compositor
// has none, KWin's fake input. Its motion is relative, as a mouse's, and
// unaccelerated. Null, with the reason in *why, when it offers neither.
VirtualPointer* PlugVirtualPointer(const std::string& runtimeFolder, const std::string& socket, std::string* why);
// Moves the pointer by (dx, dy) output pixels and sends it at once; false once the compositor has gone.
bool MoveVirtualPointer(VirtualPointer* pointer, double dx, double dy);
// Presses or releases the button of the evdev code (BTN_LEFT...); false once the compositor has gone.
bool PressVirtualButton(VirtualPointer* pointer, int evdevButton, bool pressed);
// Takes the pointer out of the seat and closes its connection. Null is ignored.
void UnplugVirtualPointer(VirtualPointer* pointer);
