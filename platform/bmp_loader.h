// platform/bmp_loader.h -- reads a BMP picture file into 24-bit RGB pixels
#pragma once

#include <stdint.h>

// A picture as the loader hands it over: width x height pixels of red,
// green, blue bytes, rows packed, bottom row first. Both the record and the
// pixel block come from malloc; the receiver frees pixels, then the record.
struct RgbImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
};

// Reads the BMP file at path. On failure reports it in a message box captioned
// "Error" (owned by the focus window) and returns null.
RgbImage* LoadBmpImage(const char* path);
