// tests/bmp/bmp_fixtures.cpp -- the small BMP files of the loader's tests and fuzz corpus
//
// The headers come from the one BMP writer (tools/bmp_writer.h); every
// other byte of a file is written out here and every expected pixel by hand,
// so that a fault in the loader cannot hide behind a shared helper.
#include "tests/bmp/bmp_fixtures.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

const char* const unknownFormatReport = "Unknown DIB file format.";
const char* const outOfMemoryReport = "Out of memory.";
const char* const conversionErrorReport = "Image file conversion error.";

namespace {

const uint32_t compressionNone = 0;
const uint32_t compressionRle8 = 1;
const uint32_t compressionRle4 = 2;
const uint32_t compressionBitFields = 3;
const uint32_t compressionJpeg = 4;

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes Repeat(uint8_t value, size_t count) { return Bytes(count, value); }

Bytes InfoHeader(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression = compressionNone,
                 uint32_t coloursUsed = 0) {
    Bytes header;
    AppendBmpInfoHeader(header, width, height, bitsPerPixel, compression, 0, coloursUsed);
    return header;
}

Bytes CoreHeader(uint16_t width, uint16_t height, uint16_t bitsPerPixel) {
    Bytes header;
    AppendBmpCoreHeader(header, width, height, bitsPerPixel);
    return header;
}

Bytes FileHeader(size_t fileBytes, size_t pixelOffset) {
    Bytes header;
    AppendBmpFileHeader(header, uint32_t(fileBytes), uint32_t(pixelOffset));
    return header;
}

// A "BM" file whose pixel offset points right behind the headers and table.
Bytes BmFile(const Bytes& beforePixels, const Bytes& pixels) {
    return Join({FileHeader(14 + beforePixels.size() + pixels.size(), 14 + beforePixels.size()), beforePixels, pixels});
}

// A "BM" file whose pixel offset is given outright.
Bytes BmFileAt(uint32_t pixelOffset, const Bytes& afterFileHeader) {
    return Join({FileHeader(14 + afterFileHeader.size(), pixelOffset), afterFileHeader});
}

// Colour-table entries: blue, green, red (and a reserved byte in info files).
Bytes Entry4(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red, 0}; }
Bytes Entry3(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red}; }

Bytes Masks(uint32_t red, uint32_t green, uint32_t blue) {
    Bytes masks;
    AppendLittle32(masks, red);
    AppendLittle32(masks, green);
    AppendLittle32(masks, blue);
    return masks;
}

// A full 8-bit table whose entry i is (i, 255 - i, 3i mod 256).
Bytes GradientTable8() {
    Bytes table;
    for (int i = 0; i < 256; i++) table = Join({table, Entry4(uint8_t(i), uint8_t(255 - i), uint8_t(3 * i))});
    return table;
}

// A full 4-bit table whose entry i is (16i, 8i, 255 - 16i).
Bytes GradientTable4() {
    Bytes table;
    for (int i = 0; i < 16; i++) table = Join({table, Entry4(uint8_t(16 * i), uint8_t(8 * i), uint8_t(255 - 16 * i))});
    return table;
}

// A full core-header table whose entry i is (i, i, 255 - i).
Bytes GradientTableCore() {
    Bytes table;
    for (int i = 0; i < 256; i++) table = Join({table, Entry3(uint8_t(i), uint8_t(i), uint8_t(255 - i))});
    return table;
}

// Colours of the expected pictures.
const Bytes black = {0, 0, 0};
const Bytes white = {255, 255, 255};
const Bytes red = {255, 0, 0};
const Bytes green = {0, 255, 0};
const Bytes blue = {0, 0, 255};
const Bytes yellow = {255, 255, 0};
const Bytes navy = {0, 0, 128};

