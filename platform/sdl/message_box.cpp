// platform/sdl/message_box.cpp -- not yet written
