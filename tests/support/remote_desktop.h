// tests/support/remote_desktop.h -- keys and the mouse into mutter through its RemoteDesktop D-Bus interface
#pragma once

#include <string>

struct RemoteDesktop;

// Connects to the session bus at busAddress and starts a RemoteDesktop
// session of mutter's, which adds a virtual keyboard and pointer to its seat for as long
// as the session lives. Null, with the reason in *why, when mutter refuses.
RemoteDesktop* StartRemoteDesktop(const std::string& busAddress, std::string* why);
// Presses or releases the key of the evdev code; false when mutter has gone.
bool SendRemoteKey(RemoteDesktop* remote, int evdevCode, bool pressed);
// Moves the session's pointer by (dx, dy) pixels, as a mouse does; false when mutter has gone.
bool MoveRemotePointer(RemoteDesktop* remote, double dx, double dy);
// Presses or releases the pointer button of the evdev code (BTN_LEFT...); false when mutter has gone.
bool PressRemoteButton(RemoteDesktop* remote, int evdevButton, bool pressed);
// Stops the session and closes the connection. Null is ignored.
void StopRemoteDesktop(RemoteDesktop* remote);
