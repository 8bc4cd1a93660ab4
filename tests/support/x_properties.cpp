// tests/support/x_properties.cpp -- reads 32-bit window properties through Xlib
#include "tests/support/x_properties.h"

// Makes a single request from offset 0, so items past count stay unread; a failed request or an
// unset property falls through to the empty vector.
std::vector<long> ReadProperty32(Display* display, Window window, Atom property, Atom type, long count) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &items, &remaining,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const long* fields = reinterpret_cast<const long*>(data);
            values.assign(fields, fields + items);
        }
        // Freed outside the format check, because Xlib allocates the buffer for 8- and 16-bit
        // properties too.
        XFree(data);
    }
    return values;
}
