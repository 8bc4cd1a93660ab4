// tests/support/remote_desktop.cpp -- a RemoteDesktop session of mutter's over GDBus, kept for a bed's lifetime
#include "tests/support/remote_desktop.h"

#include "tests/support/session_bus.h"

#include <gio/gio.h>

namespace {

// Feeds input to mutter through blocking D-Bus calls: a session is created and started once, key,
// motion and button events then go to its object path, and stopping it ends the session and
// releases the connection. Every request passes through Call, which waits for the reply, so a true
// result for an event means mutter answered it without an error. The RemoteDesktop struct carries
// the connection and the path from the start to the stop.
const char remoteDesktopName[] = "org.gnome.Mutter.RemoteDesktop";
const char remoteDesktopPath[] = "/org/gnome/Mutter/RemoteDesktop";
const char sessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
const int callMilliseconds = 5000;

// Calls a method; the reply, or null with the error's text in *why.
GVariant* Call(GDBusConnection* bus, const std::string& path, const char* interface, const char* method,
               GVariant* arguments, std::string* why) {
    GError* error = nullptr;
    // A floating arguments variant is consumed by this call, so callers need not unref what
    // g_variant_new gave them. The null reply type accepts any reply signature.
    GVariant* reply = g_dbus_connection_call_sync(bus, remoteDesktopName, path.c_str(), interface, method, arguments,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, callMilliseconds, nullptr, &error);
    if (reply == nullptr) {
        *why = std::string(method) + ": " + (error != nullptr ? error->message : "no reply");
        g_clear_error(&error);
    }
    return reply;
}

}  // namespace

struct RemoteDesktop {
    GDBusConnection* bus = nullptr;
    std::string session;  // the session's object path
};

RemoteDesktop* StartRemoteDesktop(const std::string& busAddress, std::string* why) {
    GDBusConnection* bus = ConnectSessionBus(busAddress, why);
    if (bus == nullptr) return nullptr;
    // Mutter ends a session whose caller leaves the bus: the connection stays open.
    GVariant* created = Call(bus, remoteDesktopPath, "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr, why);
    if (created == nullptr) {
        g_object_unref(bus);
        return nullptr;
    }
    const char* path = nullptr;
    // &o borrows the string from created, so the path must be copied into the struct before
    // created is released.
    g_variant_get(created, "(&o)", &path);
    RemoteDesktop* remote = new RemoteDesktop{bus, path};
    g_variant_unref(created);
    GVariant* started = Call(bus, remote->session, sessionInterface, "Start", nullptr, why);
    if (started == nullptr) {
        // This also frees remote and the bus. Its Stop call reports into a string of its own, so
        // *why still holds the reason Start failed.
        StopRemoteDesktop(remote);
        return nullptr;
    }
    g_variant_unref(started);
    return remote;
}

namespace {

// Sends one input event of the session; false when mutter has gone.
bool Notify(RemoteDesktop* remote, const char* method, GVariant* arguments) {
    if (remote == nullptr) {
        // No call consumes the floating variant on this path, so it is sunk and released here.
        g_variant_unref(g_variant_ref_sink(arguments));
        return false;
    }
    std::string why;
    GVariant* reply = Call(remote->bus, remote->session, sessionInterface, method, arguments, &why);
    if (reply != nullptr) g_variant_unref(reply);
    return reply != nullptr;
}

}  // namespace

bool SendRemoteKey(RemoteDesktop* remote, int evdevCode, bool pressed) {
    // g_variant_new is variadic and reads exactly the C types its format names, hence the casts.
    return Notify(remote, "NotifyKeyboardKeycode", g_variant_new("(ub)", guint32(evdevCode), gboolean(pressed)));
}

bool MoveRemotePointer(RemoteDesktop* remote, double dx, double dy) {
    return Notify(remote, "NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy));
}

bool PressRemoteButton(RemoteDesktop* remote, int evdevButton, bool pressed) {
    return Notify(remote, "NotifyPointerButton", g_variant_new("(ib)", gint32(evdevButton), gboolean(pressed)));
}

void StopRemoteDesktop(RemoteDesktop* remote) {
    if (remote == nullptr) return;
    std::string why;
    GVariant* reply = Call(remote->bus, remote->session, sessionInterface, "Stop", nullptr, &why);
    if (reply != nullptr) g_variant_unref(reply);
    // Released whether or not Stop was answered, so a mutter that has gone does not keep the
    // connection open.
    g_object_unref(remote->bus);
    delete remote;
}
