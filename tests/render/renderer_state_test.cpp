// tests/render/renderer_state_test.cpp -- the fixed GL state and the projection, read back from a real context
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class RendererStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(EnterScratchFolder("render", true).empty());
        ASSERT_TRUE(ScriptedBeginGL(800, 600));
    }
    void TearDown() override {
        ScriptedEndGL();
        LeaveScratchFolder();
    }
};

void ExpectVector(GLenum what, const GLfloat* actual, std::initializer_list<float> expected) {
    SCOPED_TRACE(what);
    int i = 0;
    for (float value : expected) EXPECT_NEAR(actual[i++], value, 1e-6) << "component " << i - 1;
}

TEST_F(RendererStateTest, InitRendererSetsTheFixedState) {
    ASSERT_TRUE(WriteBothPictures(8));
    ResizeViewport(800, 600);
    ASSERT_TRUE(InitRenderer());
    EXPECT_TRUE(scriptedMessageBoxes.empty());

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));

    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetIntegerv(GL_FOG_HINT, &value);
    EXPECT_EQ(value, GL_DONT_CARE);
    glGetIntegerv(GL_FOG_MODE, &value);
    EXPECT_EQ(value, GL_EXP);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);

    GLfloat v[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
    ExpectVector(GL_COLOR_CLEAR_VALUE, v, {0.5f, 0.5f, 0.5f, 0.5f});
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, v);
    ExpectVector(GL_DEPTH_CLEAR_VALUE, v, {1.0f});
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    ExpectVector(GL_LIGHT_MODEL_AMBIENT, v, {0.0f, 0.0f, 0.0f, 1.0f});
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    ExpectVector(GL_DIFFUSE, v, {1.0f, 1.0f, 1.0f, 1.0f});
    // Stored in eye coordinates; the modelview matrix was the identity.
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    ExpectVector(GL_POSITION, v, {0.0f, 0.0f, 1.0f, 0.0f});
    // Light 0 keeps its black ambient and the material no specular.
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
    ExpectVector(GL_AMBIENT, v, {0.0f, 0.0f, 0.0f, 1.0f});
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, v);
    ExpectVector(GL_AMBIENT, v, {1.0f, 1.0f, 1.0f, 1.0f});
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    ExpectVector(GL_DIFFUSE, v, {1.0f, 1.0f, 1.0f, 1.0f});
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    ExpectVector(GL_SPECULAR, v, {0.0f, 0.0f, 0.0f, 1.0f});
    glGetFloatv(GL_FOG_COLOR, v);
    ExpectVector(GL_FOG_COLOR, v, {0.5f, 0.5f, 0.5f, 1.0f});
    glGetFloatv(GL_FOG_DENSITY, v);
    ExpectVector(GL_FOG_DENSITY, v, {0.1f});
    glGetFloatv(GL_FOG_START, v);
    ExpectVector(GL_FOG_START, v, {1.0f});
    glGetFloatv(GL_FOG_END, v);
    ExpectVector(GL_FOG_END, v, {30.0f});

    EXPECT_NE(textureNames[0], 0u);
    EXPECT_NE(textureNames[1], 0u);
    EXPECT_NE(textureNames[0], textureNames[1]);
}

// With a picture missing nothing of the state is set: the context keeps its defaults.
TEST_F(RendererStateTest, InitRendererWithAMissingPictureLeavesTheDefaults) {
    ASSERT_TRUE(WriteQuadrantPicture("data/textura.bmp", 8));
    ResizeViewport(800, 600);
    EXPECT_FALSE(InitRenderer());
    ASSERT_EQ(scriptedMessageBoxes.size(), 1u);
    EXPECT_EQ(scriptedMessageBoxes[0].caption, "data/font.bmp");

    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLfloat v[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
    ExpectVector(GL_COLOR_CLEAR_VALUE, v, {0.0f, 0.0f, 0.0f, 0.0f});
    glGetFloatv(GL_FOG_DENSITY, v);
    ExpectVector(GL_FOG_DENSITY, v, {1.0f});
    glGetFloatv(GL_FOG_END, v);
    ExpectVector(GL_FOG_END, v, {1.0f});
    glGetFloatv(GL_FOG_COLOR, v);
    ExpectVector(GL_FOG_COLOR, v, {0.0f, 0.0f, 0.0f, 0.0f});
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    ExpectVector(GL_POSITION, v, {0.0f, 0.0f, 1.0f, 0.0f});
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LESS);
}

// The projection gluPerspective makes for 45 degrees, near 0.1f, far 100.
void ExpectPerspective(double aspect) {
    const double nearPlane = static_cast<double>(0.1f), farPlane = 100.0;
    const double f = 1.0 / std::tan(45.0 / 2.0 * 3.14159265358979323846 / 180.0);
    const double expected[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + nearPlane) / (nearPlane - farPlane),
                                 -1, 0, 0, 2.0 * farPlane * nearPlane / (nearPlane - farPlane), 0};
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6 * (1.0 + std::fabs(expected[i]))) << "element " << i;
}

struct ViewportCase {
    const char* name;
    int width;
    int height;
    int viewportHeight;
    double aspect;
};

void PrintTo(const ViewportCase& c, std::ostream* out) { *out << c.name; }

class ResizeViewportTest : public RendererStateTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ResizeViewportTest, SetsViewportAndPerspective) {
    const ViewportCase& c = GetParam();
    // Leftovers that the resize must replace.
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_TEXTURE);

    ResizeViewport(c.width, c.height);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.viewportHeight);
    ExpectPerspective(c.aspect);

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeViewportTest,
                         ::testing::Values(ViewportCase{"Window", 800, 600, 600, 800.0 / 600.0},
                                           ViewportCase{"Tall", 300, 500, 500, 0.6},
                                           ViewportCase{"Wide", 1000, 300, 300, 1000.0 / 300.0},
                                           ViewportCase{"NoHeight", 640, 0, 1, 640.0}),
                         [](const ::testing::TestParamInfo<ViewportCase>& info) { return std::string(info.param.name); });

}  // namespace
