// tests/support/session_bus.cpp -- GDBus's connection to a bus by its address
#include "tests/support/session_bus.h"

#include <gio/gio.h>

// Opens a connection to the bus at address, blocking until it is ready. The first flag makes this
// end the client in the authentication handshake; the second registers it with the message bus,
// which calls to named services need.
GDBusConnection* ConnectSessionBus(const std::string& address, std::string* why) {
    GError* error = nullptr;
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(address.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    if (bus == nullptr) {
        *why = std::string("cannot reach the session bus: ") + (error != nullptr ? error->message : "");
        g_clear_error(&error);
    }
    return bus;
}
