// tests/render/picture_files.h -- BMP picture files and a scratch working directory for the renderer's tests
#pragma once

#include "tests/support/pixels.h"

#include <functional>
#include <string>

// Writes a 24-bit uncompressed BMP of width x height; colourAt(x, y) gives
// each pixel, y = 0 the bottom row. False when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt);

// The four quadrants of the test picture, as a viewer sees it upright.
extern const Rgb lowerLeftColour;
extern const Rgb lowerRightColour;
extern const Rgb upperLeftColour;
extern const Rgb upperRightColour;

// Writes a size x size picture of the four quadrant colours.
bool WriteQuadrantPicture(const std::string& path, int size);

// Makes a fresh temporary directory with an empty data/ folder and makes it
// the working directory; the previous one comes back on LeaveScratchDirectory.
// Returns the directory's path, empty on failure.
std::string EnterScratchDirectory(void);
void LeaveScratchDirectory(void);

// Writes both pictures the renderer reads (data/font.bmp, data/textura.bmp)
// into the working directory, each a quadrant picture of size x size.
bool WriteBothPictures(int size);
