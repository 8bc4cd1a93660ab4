// tests/reliability/server_resources.h -- what the X server holds for one client, by the server's own resource type names
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>

// The X server's count of each kind of resource (WINDOW, GLXContext, COLORMAP, ...)
// of the client that owns xid, through the X-Resource extension; empty when the
// server cannot say.
std::map<std::string, long> ServerResources(Display* display, XID xid);
