// platform/sdl/messages.cpp -- not yet written
