// tests/reliability/server_resources.cpp -- the X-Resource query of one client's resources, by type name
#include "tests/reliability/server_resources.h"

#include <X11/extensions/XRes.h>

std::map<std::string, long> ServerResources(Display* display, XID xid) {
    std::map<std::string, long> counts;
    int typeCount = 0;
    XResType* types = nullptr;
    if (!XResQueryClientResources(display, xid, &typeCount, &types)) return counts;
    for (int i = 0; i < typeCount; ++i) {
        char* name = XGetAtomName(display, types[i].resource_type);
        // A type whose atom yields no name is left out of the counts. The map's key is a
        // std::string copy of the name, so Xlib's buffer can be freed at once.
        if (name != nullptr) {
            counts[name] = long(types[i].count);
            XFree(name);
        }
    }
    XFree(types);
    return counts;
}
