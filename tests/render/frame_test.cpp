// tests/render/frame_test.cpp -- whole frames drawn on a real 800 x 600 context and read back
#include "motion/motion.h"
#include "overlay/overlay.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shell/shell.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const int width = 800, height = 600;

// The camera stands 5 units in front of the origin, so the front faces of
// the nearest row (z = -4, faces at z = -3) are 8 units away.
const float cameraZ = 5.0f;
const double nearFaceDistance = 8.0;

// The fog grey and the light a front face gets: its normals' z is 0.577.
const double fogGrey = 127.5;
const double frontLight = 0.577 * 255.0;

// The share of a fragment's own colour that fog leaves at a distance.
double FogFactor(GLint mode, double distance) {
    switch (mode) {
        case GL_EXP: return std::exp(-0.1 * distance);
        case GL_EXP2: return std::exp(-(0.1 * distance) * (0.1 * distance));
        default: return (30.0 - distance) / (30.0 - 1.0);
    }
}

Rgb Fogged(double r, double g, double b, double factor) {
    auto mix = [factor](double c) { return int(std::lround(factor * c + (1.0 - factor) * fogGrey)); };
    return Rgb{mix(r), mix(g), mix(b)};
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(EnterScratchFolder("render", true).empty());
        ASSERT_TRUE(WriteBothPictures(8));
        ASSERT_TRUE(ScriptedBeginGL(width, height));
        scriptedHasPerformanceCounter = true;
        scriptedPerformanceFrequency = 1000000;
        scriptedPerformanceCounter = 0;
        scriptedCursorPos = POINT{400, 300};
        // The start-up sequence of a new context.
        ResizeViewport(width, height);
        ASSERT_TRUE(InitRenderer());
        BuildGlyphLists();
        StartFrameTimer(frameTimer);
        cubeList = BuildCubeList(cubeList);
        camera.z = cameraZ;
    }
    void TearDown() override {
        ScriptedEndGL();
        LeaveScratchFolder();
    }

    // One frame 20 ms after the previous one, with the given keys held.
    Image Frame(const std::vector<int>& held) {
        for (int key : held) keys[key] = true;
        scriptedPerformanceCounter += 20000;
        DrawFrame();
        for (int key : held) keys[key] = false;
        return ReadGLImage(width, height);
    }

    // The pixel that shows scene point (x, y, z) through the view of the latest frame.
    static Rgb SceneColour(const Image& image, double x, double y, double z) {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx, wy, wz;
        gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
        return image.At(int(wx), height - 1 - int(wy));
    }
    // The nearest cube up and to the right: its front face's lower-left
    // (red) and upper-right (yellow) quarters of the picture.
    static Rgb RedQuarter(const Image& image) { return SceneColour(image, 1.5, 1.5, -3.0); }
    static Rgb YellowQuarter(const Image& image) { return SceneColour(image, 2.5, 2.5, -3.0); }
    // Straight ahead the view passes between the columns and layers.
    static Rgb Background(const Image& image) { return image.At(width / 2, height / 2); }
};

const Rgb grey = {127, 127, 127};
const Rgb black = {0, 0, 0};
const int tolerance = 3;

TEST_F(FrameTest, NoKeyDrawsLitTexturedFoggedCubesOnGrey) {
    Image image = Frame({});
    EXPECT_PRED3(Near, Background(image), grey, 1) << ToString(Background(image));
    double f = FogFactor(GL_EXP, nearFaceDistance);
    Rgb red = RedQuarter(image), yellow = YellowQuarter(image);
    EXPECT_PRED3(Near, red, Fogged(frontLight, 0, 0, f), tolerance) << ToString(red);
    EXPECT_PRED3(Near, yellow, Fogged(frontLight, frontLight, 0, f), tolerance) << ToString(yellow);
}

// The nearest row's cubes stand where the loops put them, and between them
// the view runs through to the background.
TEST_F(FrameTest, TheNearestRowStandsOnItsGrid) {
    Image image = Frame({'L'});
    for (double x : {-2.0, 2.0})
        for (double y : {-2.0, 2.0}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            Rgb face = SceneColour(image, x + 0.5, y + 0.5, -3.0);
            EXPECT_FALSE(Near(face, grey, 10)) << ToString(face);
        }
    for (double x : {-4.0, 0.0, 4.0}) {
        Rgb gap = SceneColour(image, x, 0.0, -3.0);
        EXPECT_PRED3(Near, gap, grey, 1) << x << " " << ToString(gap);
    }
}

// A sequence of frames with keys held, and what the last one shows.
struct KeysCase {
    const char* name;
    std::vector<std::vector<int>> frames;
    GLint fogMode;      // 0: no fog on the cubes
    bool lit;
    bool textured;
    Rgb background;
};

