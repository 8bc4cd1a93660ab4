// platform/sdl/clocks.cpp -- not yet written
