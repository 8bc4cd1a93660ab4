// motion/camera.cpp -- the fly camera: keys, pointer and frame rate turned into the view transform
#include "motion/motion.h"

#include "platform/win32.h"
#include "shared/keys.h"
#include "shared/scene.h"
#include "shared/screen.h"

#include <cmath>

namespace {

// 7 units in front of the origin, looking along -z into the field.
const Camera startingCamera = {0.0f, 0.0f, 0.0f, 0.0f, 7.0f};

// The pointer reading of the latest frame, in screen coordinates.
POINT cursorReading;

// Scene units per second.
const double normalSpeed = 25.0;
const double slowSpeed = 5.0;

// Degrees to radians, pi/180 rounded to single precision.
const float degreesToRadians = 0.0174532924f;

const float degreesPerPixel = 0.1f;
const float keyTurnDegrees = 1.0f;
const float pitchLimit = 90.0f;

// The distance covered at the given speed in one frame at the previous
// frame's rate. The first frame has no rate yet (0), and a broken one must
// not put infinity or NaN into the camera for the rest of the run: such a
// rate gives no movement, as an infinite one does by itself.
double StepLength(double speed) {
    if (framesPerSecond == 0.0f || !std::isfinite(framesPerSecond)) return 0.0;
    return speed / framesPerSecond;
}

// Moves the camera by step along its line of sight (direction +1) or back
// (direction -1), from the angles as they stand before this frame's turn.
void Move(double step, double direction) {
    double pitchRadians = camera.pitch * static_cast<double>(degreesToRadians);
    double yawRadians = camera.yaw * static_cast<double>(degreesToRadians);
    double level = static_cast<float>(std::cos(pitchRadians));
    camera.x = static_cast<float>(camera.x + direction * std::sin(yawRadians) * level * step);
    camera.y = static_cast<float>(camera.y - direction * std::sin(pitchRadians) * step);
    camera.z = static_cast<float>(camera.z - direction * std::cos(yawRadians) * level * step);
}

// One key-down message gives one reset; the rest of the frame runs from it.
void ResetOnKey(void) {
    if (!keys[resetCameraKey]) return;
    camera = startingCamera;
    keys[resetCameraKey] = false;
}

// Forward and back are separate tests: holding both moves there and back.
void MoveByKeys(void) {
    double step = StepLength(keys[slowKey] ? slowSpeed : normalSpeed);
    if (keys[forwardKey] || keys[forwardButton]) Move(step, 1.0);
    if (keys[backKey] || keys[backButton]) Move(step, -1.0);
}

// The pointer's offset from home is this frame's mouse motion, and the
// pointer goes home again for the next frame.
void ReadPointer(void) {
    GetCursorPos(&cursorReading);
    SetCursorPos(pointerHomeX, pointerHomeY);
}

// A held key replaces the mouse term of its axis. Straight up and straight
// down are as far as the view turns; yaw is free.
void Turn(void) {
    double yawChange = (static_cast<double>(cursorReading.x) - pointerHomeX) * static_cast<double>(degreesPerPixel);
    float pitchChange = static_cast<float>((static_cast<double>(cursorReading.y) - pointerHomeY) *
                                           static_cast<double>(degreesPerPixel));
    if (keys[lookDownKey]) {
        pitchChange = keyTurnDegrees;
    } else if (keys[lookUpKey]) {
        pitchChange = -keyTurnDegrees;
    }
    if (keys[turnRightKey]) {
        yawChange = keyTurnDegrees;
    } else if (keys[turnLeftKey]) {
        yawChange = -keyTurnDegrees;
    }

    camera.pitch = camera.pitch + pitchChange;
    camera.yaw = static_cast<float>(camera.yaw + yawChange);
    if (camera.pitch > pitchLimit) {
        camera.pitch = pitchLimit;
    } else if (camera.pitch < -pitchLimit) {
        camera.pitch = -pitchLimit;
    }
}

}  // namespace

Camera camera = startingCamera;

void UpdateCamera(void) {
    glLoadIdentity();
    ResetOnKey();
    MoveByKeys();
    ReadPointer();
    Turn();
    glRotatef(camera.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(camera.yaw, 0.0f, 1.0f, 0.0f);
    glTranslatef(-camera.x, -camera.y, -camera.z);
}
