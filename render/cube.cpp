// render/cube.cpp -- not yet written
