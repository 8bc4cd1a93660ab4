// tests/support/bmp_files.cpp -- builds plain BMP files in memory and writes them
#include "tests/support/bmp_files.h"

#include <fstream>
#include <iterator>

// Builds BMP pictures as byte vectors and writes or reads them as whole files. The 24-bit pictures
// pass through one function, which samples a colour callback pixel by pixel and leaves the file
// layout to Bmp24File; the 8-bit one appends its colour table and rows to ready headers. The
// quadrant writers only choose colours by position.
FileBytes Bmp24(int width, int height, const std::function<Rgb(int x, int y)>& colourAt) {
    FileBytes rgbTopRowFirst;
    // colourAt counts y from the bottom while the buffer starts with the top row, so a height of 2
    // visits y = 1, then y = 0.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            Rgb colour = colourAt(x, y);
            rgbTopRowFirst.push_back(uint8_t(colour.r));
            rgbTopRowFirst.push_back(uint8_t(colour.g));
            rgbTopRowFirst.push_back(uint8_t(colour.b));
        }
    }
    return Bmp24File(width, height, rgbTopRowFirst);
}

FileBytes ReadFileBytes(const std::string& path) {
    // A file that fails to open yields no characters, so the result is empty, just as for an
    // existing empty file.
    std::ifstream file(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteBmp24(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt) {
    return WriteFileBytes(path, Bmp24(width, height, colourAt));
}

const Rgb lowerLeftColour = {255, 0, 0};
const Rgb lowerRightColour = {0, 255, 0};
const Rgb upperLeftColour = {0, 0, 255};
const Rgb upperRightColour = {255, 255, 0};

const Rgb fontLowerLeftColour = {0, 255, 255};
const Rgb fontLowerRightColour = {255, 0, 255};
const Rgb fontUpperLeftColour = {255, 255, 255};
const Rgb fontUpperRightColour = {0, 0, 0};

namespace {

bool WriteQuadrants(const std::string& path, int size, Rgb lowerLeft, Rgb lowerRight, Rgb upperLeft, Rgb upperRight) {
    // An odd size gives the extra column and row to the right and upper quadrants: size 5 splits
    // into 2 and 3.
    int half = size / 2;
    return WriteBmp24(path, size, size, [=](int x, int y) {
        if (y < half) return x < half ? lowerLeft : lowerRight;
        return x < half ? upperLeft : upperRight;
    });
}

}  // namespace

bool WriteQuadrantPicture(const std::string& path, int size) {
    return WriteQuadrants(path, size, lowerLeftColour, lowerRightColour, upperLeftColour, upperRightColour);
}

bool WriteFontStandInPicture(const std::string& path, int size) {
    return WriteQuadrants(path, size, fontLowerLeftColour, fontLowerRightColour, fontUpperLeftColour,
                          fontUpperRightColour);
}

bool WriteBothPictures(int size) {
    // If the font picture fails, the && skips the second write.
    return WriteFontStandInPicture("data/font.bmp", size) && WriteQuadrantPicture("data/textura.bmp", size);
}

FileBytes SolidPicture24(int side, Rgb colour) {
    return Bmp24(side, side, [colour](int, int) { return colour; });
}

FileBytes PalettedPicture8(int side, const std::vector<Rgb>& table, uint8_t index) {
    uint32_t rowBytes = BmpRowBytes(side, 8);
    FileBytes bytes = BmpHeaders(side, side, 8, uint32_t(table.size()));
    // Colour table entries are stored blue, green, red, then a zero byte.
    for (const Rgb& entry : table) {
        bytes.push_back(uint8_t(entry.b));
        bytes.push_back(uint8_t(entry.g));
        bytes.push_back(uint8_t(entry.r));
        bytes.push_back(0);
    }
    // Rows are padded with zeros to a multiple of four bytes: side 5 gives five index bytes and
    // three zeros.
    for (int y = 0; y < side; ++y)
        for (uint32_t x = 0; x < rowBytes; ++x) bytes.push_back(x < uint32_t(side) ? index : 0);
    return bytes;
}

void PutField32(FileBytes& bytes, size_t offset, uint32_t value) {
    // Lowest byte first: 0x01020304 becomes 04 03 02 01. at() throws past the end, so the vector
    // never grows.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}
