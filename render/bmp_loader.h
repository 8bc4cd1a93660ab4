// render/bmp_loader.h -- reads a BMP picture file into 24-bit RGB pixels
#pragma once

#include <stddef.h>
#include <stdint.h>

// A picture as the loader hands it over: width x height pixels of red,
// green, blue bytes, rows packed, bottom row first. Both the record and the
// pixel block come from malloc; the receiver frees pixels, then the record.
struct RgbImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
};

// Reads the BMP file at path, which must be a regular file; only the bytes its
// headers call for are read. On failure reports it in a message box captioned
// "Error" (owned by the focus window) and returns null.
RgbImage* LoadBmpImage(const char* path);

// Decodes a BMP file already held in memory (byteCount bytes from bytes), with
// the same results and reports as LoadBmpImage after it has read the file.
// A block too short to hold a bitmap header's size field, an empty one among
// them, is reported as "Unknown DIB file format.".
RgbImage* DecodeBmpImage(const uint8_t* bytes, size_t byteCount);
