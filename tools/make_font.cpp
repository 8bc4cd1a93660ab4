// tools/make_font.cpp -- rasterises the bitmap font picture data/font.bmp with FreeType
//
// Usage: make_font OUTPUT.bmp [REGULAR_FONT BOLD_FONT]
// (default fonts: DejaVu Sans Mono and DejaVu Sans Mono Bold from fonts-dejavu-core)
//
// The picture is 256 x 256: 16 x 16 cells of 16 x 16 pixels, light
// anti-aliased glyphs (grey coverage) on black. Glyph i lies in cell column
// i mod 16 and cell row i div 16, counted from the top of the picture as
// viewed. Characters 32 to 127 are glyphs 0 to 95 in the regular face (set 0)
// and glyphs 128 to 223 in the bold face (set 1); every other cell, the space
// and character 127 are black. The text engine draws each glyph as a
// 16 x 16 square and moves on 11 units, so each glyph's ink is kept within
// the cell's left 11 pixels (columns 0..10), on a baseline 3 pixels above
// the cell's bottom: capitals fill rows 1..12 of the cell counted from its
// top, descenders reach down to row 15.
#include "tools/bmp_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int pictureSide = 256;
const int cellSide = 16;
const int cellsPerRow = 16;
const int firstCharacter = 32;
const int lastCharacter = 127;  // has no glyph: its cell stays black
const int boldSetFirstGlyph = 128;

// Placement in the cell: at this pixel size DejaVu Sans Mono's capitals are
// 12 pixels tall (hinted) and its advance is 9, which leaves a pixel either side
// within an 11-unit pen step.
const int pixelSize = 15;
const int penLeft = 1;
const int inkWidth = 11;
const int baselineFromBottom = 3;
const int baselineRow = cellSide - baselineFromBottom;  // rows above it from the cell top

// Coverage is lifted a little so thin strokes stay readable once blended.
const double coverageGamma = 0.8;

const char* const defaultRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const defaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

std::vector<uint8_t> picture(size_t(pictureSide) * pictureSide * 3, 0);

void PutCoverage(int x, int y, uint8_t coverage) {
    double lifted = 255.0 * std::pow(coverage / 255.0, coverageGamma);
    uint8_t grey = uint8_t(std::lround(lifted));
    uint8_t* rgb = picture.data() + (size_t(y) * pictureSide + x) * 3;
    rgb[0] = rgb[1] = rgb[2] = grey;
}

// Draws one character into its cell. A glyph reaching past the ink area's
// right edge or the cell's bottom (the underscore) is moved left or up to
// fit; whatever still lies outside is cut off.
bool DrawGlyph(FT_Face face, int character, int glyph) {
    if (FT_Load_Char(face, FT_ULong(character), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        std::fprintf(stderr, "make_font: no glyph for character %d\n", character);
        return false;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    int cellLeft = (glyph % cellsPerRow) * cellSide;
    int cellTop = (glyph / cellsPerRow) * cellSide;
    int left = penLeft + face->glyph->bitmap_left;
    if (left + int(bitmap.width) > inkWidth) left = inkWidth - int(bitmap.width);
    if (left < 0) left = 0;
    int top = baselineRow - face->glyph->bitmap_top;
    if (top + int(bitmap.rows) > cellSide) top = cellSide - int(bitmap.rows);
    if (top < 0) top = 0;
    for (unsigned row = 0; row < bitmap.rows; row++) {
        int y = top + int(row);
        if (y < 0 || y >= cellSide) continue;
        for (unsigned column = 0; column < bitmap.width; column++) {
            int x = left + int(column);
            if (x >= inkWidth) continue;
            uint8_t coverage = bitmap.buffer[row * bitmap.pitch + column];
            if (coverage) PutCoverage(cellLeft + x, cellTop + y, coverage);
        }
    }
    return true;
}

bool DrawSet(FT_Library library, const char* fontPath, int firstGlyph) {
    FT_Face face;
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "make_font: cannot open font %s\n", fontPath);
        return false;
    }
    bool drawn = FT_Set_Pixel_Sizes(face, 0, pixelSize) == 0;
    for (int character = firstCharacter + 1; drawn && character < lastCharacter; character++)
        drawn = DrawGlyph(face, character, firstGlyph + character - firstCharacter);
    FT_Done_Face(face);
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp [REGULAR_FONT BOLD_FONT]\n", argv[0]);
        return 2;
    }
    const char* regularFont = argc == 4 ? argv[2] : defaultRegularFont;
    const char* boldFont = argc == 4 ? argv[3] : defaultBoldFont;

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make_font: FreeType does not start\n");
        return 1;
    }
    bool drawn = DrawSet(library, regularFont, 0) && DrawSet(library, boldFont, boldSetFirstGlyph);
    FT_Done_FreeType(library);
    if (!drawn || !WritePicture(argv[1], pictureSide, pictureSide, picture)) return 1;
    return 0;
}
