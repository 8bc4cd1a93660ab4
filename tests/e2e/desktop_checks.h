// tests/e2e/desktop_checks.h -- what the program must show on any desktop: the scene, a turn, fullscreen over the output
#pragma once

#include "tests/support/program_run.h"

#include <functional>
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

// Where the view checks get pictures of the program's view: true with one in *picture.
using PictureSource = std::function<bool(Image* picture)>;
// Keeps a picture under a label, to be saved if the test fails.
using KeepPicture = std::function<void(const Image& picture, const std::string& label)>;
// A picture drawn by the program once the view has come to rest: two
// pictures half a second apart within tolerance of each other.
bool StillPicture(const PictureSource& take, int tolerance, Image* picture);
// Pictures for seconds: true when none moved by more than tolerance from start.
bool ViewStaysStillIn(const PictureSource& take, const KeepPicture& keep, const Image& start, double seconds,
                      int tolerance, std::string* seen);
// A relative nudge of (nudgePixels, 0), sent by nudge: the view, of
// viewWidth x viewHeight pixels, turns right once by its 4 degrees and then holds still.
bool NudgeTurnsViewOnce(const PictureSource& take, const KeepPicture& keep, int viewWidth, int viewHeight,
                        const std::function<bool()>& nudge, std::string* seen);
// The most a view of viewWidth x viewHeight at rest may move between pictures: a third of the nudge's turn.
int StillTolerance(int viewWidth, int viewHeight);
// How long a view is watched for holding still, and a window for settling.
constexpr double settleSeconds = 0.5;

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
    // The screen's pictures (of shotArea once set), and the failure pictures, for the checks above.
    PictureSource ShotSource();
    KeepPicture KeepSource();
};

// The nudge of NudgeTurnsOnce, in pixels of mouse motion.
constexpr int nudgePixels = 40;
