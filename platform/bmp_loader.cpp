// platform/bmp_loader.cpp -- not yet written