// The four-colour table of the run-length pictures: white, red, green, blue.
Bytes RunLengthTable() {
    return Join({Entry4(255, 255, 255), Entry4(255, 0, 0), Entry4(0, 255, 0), Entry4(0, 0, 255)});
}

}  // namespace

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;

    // 2 x 2 at 24 bits under a core header: rows of 6 bytes padded to 8.
    cases.push_back({"core_header_24_bit",
                     BmFile(CoreHeader(2, 2, 24), {30, 20, 10, 60, 50, 40, 0, 0, 90, 80, 70, 120, 110, 100, 0, 0}),
                     2,
                     2,
                     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}});

    // The bytes 0, 0, 255 of a 24-bit row are a pure red pixel.
    cases.push_back({"red_pixel", BmFile(InfoHeader(1, 1, 24), {0, 0, 255, 0}), 1, 1, {255, 0, 0}});

    // A 5 pixel wide picture: file rows of 15 bytes padded to 16 (the pad
    // bytes 0xCC must not show), output rows of 15.
    cases.push_back({"five_pixel_rows",
                     BmFile(InfoHeader(5, 2, 24), {3,  2,  1,  13, 12, 11, 23, 22, 21, 33, 32, 31, 43, 42, 41, 0xCC,
                                                   53, 52, 51, 63, 62, 61, 73, 72, 71, 83, 82, 81, 93, 92, 91, 0xCC}),
                     5,
                     2,
                     {1,  2,  3,  11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43,
                      51, 52, 53, 61, 62, 63, 71, 72, 73, 81, 82, 83, 91, 92, 93}});

    // The last row may come without its padding.
    cases.push_back(
        {"last_row_unpadded", BmFile(InfoHeader(1, 2, 24), {1, 2, 3, 0, 4, 5, 6}), 1, 2, {3, 2, 1, 6, 5, 4}});

    // Rows stored top row first (negative height) come out bottom row first.
    cases.push_back({"top_down_24_bit",
                     BmFile(InfoHeader(1, -3, 24), {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}),
                     1,
                     3,
                     {0, 0, 255, 0, 255, 0, 255, 0, 0}});

    // A top-down paletted picture is flipped as well.
    cases.push_back({"top_down_8_bit",
                     BmFile(Join({InfoHeader(2, -2, 8, compressionNone, 2), Entry4(200, 0, 0), Entry4(0, 0, 200)}),
                            {0, 1, 0, 0, 1, 1, 0, 0}),
                     2,
                     2,
                     {0, 0, 200, 0, 0, 200, 200, 0, 0, 0, 0, 200}});

    // 8 bits with colours-used 0: the full 256-entry table.
    cases.push_back({"info_8_bit_full_table",
                     BmFile(Join({InfoHeader(3, 2, 8), GradientTable8()}), {0, 1, 255, 0, 128, 7, 200, 0}),
                     3,
                     2,
                     {0, 255, 0, 1, 254, 3, 255, 0, 253, 128, 127, 128, 7, 248, 21, 200, 55, 88}});

    // 8 bits with colours-used 3: index 3 and 200 lie past the table, black.
    cases.push_back({"info_8_bit_short_table",
                     BmFile(Join({InfoHeader(5, 1, 8, compressionNone, 3), Entry4(255, 0, 0), Entry4(0, 255, 0),
                                  Entry4(0, 0, 255)}),
                            {0, 1, 2, 3, 200, 0, 0, 0}),
                     5,
                     1,
                     {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0}});

    // 1 bit, 10 pixels wide: bits read high bit first, the unused low bits
    // of the second byte set to 1 that must not show.
    cases.push_back({"info_1_bit",
                     BmFile(Join({InfoHeader(10, 2, 1), Entry4(0, 0, 128), Entry4(255, 255, 0)}),
                            {0xB3, 0xBF, 0, 0, 0x40, 0x7F, 0, 0}),
                     10, 2, Join({yellow, navy,   yellow, yellow, navy, navy, yellow, yellow, yellow, navy,  //
                                  navy,   yellow, navy,   navy,   navy, navy, navy,   navy,   navy,   yellow})});

    // 4 bits, 3 pixels wide: high nibble first, the unused low nibble ignored.
    cases.push_back({"info_4_bit",
                     BmFile(Join({InfoHeader(3, 2, 4), GradientTable4()}), {0x1F, 0xA7, 0, 0, 0x05, 0xC3, 0, 0}),
                     3,
                     2,
                     {16, 8, 239, 240, 120, 15, 160, 80, 95, 0, 0, 255, 80, 40, 175, 192, 96, 63}});

    // A core header's table has 3-byte entries, as many as the depth indexes.
    cases.push_back({"core_8_bit",
                     BmFile(Join({CoreHeader(2, 1, 8), GradientTableCore()}), {3, 250, 0, 0}),
                     2,
                     1,
                     {3, 3, 252, 250, 250, 5}});

    // 32 bits without masks: blue, green, red and an unused byte.
    cases.push_back(
        {"info_32_bit", BmFile(InfoHeader(2, 1, 32), {1, 2, 3, 99, 250, 128, 0, 7}), 2, 1, {3, 2, 1, 0, 128, 250}});

    // 16 bits without masks are 5-5-5 with the top bit unused; full scale
    // is 255, 16 of 31 is 132.
    cases.push_back({"info_16_bit_555",
                     BmFile(InfoHeader(4, 1, 16), {0xFF, 0x7F, 0x00, 0x7C, 0x10, 0x02, 0xE0, 0x83}),
                     4,
                     1,
                     {255, 255, 255, 255, 0, 0, 0, 132, 132, 0, 255, 0}});

    // 16 bits with 5-6-5 masks: the green channel has 6 bits, 32 of 63 is 130.
    cases.push_back({"info_16_bit_565_masks",
                     BmFile(Join({InfoHeader(3, 1, 16, compressionBitFields), Masks(0xF800, 0x07E0, 0x001F)}),
                            {0x00, 0xF8, 0xE0, 0x07, 0x10, 0x84, 0, 0}),
                     3,
                     1,
                     {255, 0, 0, 0, 255, 0, 132, 130, 132}});

    // 32 bits with masks that put red in the lowest byte.
    cases.push_back({"info_32_bit_masks",
                     BmFile(Join({InfoHeader(2, 1, 32, compressionBitFields), Masks(0xFF, 0xFF00, 0xFF0000)}),
                            {10, 20, 30, 40, 255, 0, 128, 0}),
                     2,
                     1,
                     {10, 20, 30, 255, 0, 128}});

    // RLE8, 4 x 3: an encoded run then end of line; a literal run of 3 (odd,
    // so one pad byte) then end of line; a delta to (2, 2), a run of 2, end.
    // Pixels the data skips stay black.
    cases.push_back({"rle8_runs_delta_end_of_line",
                     BmFile(Join({InfoHeader(4, 3, 8, compressionRle8, 4), RunLengthTable()}),
                            {3, 1, 0, 0, 0, 3, 2, 3, 0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 1}),
                     4, 3, Join({red, red, red, black, green, blue, white, black, black, black, green, green})});

    // RLE4, 5 x 3: an encoded run alternating two nibbles; a literal run of 5
    // (3 bytes, one pad byte); a delta to (3, 2) and a run of 2, end.
    cases.push_back({"rle4_runs_delta_end_of_line",
                     BmFile(Join({InfoHeader(5, 3, 4, compressionRle4, 3), Entry4(255, 255, 255), Entry4(255, 0, 0),
                                  Entry4(0, 255, 0)}),
                            {5, 0x12, 0, 0, 0, 5, 0x21, 0x02, 0x10, 0x00, 0, 0, 0, 2, 3, 0, 2, 0x11, 0, 1}),
                     5, 3,
                     Join({red, green, red, green, red,    //
                           green, red, white, green, red,  //
                           black, black, black, red, red})});

    // A run longer than the row is cut at the row's end.
    cases.push_back(
        {"rle8_run_past_row_end",
         BmFile(Join({InfoHeader(2, 2, 8, compressionRle8, 4), RunLengthTable()}), {7, 3, 0, 0, 1, 2, 0, 1}),
         2,
         2,
         {0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 0, 0}});

    // A bare info header without "BM": the pixels follow the header.
    cases.push_back(
        {"bare_info_24_bit", Join({InfoHeader(2, 1, 24), {0, 0, 255, 255, 0, 0, 0, 0}}), 2, 1, {255, 0, 0, 0, 0, 255}});

    // A bare header with a colour table: the pixels follow the table.
    cases.push_back(
        {"bare_info_8_bit_table",
         Join({InfoHeader(3, 1, 8, compressionNone, 2), Entry4(255, 0, 0), Entry4(0, 0, 255), {1, 0, 1, 0}}),
         3,
         1,
         {0, 0, 255, 255, 0, 0, 0, 0, 255}});

    // A bare core header with its 2-entry table of 3-byte entries.
    cases.push_back({"bare_core_1_bit",
                     Join({CoreHeader(3, 1, 1), Entry3(10, 20, 30), Entry3(200, 210, 220), {0xA0, 0, 0, 0}}),
                     3,
                     1,
                     {200, 210, 220, 10, 20, 30, 200, 210, 220}});

    // Only the low 16 bits of colours-used count: 0x10002 is a 2-entry table.
    cases.push_back(
        {"colours_used_low_16_bits",
         Join({InfoHeader(2, 1, 8, compressionNone, 0x10002), Entry4(255, 0, 0), Entry4(0, 255, 0), {0, 1, 0, 0}}),
         2,
         1,
         {255, 0, 0, 0, 255, 0}});

    // Colours-used larger than 1 bit can index: the pixels still follow the
    // whole table of 4 entries.
    cases.push_back({"colours_used_past_depth",
                     Join({InfoHeader(2, 1, 1, compressionNone, 4),
                           Entry4(255, 0, 0),
                           Entry4(0, 255, 0),
                           Entry4(1, 2, 3),
                           Entry4(4, 5, 6),
                           {0x40, 0, 0, 0}}),
                     2,
                     1,
                     {255, 0, 0, 0, 255, 0}});

    // "BM" with a pixel offset past the colour table: the gap is skipped.
    cases.push_back({"pixel_offset_past_table",
                     BmFileAt(14 + 40 + 8 + 10, Join({InfoHeader(2, 1, 8, compressionNone, 2),
                                                      Entry4(255, 0, 0),
                                                      Entry4(0, 0, 255),
                                                      Repeat(0xEE, 10),
                                                      {1, 0, 0, 0}})),
                     2,
                     1,
                     {0, 0, 255, 255, 0, 0}});

    // A declared 256-entry table cut off by the pixel offset after 2 entries:
    // only those 2 are colours, index 5 is black.
    cases.push_back(
        {"table_cut_by_pixel_offset",
         BmFileAt(14 + 40 + 8, Join({InfoHeader(3, 1, 8), Entry4(255, 0, 0), Entry4(0, 0, 255), {0, 1, 5, 0}})),
         3,
         1,
         {255, 0, 0, 0, 0, 255, 0, 0, 0}});

    return cases;
}

