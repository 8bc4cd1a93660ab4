// tests/support/x_properties.h -- reads 32-bit window properties (hints, window ids) on an X server
#pragma once

#include <X11/Xlib.h>

#include <vector>

// Up to count items of the window's property when it is set with format 32
// and, unless type is AnyPropertyType, of that type; empty otherwise.
// Xlib hands 32-bit items over as longs.
std::vector<long> ReadProperty32(Display* display, Window window, Atom property, Atom type, long count);
