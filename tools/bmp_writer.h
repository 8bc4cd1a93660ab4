// tools/bmp_writer.h -- the one BMP writer: the pictures of data/ and the tests' pictures, and reading them back
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends value to bytes in little-endian order, in 2 or 4 bytes.
void AppendLittle16(std::vector<uint8_t>& bytes, uint32_t value);
void AppendLittle32(std::vector<uint8_t>& bytes, uint32_t value);

// Bytes of one stored row of width pixels at bitsPerPixel, padded to 4 bytes.
uint32_t BmpRowBytes(int width, unsigned bitsPerPixel);

// Appends the 14-byte "BM" file header: the size of the whole file and where
// its pixel array starts, both in bytes from the file's start.
void AppendBmpFileHeader(std::vector<uint8_t>& bytes, uint32_t fileBytes, uint32_t pixelOffset);

// Appends the 40-byte info header of a width x height picture (a negative
// height stores the rows top row first) at 72 dots per inch. imageBytes is
// the size of the pixel array (an uncompressed file may leave it 0),
// coloursUsed the count of colour-table entries (0: as many as the depth indexes).
void AppendBmpInfoHeader(std::vector<uint8_t>& bytes, int32_t width, int32_t height, unsigned bitsPerPixel,
                         uint32_t compression, uint32_t imageBytes, uint32_t coloursUsed);

// Appends the 12-byte core header, whose sides are unsigned 16-bit.
void AppendBmpCoreHeader(std::vector<uint8_t>& bytes, uint16_t width, uint16_t height, unsigned bitsPerPixel);

// The "BM" file header and the 40-byte info header of an uncompressed,
// bottom-up picture whose colour table of tableEntries follows them; the
// pixel offset and sizes count that table and the padded rows.
std::vector<uint8_t> BmpHeaders(int width, int height, unsigned bitsPerPixel, uint32_t tableEntries);

// The whole file of width x height pixels (red, green, blue, row 0 at the top
// as the picture is viewed): a "BM" file with a 40-byte info header, 24 bits
// per pixel, rows stored bottom row first and padded to 4 bytes.
std::vector<uint8_t> Bmp24File(int width, int height, const std::vector<uint8_t>& rgbTopRowFirst);

// Writes bytes to path as the whole file. Returns false, after saying why on
// stderr, when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes Bmp24File of the pixels to path; false as WriteFileBytes.
bool WritePicture(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopRowFirst);

// Reads a file in the form WritePicture writes (uncompressed, 24 bits per
// pixel, bottom row first) into *rgbTopRowFirst with its size. Returns false,
// after saying why on stderr, when the file cannot be read or has another form.
bool ReadPicture(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgbTopRowFirst);