std::vector<ReportCase> ReportCases() {
    std::vector<ReportCase> cases;
    Bytes pixels24 = Repeat(0x80, 64);

    // Header sizes other than 12 and 40, and files too short to have one.
    cases.push_back({"header_size_108", BmFile(Join({{108, 0, 0, 0}, Repeat(0, 104)}), pixels24), unknownFormatReport});
    cases.push_back({"header_size_0", BmFile(Repeat(0, 40), pixels24), unknownFormatReport});
    cases.push_back({"bare_header_size_64", Join({{64, 0, 0, 0}, Repeat(0, 60), pixels24}), unknownFormatReport});
    cases.push_back({"three_bytes", {12, 0, 0}, unknownFormatReport});
    cases.push_back({"file_header_only", FileHeader(14, 14), unknownFormatReport});

    // A header whose declared size runs past the file.
    cases.push_back({"info_header_cut_short", Join({FileHeader(30, 54), {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}}),
                     conversionErrorReport});

    // Sides: absurd ones are out of memory before any pixel is looked for.
    cases.push_back({"absurd_size", BmFile(InfoHeader(100000, 100000, 24), {}), outOfMemoryReport});
    cases.push_back({"size_times_3_overflows", BmFile(InfoHeader(INT32_MAX, INT32_MAX, 32), {}), outOfMemoryReport});
    cases.push_back({"most_negative_height", BmFile(InfoHeader(16, INT32_MIN, 24), {}), outOfMemoryReport});
    cases.push_back({"over_pixel_budget", BmFile(InfoHeader(16384, 16384, 24), {}), outOfMemoryReport});
    cases.push_back({"core_sides_unsigned", BmFile(CoreHeader(0xFFFF, 0xFFFF, 24), {}), outOfMemoryReport});
    cases.push_back({"width_zero", BmFile(InfoHeader(0, 4, 24), pixels24), conversionErrorReport});
    cases.push_back({"height_zero", BmFile(InfoHeader(4, 0, 24), pixels24), conversionErrorReport});
    cases.push_back({"width_negative", BmFile(InfoHeader(-4, 4, 24), pixels24), conversionErrorReport});

    // Depths and compressions not converted.
    cases.push_back({"depth_2", BmFile(InfoHeader(4, 4, 2), pixels24), conversionErrorReport});
    cases.push_back({"depth_0", BmFile(InfoHeader(4, 4, 0), pixels24), conversionErrorReport});
    cases.push_back(
        {"jpeg_compression", BmFile(InfoHeader(4, 4, 24, compressionJpeg), pixels24), conversionErrorReport});
    cases.push_back(
        {"rle8_at_24_bits", BmFile(InfoHeader(4, 4, 24, compressionRle8), pixels24), conversionErrorReport});
    cases.push_back({"rle4_at_8_bits", BmFile(InfoHeader(4, 4, 8, compressionRle4), pixels24), conversionErrorReport});
    cases.push_back(
        {"bit_fields_at_24_bits",
         BmFile(Join({InfoHeader(4, 4, 24, compressionBitFields), Masks(0xFF, 0xFF00, 0xFF0000)}), pixels24),
         conversionErrorReport});
    cases.push_back({"rle8_top_down",
                     BmFile(Join({InfoHeader(2, -2, 8, compressionRle8, 4), RunLengthTable()}), {0, 1}),
                     conversionErrorReport});

    // Pixel data cut short, or not where the file says.
    cases.push_back({"pixels_cut_short", BmFile(InfoHeader(4, 4, 24), Repeat(0x80, 20)), conversionErrorReport});
    cases.push_back({"no_pixels_at_all", BmFile(InfoHeader(4, 4, 24), {}), conversionErrorReport});
    cases.push_back({"pixel_offset_past_end", BmFileAt(1000, Join({InfoHeader(2, 2, 24), Repeat(0x80, 16)})),
                     conversionErrorReport});
    cases.push_back({"pixel_offset_inside_header", BmFileAt(20, Join({InfoHeader(2, 2, 24), Repeat(0x80, 16)})),
                     conversionErrorReport});
    cases.push_back({"pixel_offset_inside_masks",
                     BmFileAt(14 + 40 + 4, Join({InfoHeader(2, 2, 16, compressionBitFields),
                                                 Masks(0xF800, 0x07E0, 0x001F), Repeat(0x80, 16)})),
                     conversionErrorReport});
    cases.push_back({"bare_table_past_end", Join({InfoHeader(2, 2, 8), Repeat(0x40, 40)}), conversionErrorReport});
    cases.push_back({"bit_field_masks_cut_short",
                     Join({InfoHeader(1, 1, 16, compressionBitFields), {0x00, 0xF8, 0, 0}}), conversionErrorReport});
    cases.push_back(
        {"bit_field_mask_not_one_run",
         BmFile(Join({InfoHeader(2, 1, 16, compressionBitFields), Masks(0xF00F, 0x07E0, 0x001F)}), {0, 0, 0, 0}),
         conversionErrorReport});

    // Run-length data that ends before its end-of-bitmap escape or inside a record.
    Bytes rleHeader = Join({InfoHeader(4, 2, 8, compressionRle8, 4), RunLengthTable()});
    cases.push_back({"rle8_without_end", BmFile(rleHeader, {2, 1, 0, 0, 2, 2}), conversionErrorReport});
    cases.push_back({"rle8_literal_past_end", BmFile(rleHeader, {0, 5, 1, 2}), conversionErrorReport});
    cases.push_back({"rle8_literal_pad_missing", BmFile(rleHeader, {0, 3, 1, 2, 3}), conversionErrorReport});
    cases.push_back({"rle8_delta_cut_short", BmFile(rleHeader, {0, 2, 1}), conversionErrorReport});
    cases.push_back({"rle8_half_record", BmFile(rleHeader, {2}), conversionErrorReport});
    cases.push_back({"rle4_without_end",
                     BmFile(Join({InfoHeader(4, 2, 4, compressionRle4, 4), RunLengthTable()}), {4, 0x12, 0, 0}),
                     conversionErrorReport});

    return cases;
}
