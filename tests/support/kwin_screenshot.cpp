// tests/support/kwin_screenshot.cpp -- kwin's ScreenShot2 over GDBus: the picture comes raw through a pipe
#include "tests/support/kwin_screenshot.h"

#include "tests/support/session_bus.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Has kwin write the pixels of its active window into a pipe and turns them into an Image.
// TakeKwinActiveWindowPicture hands the pipe's write end over with the D-Bus call; the reply
// carries only size, stride and format, the pixels come through the pipe. ReadAll drains it first,
// then Number picks the figures out of the reply, and the two are checked against each other. The
// picture is written only after that check, so a failure leaves it as it was.
const int callMilliseconds = 5000;
// QImage's formats kwin sends: 32 bits a pixel, 0xAARRGGBB in native byte order.
const guint32 qimageRgb32 = 4;
const guint32 qimageArgb32 = 5;
const guint32 qimageArgb32Premultiplied = 6;

// Reads the pipe to its end; false on a read error.
bool ReadAll(int fd, std::vector<uint8_t>* data) {
    uint8_t chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) return true;
        // A signal that interrupts the read before a byte came is no error, so the read is simply
        // repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        data->insert(data->end(), chunk, chunk + got);
    }
}

// A key that is missing or not a uint32 gives 0, which the caller's size and format check then
// refuses.
guint32 Number(GVariant* results, const char* key) {
    guint32 value = 0;
    if (!g_variant_lookup(results, key, "u", &value)) value = 0;
    return value;
}

}  // namespace

bool TakeKwinActiveWindowPicture(const std::string& busAddress, Image* picture, std::string* why) {
    GDBusConnection* bus = ConnectSessionBus(busAddress, why);
    if (bus == nullptr) return false;
    GError* error = nullptr;
    int ends[2];
    if (pipe(ends) != 0) {
        *why = "no pipe";
        g_object_unref(bus);
        return false;
    }
    // The write end goes to kwin; ours closes once the call is sent, so the read sees kwin's end.
    GUnixFDList* handed = g_unix_fd_list_new_from_array(&ends[1], 1);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "include-decoration", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    // The "h" argument is an index into the handed list, so 0 names its one descriptor.
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveWindow",
        g_variant_new("(a{sv}h)", &options, gint32(0)), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        callMilliseconds, handed, nullptr, nullptr, &error);
    // The list has owned the write end since it was made, so dropping it closes our copy. Left
    // open, it would keep ReadAll waiting for an end that never comes.
    g_object_unref(handed);
    g_object_unref(bus);
    if (reply == nullptr) {
        *why = std::string("CaptureActiveWindow: ") + (error != nullptr ? error->message : "no reply");
        g_clear_error(&error);
        close(ends[0]);
        return false;
    }
    std::vector<uint8_t> data;
    bool read = ReadAll(ends[0], &data);
    close(ends[0]);
    GVariant* results = g_variant_get_child_value(reply, 0);
    guint32 width = Number(results, "width"), height = Number(results, "height"), stride = Number(results, "stride"),
            format = Number(results, "format");
    g_variant_unref(results);
    g_variant_unref(reply);
    bool knownFormat = format == qimageRgb32 || format == qimageArgb32 || format == qimageArgb32Premultiplied;
    // Rows may be padded, so stride may exceed width * 4, and the pipe must have brought stride
    // bytes for every row.
    if (!read || !knownFormat || width == 0 || height == 0 || stride < width * 4 ||
        data.size() < size_t(stride) * height) {
        *why = "kwin sent " + std::to_string(data.size()) + " bytes for a " + std::to_string(width) + "x" +
               std::to_string(height) + " picture of format " + std::to_string(format);
        return false;
    }
    picture->width = int(width);
    picture->height = int(height);
    picture->rgb.resize(size_t(width) * height * 3);
    for (guint32 y = 0; y < height; ++y)
        for (guint32 x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, &data[size_t(y) * stride + size_t(x) * 4], sizeof pixel);
            uint8_t* out = &picture->rgb[(size_t(y) * width + x) * 3];
            // A pixel 0xFF102030 gives 0x10, 0x20, 0x30; the alpha byte is dropped.
            out[0] = uint8_t(pixel >> 16);
            out[1] = uint8_t(pixel >> 8);
            out[2] = uint8_t(pixel);
        }
    return true;
}
