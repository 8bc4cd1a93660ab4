// platform/sdl/cursor.cpp -- not yet written
