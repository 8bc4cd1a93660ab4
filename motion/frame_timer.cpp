// motion/frame_timer.cpp -- not yet written
