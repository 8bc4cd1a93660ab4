// tests/e2e/pointer_test.cpp -- the mouse on a desktop: the view holds still, a nudge turns it once, the keys stay the program's
#include "tests/support/program_run.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

const int desktopWidth = 1024;
const int desktopHeight = 768;
// The overlay's first row, left out of the view's profiles.
const int overlayRows = 16;
// Light text, as the overlay draws it.
const int textFloor = 200;
const int frameRateRight = 11 * 11 + 16;
// 0.1 degree of turn per pixel of motion, so a 4 degree turn; the view's
// vertical field is 45 degrees, so it moves the picture's middle by
// (height / 2) / tan(22.5 degrees) * tan(4 degrees): 50 px in a 600 px high view.
const int nudgePixels = 40;
const double nudgeDegrees = 4;
const double halfFieldDegrees = 22.5;
const double degreesToRadians = 3.14159265358979 / 180;
const int shiftTolerance = 12;
// Cubes spinning in place move the profiles too, by up to about 10 px in a
// narrow view whose near cubes are large: a view that moves by less than a
// third of the nudge's turn (1.3 degrees) counts as still.
const int stillShare = 3;
const double stillSeconds = 2;
const double settleSeconds = 0.5;

bool FrameRateTopLeft(const Image& shot) {
    return shot.width >= frameRateRight && CountBright(shot, 0, 0, frameRateRight, overlayRows, textFloor) > 20;
}

int ExpectedShift(int viewHeight) {
    return (int)std::lround(viewHeight / 2.0 / std::tan(halfFieldDegrees * degreesToRadians) *
                            std::tan(nudgeDegrees * degreesToRadians));
}

std::string ToText(const Shift& shift) { return std::to_string(shift.dx) + "," + std::to_string(shift.dy); }

struct PointerDesktop {
    const char* name;
    WindowManager manager;
    bool terminalBeside;
};

void PrintTo(const PointerDesktop& desktop, std::ostream* out) { *out << desktop.name; }

class PointerTest : public ProgramRun, public ::testing::WithParamInterface<PointerDesktop> {
protected:
    void SetUp() override {
        windowManager = GetParam().manager;
        desktopExtras.terminalBeside = GetParam().terminalBeside;
    }

    // The render window framed on the desktop, its client area what Shot() takes, with the first frames drawn.
    ScreenWindow StartFramed() {
        Launch(desktopWidth, desktopHeight);
        if (HasFailure()) return ScreenWindow();
        ScreenWindow window = StartWindowed();
        if (HasFailure()) return window;
        shotArea = window;
        FocusRenderWindow(window);
        Image first;
        EXPECT_TRUE(ShotUntil(FrameRateTopLeft, reactionSeconds, &first)) << "no frame was drawn";
        // A tiling manager fits the window to its tile after the first frames.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        ScreenWindow before = window;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!FindWindow(display, windowTitle, &window)) break;
            bool same = window.x == before.x && window.y == before.y && window.width == before.width &&
                        window.height == before.height;
            if (same || std::chrono::steady_clock::now() > giveUp) break;
            before = window;
        }
        shotArea = window;
        return window;
    }

    // Screenshots for seconds; false, with the shift in *moved, at the first that moved from start.
    bool StaysStill(const Image& start, double seconds, int stillTolerance, Shift* moved) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Image shot = Shot();
            *moved = ViewShift(start, shot, overlayRows);
            if (std::abs(moved->dx) > stillTolerance || std::abs(moved->dy) > stillTolerance) {
                KeepForFailure(shot, "moved");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
};

// Left alone for two seconds the view does not turn; one nudge of the mouse
// to the right turns it once to the right (the picture moves left) by the
// nudge's 4 degrees, and then it holds still again. Escape then ends the program.
TEST_P(PointerTest, ViewHoldsStillAndOneNudgeTurnsItOnce) {
    ScreenWindow window = StartFramed();
    ASSERT_FALSE(HasFailure());
    const int expectedShift = ExpectedShift(window.height);
    const int stillTolerance = expectedShift / stillShare;
    Image start = Shot();
    Shift moved;
    EXPECT_TRUE(StaysStill(start, stillSeconds, stillTolerance, &moved)) << "the view turned by itself: " << ToText(moved);

    start = Shot();
    NudgePointer(display, nudgePixels, 0);
    Image turned;
    ShotUntil([&](const Image& shot) { return ViewShift(start, shot, overlayRows).dx < -expectedShift / 2; },
              reactionSeconds, &turned);
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    turned = Shot();
    Shift turn = ViewShift(start, turned, overlayRows);
    KeepForFailure(start, "before-the-nudge");
    EXPECT_NEAR(turn.dx, -expectedShift, shiftTolerance) << "the nudge turned the view by " << ToText(turn);
    EXPECT_NEAR(turn.dy, 0, stillTolerance) << "the nudge turned the view by " << ToText(turn);
    EXPECT_TRUE(StaysStill(turned, settleSeconds, stillTolerance, &moved)) << "the view went on turning after the nudge: " << ToText(moved);

    // The keyboard is still the program's: the pointer never landed on another window.
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PointerTest,
                         ::testing::Values(PointerDesktop{"none", WindowManager::none, false},
                                           PointerDesktop{"i3_terminal_beside", WindowManager::i3, true}),
                         [](const ::testing::TestParamInfo<PointerDesktop>& info) { return info.param.name; });

}  // namespace
