// tests/support/bmp_files.h -- plain BMP picture files for tests that need pictures to load
#pragma once

#include "tests/support/pixels.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using FileBytes = std::vector<uint8_t>;

// Appends a little-endian 16- or 32-bit value.
void PutU16(FileBytes& bytes, unsigned value);
void PutU32(FileBytes& bytes, uint32_t value);

// Bytes of one stored row of width pixels at bitsPerPixel, padded to 4 bytes.
uint32_t BmpRowBytes(int width, unsigned bitsPerPixel);

// The "BM" file header and the 40-byte info header of an uncompressed,
// bottom-up picture whose colour table of tableEntries follows them; the
// pixel offset and sizes count that table and the padded rows.
FileBytes BmpHeaders(int width, int height, unsigned bitsPerPixel, uint32_t tableEntries);

// A whole 24-bit picture; colourAt(x, y) gives each pixel, y = 0 the bottom row.
FileBytes Bmp24(int width, int height, const std::function<Rgb(int x, int y)>& colourAt);

// Whole files; false, or an empty result, when that cannot be done.
bool WriteFileBytes(const std::string& path, const FileBytes& bytes);
FileBytes ReadFileBytes(const std::string& path);
