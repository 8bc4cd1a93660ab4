// tests/reliability/picture_bytes.cpp -- builds BMP files in memory and writes them into scratch folders
#include "tests/reliability/picture_bytes.h"

#include <cstdlib>
#include <filesystem>

// Pictures are assembled as byte vectors, so a caller can overwrite header fields with PutField32
// before writing them to a folder from MakeFolderWithData.
FileBytes SolidPicture24(int side, Rgb colour) {
    return Bmp24(side, side, [colour](int, int) { return colour; });
}

FileBytes PalettedPicture8(int side, const std::vector<Rgb>& table, uint8_t index) {
    // BMP rows fill whole 4-byte units: side 5 gives 8 bytes, five of index and three of zero
    // padding. The index is not checked against the table.
    uint32_t rowBytes = BmpRowBytes(side, 8);
    FileBytes bytes = BmpHeaders(side, side, 8, uint32_t(table.size()));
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
    // Lowest byte first, so 64 becomes 40 00 00 00 in hex; at() throws if the field runs past the
    // end.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

std::string MakeFolderWithData(void) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkarin-reliability-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) return "";
    std::error_code failed;
    std::filesystem::create_directory(pattern + "/data", failed);
    return failed ? "" : pattern;
}

void RemoveFolder(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}
