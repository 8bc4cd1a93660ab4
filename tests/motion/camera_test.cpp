// tests/motion/camera_test.cpp -- the fly camera driven frame by frame on a real GL context
#include "motion/motion.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/keys.h"
#include "shared/scene.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

struct Vec3 {
    double x, y, z;
};

// The camera's line of sight in scene coordinates for its angles.
Vec3 LineOfSight(double pitchDegrees, double yawDegrees) {
    double p = pitchDegrees * pi / 180.0, w = yawDegrees * pi / 180.0;
    return {std::sin(w) * std::cos(p), -std::sin(p), -std::cos(w) * std::cos(p)};
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ScriptedBeginGL(64, 64));
        glMatrixMode(GL_MODELVIEW);
        scriptedCursorPos = POINT{400, 300};
        camera = Camera{0.0f, 0.0f, 0.0f, 0.0f, 7.0f};
        framesPerSecond = 60.0f;
    }
    void TearDown() override { ScriptedEndGL(); }

    // One frame with the given keys held, the pointer at the given position.
    void Frame(std::initializer_list<int> held, POINT pointer = POINT{400, 300}) {
        for (int key : held) keys[key] = true;
        scriptedCursorPos = pointer;
        UpdateCamera();
        for (int key : held) keys[key] = false;
    }

    void ExpectPosition(Vec3 expected, double tolerance) {
        EXPECT_NEAR(camera.x, expected.x, tolerance);
        EXPECT_NEAR(camera.y, expected.y, tolerance);
        EXPECT_NEAR(camera.z, expected.z, tolerance);
    }
};

// Holding a movement key for one second covers the speed's distance along
// the line of sight whatever the steady frame rate.
struct OneSecondCase {
    const char* name;
    float rate;
    int key;
    bool slow;
    float pitch;
    float yaw;
    double distance;  // along the line of sight; negative is backwards
};

void PrintTo(const OneSecondCase& c, std::ostream* out) { *out << c.name; }

class OneSecondTest : public CameraTest, public ::testing::WithParamInterface<OneSecondCase> {};

TEST_P(OneSecondTest, CoversTheSpeedsDistance) {
    const OneSecondCase& c = GetParam();
    camera = Camera{c.pitch, c.yaw, 1.0f, -2.0f, 7.0f};
    framesPerSecond = c.rate;
    int frames = static_cast<int>(c.rate);
    for (int frame = 0; frame < frames; ++frame) {
        if (c.slow) {
            Frame({c.key, VK_SHIFT});
        } else {
            Frame({c.key});
        }
    }
    Vec3 sight = LineOfSight(c.pitch, c.yaw);
    ExpectPosition({1.0 + sight.x * c.distance, -2.0 + sight.y * c.distance, 7.0 + sight.z * c.distance}, 1e-3);
    EXPECT_FLOAT_EQ(camera.pitch, c.pitch);
    EXPECT_FLOAT_EQ(camera.yaw, c.yaw);
}

INSTANTIATE_TEST_SUITE_P(
    Movement, OneSecondTest,
    ::testing::Values(OneSecondCase{"UpAt60", 60.0f, VK_UP, false, 0.0f, 0.0f, 25.0},
                      OneSecondCase{"UpAt144Turned", 144.0f, VK_UP, false, -20.0f, 30.0f, 25.0},
                      OneSecondCase{"UpSlowAt75", 75.0f, VK_UP, true, 35.0f, -120.0f, 5.0},
                      OneSecondCase{"LeftButtonAt30", 30.0f, VK_LBUTTON, false, 10.0f, 400.0f, 25.0},
                      OneSecondCase{"DownAt50", 50.0f, VK_DOWN, false, 45.0f, 90.0f, -25.0},
                      OneSecondCase{"RightButtonSlowAt200", 200.0f, VK_RBUTTON, true, -60.0f, 10.0f, -5.0}),
    [](const ::testing::TestParamInfo<OneSecondCase>& info) { return std::string(info.param.name); });

// Turning by keys is per frame, whatever the rate.
TEST_F(CameraTest, KeysTurnOneDegreePerFrame) {
    struct TurnCase {
        int key;
        float rate;
        float pitch;
        float yaw;
    };
    for (TurnCase c : {TurnCase{VK_RIGHT, 100.0f, 0.0f, 100.0f}, TurnCase{VK_LEFT, 10.0f, 0.0f, -100.0f},
                       TurnCase{VK_NEXT, 100.0f, 90.0f, 0.0f}, TurnCase{VK_PRIOR, 1000.0f, -90.0f, 0.0f}}) {
        SCOPED_TRACE(c.key);
        camera = Camera{0.0f, 0.0f, 0.0f, 0.0f, 7.0f};
        framesPerSecond = c.rate;
        for (int frame = 0; frame < 100; ++frame) Frame({c.key});
        EXPECT_FLOAT_EQ(camera.pitch, c.pitch);
        EXPECT_FLOAT_EQ(camera.yaw, c.yaw);
    }
}

