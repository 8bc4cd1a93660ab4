// overlay/texts.cpp -- not yet written
