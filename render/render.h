// render/render.h -- the scene renderer: GL state, textures, cube model, frame
#pragma once

#include "platform/win32.h"

// Texture names: [0] the font, [1] the cube surface. Written once per context.
extern GLuint textureNames[2];
// The file names of those textures, each in a 20-byte slot.
extern const char textureFiles[2][20];
// Display list of the cube model, 0 until built.
extern GLuint cubeList;
// Frames per second measured at the end of the latest frame; 0 until then.
extern float framesPerSecond;
// Spin of every cube about its vertical axis, degrees.
extern float spinAngle;

// Fixed GL state of a fresh context; loads both textures first.
// Needs a current context; returns false when a texture failed (already reported).
bool InitRenderer(void);

// Viewport and 45-degree perspective for a client area of width x height pixels;
// a height of 0 counts as 1. Leaves the matrix mode at modelview, identity loaded.
void ResizeViewport(int width, int height);

// Makes textureNames from the two picture files; reports each failure itself.
bool LoadTextures(void);

// Reads a picture file; null when it does not exist (not reported here) or the
// loader rejected it (reported by the loader). The caller frees pixels, then the record.
struct RgbImage* LoadBitmapImage(const char* path);

// Compiles the cube model into a new display list, deleting previousList first
// (0 for none). Needs a current context. Returns the new list name.
GLuint BuildCubeList(GLuint previousList);

// Draws one complete frame into the back buffer; does not present it.
void DrawFrame(void);
