// tests/overlay/overlay_texts_test.cpp -- the frame-rate line and the help screen on a real GL context
#include "shared/keys.h"
#include "shared/scene.h"
#include "tests/overlay/font_fixture.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

const Rgb white = {255, 255, 255};
const Rgb creditTint = {230, 230, 255};
const int tolerance = 3;
const int helpKey = 'H';

// Rows of the 16-unit text grid that hold ink, from the top.
std::set<int> RowsWithInk(const Image& screen) {
    std::set<int> rows;
    for (int row = 0; row * 16 < screen.height; ++row)
        if (InkIn(screen, 0, row * 16, screen.width, std::min(row * 16 + 16, screen.height)) > 0) rows.insert(row);
    return rows;
}

// The leftmost and rightmost inked x of a text row, -1 when there is none.
std::pair<int, int> InkExtent(const Image& screen, int row) {
    int first = -1, last = -1;
    for (int x = 0; x < screen.width; ++x)
        if (InkIn(screen, x, row * 16, x + 1, row * 16 + 16) > 0) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

class OverlayTextsTest : public FontTest {};

TEST_F(OverlayTextsTest, WithoutHelpOnlyTheFrameRateIsDrawnInTheCorner) {
    Begin(AllWhite);
    framesPerSecond = 60.0f;
    DrawOverlayTexts();
    EXPECT_STREQ(frameRateText, "60.");

    Image screen = Screen();
    EXPECT_EQ(RowsWithInk(screen), std::set<int>{0});
    // Three glyphs from column 0: 11 units apart, the last one 16 wide.
    EXPECT_EQ(InkExtent(screen, 0), std::make_pair(0, 2 * 11 + 16 - 1));
    EXPECT_EQ(CountUnlike(screen, 0, 0, 2 * 11 + 16, 16, white, tolerance), 0);
}

struct RateCase {
    float framesPerSecond;
    const char* text;
};

const RateCase rateCases[] = {
    {144.0f, "144."},
    {12345.6f, "1.235e+004"},
    {0.0f, "0."},
    {INFINITY, "inf"},
};

TEST_F(OverlayTextsTest, TheFrameRateLineShowsTheLatestRate) {
    Begin(AllWhite);
    for (const RateCase& c : rateCases) {
        SCOPED_TRACE(c.text);
        glClear(GL_COLOR_BUFFER_BIT);
        framesPerSecond = c.framesPerSecond;
        DrawOverlayTexts();
        EXPECT_STREQ(frameRateText, c.text);
        int glyphs = static_cast<int>(strlen(c.text));
        EXPECT_EQ(InkExtent(Screen(), 0), std::make_pair(0, 11 * (glyphs - 1) + 16 - 1));
    }
}

// The sixteen texts of a frame drawn with H held at 75 frames per second,
// each from its first cell, in its glyph set and colour. The tests pin the
// texts here and nowhere else.
struct DrawnText {
    int column;
    int row;
    int set;
    Rgb colour;
    const char* text;
};

const DrawnText heldHelpTexts[] = {
    {0, 0, 0, white, "75."},
    {18, 3, 0, white, "Program: Velkarin"},
    {13, 4, 0, creditTint, "by the Velkarin authors"},
    {15, 6, 0, white, "Control keys:"},
    {20, 7, 1, white, "L - lighting off"},
    {20, 8, 1, white, "T - texturing off"},
    {20, 9, 1, white, "F - fog off"},
    {20, 10, 1, white, "R - reset camera"},
    {20, 11, 1, white, "H - help"},
    {20, 12, 1, white, "mouse, button on mouse - moving"},
    {20, 13, 1, white, "arrow, Page Up,Page Down - moving"},
    {20, 14, 1, white, "shift - slow moving"},
    {15, 16, 0, white, "Equation for fog:"},
    {20, 17, 1, white, "1 - exponencial"},
    {20, 18, 1, white, "2 - exponencial to power of 2"},
    {20, 19, 1, white, "3 - linear"},
};

// The characters drawn in row from column on, read back glyph by glyph from a
// CellColour font drawn in colour: each cell's own part of its square (the
// 6 units between the overlaps of its neighbours) names the glyph drawn
// there. Reading stops at the first cell with no glyph; a glyph outside set
// reads as a character no text holds.
std::string ReadDrawnText(const Image& screen, int column, int row, int set, Rgb colour) {
    const int advance = 11;
    const int overlap = 16 - advance;
    std::string text;
    for (int cell = column; advance * cell + 16 <= screen.width; ++cell) {
        int x = advance * cell, y = 16 * row;
        Rgb drawn = Mean(screen, x + overlap + 1, y + 4, x + advance - 1, y + 12);
        // The texel as it was before the current colour scaled it.
        Rgb texel = {drawn.r * 255 / colour.r, drawn.g * 255 / colour.g, drawn.b * 255 / colour.b};
        int glyph = GlyphOfColour(texel);
        if (glyph < 0) break;
        int inSet = glyph - 128 * set;
        text += inSet >= 0 && inSet < 128 - 32 ? char(inSet + 32) : '\x7f';
    }
    return text;
}

TEST_F(OverlayTextsTest, HeldHDrawsExactlyTheSixteenTexts) {
    Begin(CellColour);
    framesPerSecond = 75.0f;
    keys[helpKey] = true;
    DrawOverlayTexts();
    Image screen = Screen();

    std::set<int> rows;
    for (const DrawnText& expected : heldHelpTexts) {
        SCOPED_TRACE("row " + std::to_string(expected.row));
        rows.insert(expected.row);
        EXPECT_EQ(ReadDrawnText(screen, expected.column, expected.row, expected.set, expected.colour), expected.text);
        // Nothing drawn before the text in its row.
        EXPECT_EQ(InkIn(screen, 0, 16 * expected.row, 11 * expected.column, 16 * expected.row + 16), 0);
    }
    EXPECT_EQ(rows.size(), 16u);
    EXPECT_EQ(RowsWithInk(screen), rows);
}

TEST_F(OverlayTextsTest, TheCreditLineIsTintedAndEveryOtherTextWhite) {
    // Overlapping ink would add up; this font's glyphs do not overlap.
    Begin(WhiteWithinAdvance);
    framesPerSecond = 75.0f;
    keys[helpKey] = true;
    DrawOverlayTexts();
    Image screen = Screen();

    for (int row : RowsWithInk(screen)) {
        SCOPED_TRACE("row " + std::to_string(row));
        Rgb expected = row == 4 ? creditTint : white;
        std::pair<int, int> extent = InkExtent(screen, row);
        int inked = InkIn(screen, 0, row * 16, width, row * 16 + 16);
        int unlike = CountUnlike(screen, extent.first, row * 16, extent.second + 1, row * 16 + 16, expected, tolerance);
        EXPECT_EQ(unlike, (extent.second + 1 - extent.first) * 16 - inked)
            << "ink not " << ToString(expected) << ", at the start "
            << ToString(screen.At(extent.first + 1, row * 16 + 8));
    }

    // The next frame's cubes start from white.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
}

TEST_F(OverlayTextsTest, ReleasingHLeavesOnlyTheFrameRate) {
    Begin(AllWhite);
    framesPerSecond = 75.0f;
    keys[helpKey] = true;
    DrawOverlayTexts();
    ASSERT_EQ(RowsWithInk(Screen()).size(), 16u);

    keys[helpKey] = false;
    glClear(GL_COLOR_BUFFER_BIT);
    DrawOverlayTexts();
    EXPECT_EQ(RowsWithInk(Screen()), std::set<int>{0});
}

}  // namespace
