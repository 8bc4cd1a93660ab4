// motion/camera.cpp -- not yet written
