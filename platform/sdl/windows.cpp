// platform/sdl/windows.cpp -- not yet written
