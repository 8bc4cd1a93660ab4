// tests/bmp/pictures_test.cpp -- the committed pictures data/font.bmp and data/textura.bmp, read by the loader
#include "render/bmp_loader.h"
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int pictureSide = 256;
const int cellSide = 16;
const int inkColumns = 11;  // the pen advance: ink beyond it would overlap the next glyph

struct ImageFree {
    void operator()(RgbImage* image) const {
        free(image->pixels);
        free(image);
    }
};
using ImagePointer = std::unique_ptr<RgbImage, ImageFree>;

ImagePointer LoadPicture(const char* path) {
    ImagePointer image(LoadBmpImage(path));
    EXPECT_TRUE(scriptedMessageBoxes.empty()) << scriptedMessageBoxes[0].text;
    return image;
}

// One pixel with y counted from the top of the picture as viewed.
const uint8_t* PixelFromTop(const RgbImage& image, int x, int y) {
    return image.pixels + (size_t(image.height - 1 - y) * image.width + x) * 3;
}

// The grey level of a glyph cell's pixel, x and y from the cell's top left.
int GlyphPixel(const RgbImage& font, int glyph, int x, int y) {
    return PixelFromTop(font, (glyph % 16) * cellSide + x, (glyph / 16) * cellSide + y)[0];
}

int GlyphInk(const RgbImage& font, int glyph) {
    int ink = 0;
    for (int y = 0; y < cellSide; y++)
        for (int x = 0; x < cellSide; x++) ink += GlyphPixel(font, glyph, x, y);
    return ink;
}

int RowInk(const RgbImage& font, int glyph, int y) {
    int ink = 0;
    for (int x = 0; x < cellSide; x++) ink += GlyphPixel(font, glyph, x, y);
    return ink;
}

int ColumnsInk(const RgbImage& font, int glyph, int firstColumn, int lastColumn) {
    int ink = 0;
    for (int y = 0; y < cellSide; y++)
        for (int x = firstColumn; x <= lastColumn; x++) ink += GlyphPixel(font, glyph, x, y);
    return ink;
}

int Glyph(char character, int set) { return character - 32 + 128 * set; }

std::vector<uint8_t> ReadFile(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path, "rb");
    if (!file) return bytes;
    int c;
    while ((c = fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
    fclose(file);
    return bytes;
}

uint32_t Field32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}

class PictureFile : public testing::TestWithParam<const char*> {};

// Both pictures are "BM" files with a 40-byte header, 256 x 256, 24 bits,
// uncompressed, stored bottom row first.
TEST_P(PictureFile, IsA256Square24BitInfoHeaderBmp) {
    std::vector<uint8_t> bytes = ReadFile(GetParam());
    ASSERT_EQ(bytes.size(), 54u + 256 * 256 * 3);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Field32(bytes, 2), bytes.size());
    EXPECT_EQ(Field32(bytes, 10), 54u);
    EXPECT_EQ(Field32(bytes, 14), 40u);
    EXPECT_EQ(Field32(bytes, 18), 256u);
    EXPECT_EQ(Field32(bytes, 22), 256u);
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), 24);
    EXPECT_EQ(Field32(bytes, 30), 0u);

    ImagePointer image = LoadPicture(GetParam());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, pictureSide);
    EXPECT_EQ(image->height, pictureSide);
}

INSTANTIATE_TEST_SUITE_P(Data, PictureFile, testing::Values("data/font.bmp", "data/textura.bmp"));

TEST(FontPicture, IsGreyOnBlack) {
    ImagePointer font = LoadPicture("data/font.bmp");
    ASSERT_TRUE(font);
    int coloured = 0;
    int black = 0;
    for (int i = 0; i < pictureSide * pictureSide; i++) {
        const uint8_t* rgb = font->pixels + 3 * i;
        if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) coloured++;
        if (rgb[0] == 0) black++;
    }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(black, pictureSide * pictureSide * 3 / 4);
}

// Characters 33 to 126 have ink in both sets, all of it in the cell's left
// 11 columns; the space, character 127 and the unused cells are black.
TEST(FontPicture, EveryPrintableGlyphInItsCellAndTheRestBlack) {
    ImagePointer font = LoadPicture("data/font.bmp");
    ASSERT_TRUE(font);
    for (int set = 0; set < 2; set++) {
        for (int character = 32; character < 128; character++) {
            int glyph = Glyph(char(character), set);
            SCOPED_TRACE(testing::Message() << "character " << character << " set " << set);
            int brightest = 0;
            for (int y = 0; y < cellSide; y++)
                for (int x = 0; x < cellSide; x++) brightest = std::max(brightest, GlyphPixel(*font, glyph, x, y));
            if (character == 32 || character == 127)
                EXPECT_EQ(brightest, 0);
            else
                EXPECT_GE(brightest, 150);
            EXPECT_EQ(ColumnsInk(*font, glyph, inkColumns, cellSide - 1), 0);
        }
        for (int glyph = 96 + 128 * set; glyph < 128 + 128 * set; glyph++)
            EXPECT_EQ(GlyphInk(*font, glyph), 0) << glyph;
    }
}

