// tests/overlay/font_fixture.h -- a real GL context with a synthetic font texture for the text tests
#pragma once

#include "overlay/overlay.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"
#include "tests/support/pixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The synthetic font picture: 16 x 16 cells of cellPixels x cellPixels
// texels, so that a 16-unit glyph square on an 800 x 600 viewport shows
// each texel on exactly one pixel.
enum { cellPixels = 16, fontPixels = 16 * cellPixels };

// Colour of texel (x, y) of glyph cell `glyph`, x from the cell's left and
// y from the cell's top, as the picture is normally viewed.
using CellTexel = std::function<Rgb(int glyph, int x, int y)>;

inline Rgb AllWhite(int, int, int) { return Rgb{255, 255, 255}; }

// White on the 11 texels of the pen advance, black on the 5 the next glyph
// overlaps: the ink of neighbouring glyphs never falls on each other.
inline Rgb WhiteWithinAdvance(int, int x, int) { return x < 11 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }

// Every cell in one colour that names it: red tells the cell column, green
// the cell row.
inline Rgb CellColour(int glyph, int, int) { return Rgb{(glyph % 16) * 16 + 8, (glyph / 16) * 16 + 8, 200}; }

// The glyph a pixel of CellColour ink shows, -1 when it shows none.
inline int GlyphOfColour(Rgb colour) {
    if (colour.b < 190 || colour.b > 210) return -1;
    int column = colour.r / 16;
    int row = colour.g / 16;
    return row * 16 + column;
}

// Uploads the picture into textureNames[0] the way the textures are made:
// three components, linear filters, first texel row the bottom of the picture.
inline void MakeFontTexture(const CellTexel& texel) {
    std::vector<unsigned char> pixels(fontPixels * fontPixels * 3);
    for (int row = 0; row < fontPixels; ++row) {
        int pictureY = fontPixels - 1 - row;
        for (int x = 0; x < fontPixels; ++x) {
            int glyph = (pictureY / cellPixels) * 16 + x / cellPixels;
            Rgb colour = texel(glyph, x % cellPixels, pictureY % cellPixels);
            unsigned char* p = &pixels[(row * fontPixels + x) * 3];
            p[0] = static_cast<unsigned char>(colour.r);
            p[1] = static_cast<unsigned char>(colour.g);
            p[2] = static_cast<unsigned char>(colour.b);
        }
    }
    glGenTextures(1, &textureNames[0]);
    glBindTexture(GL_TEXTURE_2D, textureNames[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, fontPixels, fontPixels, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

// The state the frame leaves for the overlay: texturing on, lighting and
// fog off, depth test on, white, matrix mode modelview; the scene is a
// plain colour.
inline void PrepareOverlayState(int width, int height, Rgb scene) {
    glViewport(0, 0, width, height);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glClearColor(scene.r / 255.0f, scene.g / 255.0f, scene.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A context of width x height with the given font texture, its glyph lists
// built and the overlay state prepared over a black scene.
class FontTest : public ::testing::Test {
protected:
    int width = 800;
    int height = 600;

    void Begin(const CellTexel& texel, int contextWidth = 800, int contextHeight = 600) {
        width = contextWidth;
        height = contextHeight;
        ASSERT_TRUE(ScriptedBeginGL(width, height)) << "no offscreen GL context";
        MakeFontTexture(texel);
        BuildGlyphLists();
        PrepareOverlayState(width, height, Rgb{0, 0, 0});
    }
    void TearDown() override { ScriptedEndGL(); }

    Image Screen() const { return ReadGLImage(width, height); }
};

// Count of pixels in [x0, x1) x [y0, y1) (y from the top) that differ from
// the scene colour by more than the tolerance: the ink there.
inline int InkIn(const Image& image, int x0, int y0, int x1, int y1, Rgb scene = Rgb{0, 0, 0}) {
    return CountUnlike(image, x0, y0, x1, y1, scene, 8);
}
