// tools/bmp_writer.cpp -- writes the pictures of data/ as 24-bit BMP files and reads them back
#include "tools/bmp_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Builds BMP files in memory by appending little-endian fields to a byte vector, then writes the
// finished vector to disk; the reading side takes back just the layout the 24-bit writer produces.
// Callers hold pixels as red, green, blue, top row first and unpadded, while the file holds blue,
// green, red, bottom row first, in padded rows. Bmp24File and ReadPicture convert between the two
// and must stay mirror images of each other.
const uint32_t fileHeaderBytes = 14;
const uint32_t infoHeaderBytes = 40;
const uint32_t coreHeaderBytes = 12;
const uint32_t compressionNone = 0;
const uint32_t tableEntryBytes = 4;
const uint32_t pixelsPerMetre = 2835;  // 72 dots per inch

// The caller must ensure that at + 3 lies inside bytes. Each byte is widened to uint32_t before
// its shift, so a top byte of 0x80 or more cannot reach an int's sign bit.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

}  // namespace

// Keeps the low 16 bits of value and drops the rest: 0x1234 is appended as 0x34, 0x12.
void AppendLittle16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void AppendLittle32(std::vector<uint8_t>& bytes, uint32_t value) {
    AppendLittle16(bytes, value & 0xFFFF);
    AppendLittle16(bytes, value >> 16);
}

// Rounds a row up to whole 32-bit words, as BMP rows require. Width 3 at 24 bits: (72 + 31) / 32 *
// 4 = 12 bytes, 9 of pixels and 3 of padding.
uint32_t BmpRowBytes(int width, unsigned bitsPerPixel) { return (uint32_t(width) * bitsPerPixel + 31) / 32 * 4; }

void AppendBmpFileHeader(std::vector<uint8_t>& bytes, uint32_t fileBytes, uint32_t pixelOffset) {
    bytes.push_back('B');
    bytes.push_back('M');
    AppendLittle32(bytes, fileBytes);
    AppendLittle32(bytes, 0);  // reserved
    AppendLittle32(bytes, pixelOffset);
}

// The fields must add up to infoHeaderBytes, since pixel offsets are computed from it. A negative
// height keeps its two's complement bits, which BMP reads as top row first.
void AppendBmpInfoHeader(std::vector<uint8_t>& bytes, int32_t width, int32_t height, unsigned bitsPerPixel,
                         uint32_t compression, uint32_t imageBytes, uint32_t coloursUsed) {
    AppendLittle32(bytes, infoHeaderBytes);
    AppendLittle32(bytes, uint32_t(width));
    AppendLittle32(bytes, uint32_t(height));
    AppendLittle16(bytes, 1);  // planes
    AppendLittle16(bytes, bitsPerPixel);
    AppendLittle32(bytes, compression);
    AppendLittle32(bytes, imageBytes);
    AppendLittle32(bytes, pixelsPerMetre);
    AppendLittle32(bytes, pixelsPerMetre);
    AppendLittle32(bytes, coloursUsed);
    AppendLittle32(bytes, 0);  // important colours
}

void AppendBmpCoreHeader(std::vector<uint8_t>& bytes, uint16_t width, uint16_t height, unsigned bitsPerPixel) {
    AppendLittle32(bytes, coreHeaderBytes);
    AppendLittle16(bytes, width);
    AppendLittle16(bytes, height);
    AppendLittle16(bytes, 1);  // planes
    AppendLittle16(bytes, bitsPerPixel);
}

// Returns the headers alone, yet the sizes in them already count what the caller must append:
// tableEntries entries of 4 bytes, then the padded rows. For 2 x 2 at 24 bits without a table, the
// pixels start at 54 and the file size is 54 + 2 * 8 = 70.
std::vector<uint8_t> BmpHeaders(int width, int height, unsigned bitsPerPixel, uint32_t tableEntries) {
    uint32_t pixelOffset = fileHeaderBytes + infoHeaderBytes + tableEntries * tableEntryBytes;
    uint32_t pixelBytes = BmpRowBytes(width, bitsPerPixel) * uint32_t(height);
    std::vector<uint8_t> bytes;
    AppendBmpFileHeader(bytes, pixelOffset + pixelBytes, pixelOffset);
    // A positive height: bottom row first.
    AppendBmpInfoHeader(bytes, width, height, bitsPerPixel, compressionNone, pixelBytes, tableEntries);
    return bytes;
}

std::vector<uint8_t> Bmp24File(int width, int height, const std::vector<uint8_t>& rgbTopRowFirst) {
    uint32_t stride = BmpRowBytes(width, 24);
    std::vector<uint8_t> file = BmpHeaders(width, height, 24, 0);

    // The file's first row is the picture's bottom row, each pixel blue, green, red.
    for (int fileRow = 0; fileRow < height; fileRow++) {
        const uint8_t* row = rgbTopRowFirst.data() + size_t(height - 1 - fileRow) * width * 3;
        for (int x = 0; x < width; x++) {
            file.push_back(row[3 * x + 2]);
            file.push_back(row[3 * x + 1]);
            file.push_back(row[3 * x]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < stride; pad++) file.push_back(0);
    }
    return file;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // An empty vector's data() may be null, so fwrite is skipped for it.
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool WritePicture(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopRowFirst) {
    return WriteFileBytes(path, Bmp24File(width, height, rgbTopRowFirst));
}

// On failure the three outputs keep their old values, because they are set only after every check
// has passed.
bool ReadPicture(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgbTopRowFirst) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> file;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) file.insert(file.end(), buffer, buffer + got);
    std::fclose(in);

    // Only the one form this file writes is accepted: its headers, 24 bits, no compression.
    const size_t headerBytes = fileHeaderBytes + infoHeaderBytes;
    // The size test must stay first: it stops the later reads from running past a short file. The
    // bit depth at 28 is a 2-byte field, so the mask removes the compression bytes read along with
    // it.
    bool ours = file.size() >= headerBytes && file[0] == 'B' && file[1] == 'M' && Get32(file, 10) == headerBytes &&
                Get32(file, 14) == infoHeaderBytes && (Get32(file, 28) & 0xFFFF) == 24 && Get32(file, 30) == 0;
    uint32_t w = ours ? Get32(file, 18) : 0, h = ours ? Get32(file, 22) : 0;
    uint32_t stride = BmpRowBytes(int(w), 24);
    // A negative height, read as unsigned, exceeds 65536 and is refused here. The limits are
    // tested before stride is used, and bytes after the last row are tolerated.
    if (!ours || w == 0 || h == 0 || w > 65536 || h > 65536 || file.size() < headerBytes + size_t(stride) * h) {
        std::fprintf(stderr, "%s is not a 24-bit BMP picture as the tools write them\n", path.c_str());
        return false;
    }
    *width = int(w);
    *height = int(h);
    rgbTopRowFirst->assign(size_t(w) * h * 3, 0);
    for (uint32_t fileRow = 0; fileRow < h; fileRow++) {
        const uint8_t* row = file.data() + headerBytes + size_t(fileRow) * stride;
        uint8_t* out = rgbTopRowFirst->data() + size_t(h - 1 - fileRow) * w * 3;
        for (uint32_t x = 0; x < w; x++) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    return true;
}
