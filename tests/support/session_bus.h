// tests/support/session_bus.h -- a connection to a bed's private session bus, for the compositors' D-Bus interfaces
#pragma once

#include <string>

// GLib's connection, declared as GIO does (no GIO headers here).
typedef struct _GDBusConnection GDBusConnection;

// Connects to the session bus at address as a client of its own; the caller
// unrefs it (g_object_unref). Null, with the reason in *why, when the bus
// cannot be reached.
GDBusConnection* ConnectSessionBus(const std::string& address, std::string* why);
