// tests/support/remote_desktop.h -- keys into mutter through its RemoteDesktop D-Bus interface
#pragma once

#include <string>

struct RemoteDesktop;

// Connects to the session bus at busAddress and starts a RemoteDesktop
// session of mutter's, which adds a virtual keyboard to its seat for as long
// as the session lives. Null, with the reason in *why, when mutter refuses.
RemoteDesktop* StartRemoteDesktop(const std::string& busAddress, std::string* why);
// Presses or releases the key of the evdev code; false when mutter has gone.
bool SendRemoteKey(RemoteDesktop* remote, int evdevCode, bool pressed);
// Stops the session and closes the connection. Null is ignored.
void StopRemoteDesktop(RemoteDesktop* remote);
