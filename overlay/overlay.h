// overlay/overlay.h -- the bitmap font and the texts drawn over the scene
#pragma once

#include "platform/win32.h"

// First of the 256 glyph display lists of the current context.
extern GLuint glyphListBase;
// The frame-rate text of the latest frame.
extern char frameRateText[20];

// Cuts the font texture into 256 glyph lists. Needs a current context and
// the font texture. Leaves the font texture bound.
void BuildGlyphLists(void);
// Deletes the 256 glyph lists from glyphListBase on; harmless when none exist.
void DeleteGlyphLists(void);
// Draws text at cell (column, row) of the 11 x 16 grid over a space the size
// of the render window, row 0 at the top, in glyph set 0 or 1 (more counts as
// 1), in the current colour. Starts from the GL state between frames (see
// render/render.h) and leaves it as it found it.
void PrintText(int column, int row, const char* text, int set);

// The frame rate in the top-left corner and, while H is held, the help screen.
void DrawOverlayTexts(void);
// Writes value with significantDigits significant digits into the 20-byte text.
void FormatFrameRate(double value, int significantDigits, char* text);