// Capitals stand on a baseline 3 or 4 pixels above the cell's bottom and
// are about 11 pixels tall; a descender goes below it.
TEST(FontPicture, CapitalsOnTheBaseline) {
    ImagePointer font = LoadPicture("data/font.bmp");
    ASSERT_TRUE(font);
    for (int set = 0; set < 2; set++) {
        for (char capital : {'H', 'E', 'N', 'Z'}) {
            SCOPED_TRACE(testing::Message() << capital << " set " << set);
            int glyph = Glyph(capital, set);
            int top = -1, bottom = -1;
            for (int y = 0; y < cellSide; y++)
                if (RowInk(*font, glyph, y) > 255) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            EXPECT_TRUE(bottom == 11 || bottom == 12) << bottom;
            EXPECT_GE(bottom - top + 1, 10);
            EXPECT_LE(bottom - top + 1, 12);
        }
        int belowBaseline = 0;
        for (int y = 13; y < cellSide; y++) belowBaseline += RowInk(*font, Glyph('g', set), y);
        EXPECT_GT(belowBaseline, 255) << "set " << set;
    }
}

// Glyphs stand upright and are not mirrored: L has its bar at the bottom and
// its stem on the left, T its bar at the top. A is glyph 33, in cell column
// 1 of cell row 2 from the top.
TEST(FontPicture, GlyphsUprightNotMirrored) {
    ImagePointer font = LoadPicture("data/font.bmp");
    ASSERT_TRUE(font);
    for (int set = 0; set < 2; set++) {
        SCOPED_TRACE(testing::Message() << "set " << set);
        int letterL = Glyph('L', set);
        EXPECT_GT(RowInk(*font, letterL, 12), 3 * RowInk(*font, letterL, 2));
        EXPECT_GT(ColumnsInk(*font, letterL, 0, 4), ColumnsInk(*font, letterL, 6, 10));
        int letterT = Glyph('T', set);
        EXPECT_GT(RowInk(*font, letterT, 1), 3 * RowInk(*font, letterT, 12));
        // A is widest at its foot and narrowest at its apex.
        int letterA = 33 + 128 * set;
        int apex = 0, foot = 0;
        for (int x = 0; x < cellSide; x++) {
            apex += GlyphPixel(*font, letterA, x, 1) > 128;
            foot += GlyphPixel(*font, letterA, x, 12) > 128;
        }
        EXPECT_LE(apex, 3);
        EXPECT_GE(foot, 4);
    }
}

// Set 1 is a heavier face than set 0, glyph for glyph.
TEST(FontPicture, SecondSetIsBold) {
    ImagePointer font = LoadPicture("data/font.bmp");
    ASSERT_TRUE(font);
    int heavier = 0;
    for (int character = 33; character < 127; character++)
        heavier += GlyphInk(*font, Glyph(char(character), 1)) > GlyphInk(*font, Glyph(char(character), 0));
    EXPECT_GE(heavier, 90);
}

double Luminance(const uint8_t* rgb) { return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]; }

bool InRect(int x, int y, int left, int right, int top, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The orientation marks others rely on: a bright plate in the top-right
// quadrant, a dark mark in the lower-left, nothing else near as bright or dark.
TEST(SurfacePicture, OrientationMarksWhereDocumented) {
    ImagePointer surface = LoadPicture("data/textura.bmp");
    ASSERT_TRUE(surface);
    int wrongPlate = 0, wrongMark = 0, outOfRange = 0;
    for (int y = 0; y < pictureSide; y++)
        for (int x = 0; x < pictureSide; x++) {
            const uint8_t* rgb = PixelFromTop(*surface, x, y);
            if (InRect(x, y, 180, 219, 36, 59)) {
                wrongPlate += rgb[0] != 246 || rgb[1] != 240 || rgb[2] != 222;
            } else if (InRect(x, y, 36, 67, 196, 219)) {
                wrongMark += rgb[0] != 40 || rgb[1] != 28 || rgb[2] != 20;
            } else if (!InRect(x, y, 178, 221, 34, 61)) {
                double luminance = Luminance(rgb);
                outOfRange += luminance < 60 || luminance > 200;
            }
        }
    EXPECT_EQ(wrongPlate, 0);
    EXPECT_EQ(wrongMark, 0);
    EXPECT_EQ(outOfRange, 0);
    // In the loader's rows, bottom first, the plate is at rows 196..219.
    const uint8_t* plateFromBottom = surface->pixels + (size_t(200) * pictureSide + 190) * 3;
    EXPECT_EQ(plateFromBottom[0], 246);
}

// Mid-to-light overall, with a darker edge so the cube's edges read.
TEST(SurfacePicture, LightFaceWithDarkerFrame) {
    ImagePointer surface = LoadPicture("data/textura.bmp");
    ASSERT_TRUE(surface);
    double all = 0, edge = 0;
    int edgeCount = 0;
    for (int y = 0; y < pictureSide; y++)
        for (int x = 0; x < pictureSide; x++) {
            double luminance = Luminance(PixelFromTop(*surface, x, y));
            all += luminance;
            if (std::min(std::min(x, y), std::min(pictureSide - 1 - x, pictureSide - 1 - y)) < 2) {
                edge += luminance;
                edgeCount++;
            }
        }
    all /= pictureSide * pictureSide;
    edge /= edgeCount;
    EXPECT_GT(all, 110);
    EXPECT_LT(all, 200);
    EXPECT_LT(edge, all - 30);
}

}  // namespace
