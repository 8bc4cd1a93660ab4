// render/textures.cpp -- not yet written
