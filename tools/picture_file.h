// tools/picture_file.h -- the one BMP writer: the pictures of data/ and the tests' pictures, and reading them back
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends value to bytes in little-endian order, in 2 or 4 bytes.
void AppendLittle16(std::vector<uint8_t>& bytes, uint32_t value);
void AppendLittle32(std::vector<uint8_t>& bytes, uint32_t value);

// Bytes of one stored row of width pixels at bitsPerPixel, padded to 4 bytes.
uint32_t BmpRowBytes(int width, unsigned bitsPerPixel);

// The "BM" file header and the 40-byte info header of an uncompressed,
// bottom-up picture whose colour table of tableEntries follows them; the
// pixel offset and sizes count that table and the padded rows.
std::vector<uint8_t> BmpHeaders(int width, int height, unsigned bitsPerPixel, uint32_t tableEntries);

// Writes width x height pixels (red, green, blue, row 0 at the top as the
// picture is viewed) to path as a "BM" file with a 40-byte info header,
// 24 bits per pixel, rows stored bottom row first and padded to 4 bytes.
// Returns false, after saying why on stderr, when the file cannot be written.
bool WritePicture(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopRowFirst);

// Reads a file in the form WritePicture writes (uncompressed, 24 bits per
// pixel, bottom row first) into *rgbTopRowFirst with its size. Returns false,
// after saying why on stderr, when the file cannot be read or has another form.
bool ReadPicture(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgbTopRowFirst);
