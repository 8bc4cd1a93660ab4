// overlay/font.cpp -- the 256 glyph display lists cut from the font texture, and text drawing with them
#include "overlay/overlay.h"

#include "shared/scene.h"
#include "shared/screen.h"

GLuint glyphListBase;

namespace {

// The font texture is a grid of fontCells x fontCells glyph cells.
const int fontCells = 16;
const int glyphCount = fontCells * fontCells;
const float cellSpan = 1.0f / fontCells;

// Every glyph is a square of glyphSize units, and the pen moves glyphAdvance
// units after it, so neighbouring squares overlap.
const int glyphSize = 16;
const int glyphAdvance = 11;

// Text is laid out in a fixed space the size of the render window, stretched
// over the viewport, on a grid of cells glyphAdvance wide and rowHeight high,
// row 0 at the top.
const double textSpaceWidth = windowWidth;
const double textSpaceHeight = windowHeight;
const int rowHeight = 16;
const int topRowBottom = windowHeight - rowHeight;

// Character codes that have a glyph: space up to and including DEL. A set
// holds setSize glyphs, the second set starts at glyph setSize.
const unsigned char firstCharacter = 32;
const unsigned char lastCharacter = 127;
const int setSize = 128;
const int lastSet = 1;

// Length of the leading run of text that has glyphs. Drawing stops at the
// first byte outside firstCharacter..lastCharacter, because such a byte
// would call a list outside its set, possibly another part's list.
GLsizei DrawableLength(const char* text) {
    GLsizei length = 0;
    while (static_cast<unsigned char>(text[length]) >= firstCharacter &&
           static_cast<unsigned char>(text[length]) <= lastCharacter)
        ++length;
    return length;
}

// A text's own state on top of the state between frames: blended over the
// scene, with the font, in front of everything, in the text space.
// Fragment plus scene times one minus fragment: the black ground of a glyph
// adds nothing, a white texel saturates.
void EnterTextState(void) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, textureNames[fontTexture]);
    glDisable(GL_DEPTH_TEST);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, textSpaceWidth, 0.0, textSpaceHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Back to the state between frames; the font stays bound, as it is there.
void LeaveTextState(void) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

}  // namespace

void BuildGlyphLists(void) {
    glyphListBase = glGenLists(glyphCount);
    glBindTexture(GL_TEXTURE_2D, textureNames[fontTexture]);

    // Without names there is nowhere to compile to: list 0 is no list, and
    // the names after it may belong to others.
    if (glyphListBase == 0) return;

    // Glyph i sits in cell column i mod 16 from the left and cell row
    // i div 16 from the top of the picture, which is texture t = 1.
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        float left = static_cast<float>(glyph % fontCells) / fontCells;
        float right = left + cellSpan;
        float top = 1.0f - static_cast<float>(glyph / fontCells) / fontCells;
        float bottom = top - cellSpan;

        glNewList(glyphListBase + glyph, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(left, bottom);
        glVertex2i(0, 0);
        glTexCoord2f(right, bottom);
        glVertex2i(glyphSize, 0);
        glTexCoord2f(right, top);
        glVertex2i(glyphSize, glyphSize);
        glTexCoord2f(left, top);
        glVertex2i(0, glyphSize);
        glEnd();
        glTranslatef(static_cast<float>(glyphAdvance), 0.0f, 0.0f);
        glEndList();
    }
}

void DeleteGlyphLists(void) { glDeleteLists(glyphListBase, glyphCount); }

void PrintText(int column, int row, const char* text, int set) {
    // Only two sets exist; anything else would reach lists outside the font.
    if (set > lastSet) set = lastSet;
    if (set < 0) set = 0;

    EnterTextState();
    glTranslatef(static_cast<float>(glyphAdvance * column), static_cast<float>(topRowBottom - rowHeight * row), 0.0f);

    // The bytes are the list offsets: character c shows glyph c - 32 of the
    // set. The list base wraps below zero as unsigned arithmetic, which the
    // signed offsets bring back into the range of the glyph lists.
    glListBase(glyphListBase - firstCharacter + setSize * set);
    if (glyphListBase != 0) glCallLists(DrawableLength(text), GL_BYTE, text);

    LeaveTextState();
}
