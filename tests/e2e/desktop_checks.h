// tests/e2e/desktop_checks.h -- what the program must show on any desktop: the scene, a turn, fullscreen over the output
#pragma once

#include "tests/support/program_run.h"

#include <string>

// The overlay's first row of 16 px glyphs; the frame rate takes up to 11 cells of 11 px.
constexpr int overlayRows = 16;
constexpr int frameRateRight = 11 * 11 + 16;
// Light text, as the overlay draws it.
constexpr int textFloor = 200;

// The frame-rate text in the picture's top left corner: bright digits on the darker fog.
bool FrameRateTopLeft(const Image& shot);
// A window's client size and place, WIDTHxHEIGHT+X+Y, for failure messages.
std::string Geometry(const ScreenWindow& window);
// Cubes in both halves of the picture, below the overlay's row: the scene fills its width.
bool SceneAcrossTheWidth(const Image& shot);
// The shift in pixels, on average across the width, that a turn of the view
// by degrees gives in a view viewWidth x viewHeight (its vertical field is 45 degrees).
int TurnShift(int viewWidth, int viewHeight, double degrees);

// Checks of a running program on its desktop, each true or false with what
// it saw in *seen, for failure messages and the desktop table.
class DesktopChecks : public ProgramRun {
protected:
    // The render window once its geometry has stopped changing (a manager may
    // fit it after the first frames); Shot() takes its client area from then on.
    bool AwaitSettledWindow(ScreenWindow* window);
    // Screenshots for seconds: true when none moved by more than tolerance from start.
    bool ViewStaysStill(const Image& start, double seconds, int tolerance, std::string* seen);
    // A picture drawn by the program once the view has come to rest: two
    // shots half a second apart within tolerance of each other.
    bool StillShot(int tolerance, Image* shot);
    // A relative nudge of (nudgePixels, 0): the view turns right once by its
    // 4 degrees and then holds still.
    bool NudgeTurnsOnce(const ScreenWindow& window, std::string* seen);
    // The fullscreen window covers the output (width x height at the top left)
    // with no frame, the frame rate in its corner and the scene across it.
    bool FullscreenFillsTheOutput(int outputWidth, int outputHeight, ScreenWindow* window, std::string* seen);
};

// The nudge of NudgeTurnsOnce, in pixels of mouse motion.
constexpr int nudgePixels = 40;
