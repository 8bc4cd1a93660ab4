// platform/sdl/context.cpp -- not yet written
