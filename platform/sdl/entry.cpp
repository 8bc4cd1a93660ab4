// platform/sdl/entry.cpp -- not yet written
