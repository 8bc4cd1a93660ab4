// overlay/font.cpp -- not yet written
