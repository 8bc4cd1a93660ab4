// render/frame.cpp -- not yet written
