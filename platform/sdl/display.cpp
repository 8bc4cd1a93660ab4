// platform/sdl/display.cpp -- not yet written
