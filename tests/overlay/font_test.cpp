// tests/overlay/font_test.cpp -- the glyph lists and PrintText, drawn on a real GL context
#include "tests/overlay/font_fixture.h"

#include <cmath>
#include <cstring>

namespace {

const Rgb black = {0, 0, 0};
const Rgb white = {255, 255, 255};
const Rgb red = {255, 0, 0};
// Largest difference in a colour channel that still counts as equal; it absorbs rounding in
// filtering and blending.
const int tolerance = 3;

// The screen rectangle [x0, x1) x [y0, y1), y from the top.
struct Box {
    // x1 and y1 lie just outside, so widths are plain differences: {33, 32, 49, 48} has an area of
    // 16 * 16 = 256.
    int x0, y0, x1, y1;
    int Area() const { return (x1 - x0) * (y1 - y0); }
};

// A glyph cell black on its left, grey in the middle and white on the right.
Rgb BlackGreyWhite(int, int x, int) {
    // Columns 0 to 4 are black, 5 to 9 grey and 10 to 15 white; the blending test checks these
    // same three bands on screen.
    if (x < 5) return black;
    if (x < 10) return Rgb{128, 128, 128};
    return white;
}

// A glyph cell black on its left five texels, white elsewhere: its black
// margin falls on the previous glyph, which overlaps it by five units.
Rgb BlackLeftMargin(int, int x, int) { return x < 5 ? black : white; }

struct PlacementCase {
    int column;
    int row;
    const char* text;
    Box ink;
};

// The ink starts at 11 * column and 16 * row and is 11 * (length - 1) + 16 wide. "Hi!" at column 5
// therefore runs from 55 to 55 + 38 = 93, while column 72 starts at 792 and keeps just 8 of its 16
// pixels.
const PlacementCase placementCases[] = {
    {0, 0, "A", {0, 0, 16, 16}},         // the top-left corner
    {3, 2, "A", {33, 32, 49, 48}},       // 11 units per column, 16 per row
    {0, 36, "A", {0, 576, 16, 592}},     // the lowest full row
    {72, 0, "A", {792, 0, 800, 16}},     // cut by the right edge
    {0, 0, "AB", {0, 0, 27, 16}},        // the second glyph 11 units on
    {5, 10, "Hi!", {55, 160, 93, 176}},  // three glyphs
};

// Two counts prove the placement together: no pixel in the box is other than white, and the ink of
// the whole screen equals the area of the box, which leaves none for the outside.
TEST_F(FontTest, TextCoversItsCellsAndNothingElse) {
    Begin(AllWhite);
    for (const PlacementCase& c : placementCases) {
        SCOPED_TRACE(std::string(c.text) + " at column " + std::to_string(c.column) + " row " + std::to_string(c.row));
        // Wipes the previous case's text, which would otherwise add to the ink count.
        glClear(GL_COLOR_BUFFER_BIT);
        PrintText(c.column, c.row, c.text, 0);
        Image screen = Screen();
        EXPECT_EQ(CountUnlike(screen, c.ink.x0, c.ink.y0, c.ink.x1, c.ink.y1, white, tolerance), 0);
        EXPECT_EQ(InkIn(screen, 0, 0, width, height), c.ink.Area());
    }
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
    Begin(AllWhite);
    PrintText(0, 0, "", 0);
    EXPECT_EQ(InkIn(Screen(), 0, 0, width, height), 0);
}

// The blend adds the fragment to the scene times one minus the fragment's colour. Black thus adds
// nothing and keeps the scene, and white removes the scene entirely.
TEST_F(FontTest, BlackGroundLeavesTheSceneAndWhiteGivesWhite) {
    Begin(BlackGreyWhite);
    const Rgb scene = {64, 128, 191};
    // Replaces the black scene from Begin: on black, a glyph that hid its background could not be
    // told from one that leaves it alone.
    PrepareOverlayState(width, height, scene);
    PrintText(0, 0, "A", 0);
    Image screen = Screen();

    EXPECT_EQ(CountUnlike(screen, 0, 0, 5, 16, scene, tolerance), 0) << "black texels";
    EXPECT_EQ(CountUnlike(screen, 10, 0, 16, 16, white, tolerance), 0) << "white texels";
    EXPECT_EQ(CountUnlike(screen, 16, 0, width, height, scene, tolerance), 0) << "beside the glyph";

    // A grey texel brightens the scene without hiding it.
    auto over = [](int sceneChannel) {
        // For a scene channel of 64 this gives 128 + 64 * 127 / 255 = 159.87, rounded to 160.
        double fragment = 128 / 255.0;
        return static_cast<int>(std::lround(255 * (fragment + sceneChannel / 255.0 * (1 - fragment))));
    };
    Rgb brightened = {over(scene.r), over(scene.g), over(scene.b)};
    EXPECT_EQ(CountUnlike(screen, 5, 0, 10, 16, brightened, tolerance), 0)
        << "grey texels, expected " << ToString(brightened) << " got " << ToString(screen.At(7, 8));
}

// The second square starts at x = 11, so its black margin covers 11 to 16, where the first glyph
// is white. Opaque drawing would leave a black stripe there.
TEST_F(FontTest, OverlappingGlyphsDoNotDarkenEachOther) {
    Begin(BlackLeftMargin);
    const Rgb scene = {40, 80, 160};
    PrepareOverlayState(width, height, scene);
    PrintText(0, 0, "AA", 0);
    Image screen = Screen();

    // The second glyph's black margin lies over the first glyph's white.
    EXPECT_EQ(CountUnlike(screen, 0, 0, 5, 16, scene, tolerance), 0);
    // White without a gap: 5 to 16 comes from the first glyph and 16 to 27 from the second.
    EXPECT_EQ(CountUnlike(screen, 5, 0, 27, 16, white, tolerance), 0);
    EXPECT_EQ(CountUnlike(screen, 27, 0, width, height, scene, tolerance), 0);
}

struct GlyphCase {
    const char* name;
    char character;
    int set;
    int glyph;
};

// The glyph is the character code - 32 + 128 * set, with the set held to 0 or 1. 'A' is 65, which
// gives 33 in set 0 and 161 in set 1.
const GlyphCase glyphCases[] = {
    {"A in set 0", 'A', 0, 33},
    {"A in set 1", 'A', 1, 161},
    {"space in set 0", ' ', 0, 0},
    {"space in set 1", ' ', 1, 128},
    {"digit 0", '0', 0, 16},
    {"tilde", '~', 0, 94},
    {"DEL in set 1", 127, 1, 223},
    {"set 2 counts as 1", 'A', 2, 161},
    {"a negative set counts as 0", 'A', -1, 33},
};

// CellColour turns the cell number into a colour and GlyphOfColour turns it back: glyph 33 sits in
// column 1, row 2, is drawn with red 24 and green 40, and reads back as 2 * 16 + 1.
TEST_F(FontTest, EachCharacterShowsItsCellOfTheFont) {
    Begin(CellColour);
    for (const GlyphCase& c : glyphCases) {
        SCOPED_TRACE(c.name);
        // Blending adds to what is on the screen, so ink left by the previous case would shift the
        // colour and with it the decoded glyph.
        glClear(GL_COLOR_BUFFER_BIT);
        char text[2] = {c.character, '\0'};
        PrintText(0, 0, text, c.set);
        // The middle 4 x 4 pixels stay clear of the cell's edges, where linear filtering can mix
        // in a neighbouring cell.
        Rgb centre = Mean(Screen(), 6, 6, 10, 10);
        EXPECT_EQ(GlyphOfColour(centre), c.glyph) << ToString(centre);
    }
}

TEST_F(FontTest, SuccessiveCharactersShowSuccessiveGlyphs) {
    Begin(CellColour);
    PrintText(0, 0, "ABC", 1);
    Image screen = Screen();
    // Parts of each square that no neighbour overlaps.
    EXPECT_EQ(GlyphOfColour(Mean(screen, 2, 4, 10, 12)), 'A' - 32 + 128);
    // The squares start at 0, 11 and 22 and are 16 wide, so the middle glyph is alone just from 16
    // to 22.
    EXPECT_EQ(GlyphOfColour(Mean(screen, 17, 4, 21, 12)), 'B' - 32 + 128);
    EXPECT_EQ(GlyphOfColour(Mean(screen, 28, 4, 37, 12)), 'C' - 32 + 128);
}

TEST_F(FontTest, EveryListShowsItsOwnCell) {
    // Lists 96 to 127 and 224 to 255 are reached by no character; call all
    // 256 directly, each in a square of its own.
    Begin(CellColour);
    // A projection of one unit per pixel with y pointing up, set here because the lists are called
    // without PrintText.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    // Leaves 4 pixels between the 16-pixel squares; 16 rows take 320 pixels and fit the 600 of the
    // window.
    const int spacing = 20;
    for (int glyph = 0; glyph < 256; ++glyph) {
        // Each list moves the modelview matrix on by its advance, so without this reset the
        // positions would add up from glyph to glyph.
        glLoadIdentity();
        glTranslatef(static_cast<float>(spacing * (glyph % 16)), static_cast<float>(spacing * (glyph / 16)), 0.0f);
        glCallList(glyphListBase + glyph);
    }
    Image screen = Screen();
    int wrong = 0;
    for (int glyph = 0; glyph < 256; ++glyph) {
        int x = spacing * (glyph % 16);
        // OpenGL places the squares from the bottom, while the image counts rows from the top: the
        // square of glyph 0 has its top at 600 - 0 - 16 = 584.
        int yTop = height - spacing * (glyph / 16) - 16;
        Rgb centre = Mean(screen, x + 6, yTop + 6, x + 10, yTop + 10);
        if (GlyphOfColour(centre) != glyph) {
            ++wrong;
            ADD_FAILURE() << "list " << glyph << " shows " << ToString(centre);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Sets up the context by hand instead of through Begin, because the binding has to change between
// making the texture and building the lists. TearDown still ends the context.
TEST_F(FontTest, BuildMakes256ListsAndLeavesTheFontBound) {
    ASSERT_TRUE(ScriptedBeginGL(width, height));
    MakeFontTexture(AllWhite);
    // MakeFontTexture leaves the font bound; without this the binding check would pass even if
    // BuildGlyphLists bound nothing.
    glBindTexture(GL_TEXTURE_2D, 0);
    BuildGlyphLists();

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textureNames[0]);
    // A base of 0 means no names were reserved, and the checks of single lists would then say
    // nothing.
    ASSERT_NE(glyphListBase, 0u);
    for (GLuint i = 0; i < 256; ++i) EXPECT_TRUE(glIsList(glyphListBase + i)) << "list " << i;
    EXPECT_FALSE(glIsList(glyphListBase + 256));

    DeleteGlyphLists();
    for (GLuint i = 0; i < 256; ++i) EXPECT_FALSE(glIsList(glyphListBase + i)) << "list " << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture, colour and translation unlike the defaults are set first, so that a list which
// changes any of them is noticed.
TEST_F(FontTest, AGlyphListAdvancesElevenUnitsAndKeepsOtherState) {
    Begin(AllWhite);
    GLuint otherTexture = 0;
    glGenTextures(1, &otherTexture);
    glBindTexture(GL_TEXTURE_2D, otherTexture);
    glColor3f(0.25f, 0.5f, 0.75f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, 4.0f, 0.0f);

    glCallList(glyphListBase + 33);

    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // OpenGL matrices are stored by column, so elements 12 and 13 are the x and y translation: 3 +
    // 11 = 14 across, and 4 unchanged.
    EXPECT_FLOAT_EQ(modelview[12], 14.0f);
    EXPECT_FLOAT_EQ(modelview[13], 4.0f);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), otherTexture);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
}

// The state before the call varies from case to case; the depth test, blending and matrix mode
// expected afterwards are the same for each, empty text included.
struct StateCase {
    const char* name;
    bool depthTestBefore;
    bool blendBefore;
    GLenum matrixModeBefore;
    const char* text;
    int set;
};

const StateCase stateCases[] = {
    {"depth on, blend off", true, false, GL_MODELVIEW, "Hello", 0},
    {"depth off, blend on", false, true, GL_MODELVIEW, "Hello", 1},
    {"from the projection stack", true, false, GL_PROJECTION, "Hello", 0},
    {"empty text", false, true, GL_MODELVIEW, "", 1},
};

void ExpectMatrix(GLenum which, const GLfloat* expected) {
    GLfloat now[16];
    glGetFloatv(which, now);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(now[i], expected[i]) << "element " << i;
}

TEST_F(FontTest, PrintTextLeavesDepthOnBlendOffAndTheMatricesAsTheyWere) {
    Begin(AllWhite);
    for (const StateCase& c : stateCases) {
        SCOPED_TRACE(c.name);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A perspective matrix is neither the identity nor a flat text projection, so a projection
        // that is replaced and not restored shows up.
        gluPerspective(45.0, 800.0 / 600.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPushMatrix();  // one level deeper than the bottom, to see the depth kept
        glTranslatef(1.0f, 2.0f, -3.0f);
        glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
        if (c.depthTestBefore)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (c.blendBefore)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        // Chosen last, because the matrix calls above need modes of their own. The queries below
        // name their matrix and do not depend on it.
        glMatrixMode(c.matrixModeBefore);

        GLfloat projection[16], modelview[16];
        GLint projectionDepth = 0, modelviewDepth = 0;
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

        PrintText(4, 5, c.text, c.set);

        // These are fixed end states and not a restore: the case that enters with depth off and
        // blending on must still leave with depth on and blending off.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        ExpectMatrix(GL_PROJECTION_MATRIX, projection);
        ExpectMatrix(GL_MODELVIEW_MATRIX, modelview);
        GLint depth = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
        // Equal matrices alone would not reveal a push without its pop, which would fill the stack
        // over many calls.
        EXPECT_EQ(depth, projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, modelviewDepth);

        // What stays as the text left it: blend factors, font, list base.
        GLint source = 0, destination = 0, bound = 0, listBase = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_LIST_BASE, &listBase);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_COLOR);
        EXPECT_EQ(static_cast<GLuint>(bound), textureNames[0]);
        // With this base glCallLists can take character codes as they are: 65 reaches
        // glyphListBase + 33, or + 161 in set 1. For a base below 32 the unsigned subtraction
        // wraps, and adding the code wraps it back.
        EXPECT_EQ(static_cast<GLuint>(listBase), glyphListBase - 32 + 128 * c.set);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // The pop has to act on the modelview stack; it undoes the push made at the top of the
        // loop, so each case starts at the same depth.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

struct ViewportCase {
    int width;
    int height;
};

// The first viewport stretches x by 1.25 and shrinks y to 5/6, so swapped or shared scales would
// show; the second halves both.
const ViewportCase viewportCases[] = {{1000, 500}, {400, 300}};

// The 800 x 600 space is stretched over a viewport of any size: a glyph
// keeps its place relative to the window.
TEST(FontViewport, TextKeepsItsRelativePlaceInAnotherViewport) {
    for (const ViewportCase& c : viewportCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(ScriptedBeginGL(c.width, c.height));
        MakeFontTexture(AllWhite);
        BuildGlyphLists();
        PrepareOverlayState(c.width, c.height, black);

        const int column = 40, row = 20;
        PrintText(column, row, "A", 0);
        Image screen = ReadGLImage(c.width, c.height);

        double scaleX = c.width / 800.0, scaleY = c.height / 600.0;
        // At 1000 pixels wide, column 40 starts at 440 * 1.25 = 550 and ends at 456 * 1.25 = 570.
        // The inner box then runs from 551 to 569 and the outer one from 549 to 571.
        double x0 = 11 * column * scaleX, x1 = (11 * column + 16) * scaleX;
        double y0 = 16 * row * scaleY, y1 = (16 * row + 16) * scaleY;
        // One pixel of slack where an edge falls inside a pixel.
        Box inside = {int(std::ceil(x0)) + 1, int(std::ceil(y0)) + 1, int(std::floor(x1)) - 1, int(std::floor(y1)) - 1};
        Box around = {int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1};
        // In an empty box the count of wrong pixels would be 0 whatever was drawn.
        ASSERT_GT(inside.Area(), 0);
        EXPECT_EQ(CountUnlike(screen, inside.x0, inside.y0, inside.x1, inside.y1, white, tolerance), 0);
        int inkAround = InkIn(screen, around.x0, around.y0, around.x1, around.y1);
        // The whole screen holds no more ink than the outer box, so none lies beyond it.
        EXPECT_EQ(InkIn(screen, 0, 0, c.width, c.height), inkAround) << "ink outside the scaled square";
        EXPECT_GE(inkAround, inside.Area());
        // This test has no fixture whose TearDown would end the context, and each viewport size
        // begins a new one.
        ScriptedEndGL();
    }
}

// A list that floods the screen red: it stands for another part's list
// lying next to the glyph lists.
void CompileFloodList(GLuint name) {
    // GL_COMPILE records the commands without running them, so the screen stays as it is until
    // something calls the list.
    glNewList(name, GL_COMPILE);
    // Texturing is off for the quad so that it comes out plain red, and its corners lie far
    // outside the 800 x 600 space. The list then turns texturing back on and the colour to white,
    // so glyphs drawn after it would look normal.
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2i(-2000, -2000);
    glVertex2i(4000, -2000);
    glVertex2i(4000, 4000);
    glVertex2i(-2000, 4000);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEndList();
}

struct ForeignByteCase {
    const char* name;
    // The last case is split into two literals because a hex escape takes in as many hex digits as
    // follow, and B is one of them.
    const char* text;
    int set;
    int expectedInk;  // pixels of the glyphs before the foreign byte
};

// In set 0 code 31 would call the list just below the glyph lists, and in
// set 1 so would the byte 0x9f (-97 as a signed offset).
const ForeignByteCase foreignByteCases[] = {
    {"control character in set 0", "\x1f", 0, 0},
    {"high byte in set 1", "\x9f", 1, 0},
    {"text stops at the foreign byte",
     "A\x1f"
     "B",
     0, 16 * 16},
};

// The neighbour's name is reserved before the glyph lists are built, so that it can fall directly
// below them, where an offset of -1 would land.
TEST_F(FontTest, BytesWithoutAGlyphCallNoOtherList) {
    ASSERT_TRUE(ScriptedBeginGL(width, height));
    GLuint neighbour = glGenLists(1);
    MakeFontTexture(AllWhite);
    BuildGlyphLists();
    // Without this adjacency a stray call would reach some other name, and the test would pass
    // without proving anything.
    ASSERT_EQ(glyphListBase, neighbour + 1) << "the neighbour must lie just below the glyph lists";
    CompileFloodList(neighbour);
    for (const ForeignByteCase& c : foreignByteCases) {
        SCOPED_TRACE(c.name);
        PrepareOverlayState(width, height, black);
        PrintText(0, 0, c.text, c.set);
        Image screen = Screen();
        // Counts the pixels that are not close to red. Black and white both lie further than 60
        // from it, so anything short of the full screen means red was drawn.
        EXPECT_EQ(CountUnlike(screen, 0, 0, width, height, red, 60), width * height) << "the neighbour list ran";
        // In the last case just the 256 pixels of 'A' may appear: the 'B' after the foreign byte
        // is not drawn.
        EXPECT_EQ(InkIn(screen, 0, 0, width, height), c.expectedInk);
    }
}

TEST_F(FontTest, WithoutGlyphListsNoOtherListIsCalled) {
    // Names could not be reserved: the base is 0, and '!' would reach list 1.
    ASSERT_TRUE(ScriptedBeginGL(width, height));
    MakeFontTexture(AllWhite);
    // glNewList accepts a name that was not reserved. With a base of 0, '!' is code 33 and 0 - 32
    // + 33 gives exactly list 1.
    CompileFloodList(1);
    PrepareOverlayState(width, height, black);
    glyphListBase = 0;
    // Blending on and depth test off are the opposite of what is expected at the end, so the
    // checks show that PrintText sets both even when it draws nothing.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    PrintText(0, 0, "!", 0);

    EXPECT_EQ(InkIn(Screen(), 0, 0, width, height), 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
