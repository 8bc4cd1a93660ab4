// tests/reliability/picture_bytes.h -- BMP files built byte by byte, and the files and folders they go into
#pragma once

#include "tests/support/bmp_files.h"
#include "tests/support/pixels.h"

#include <cstdint>
#include <string>
#include <vector>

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

// A fresh temporary folder holding an empty data/ folder; empty on failure.
std::string MakeFolderWithData(void);
// Removes a folder and everything in it; an empty path is ignored.
void RemoveFolder(const std::string& path);
