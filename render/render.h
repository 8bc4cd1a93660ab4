// render/render.h -- the scene renderer: GL state, textures, cube model, frame
#pragma once

#include "platform/win32.h"

// The GL state between frames. Every frame starts from it and ends in it; the
// start-up sequence of a new context leaves the context in it, except that fog
// is still on there until the first frame ends.
//   - lighting off, light 0 on; fog off, with the fog equation chosen last;
//   - texturing on, the font texture bound;
//   - depth test on (GL_LEQUAL), blending off;
//   - matrix mode modelview, the projection of ResizeViewport;
//   - the current colour white.
// A frame switches lighting, texturing and fog for its cubes and back; a text
// switches blending, the depth test and the projection for itself and back.

// The grey of the fog, which is also the background the field fades into,
// and the alpha of every background colour.
const GLclampf fogGrey = 0.5f;
const GLclampf backgroundAlpha = 0.5f;

// The file names of the textures, indexed like textureNames, each in a 20-byte slot.
extern const char textureFiles[2][20];

// Fixed GL state of a fresh context; loads both textures first.
// Needs a current context; returns false when a texture failed (already reported).
bool InitRenderer(void);

// Viewport and 45-degree perspective for a client area of width x height pixels;
// a height of 0 counts as 1. Leaves the matrix mode at modelview, identity loaded.
void ResizeViewport(int width, int height);

// Makes textureNames from the two picture files; reports each failure itself.
bool LoadTextures(void);

// Reads a picture file through LoadBmpImage when the file can be opened; null
// without a report when it cannot (the caller reports it), null when the loader
// rejected it (reported by the loader). The caller frees pixels, then the record.
struct RgbImage* LoadBmpImageIfPresent(const char* path);

// Compiles the cube model into a new display list, deleting previousList first
// (0 for none). Needs a current context. Returns the new list name.
GLuint BuildCubeList(GLuint previousList);

// The start-up sequence of a new rendering context, once it is current and
// the viewport set: InitRenderer, then the glyph lists, the frame timer, the
// pointer hidden at its home and the cube list. False when InitRenderer
// failed (already reported); nothing after it has run then.
bool StartScene(void);
// Ends what StartScene began that outlives its context: deletes the glyph
// lists (harmless when there are none) and shows the pointer again. Runs
// before the context is released, also after a partial start.
void EndScene(void);

// Draws one complete frame into the back buffer; does not present it.
void DrawFrame(void);