TEST_F(CameraTest, YawIsNeverWrapped) {
    framesPerSecond = 100.0f;
    for (int frame = 0; frame < 500; ++frame) Frame({VK_RIGHT});
    EXPECT_FLOAT_EQ(camera.yaw, 500.0f);
}

TEST_F(CameraTest, PitchStopsAtItsLimits) {
    struct LimitCase {
        const char* name;
        float startPitch;
        int key;  // 0 for none
        POINT pointer;
        float pitch;
    };
    for (LimitCase c : {LimitCase{"PageDownAt90", 90.0f, VK_NEXT, {400, 300}, 90.0f},
                        LimitCase{"PageUpAtMinus90", -90.0f, VK_PRIOR, {400, 300}, -90.0f},
                        LimitCase{"MouseDownPast90", 85.0f, 0, {400, 400}, 90.0f},
                        LimitCase{"MouseUpPastMinus90", -85.0f, 0, {400, 200}, -90.0f},
                        LimitCase{"MouseToExactly90", 80.0f, 0, {400, 400}, 90.0f},
                        LimitCase{"PageUpFrom90", 90.0f, VK_PRIOR, {400, 300}, 89.0f}}) {
        SCOPED_TRACE(c.name);
        camera.pitch = c.startPitch;
        if (c.key) {
            Frame({c.key}, c.pointer);
        } else {
            Frame({}, c.pointer);
        }
        EXPECT_FLOAT_EQ(camera.pitch, c.pitch);
    }
}

TEST_F(CameraTest, OpposingTurnKeysTogetherTurnPositively) {
    Frame({VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT});
    EXPECT_FLOAT_EQ(camera.pitch, 1.0f);
    EXPECT_FLOAT_EQ(camera.yaw, 1.0f);
}

TEST_F(CameraTest, PointerOffsetTurnsAndThePointerGoesHome) {
    long setCallsBefore = scriptedSetCursorPosCalls;
    Frame({}, POINT{430, 280});
    EXPECT_NEAR(camera.yaw, 3.0f, 1e-5);
    EXPECT_NEAR(camera.pitch, -2.0f, 1e-5);
    EXPECT_EQ(scriptedCursorPos.x, 400);
    EXPECT_EQ(scriptedCursorPos.y, 300);
    EXPECT_EQ(scriptedSetCursorPosCalls, setCallsBefore + 1);

    // The next frame counts only the motion since the pointer was put back.
    Frame({}, POINT{390, 305});
    EXPECT_NEAR(camera.yaw, 2.0f, 1e-5);
    EXPECT_NEAR(camera.pitch, -1.5f, 1e-5);
}

// A held key replaces the mouse term of its own axis only.
TEST_F(CameraTest, TurnKeysReplaceTheMouseOnTheirAxis) {
    Frame({VK_RIGHT}, POINT{450, 320});
    EXPECT_FLOAT_EQ(camera.yaw, 1.0f);
    EXPECT_NEAR(camera.pitch, 2.0f, 1e-5);

    camera = Camera{0.0f, 0.0f, 0.0f, 0.0f, 7.0f};
    Frame({VK_PRIOR}, POINT{450, 320});
    EXPECT_FLOAT_EQ(camera.pitch, -1.0f);
    EXPECT_NEAR(camera.yaw, 5.0f, 1e-5);
    EXPECT_EQ(scriptedCursorPos.x, 400);
    EXPECT_EQ(scriptedCursorPos.y, 300);
}

TEST_F(CameraTest, ForwardAndBackTogetherStayInPlace) {
    struct PairCase {
        int forward;
        int backward;
    };
    for (PairCase c : {PairCase{VK_UP, VK_DOWN}, PairCase{VK_LBUTTON, VK_RBUTTON}, PairCase{VK_UP, VK_RBUTTON}}) {
        SCOPED_TRACE(c.forward * 1000 + c.backward);
        camera = Camera{25.0f, 60.0f, 3.0f, 4.0f, 5.0f};
        framesPerSecond = 7.0f;
        Frame({c.forward, c.backward});
        ExpectPosition({3.0, 4.0, 5.0}, 1e-5);
    }
}

// The movement uses the angles from before this frame's turn.
TEST_F(CameraTest, MovementUsesTheAnglesBeforeTheTurn) {
    framesPerSecond = 25.0f;  // a step of 1
    Frame({VK_UP, VK_RIGHT}, POINT{400, 300});
    ExpectPosition({0.0, 0.0, 6.0}, 1e-6);
    EXPECT_FLOAT_EQ(camera.yaw, 1.0f);
}

TEST_F(CameraTest, LookingStraightDownForwardLowersOnly) {
    camera = Camera{90.0f, 40.0f, 2.0f, 3.0f, 4.0f};
    framesPerSecond = 25.0f;  // a step of 1
    Frame({VK_UP});
    ExpectPosition({2.0, 2.0, 4.0}, 1e-5);
    EXPECT_FLOAT_EQ(camera.pitch, 90.0f);
}

