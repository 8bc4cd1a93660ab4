// tests/reliability/scripted_program.cpp -- runs the program on the scripted platform and reads its state and GL names
#include "tests/reliability/scripted_program.h"

#include "motion/motion.h"
#include "platform/scripted/scripted.h"
#include "shell/shell.h"

#include <cmath>

namespace {

const float fullTurn = 360.0f;

}  // namespace

int RunProgram(void) { return ScriptedRunWinMain(); }

bool CameraIsFinite(void) {
    return std::isfinite(camera.pitch) && std::isfinite(camera.yaw) && std::isfinite(camera.x) &&
           std::isfinite(camera.y) && std::isfinite(camera.z);
}

// A drop in the angle is taken as one wrap past 360: from 359.9 to 0.1 gives 0.1 + 360 - 359.9 =
// 0.2. A small backward turn would therefore read as nearly a full one.
float SpinStep(float before, float after) { return after >= before ? after - before : after + fullTurn - before; }

GLNamesInUse CountGLNames(void) {
    GLNamesInUse inUse = {0, 0};
    // Needs a current context; name 0 is never a list or a texture, so probing starts at 1.
    for (GLuint name = 1; name <= namesProbed; ++name) {
        if (glIsList(name)) ++inUse.lists;
        if (glIsTexture(name)) ++inUse.textures;
    }
    return inUse;
}

void AdvanceClockOneFrame(int framesPerSecond) {
    scriptedPerformanceCounter += scriptedPerformanceFrequency / framesPerSecond;
}
