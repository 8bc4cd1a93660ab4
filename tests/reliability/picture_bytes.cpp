// tests/reliability/picture_bytes.cpp -- builds BMP files in memory and writes them into scratch folders
#include "tests/reliability/picture_bytes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const uint32_t fileHeaderBytes = 14;
const uint32_t infoHeaderBytes = 40;
const uint32_t tableEntryBytes = 4;

void PutU16(FileBytes& bytes, unsigned value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void PutU32(FileBytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
}

// File header and info header of an uncompressed bottom-up picture.
FileBytes Headers(int side, unsigned bitsPerPixel, uint32_t tableEntries, uint32_t rowBytes) {
    uint32_t pixelOffset = fileHeaderBytes + infoHeaderBytes + tableEntries * tableEntryBytes;
    FileBytes bytes;
    bytes.push_back('B');
    bytes.push_back('M');
    PutU32(bytes, pixelOffset + rowBytes * uint32_t(side));
    PutU32(bytes, 0);
    PutU32(bytes, pixelOffset);
    PutU32(bytes, infoHeaderBytes);
    PutU32(bytes, uint32_t(side));
    PutU32(bytes, uint32_t(side));
    PutU16(bytes, 1);
    PutU16(bytes, bitsPerPixel);
    PutU32(bytes, 0);  // no compression
    PutU32(bytes, rowBytes * uint32_t(side));
    PutU32(bytes, 2835);  // 72 dots per inch
    PutU32(bytes, 2835);
    PutU32(bytes, tableEntries);
    PutU32(bytes, 0);
    return bytes;
}

uint32_t PaddedRow(uint32_t bytes) { return (bytes + 3) / 4 * 4; }

}  // namespace

FileBytes SolidPicture24(int side, Rgb colour) {
    uint32_t rowBytes = PaddedRow(uint32_t(side) * 3);
    FileBytes bytes = Headers(side, 24, 0, rowBytes);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            bytes.push_back(uint8_t(colour.b));
            bytes.push_back(uint8_t(colour.g));
            bytes.push_back(uint8_t(colour.r));
        }
        for (uint32_t pad = uint32_t(side) * 3; pad < rowBytes; ++pad) bytes.push_back(0);
    }
    return bytes;
}

FileBytes PalettedPicture8(int side, const std::vector<Rgb>& table, uint8_t index) {
    uint32_t rowBytes = PaddedRow(uint32_t(side));
    FileBytes bytes = Headers(side, 8, uint32_t(table.size()), rowBytes);
    for (const Rgb& entry : table) {
        bytes.push_back(uint8_t(entry.b));
        bytes.push_back(uint8_t(entry.g));
        bytes.push_back(uint8_t(entry.r));
        bytes.push_back(0);
    }
    for (int y = 0; y < side; ++y)
        for (uint32_t x = 0; x < rowBytes; ++x) bytes.push_back(x < uint32_t(side) ? index : 0);
    return bytes;
}

void PutField32(FileBytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

bool WriteFileBytes(const std::string& path, const FileBytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

FileBytes ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string MakeFolderWithData(void) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkarin-reliability-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "";
    std::error_code failed;
    std::filesystem::create_directory(pattern + "/data", failed);
    return failed ? "" : pattern;
}

void RemoveFolder(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}
