// tests/render/renderer_state_test.cpp -- the fixed GL state and the projection, read back from a real context
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks what InitRenderer and ResizeViewport leave behind by reading it back from a live GL
// context. Tables of StateRow hold the expected values; ExpectState walks a table and ReadState
// picks the GL query that suits each row. SetUp enters a scratch folder and opens an 800x600
// context for every test, and TearDown closes the context before it leaves the folder.
// ResizeViewportTest reuses that fixture with window sizes as parameters, and ExpectPerspective
// works out the matrix each size should give.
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

// How a piece of state is read back.
enum class Query { enabled, integer, floats, light0, frontMaterial };

// One piece of GL state and the values it must read back as.
struct StateRow {
    const char* name;
    Query query;
    GLenum what;
    // The length also tells ReadState how many values to return, so it must not exceed the 16 that
    // its buffer holds.
    std::vector<float> expected;
};

// The state as the context reads it back, as many values as the row expects.
std::vector<float> ReadState(const StateRow& row) {
    GLfloat values[16] = {};
    GLint integer = 0;
    switch (row.query) {
    // A capability becomes 1 or 0 so that it compares with on and off like any other value.
    case Query::enabled: values[0] = glIsEnabled(row.what) ? 1.0f : 0.0f; break;
    case Query::integer:
        // Only one integer is fetched, so an integer row can describe only single-valued state.
        // Enum values such as GL_LEQUAL are small enough to survive the cast to float exactly.
        glGetIntegerv(row.what, &integer);
        values[0] = float(integer);
        break;
    case Query::floats: glGetFloatv(row.what, values); break;
    case Query::light0: glGetLightfv(GL_LIGHT0, row.what, values); break;
    case Query::frontMaterial: glGetMaterialfv(GL_FRONT, row.what, values); break;
    }
    return std::vector<float>(values, values + row.expected.size());
}

void ExpectState(const std::vector<StateRow>& rows) {
    for (const StateRow& row : rows) {
        // One EXPECT_NEAR serves every row, so the trace is what names the failing piece of state.
        SCOPED_TRACE(row.name);
        std::vector<float> actual = ReadState(row);
        // ReadState returns exactly as many values as the row expects, which keeps actual[i] in
        // bounds.
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_NEAR(actual[i], row.expected[i], 1e-6) << "component " << i;
    }
}

const float on = 1.0f;
const float off = 0.0f;

// What InitRenderer leaves, every frame's starting point.
const std::vector<StateRow> fixedState = {
    {"texturing", Query::enabled, GL_TEXTURE_2D, {on}},
    {"depth test", Query::enabled, GL_DEPTH_TEST, {on}},
    {"light 0", Query::enabled, GL_LIGHT0, {on}},
    {"fog", Query::enabled, GL_FOG, {on}},
    {"lighting", Query::enabled, GL_LIGHTING, {off}},
    {"face culling", Query::enabled, GL_CULL_FACE, {off}},
    {"normalising", Query::enabled, GL_NORMALIZE, {off}},
    {"shade model", Query::integer, GL_SHADE_MODEL, {float(GL_SMOOTH)}},
    {"depth function", Query::integer, GL_DEPTH_FUNC, {float(GL_LEQUAL)}},
    {"perspective hint", Query::integer, GL_PERSPECTIVE_CORRECTION_HINT, {float(GL_NICEST)}},
    {"fog hint", Query::integer, GL_FOG_HINT, {float(GL_DONT_CARE)}},
    {"fog mode", Query::integer, GL_FOG_MODE, {float(GL_EXP)}},
    {"unpack alignment", Query::integer, GL_UNPACK_ALIGNMENT, {4}},
    {"clear colour", Query::floats, GL_COLOR_CLEAR_VALUE, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"clear depth", Query::floats, GL_DEPTH_CLEAR_VALUE, {1.0f}},
    {"ambient light", Query::floats, GL_LIGHT_MODEL_AMBIENT, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"light 0 diffuse", Query::light0, GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f}},
    // Stored in eye coordinates; the modelview matrix was the identity.
    {"light 0 position", Query::light0, GL_POSITION, {0.0f, 0.0f, 1.0f, 0.0f}},
    // Light 0 keeps its black ambient and the material no specular.
    {"light 0 ambient", Query::light0, GL_AMBIENT, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"material ambient", Query::frontMaterial, GL_AMBIENT, {1.0f, 1.0f, 1.0f, 1.0f}},
    {"material diffuse", Query::frontMaterial, GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f}},
    {"material specular", Query::frontMaterial, GL_SPECULAR, {0.0f, 0.0f, 0.0f, 1.0f}},
    {"fog colour", Query::floats, GL_FOG_COLOR, {0.5f, 0.5f, 0.5f, 1.0f}},
    {"fog density", Query::floats, GL_FOG_DENSITY, {0.1f}},
    {"fog start", Query::floats, GL_FOG_START, {1.0f}},
    {"fog end", Query::floats, GL_FOG_END, {30.0f}},
};

