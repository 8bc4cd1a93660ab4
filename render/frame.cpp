// render/frame.cpp -- draws one frame of the cube field, measures the frame rate and advances the spin
#include "render/render.h"

#include "motion/motion.h"
#include "overlay/overlay.h"
#include "shared/keys.h"
#include "shared/scene.h"

float framesPerSecond;
float spinAngle;

namespace {

// The field: 8 rows from far to near, 2 layers, 4 columns, a cube every
// fieldSpacing units. Counters are single precision and tested after the step.
const float fieldSpacing = 4.0f;
const float farthestRow = -32.0f;
const float rowBound = 0.0f;
const float lowestLayer = -2.0f;
const float layerBound = 6.0f;
const float leftmostColumn = -6.0f;
const float columnBound = 10.0f;

// Degrees per frame, and the full turn the angle is kept within.
const float spinStep = 0.2f;
const float fullTurn = 360.0f;

// Lighting and texturing switch off only while their key is held, starting
// from the state between frames; fog also goes with the black background.
void ApplyHeldSwitches(void) {
    if (!keys[unlitKey]) glEnable(GL_LIGHTING);
    if (keys[untexturedKey]) glDisable(GL_TEXTURE_2D);
}

// The lowest digit held chooses the equation; it stays chosen afterwards.
void ChooseFogEquation(void) {
    if (keys[expFogKey]) {
        glFogi(GL_FOG_MODE, GL_EXP);
    } else if (keys[exp2FogKey]) {
        glFogi(GL_FOG_MODE, GL_EXP2);
    } else if (keys[linearFogKey]) {
        glFogi(GL_FOG_MODE, GL_LINEAR);
    }
}

// The fog grey behind the fogged field, black without fog. With F held
// nothing turns fog on, so the context's first frame still has the fog
// InitRenderer left on.
void SetBackground(void) {
    if (keys[fogOffKey]) {
        glClearColor(0.0f, 0.0f, 0.0f, backgroundAlpha);
    } else {
        glClearColor(fogGrey, fogGrey, fogGrey, backgroundAlpha);
        glEnable(GL_FOG);
    }
}

// Each cube starts from the view transform again: one pop and push per
// cube, one level above the view for the whole field.
void DrawCubeField(void) {
    glPushMatrix();
    float z = farthestRow;
    do {
        float y = lowestLayer;
        do {
            float x = leftmostColumn;
            do {
                glPopMatrix();
                glPushMatrix();
                glTranslatef(x, y, z);
                glRotatef(spinAngle, 0.0f, 1.0f, 0.0f);
                glCallList(cubeList);
                x += fieldSpacing;
            } while (x < columnBound);
            y += fieldSpacing;
        } while (y < layerBound);
        z += fieldSpacing;
    } while (z < rowBound);
    glPopMatrix();
}

// Undoes the cubes' switches: back to the state between frames (render.h),
// in which the overlay draws and the next frame starts.
void ReturnToStateBetweenFrames(void) {
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

void DrawFrame(void) {
    UpdateCamera();
    ApplyHeldSwitches();
    ChooseFogEquation();
    SetBackground();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, textureNames[surfaceTexture]);
    DrawCubeField();
    ReturnToStateBetweenFrames();

    // One reading per frame: the interval is a whole pass of the main loop.
    framesPerSecond = 1.0f / FrameTimerElapsed(frameTimer);
    RestartFrameTimer(frameTimer);

    DrawOverlayTexts();

    // The angle is kept within one turn: the rotation is the same, and the
    // step never becomes too small to change a large single-precision value.
    spinAngle = spinAngle + spinStep;
    if (spinAngle >= fullTurn) spinAngle = spinAngle - fullTurn;
}
