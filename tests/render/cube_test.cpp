// tests/render/cube_test.cpp -- the cube model drawn on a real context and read back
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int viewSize = 128;
// The orthographic view spans -2..2 in x and y, so a scene unit is 32 pixels.
const double viewHalfSpan = 2.0;

// The image pixel that shows scene point (x, y) under the orthographic view.
int PixelColumn(double x) { return int((x + viewHalfSpan) / (2 * viewHalfSpan) * viewSize); }
int PixelRow(double y) { return int((viewHalfSpan - y) / (2 * viewHalfSpan) * viewSize); }

Rgb ColourAt(const Image& image, double x, double y) { return image.At(PixelColumn(x), PixelRow(y)); }

class CubeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ScriptedBeginGL(viewSize, viewSize));
        glViewport(0, 0, viewSize, viewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { ScriptedEndGL(); }
};

// Looking straight along -z, orthographic, unlit, the quadrant picture on
// every face in white; the given turn brings one face to the front.
class CubeFaceTest : public CubeTest {
protected:
    void SetUp() override {
        CubeTest::SetUp();
        ASSERT_FALSE(EnterScratchFolder("render", true).empty());
        ASSERT_TRUE(WriteBothPictures(8));
        ASSERT_TRUE(LoadTextures());
        glMatrixMode(GL_PROJECTION);
        glOrtho(-viewHalfSpan, viewHalfSpan, -viewHalfSpan, viewHalfSpan, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textureNames[1]);
        glColor3f(1.0f, 1.0f, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    void TearDown() override {
        LeaveScratchFolder();
        CubeTest::TearDown();
    }
};

struct FaceCase {
    const char* name;
    // Turns applied before the list, as glRotatef(angle, x, y, z), first first.
    float turns[2][4];
    // What the screen's lower-left, lower-right, upper-left, upper-right quarters show.
    Rgb lowerLeft, lowerRight, upperLeft, upperRight;
};

void PrintTo(const FaceCase& c, std::ostream* out) { *out << c.name; }

class CubeFaceOrientationTest : public CubeFaceTest, public ::testing::WithParamInterface<FaceCase> {};

// Only faces wound counter-clockwise toward the viewer are drawn, so each
// face brought to the front must be the one seen, with its picture upright
// and not mirrored (the bottom, brought up from below, turned half round).
TEST_P(CubeFaceOrientationTest, ShowsThePictureUnmirrored) {
    const FaceCase& c = GetParam();
    GLuint list = BuildCubeList(0);
    ASSERT_NE(list, 0u);
    glEnable(GL_CULL_FACE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const float* turn : c.turns)
        if (turn[0] != 0.0f) glRotatef(turn[0], turn[1], turn[2], turn[3]);
    glCallList(list);
    Image image = ReadGLImage(viewSize, viewSize);

    const int tolerance = 8;
    EXPECT_PRED3(Near, ColourAt(image, -0.5, -0.5), c.lowerLeft, tolerance) << ToString(ColourAt(image, -0.5, -0.5));
    EXPECT_PRED3(Near, ColourAt(image, 0.5, -0.5), c.lowerRight, tolerance) << ToString(ColourAt(image, 0.5, -0.5));
    EXPECT_PRED3(Near, ColourAt(image, -0.5, 0.5), c.upperLeft, tolerance) << ToString(ColourAt(image, -0.5, 0.5));
    EXPECT_PRED3(Near, ColourAt(image, 0.5, 0.5), c.upperRight, tolerance) << ToString(ColourAt(image, 0.5, 0.5));
    // The cube spans -1..1: just inside its edges is picture, just outside is background.
    const Rgb background = {0, 0, 0};
    for (double outside : {-1.1, 1.1}) {
        EXPECT_PRED3(Near, ColourAt(image, outside, 0.5), background, 0);
        EXPECT_PRED3(Near, ColourAt(image, 0.5, outside), background, 0);
    }
    EXPECT_FALSE(Near(ColourAt(image, -0.95, -0.95), background, 30));
    EXPECT_FALSE(Near(ColourAt(image, 0.95, 0.95), background, 30));
}

const Rgb R = lowerLeftColour, G = lowerRightColour, B = upperLeftColour, Y = upperRightColour;

INSTANTIATE_TEST_SUITE_P(Faces, CubeFaceOrientationTest,
                         ::testing::Values(FaceCase{"Front", {{0, 0, 0, 0}, {0, 0, 0, 0}}, R, G, B, Y},
                                           FaceCase{"Back", {{180, 0, 1, 0}, {0, 0, 0, 0}}, R, G, B, Y},
                                           FaceCase{"Right", {{-90, 0, 1, 0}, {0, 0, 0, 0}}, R, G, B, Y},
                                           FaceCase{"Left", {{90, 0, 1, 0}, {0, 0, 0, 0}}, R, G, B, Y},
                                           FaceCase{"Top", {{90, 1, 0, 0}, {0, 0, 0, 0}}, R, G, B, Y},
                                           FaceCase{"Bottom", {{-90, 1, 0, 0}, {0, 0, 0, 0}}, Y, B, G, R}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

// Seen from +z with depth test and no culling, the front face is what shows.
TEST_F(CubeFaceTest, FrontFaceIsNearestWithTheDepthTest) {
    GLuint list = BuildCubeList(0);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    Image image = ReadGLImage(viewSize, viewSize);
    EXPECT_PRED3(Near, ColourAt(image, -0.5, -0.5), R, 8);
    EXPECT_PRED3(Near, ColourAt(image, 0.5, 0.5), Y, 8);
}

// The list holds geometry only: the colour and texture in force are used.
TEST_F(CubeFaceTest, ListTakesTheCurrentColour) {
    GLuint list = BuildCubeList(0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glColor3f(0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    Image image = ReadGLImage(viewSize, viewSize);
    EXPECT_EQ(
        CountUnlike(image, PixelColumn(-0.9), PixelRow(0.9), PixelColumn(0.9), PixelRow(-0.9), Rgb{0, 255, 255}, 1), 0);
}

TEST_F(CubeTest, APreviousListIsDeletedAndNoOther) {
    GLuint others = glGenLists(2);
    ASSERT_NE(others, 0u);
    for (GLuint list : {others, others + 1}) {
        glNewList(list, GL_COMPILE);
        glColor3f(1.0f, 0.0f, 0.0f);
        glEndList();
    }
    GLuint cube = BuildCubeList(others);
    ASSERT_NE(cube, 0u);
    EXPECT_TRUE(glIsList(cube));
    // Either the name was freed and handed out again for the cube, or it is gone.
    EXPECT_TRUE(cube == others || !glIsList(others));
    EXPECT_TRUE(glIsList(others + 1));

    // Rebuilding replaces the cube list with a new one.
    GLuint rebuilt = BuildCubeList(cube);
    EXPECT_TRUE(glIsList(rebuilt));
    EXPECT_TRUE(rebuilt == cube || !glIsList(cube));
    EXPECT_TRUE(glIsList(others + 1));
}

TEST_F(CubeTest, NoPreviousListOrAnUnknownOneDeletesNothing) {
    GLuint other = glGenLists(1);
    glNewList(other, GL_COMPILE);
    glEndList();
    GLuint first = BuildCubeList(0);
    EXPECT_NE(first, other);
    EXPECT_TRUE(glIsList(other));
    GLuint second = BuildCubeList(987654);
    EXPECT_TRUE(glIsList(other));
    EXPECT_TRUE(glIsList(first));
    EXPECT_TRUE(glIsList(second));
    EXPECT_NE(second, first);
}

// The renderer's light, fixed to the eye: the unturned front face's corners
// share the normals' z and are lit alike; turned, they differ and the
// brightness runs gradually across the face.
class CubeLightTest : public CubeTest {
protected:
    void SetUp() override {
        CubeTest::SetUp();
        ASSERT_FALSE(EnterScratchFolder("render", true).empty());
        ASSERT_TRUE(WriteBothPictures(8));
        ResizeViewport(viewSize, viewSize);
        ASSERT_TRUE(InitRenderer());
        glDisable(GL_FOG);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glColor3f(1.0f, 1.0f, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        list = BuildCubeList(0);
        // From 7 units in front, as the camera starts.
        glTranslatef(0.0f, 0.0f, -7.0f);
    }
    void TearDown() override {
        LeaveScratchFolder();
        CubeTest::TearDown();
    }
    Image DrawTurned(float degrees) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glRotatef(degrees, 0.0f, 1.0f, 0.0f);
        glCallList(list);
        glPopMatrix();
        return ReadGLImage(viewSize, viewSize);
    }
    // Where point (x, y, z) of the cube turned by degrees lands on the image.
    static void Project(float degrees, double x, double y, double z, int* column, int* row) {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glPushMatrix();
        glRotatef(degrees, 0.0f, 1.0f, 0.0f);
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx, wy, wz;
        gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
        *column = int(wx);
        *row = viewSize - 1 - int(wy);
    }
    GLuint list = 0;
};

TEST_F(CubeLightTest, UnturnedFrontCornersAreLitAlike) {
    Image image = DrawTurned(0.0f);
    // A normal of z component 0.577 under a white light along the view.
    const Rgb expected = {147, 147, 147};
    for (double x : {-0.9, 0.9})
        for (double y : {-0.9, 0.9}) {
            int column, row;
            Project(0.0f, x, y, 1.0, &column, &row);
            EXPECT_PRED3(Near, image.At(column, row), expected, 2) << x << "," << y;
        }
}

TEST_F(CubeLightTest, TurnedCornersDifferGradually) {
    Image image = DrawTurned(30.0f);
    // Turned 30 degrees to the left about y: the front face's left corner
    // normal (-0.577, ., 0.577) turns toward the viewer, the right one away.
    int row;
    int left, right;
    Project(30.0f, -0.9, 0.0, 1.0, &left, &row);
    Project(30.0f, 0.9, 0.0, 1.0, &right, &row);
    Rgb leftColour = image.At(left, row), rightColour = image.At(right, row);
    EXPECT_GT(leftColour.r - rightColour.r, 20) << ToString(leftColour) << " " << ToString(rightColour);
    // Between them the brightness falls a few levels per pixel, never jumping.
    const int steepestFall = 12;
    int previous = leftColour.r;
    for (int column = left + 1; column <= right; ++column) {
        int brightness = image.At(column, row).r;
        EXPECT_LE(brightness, previous + 1) << column;
        EXPECT_GE(brightness, previous - steepestFall) << column;
        previous = brightness;
    }
}

}  // namespace
