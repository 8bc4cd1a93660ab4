// tests/render/picture_files.cpp -- BMP picture files and a scratch working directory for the renderer's tests
#include "tests/render/picture_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

const Rgb lowerLeftColour = {255, 0, 0};
const Rgb lowerRightColour = {0, 255, 0};
const Rgb upperLeftColour = {0, 0, 255};
const Rgb upperRightColour = {255, 255, 0};

namespace {

std::string previousDirectory;

void PutU16(std::vector<uint8_t>& bytes, unsigned value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt) {
    const uint32_t fileHeaderSize = 14, infoHeaderSize = 40;
    uint32_t rowSize = (uint32_t(width) * 3 + 3) / 4 * 4;
    uint32_t pixelOffset = fileHeaderSize + infoHeaderSize;
    std::vector<uint8_t> bytes;
    bytes.push_back('B');
    bytes.push_back('M');
    PutU32(bytes, pixelOffset + rowSize * uint32_t(height));
    PutU32(bytes, 0);
    PutU32(bytes, pixelOffset);
    PutU32(bytes, infoHeaderSize);
    PutU32(bytes, uint32_t(width));
    PutU32(bytes, uint32_t(height));
    PutU16(bytes, 1);   // planes
    PutU16(bytes, 24);  // bits per pixel
    PutU32(bytes, 0);   // no compression
    PutU32(bytes, rowSize * uint32_t(height));
    PutU32(bytes, 2835);  // pixels per metre across, 72 dpi
    PutU32(bytes, 2835);  // and down
    PutU32(bytes, 0);     // colours used: none, no table
    PutU32(bytes, 0);     // important colours
    for (int y = 0; y < height; ++y) {
        size_t rowStart = bytes.size();
        for (int x = 0; x < width; ++x) {
            Rgb c = colourAt(x, y);
            bytes.push_back(uint8_t(c.b));
            bytes.push_back(uint8_t(c.g));
            bytes.push_back(uint8_t(c.r));
        }
        while (bytes.size() - rowStart < rowSize) bytes.push_back(0);
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

bool WriteQuadrantPicture(const std::string& path, int size) {
    int half = size / 2;
    return WriteBmp24(path, size, size, [half](int x, int y) {
        if (y < half) return x < half ? lowerLeftColour : lowerRightColour;
        return x < half ? upperLeftColour : upperRightColour;
    });
}

std::string EnterScratchDirectory(void) {
    char pattern[] = "/tmp/velkarin-render-XXXXXX";
    if (!mkdtemp(pattern)) return "";
    std::error_code error;
    previousDirectory = std::filesystem::current_path(error).string();
    std::filesystem::create_directory(std::string(pattern) + "/data", error);
    if (error || chdir(pattern) != 0) return "";
    return pattern;
}

void LeaveScratchDirectory(void) {
    std::error_code error;
    std::filesystem::path scratch = std::filesystem::current_path(error);
    if (!previousDirectory.empty() && chdir(previousDirectory.c_str()) == 0 &&
        scratch.string().rfind("/tmp/velkarin-render-", 0) == 0) {
        std::filesystem::remove_all(scratch, error);
    }
}

bool WriteBothPictures(int size) {
    return WriteQuadrantPicture("data/font.bmp", size) && WriteQuadrantPicture("data/textura.bmp", size);
}