void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

class FrameKeysTest : public FrameTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(FrameKeysTest, ShowsTheSwitchesAndTheFogEquation) {
    const KeysCase& c = GetParam();
    Image image;
    for (const std::vector<int>& held : c.frames) image = Frame(held);

    double light = c.lit ? frontLight : 255.0;
    double green = c.textured ? 0.0 : light;
    double f = c.fogMode ? FogFactor(c.fogMode, nearFaceDistance) : 1.0;
    Rgb expected = c.fogMode ? Fogged(light, green, green, f)
                             : Rgb{int(std::lround(light)), int(std::lround(green)), int(std::lround(green))};
    Rgb red = RedQuarter(image);
    EXPECT_PRED3(Near, red, expected, tolerance) << ToString(red);
    EXPECT_PRED3(Near, Background(image), c.background, 1) << ToString(Background(image));
}

// Digit keys by their main-row codes.
const int exp1 = '1', exp2 = '2', linear3 = '3';

INSTANTIATE_TEST_SUITE_P(
    Keys, FrameKeysTest,
    ::testing::Values(
        KeysCase{"NoKeys", {{}, {}}, GL_EXP, true, true, grey},
        KeysCase{"FogOffInTheFirstFrameStillFogs", {{'F'}}, GL_EXP, true, true, black},
        KeysCase{"FogOffFromTheSecondFrame", {{'F'}, {'F'}}, 0, true, true, black},
        KeysCase{"FogOffLater", {{}, {'F'}}, 0, true, true, black},
        KeysCase{"FogBackAfterRelease", {{}, {'F'}, {}}, GL_EXP, true, true, grey},
        KeysCase{"Untextured", {{'T'}}, GL_EXP, true, false, grey},
        KeysCase{"TexturedAgainAfterRelease", {{'T'}, {}}, GL_EXP, true, true, grey},
        KeysCase{"Unlit", {{'L'}}, GL_EXP, false, true, grey},
        KeysCase{"LitAgainAfterRelease", {{'L'}, {}}, GL_EXP, true, true, grey},
        KeysCase{"UnlitUntexturedNoFog", {{}, {'L', 'T', 'F'}}, 0, false, false, black},
        KeysCase{"Exp2", {{exp2}}, GL_EXP2, true, true, grey},
        KeysCase{"Linear", {{linear3}}, GL_LINEAR, true, true, grey},
        KeysCase{"Exp2StaysChosen", {{exp2}, {}, {}}, GL_EXP2, true, true, grey},
        KeysCase{"LinearStaysChosen", {{linear3}, {}}, GL_LINEAR, true, true, grey},
        KeysCase{"OneBringsExpBack", {{linear3}, {exp1}, {}}, GL_EXP, true, true, grey},
        KeysCase{"OneAndThreeGiveExp", {{exp2}, {exp1, linear3}}, GL_EXP, true, true, grey},
        KeysCase{"TwoAndThreeGiveExp2", {{exp2, linear3}, {}}, GL_EXP2, true, true, grey},
        KeysCase{"LinearWithoutFog", {{linear3, 'F'}, {'F'}}, 0, true, true, black},
        KeysCase{"KeypadDigitDoesNothing", {{VK_NUMPAD0 + 2}}, GL_EXP, true, true, grey}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// Every frame ends in the overlay's state, with the stack as deep as on entry.
TEST_F(FrameTest, LeavesTheOverlayStateAndTheStackDepth) {
    struct EndCase {
        std::vector<int> held;
        int extraDepth;
    };
    for (const EndCase& c : {EndCase{{}, 0}, EndCase{{'L', 'T', 'F'}, 0}, EndCase{{'T'}, 1}, EndCase{{'H'}, 2}}) {
        SCOPED_TRACE(c.held.size() * 10 + c.extraDepth);
        for (int level = 0; level < c.extraDepth; ++level) glPushMatrix();
        GLint depthBefore = 0, depthAfter = 0, mode = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        Frame(c.held);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(depthAfter, depthBefore);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        for (int level = 0; level < c.extraDepth; ++level) glPopMatrix();
    }
}

// The modelview matrix keeps the view transform after the frame.
TEST_F(FrameTest, LeavesTheViewTransform) {
    camera = Camera{10.0f, 20.0f, 1.0f, 2.0f, 3.0f};
    Frame({});
    GLfloat afterFrame[16], view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, afterFrame);
    UpdateCamera();
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(afterFrame[i], view[i]) << i;
}

TEST_F(FrameTest, MeasuresTheRateFromTheTimerAndRestartsIt) {
    EXPECT_EQ(framesPerSecond, 0.0f);
    scriptedPerformanceCounter += 30000;  // time spent between start-up and the first frame
    Frame({});                            // 20 ms more
    EXPECT_FLOAT_EQ(framesPerSecond, 20.0f);
    Frame({});
    EXPECT_FLOAT_EQ(framesPerSecond, 50.0f);
    scriptedPerformanceCounter += 20000;
    Frame({});
    EXPECT_FLOAT_EQ(framesPerSecond, 25.0f);
}

// Two readings in one tick of the millisecond clock: an infinite rate,
// nothing traps, and the camera does not move in the next frame.
TEST_F(FrameTest, ARateMeasuredInOneTickIsInfiniteAndStopsTheCamera) {
    scriptedHasPerformanceCounter = false;
    scriptedMilliseconds = 500;
    StartFrameTimer(frameTimer);
    DrawFrame();
    EXPECT_TRUE(std::isinf(framesPerSecond));
    keys[VK_UP] = true;
    scriptedMilliseconds = 520;
    DrawFrame();
    EXPECT_EQ(camera.z, cameraZ);
    EXPECT_FLOAT_EQ(framesPerSecond, 50.0f);
    DrawFrame();
    keys[VK_UP] = false;
    EXPECT_NEAR(camera.z, cameraZ - 0.5f, 1e-5);
}

// The first frame has no rate yet: a movement key held then moves nothing,
// and the camera stays usable.
TEST_F(FrameTest, AMovementKeyInTheFirstFrameMovesNothing) {
    keys[VK_UP] = true;
    scriptedPerformanceCounter += 40000;
    DrawFrame();
    EXPECT_EQ(camera.z, cameraZ);
    scriptedPerformanceCounter += 40000;
    DrawFrame();
    keys[VK_UP] = false;
    EXPECT_NEAR(camera.z, cameraZ - 1.0f, 1e-5);
    EXPECT_TRUE(std::isfinite(camera.x) && std::isfinite(camera.y));
}

TEST_F(FrameTest, SpinAdvancesAFifthOfADegreePerFrame) {
    EXPECT_EQ(spinAngle, 0.0f);
    Frame({});
    EXPECT_EQ(spinAngle, 0.2f);
    for (int frame = 1; frame < 50; ++frame) Frame({});
    EXPECT_NEAR(spinAngle, 10.0f, 1e-4);
}

// The angle is kept within one turn, so it keeps its 0.2-degree steps for
// as long as the program runs.
TEST_F(FrameTest, SpinWrapsAtAFullTurn) {
    struct WrapCase {
        float start;
        float after;
    };
    for (WrapCase c : {WrapCase{359.9f, 0.1f}, WrapCase{359.81f, 0.01f}, WrapCase{359.7f, 359.9f}, WrapCase{0.0f, 0.2f}}) {
        SCOPED_TRACE(c.start);
        spinAngle = c.start;
        scriptedPerformanceCounter += 20000;
        DrawFrame();
        EXPECT_NEAR(spinAngle, c.after, 1e-4);
        EXPECT_GE(spinAngle, 0.0f);
        EXPECT_LT(spinAngle, 360.0f);
    }
    spinAngle = 0.0f;
    float previous = spinAngle;
    int wraps = 0;
    for (int frame = 0; frame < 1850; ++frame) {
        DrawFrame();
        ASSERT_GE(spinAngle, 0.0f);
        ASSERT_LT(spinAngle, 360.0f);
        float step = spinAngle >= previous ? spinAngle - previous : spinAngle + 360.0f - previous;
        ASSERT_NEAR(step, 0.2f, 1e-3) << frame;
        if (spinAngle < previous) ++wraps;
        previous = spinAngle;
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_NEAR(spinAngle, 10.0f, 0.05f);
}

// The cubes are drawn turned by the spin angle in force during the frame.
// Turned by 45 degrees a vertical edge faces the viewer: its corner normals
// point at the eye and it is lit more brightly than the unturned face, while
// the corners at the silhouette, turned sideways, get little light.
TEST_F(FrameTest, CubesAreDrawnTurnedBySpinAngle) {
    Image unturned = Frame({'T'});
    spinAngle = 45.0f;
    Image turned = Frame({'T'});
    const double edgeZ = -4.0 + std::sqrt(2.0);
    Rgb face = SceneColour(unturned, 2.0, 2.0, -3.0), edge = SceneColour(turned, 2.0, 2.0, edgeZ);
    EXPECT_GT(edge.r, face.r + 10) << ToString(face) << " " << ToString(edge);
    for (double side : {-1.2, 1.2}) {
        Rgb silhouette = SceneColour(turned, 2.0 + side, 2.0, -3.8);
        EXPECT_GT(edge.r, silhouette.r + 20) << side << " " << ToString(silhouette);
    }
}

}  // namespace
