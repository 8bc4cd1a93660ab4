// render/renderer_state.cpp -- the fixed GL state of a fresh context, and the viewport with its projection
#include "render/render.h"

namespace {

// Light, material and fog colours; GL copies them, so they are never written.
const GLfloat lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// w = 0: a directional light arriving from +z in eye space.
const GLfloat lightPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
const GLfloat materialColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat fogColor[4] = {fogGrey, fogGrey, fogGrey, 1.0f};

const GLclampd farthestDepth = 1.0;

const GLfloat fogDensity = 0.1f;
const GLfloat fogStart = 1.0f;
const GLfloat fogEnd = 30.0f;

const GLdouble fieldOfViewDegrees = 45.0;
// The near plane is the single-precision 0.1, widened.
const GLfloat nearPlane = 0.1f;
const GLdouble farPlane = 100.0;

}  // namespace

bool InitRenderer(void) {
    // Without both textures the context is of no use; leave it untouched.
    if (!LoadTextures()) return false;

    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    // The clear colour is the fog grey, so distant cubes melt into the background.
    glClearColor(fogGrey, fogGrey, fogGrey, backgroundAlpha);
    glClearDepth(farthestDepth);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // The position is given while the modelview matrix is the identity, so
    // the light stays fixed to the viewer however the camera moves.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, materialColor);

    // Density serves the two exponential equations, start and end the linear
    // one; the frame chooses among them later.
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_DENSITY, fogDensity);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    glEnable(GL_FOG);
    return true;
}

void ResizeViewport(int width, int height) {
    // A window shrunk to no height still gets a one-pixel viewport and a
    // finite aspect ratio.
    if (height == 0) height = 1;

    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfViewDegrees, static_cast<GLdouble>(width) / static_cast<GLdouble>(height),
                   static_cast<GLdouble>(nearPlane), farPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