// The context's own defaults, which a failed InitRenderer must leave as they are.
const std::vector<StateRow> defaultState = {
    {"texturing", Query::enabled, GL_TEXTURE_2D, {off}},
    {"depth test", Query::enabled, GL_DEPTH_TEST, {off}},
    {"light 0", Query::enabled, GL_LIGHT0, {off}},
    {"fog", Query::enabled, GL_FOG, {off}},
    {"clear colour", Query::floats, GL_COLOR_CLEAR_VALUE, {0.0f, 0.0f, 0.0f, 0.0f}},
    {"fog density", Query::floats, GL_FOG_DENSITY, {1.0f}},
    {"fog end", Query::floats, GL_FOG_END, {1.0f}},
    {"fog colour", Query::floats, GL_FOG_COLOR, {0.0f, 0.0f, 0.0f, 0.0f}},
    {"light 0 position", Query::light0, GL_POSITION, {0.0f, 0.0f, 1.0f, 0.0f}},
    {"depth function", Query::integer, GL_DEPTH_FUNC, {float(GL_LESS)}},
};

TEST_F(RendererStateTest, InitRendererSetsTheFixedState) {
    // Both pictures must exist first, because InitRenderer fails without them and sets none of the
    // state.
    ASSERT_TRUE(WriteBothPictures(8));
    // This leaves the modelview matrix as the identity, which the light 0 position row depends on:
    // GL transforms a light position by that matrix when it is set.
    ResizeViewport(800, 600);
    ASSERT_TRUE(InitRenderer());
    EXPECT_TRUE(scriptedMessageBoxes.empty());

    ExpectState(fixedState);

    // Zero is GL's default texture, so a nonzero name shows that the slot was filled.
    EXPECT_NE(textureNames[0], 0u);
    EXPECT_NE(textureNames[1], 0u);
    EXPECT_NE(textureNames[0], textureNames[1]);
}

// With a picture missing nothing of the state is set: the context keeps its defaults.
TEST_F(RendererStateTest, InitRendererWithAMissingPictureLeavesTheDefaults) {
    // Only the second picture is written, so the single message box has to name data/font.bmp.
    ASSERT_TRUE(WriteQuadrantPicture("data/textura.bmp", 8));
    ResizeViewport(800, 600);
    EXPECT_FALSE(InitRenderer());
    ASSERT_EQ(scriptedMessageBoxes.size(), 1u);
    EXPECT_EQ(scriptedMessageBoxes[0].caption, "data/font.bmp");

    ExpectState(defaultState);
}

// The projection gluPerspective makes for 45 degrees, near 0.1f, far 100.
void ExpectPerspective(double aspect) {
    const double nearPlane = static_cast<double>(0.1f), farPlane = 100.0;
    // The cotangent of half the 45 degree angle, about 2.41421. At 800x600 the aspect is 1.3333,
    // so element 0 becomes about 1.81066 while element 5 keeps the full value.
    const double f = 1.0 / std::tan(45.0 / 2.0 * 3.14159265358979323846 / 180.0);
    // Listed column by column, the order in which glGetDoublev returns a matrix. The -1 at index
    // 11 copies the negated eye z into w. With these planes element 10 is about -1.002 and element
    // 14 about -0.2002.
    const double expected[16] = {f / aspect,
                                 0,
                                 0,
                                 0,
                                 0,
                                 f,
                                 0,
                                 0,
                                 0,
                                 0,
                                 (farPlane + nearPlane) / (nearPlane - farPlane),
                                 -1,
                                 0,
                                 0,
                                 2.0 * farPlane * nearPlane / (nearPlane - farPlane),
                                 0};
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // The tolerance grows with the expected value, from 1e-6 for the zeros to about 3.4e-6 for
    // 2.414.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6 * (1.0 + std::fabs(expected[i]))) << "element " << i;
}

struct ViewportCase {
    const char* name;
    int width;
    int height;
    // Equal to height except when height is 0, where a viewport 1 pixel high is expected.
    int viewportHeight;
    // Width divided by viewportHeight, not by height, so a zero height still gives a finite ratio:
    // 640 / 1 = 640.
    double aspect;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the struct's raw bytes.
void PrintTo(const ViewportCase& c, std::ostream* out) { *out << c.name; }

class ResizeViewportTest : public RendererStateTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ResizeViewportTest, SetsViewportAndPerspective) {
    const ViewportCase& c = GetParam();
    // Leftovers that the resize must replace.
    glMatrixMode(GL_PROJECTION);
    // GL matrix calls multiply onto the current matrix, so this translation would show up in the
    // result if the projection were not reset first.
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    // Neither matrix checked below is selected now, so the GL_MODELVIEW check passes only if
    // ResizeViewport selects that mode itself.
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
    // The diagonal of a 4x4 matrix sits at 0, 5, 10 and 15, the multiples of 5. An identity holds
    // exact ones and zeros, so no tolerance is needed.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
}

// Each name becomes the end of a test name, so it must be unique and use only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeViewportTest,
    ::testing::Values(ViewportCase{"Window", 800, 600, 600, 800.0 / 600.0}, ViewportCase{"Tall", 300, 500, 500, 0.6},
                      ViewportCase{"Wide", 1000, 300, 300, 1000.0 / 300.0}, ViewportCase{"NoHeight", 640, 0, 1, 640.0}),
    [](const ::testing::TestParamInfo<ViewportCase>& info) { return std::string(info.param.name); });

}  // namespace
