// tests/reliability/scripted_program.h -- the whole program run on the scripted platform, and what can be read of it meanwhile
#pragma once

// Runs WinMain as the program's entry runs it; returns its exit code.
int RunProgram(void);

// True when every field of the camera is a finite number.
bool CameraIsFinite(void);

// The spin of one frame: how far spinAngle moved from before to after, in
// degrees within [0, 360), so a step across a full turn counts as the step.
float SpinStep(float before, float after);

// Display lists and textures of the current GL context among the names
// 1 to namesProbed; a name the program generates lies far below that.
struct GLNamesInUse {
    int lists;
    int textures;
};
const unsigned namesProbed = 65536;
GLNamesInUse CountGLNames(void);

// Advances the performance counter by one frame period at framesPerSecond.
void AdvanceClockOneFrame(int framesPerSecond);
