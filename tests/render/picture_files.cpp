// tests/render/picture_files.cpp -- BMP picture files and a scratch working directory for the renderer's tests
#include "tests/render/picture_files.h"

#include "tests/support/bmp_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

// Writes test pictures made of four solid colours, and moves the process into a temporary
// directory and back out. WriteBothPictures uses relative names, so EnterScratchDirectory has to
// succeed before it. That call keeps the old working directory in previousDirectory, which
// LeaveScratchDirectory reads to find its way back.
const Rgb lowerLeftColour = {255, 0, 0};
const Rgb lowerRightColour = {0, 255, 0};
const Rgb upperLeftColour = {0, 0, 255};
const Rgb upperRightColour = {255, 255, 0};

namespace {

std::string previousDirectory;

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt) {
    return WriteFileBytes(path, Bmp24(width, height, colourAt));
}

bool WriteQuadrantPicture(const std::string& path, int size) {
    int half = size / 2;
    return WriteBmp24(path, size, size, [half](int x, int y) {
        // Row 0 is the bottom: with size 8, half is 4 and pixel (3, 4) is upper left. An odd size
        // gives its extra row and column to the upper and right quadrants.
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
    // Read before chdir changes it. Only a path with the scratch prefix is deleted.
    std::filesystem::path scratch = std::filesystem::current_path(error);
    if (!previousDirectory.empty() && chdir(previousDirectory.c_str()) == 0 &&
        scratch.string().rfind("/tmp/velkarin-render-", 0) == 0) {
        std::filesystem::remove_all(scratch, error);
    }
}

bool WriteBothPictures(int size) {
    return WriteQuadrantPicture("data/font.bmp", size) && WriteQuadrantPicture("data/textura.bmp", size);
}