TEST_F(CameraTest, ResetRestoresTheStartAndStillAppliesTheFrame) {
    camera = Camera{-30.0f, 250.0f, 11.0f, -4.0f, 2.0f};
    framesPerSecond = 25.0f;  // a step of 1
    Frame({'R', VK_UP}, POINT{410, 300});
    EXPECT_FALSE(keys['R']);
    ExpectPosition({0.0, 0.0, 6.0}, 1e-6);
    EXPECT_NEAR(camera.yaw, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(camera.pitch, 0.0f);

    // With R released nothing is reset again.
    camera.x = 5.0f;
    Frame({});
    EXPECT_FLOAT_EQ(camera.x, 5.0f);
}

// A rate of 0 (the first frame), or one that is no finite number, gives no
// movement; turning still happens, and the camera stays finite for good.
TEST_F(CameraTest, ARateOfZeroOrNotFiniteDoesNotMove) {
    const float rates[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float rate : rates) {
        SCOPED_TRACE(rate);
        camera = Camera{10.0f, 20.0f, 1.0f, 2.0f, 3.0f};
        framesPerSecond = rate;
        Frame({VK_UP, VK_RIGHT});
        Frame({VK_DOWN, VK_LBUTTON, VK_RIGHT});
        ExpectPosition({1.0, 2.0, 3.0}, 0.0);
        EXPECT_FLOAT_EQ(camera.yaw, 22.0f);

        // The next frame with a real rate moves normally.
        framesPerSecond = 25.0f;
        Frame({VK_UP});
        EXPECT_TRUE(std::isfinite(camera.x) && std::isfinite(camera.y) && std::isfinite(camera.z));
        Vec3 sight = LineOfSight(10.0, 22.0);
        ExpectPosition({1.0 + sight.x, 2.0 + sight.y, 3.0 + sight.z}, 1e-5);
    }
}

// The view transform replaces the matrix: rotate by pitch about x, then by
// yaw about y, then move the camera's position to the origin. So the camera
// sits at the eye, its line of sight maps to -z and its right to +x.
TEST_F(CameraTest, ViewTransformPutsTheCameraAtTheEye) {
    glTranslatef(9.0f, 9.0f, 9.0f);  // must be replaced, not multiplied
    camera = Camera{30.0f, 45.0f, 1.0f, 2.0f, 3.0f};
    Frame({});
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    auto apply = [&m](Vec3 v) {
        return Vec3{m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
    };
    struct Mapping {
        const char* name;
        Vec3 scene;
        Vec3 eye;
    };
    Vec3 sight = LineOfSight(30.0, 45.0);
    double w = 45.0 * pi / 180.0;
    Vec3 right = {std::cos(w), 0.0, std::sin(w)};
    for (Mapping c : {Mapping{"position", {1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}},
                      Mapping{"ahead", {1.0 + sight.x, 2.0 + sight.y, 3.0 + sight.z}, {0.0, 0.0, -1.0}},
                      Mapping{"right", {1.0 + right.x, 2.0 + right.y, 3.0 + right.z}, {1.0, 0.0, 0.0}}}) {
        SCOPED_TRACE(c.name);
        Vec3 eye = apply(c.scene);
        EXPECT_NEAR(eye.x, c.eye.x, 1e-5);
        EXPECT_NEAR(eye.y, c.eye.y, 1e-5);
        EXPECT_NEAR(eye.z, c.eye.z, 1e-5);
    }
}

// Mouse down and Page Down look down; mouse right and the Right arrow turn right.
TEST_F(CameraTest, TurnDirectionsMatchTheView) {
    struct DirectionCase {
        const char* name;
        int key;
        POINT pointer;
        Vec3 sceneAhead;   // a point straight ahead of the start camera, moved by the turn
        bool expectBelow;  // else expect to the right
    };
    for (DirectionCase c : {DirectionCase{"mouse down", 0, {400, 400}, {0, 0, -3}, true},
                            DirectionCase{"page down", VK_NEXT, {400, 300}, {0, 0, -3}, true},
                            DirectionCase{"mouse right", 0, {500, 300}, {0, 0, -3}, false},
                            DirectionCase{"right arrow", VK_RIGHT, {400, 300}, {0, 0, -3}, false}}) {
        SCOPED_TRACE(c.name);
        camera = Camera{0.0f, 0.0f, 0.0f, 0.0f, 7.0f};
        if (c.key) {
            Frame({c.key}, c.pointer);
        } else {
            Frame({}, c.pointer);
        }
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The point that was straight ahead now appears above or to the left.
        Vec3 p = {c.sceneAhead.x, c.sceneAhead.y, c.sceneAhead.z};
        double eyeX = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        double eyeY = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        if (c.expectBelow) {
            EXPECT_GT(eyeY, 0.01);
        } else {
            EXPECT_LT(eyeX, -0.01);
        }
    }
}

}  // namespace
