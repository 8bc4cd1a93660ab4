// tests/support/bmp_files.h -- BMP picture files built byte by byte, for tests that need pictures to load
#pragma once

#include "tests/support/pixels.h"
#include "tools/bmp_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using FileBytes = std::vector<uint8_t>;

// Little-endian values, row sizes, the headers, the 24-bit rows and the
// writing of whole files (WriteFileBytes) come from the one BMP writer,
// tools/bmp_writer.h.

// A whole 24-bit picture; colourAt(x, y) gives each pixel, y = 0 the bottom row.
FileBytes Bmp24(int width, int height, const std::function<Rgb(int x, int y)>& colourAt);

// A whole file; empty when it cannot be read.
FileBytes ReadFileBytes(const std::string& path);

// Writes a 24-bit uncompressed BMP of width x height; colourAt(x, y) gives
// each pixel, y = 0 the bottom row. False when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt);

// The four quadrants of the quadrant picture, as a viewer sees it upright.
extern const Rgb lowerLeftColour;
extern const Rgb lowerRightColour;
extern const Rgb upperLeftColour;
extern const Rgb upperRightColour;

// Writes a size x size picture of the four quadrant colours.
bool WriteQuadrantPicture(const std::string& path, int size);

// The font stand-in's four quadrants: none of them is a colour of the
// quadrant picture, so a texture that shows the wrong picture shows it.
extern const Rgb fontLowerLeftColour;
extern const Rgb fontLowerRightColour;
extern const Rgb fontUpperLeftColour;
extern const Rgb fontUpperRightColour;

// Writes a size x size picture of the font stand-in's four quadrant colours.
bool WriteFontStandInPicture(const std::string& path, int size);

// Writes both pictures the program reads into the working directory, two
// different pictures of size x size: data/textura.bmp the quadrant picture,
// data/font.bmp the font stand-in.
bool WriteBothPictures(int size);

// Byte offsets of the fields a malformed picture gets wrong.
const size_t pixelOffsetAt = 10;
const size_t headerSizeAt = 14;
const size_t widthAt = 18;
const size_t heightAt = 22;

// A 24-bit uncompressed picture, side x side, all of one colour.
FileBytes SolidPicture24(int side, Rgb colour);

// An 8-bit picture, side x side, whose colour table has the given entries
// (its colours-used field says so) and whose every pixel is index.
FileBytes PalettedPicture8(int side, const std::vector<Rgb>& table, uint8_t index);

// Writes a little-endian 32-bit value at offset.
void PutField32(FileBytes& bytes, size_t offset, uint32_t value);
