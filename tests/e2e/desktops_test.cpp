// tests/e2e/desktops_test.cpp -- the program on other desktops: the mouse beside another window, fullscreen over split and refusing managers, keyboard layouts
#include "tests/e2e/desktop_checks.h"
#include "tests/support/displays.h"

namespace {

const int desktopWidth = 1024;
const int desktopHeight = 768;
const int modeWidth = 800;
const int modeHeight = 600;
const double stillSeconds = 2;

struct DesktopCase {
    const char* name;
    WindowManager manager;
    bool terminalBeside;
    bool splitIntoTwoMonitors;
};

void PrintTo(const DesktopCase& desktop, std::ostream* out) { *out << desktop.name; }

std::string CaseName(const ::testing::TestParamInfo<DesktopCase>& info) { return info.param.name; }

class DesktopTest : public DesktopChecks, public ::testing::WithParamInterface<DesktopCase> {
protected:
    void SetUp() override {
        windowManager = GetParam().manager;
        desktopExtras.terminalBeside = GetParam().terminalBeside;
        desktopExtras.splitIntoTwoMonitors = GetParam().splitIntoTwoMonitors;
    }
};

using PointerTest = DesktopTest;

// Left alone for two seconds the view does not turn; one nudge of the mouse
// to the right turns it once to the right by the nudge's 4 degrees, and then
// it holds still again. Escape then ends the program: with a terminal beside,
// the pointer never landed on it, so the keyboard stayed the program's.
TEST_P(PointerTest, ViewHoldsStillAndOneNudgeTurnsItOnce) {
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    FocusRenderWindow(window);
    ASSERT_TRUE(AwaitSettledWindow(&window)) << DescribeWindows(display);
    Image first;
    ASSERT_TRUE(ShotUntil(FrameRateTopLeft, reactionSeconds, &first)) << "no frame was drawn";

    std::string seen;
    const int stillTolerance = TurnShift(window.width, window.height, 4) / 3;
    EXPECT_TRUE(ViewStaysStill(first, stillSeconds, stillTolerance, &seen)) << "with no input " << seen;
    if (windowManager == WindowManager::westonNative) {
        // A compositor locks the pointer only on a clicked window: until then
        // the pointer roams free and its motion turns nothing.
        Image start;
        ShotUntil(FrameRateTopLeft, reactionSeconds, &start);
        NudgePointer(display, nudgePixels, 0);
        EXPECT_TRUE(ViewStaysStill(start, stillSeconds / 2, stillTolerance, &seen)) << "before the lock " << seen;
    }
    // A click into the window, as a user gives it the mouse (a press and its
    // release in one frame fly nowhere).
    PressButton(display, Button1);
    ReleaseButton(display, Button1);
    EXPECT_TRUE(NudgeTurnsOnce(window, &seen)) << seen;
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PointerTest,
                         ::testing::Values(DesktopCase{"none", WindowManager::none, false, false},
                                           DesktopCase{"i3_terminal_beside", WindowManager::i3, true, false},
                                           DesktopCase{"weston", WindowManager::weston, false, false},
                                           DesktopCase{"weston_native", WindowManager::westonNative, false, false}),
                         CaseName);

using FullscreenTest = DesktopTest;

// Fullscreen on a desktop larger than the program's mode: whatever the window
// manager does with the window (fits it to a monitor of a split output or to
// the compositor's output, knows no fullscreen state as twm, refuses it to a
// window of fixed size as fvwm), the popup covers the output in the mode from
// its top left, with no frame, the frame rate in its corner and the scene
// across it. Escape ends the program.
TEST_P(FullscreenTest, PopupCoversTheOutputWithTheFrameRateInItsCorner) {
    const bool split = GetParam().splitIntoTwoMonitors;
    // A split output is two monitors of the size a wide screen's halves have.
    ASSERT_NO_FATAL_FAILURE(Launch(split ? 2 * 1280 : desktopWidth, split ? 1024 : desktopHeight));
    // A compositor shows every mode on its whole output, which Xwayland's modes only pretend to change.
    const bool compositor = IsWaylandDesktop(windowManager);
    if (!compositor) {
        ASSERT_TRUE(AddProgramModeToScreen(display));
    }
    ScreenWindow window = StartFullscreen();
    ASSERT_FALSE(HasFailure());
    std::string seen;
    EXPECT_TRUE(FullscreenFillsTheOutput(compositor ? desktopWidth : modeWidth, compositor ? desktopHeight : modeHeight,
                                         &window, &seen))
        << seen;
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenTest,
                         ::testing::Values(DesktopCase{"metacity_split_output", WindowManager::metacity, false, true},
                                           DesktopCase{"twm", WindowManager::twm, false, false},
                                           DesktopCase{"fvwm", WindowManager::fvwm, false, false},
                                           DesktopCase{"weston", WindowManager::weston, false, false}),
                         CaseName);

class LayoutTest : public DesktopChecks {};

// On Dvorak the key labelled H (where US keyboards have J) shows the help, as
// on Windows, whose virtual keys follow the layout.
TEST_F(LayoutTest, OnDvorakTheKeyLabelledHShowsTheHelp) {
    desktopExtras.keyboardLayout = "us";
    desktopExtras.keyboardVariant = "dvorak";
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    shotArea = window;
    FocusRenderWindow(window);
    // The first help line: row 3, columns 18 to 34 of 11 px cells.
    auto helpShown = [](const Image& shot) {
        return CountBright(shot, 18 * 11, 3 * overlayRows, 34 * 11 + 16, 4 * overlayRows, textFloor) > 20;
    };
    Image shot;
    EXPECT_TRUE(HoldKeyUntil(XK_h, helpShown, &shot)) << "the key labelled H on Dvorak did not show the help";
    ReleaseKey(display, XK_h);
    EXPECT_EQ(EndWithEscape(), 0);
}

}  // namespace
