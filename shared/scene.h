// shared/scene.h -- the scene's values: written by the renderer, read by the shell, the camera and the overlay
#pragma once

#include "platform/win32.h"

// Texture names, one per picture: written once per context by LoadTextures.
extern GLuint textureNames[2];
const int fontTexture = 0;
const int surfaceTexture = 1;

// Display list of the cube model, 0 until built.
extern GLuint cubeList;

// Frames per second measured at the end of the latest frame; 0 until then.
extern float framesPerSecond;

// Spin of every cube about its vertical axis, degrees.
extern float spinAngle;
