// tests/render/frame_test.cpp -- whole frames drawn on a real 800 x 600 context and read back
#include "motion/motion.h"
#include "overlay/overlay.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/keys.h"
#include "shared/scene.h"
#include "shell/shell.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#if defined(VELKARIN_SANITIZED)
#include <sanitizer/lsan_interface.h>
#endif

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
    GLint fogMode;  // 0: no fog on the cubes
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
    ::testing::Values(KeysCase{"NoKeys", {{}, {}}, GL_EXP, true, true, grey},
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

// The state between frames as render.h states it: what the start-up sequence
// leaves (fog aside, still on until the first frame ends) and what every
// frame ends in, whatever keys were held.
void ExpectStateBetweenFrames(bool fogOn) {
    struct Switch {
        GLenum capability;
        bool on;
    };
    for (Switch expected : {Switch{GL_LIGHTING, false}, Switch{GL_LIGHT0, true}, Switch{GL_FOG, fogOn},
                            Switch{GL_TEXTURE_2D, true}, Switch{GL_DEPTH_TEST, true}, Switch{GL_BLEND, false}}) {
        SCOPED_TRACE(expected.capability);
        EXPECT_EQ(bool(glIsEnabled(expected.capability)), expected.on);
    }
    struct Value {
        GLenum name;
        GLint value;
    };
    for (Value expected : {Value{GL_DEPTH_FUNC, GL_LEQUAL}, Value{GL_MATRIX_MODE, GL_MODELVIEW},
                           Value{GL_TEXTURE_BINDING_2D, GLint(textureNames[fontTexture])}}) {
        SCOPED_TRACE(expected.name);
        GLint value = 0;
        glGetIntegerv(expected.name, &value);
        EXPECT_EQ(value, expected.value);
    }
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (GLfloat component : colour) EXPECT_EQ(component, 1.0f);
}

// Whatever keys are held, and however deep the modelview stack is on entry,
// every frame ends in that state with the stack as deep as it found it.
TEST_F(FrameTest, StartUpAndEveryFrameLeaveTheStateBetweenFrames) {
    struct EndCase {
        std::vector<int> held;
        int extraDepth;
    };
    ExpectStateBetweenFrames(true);
    for (const EndCase& c :
         {EndCase{{}, 0}, EndCase{{'L', 'T', 'F'}, 0}, EndCase{{'T'}, 1}, EndCase{{'H'}, 2}, EndCase{{'3', 'H'}, 0}}) {
        SCOPED_TRACE(c.held.size() * 10 + c.extraDepth);
        for (int level = 0; level < c.extraDepth; ++level) glPushMatrix();
        GLint depthBefore = 0, depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        Frame(c.held);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        ExpectStateBetweenFrames(false);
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
    // The corner shows the rate of the frame it is drawn in, not the one before.
    EXPECT_STREQ(frameRateText, "20.");
    Frame({});
    EXPECT_FLOAT_EQ(framesPerSecond, 50.0f);
    EXPECT_STREQ(frameRateText, "50.");
    scriptedPerformanceCounter += 20000;
    Frame({});
    EXPECT_FLOAT_EQ(framesPerSecond, 25.0f);
    EXPECT_STREQ(frameRateText, "25.");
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
    for (WrapCase c :
         {WrapCase{359.9f, 0.1f}, WrapCase{359.81f, 0.01f}, WrapCase{359.7f, 359.9f}, WrapCase{0.0f, 0.2f}}) {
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

// A camera placed and turned to look straight at one face of one cube, 5 units
// away from its centre: where the face's red quarter and centre lie, and
// which ways point toward the camera and to its right in the scene.
struct ViewCase {
    const char* name;
    Camera camera;
    double cube[3];    // the cube's centre
    double toward[3];  // from the cube's centre toward the camera
    double right[3];   // to the camera's right
    double redQuarter[3];
    double distance;  // from the eye to the face, along the line of sight
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

// Camera fields: pitch, yaw, x, y, z.
const ViewCase viewCases[] = {
    {"FromTheStart", {0.0f, 0.0f, 0.0f, 0.0f, cameraZ}, {2, 2, -4}, {0, 0, 1}, {1, 0, 0}, {1.5, 1.5, -3}, 8.0},
    {"MovedCloser", {0.0f, 0.0f, 2.0f, 2.0f, 2.0f}, {2, 2, -4}, {0, 0, 1}, {1, 0, 0}, {1.5, 1.5, -3}, 5.0},
    {"TurnedRight", {0.0f, 90.0f, -13.0f, 2.0f, -4.0f}, {-6, 2, -4}, {-1, 0, 0}, {0, 0, 1}, {-7, 1.5, -4.5}, 6.0},
    {"TurnedLeft", {0.0f, -90.0f, 12.0f, 2.0f, -4.0f}, {6, 2, -4}, {1, 0, 0}, {0, 0, -1}, {7, 1.5, -3.5}, 5.0},
    {"LookingDown", {90.0f, 0.0f, 2.0f, 8.0f, -4.0f}, {2, 2, -4}, {0, 1, 0}, {1, 0, 0}, {1.5, 3, -3.5}, 5.0},
    {"TurnedBack", {0.0f, 180.0f, -2.0f, -2.0f, -40.0f}, {-2, -2, -32}, {0, 0, -1}, {-1, 0, 0}, {-1.5, -2.5, -33}, 7.0},
};

class FrameViewTest : public FrameTest, public ::testing::WithParamInterface<ViewCase> {
protected:
    // The scene point at the given offsets from the cube's centre: toward the
    // camera and to its right.
    static Rgb CubeColour(const Image& image, const ViewCase& c, double toward, double right) {
        double point[3];
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = c.cube[axis] + toward * c.toward[axis] + right * c.right[axis];
        return SceneColour(image, point[0], point[1], point[2]);
    }
};

// The light travels with the camera and the fog follows the eye's distance:
// whichever face the camera looks straight at is lit as the start view's
// front face and fogged by its own distance.
TEST_P(FrameViewTest, TheFaceInViewIsLitFromTheEyeAndFoggedByItsDistance) {
    const ViewCase& c = GetParam();
    camera = c.camera;
    Image image = Frame({});
    Rgb red = SceneColour(image, c.redQuarter[0], c.redQuarter[1], c.redQuarter[2]);
    EXPECT_PRED3(Near, red, Fogged(frontLight, 0, 0, FogFactor(GL_EXP, c.distance)), tolerance) << ToString(red);
    // The same with the linear equation, whose share changes more with distance.
    Image linear = Frame({linear3});
    red = SceneColour(linear, c.redQuarter[0], c.redQuarter[1], c.redQuarter[2]);
    EXPECT_PRED3(Near, red, Fogged(frontLight, 0, 0, FogFactor(GL_LINEAR, c.distance)), tolerance) << ToString(red);
}

// The cubes are drawn turned by the spin angle in force during the frame,
// about their own vertical axes, whichever way the camera looks. Turned by
// 45 degrees a vertical edge faces the camera: its corner normals point at
// the eye and it is lit more brightly than the unturned face, while the
// corners at the silhouette, turned sideways, get little light.
class SpinViewTest : public FrameViewTest {};

TEST_P(SpinViewTest, CubesAreDrawnTurnedBySpinAngle) {
    const ViewCase& c = GetParam();
    camera = c.camera;
    Image unturned = Frame({'T'});
    spinAngle = 45.0f;
    Image turned = Frame({'T'});
    Rgb face = CubeColour(unturned, c, 1.0, 0.0), edge = CubeColour(turned, c, std::sqrt(2.0), 0.0);
    EXPECT_GT(edge.r, face.r + 10) << ToString(face) << " " << ToString(edge);
    for (double side : {-1.2, 1.2}) {
        Rgb silhouette = CubeColour(turned, c, 0.2, side);
        EXPECT_GT(edge.r, silhouette.r + 20) << side << " " << ToString(silhouette);
    }
}

std::string ViewName(const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; }

// Seen from above, the spin turns the face in view, not an edge, toward the camera.
std::vector<ViewCase> SideViews() {
    std::vector<ViewCase> side;
    for (const ViewCase& c : viewCases)
        if (c.toward[1] == 0) side.push_back(c);
    return side;
}

INSTANTIATE_TEST_SUITE_P(Views, FrameViewTest, ::testing::ValuesIn(viewCases), ViewName);
INSTANTIATE_TEST_SUITE_P(Views, SpinViewTest, ::testing::ValuesIn(SideViews()), ViewName);

// The vertices of the first polygon a frame draws, in window coordinates,
// read back through GL's feedback mode.
std::vector<std::array<double, 3>> FirstPolygonOfFrame() {
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scriptedPerformanceCounter += 20000;
    DrawFrame();
    GLint used = glRenderMode(GL_RENDER);
    std::vector<std::array<double, 3>> vertices;
    for (GLint at = 0; at < used;) {
        GLenum token = GLenum(buffer[at]);
        if (token == GL_POLYGON_TOKEN) {
            int count = int(buffer[at + 1]);
            for (int vertex = 0; vertex < count; ++vertex) {
                const GLfloat* v = &buffer[at + 2 + 3 * vertex];
                vertices.push_back({v[0], v[1], v[2]});
            }
            break;
        }
        // Points, line ends and pixel positions carry one vertex, a pass-through one value.
        at += token == GL_PASS_THROUGH_TOKEN ? 2 : token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN ? 7 : 4;
    }
    return vertices;
}

// A frame read back through feedback mode. Once a context has drawn in
// feedback mode, Mesa (22.3) keeps one of the context's buffers past the
// context's end. The program never uses feedback mode, and every other frame
// test checks the same start-up and frames for leaks, so what this test's
// context allocates is left out of the leak check.
class FrameFeedbackTest : public FrameTest {
#if defined(VELKARIN_SANITIZED)
    __lsan::ScopedDisabler bufferMesaKeeps;
#endif
};

// The spin advances after the cubes: a frame draws them turned by the angle
// it found, and the next frame by that angle and one step more.
TEST_F(FrameFeedbackTest, SpinAdvancesAfterTheCubesAreDrawn) {
    spinAngle = 30.0f;
    // Where the first cube's corners land, turned by the given angle, for the
    // view the frame leaves loaded.
    auto corners = [](float angle) {
        std::vector<std::array<double, 3>> projected;
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glPushMatrix();
        glTranslatef(-6.0f, -2.0f, -32.0f);
        glRotatef(angle, 0.0f, 1.0f, 0.0f);
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (double x : {-1.0, 1.0})
            for (double y : {-1.0, 1.0})
                for (double z : {-1.0, 1.0}) {
                    std::array<double, 3> window;
                    gluProject(x, y, z, model, projection, viewport, &window[0], &window[1], &window[2]);
                    projected.push_back(window);
                }
        return projected;
    };
    // How far a vertex lies from the nearest corner, in pixels.
    auto offCorners = [](const std::array<double, 3>& vertex, const std::vector<std::array<double, 3>>& at) {
        double nearest = 1e9;
        for (const std::array<double, 3>& corner : at)
            nearest = std::min(nearest, std::hypot(vertex[0] - corner[0], vertex[1] - corner[1]));
        return nearest;
    };
    for (float expected : {30.0f, 30.2f}) {
        SCOPED_TRACE(expected);
        std::vector<std::array<double, 3>> polygon = FirstPolygonOfFrame();
        ASSERT_GE(polygon.size(), 3u);
        std::vector<std::array<double, 3>> turned = corners(expected), stepFurther = corners(expected + 0.2f);
        // A step of the spin moves the corners by some hundredths of a pixel
        // here; GL places them to within a thousandth.
        ASSERT_GT(offCorners(turned[0], stepFurther), 0.03);
        for (const std::array<double, 3>& vertex : polygon) EXPECT_LT(offCorners(vertex, turned), 0.003);
    }
}

}  // namespace
