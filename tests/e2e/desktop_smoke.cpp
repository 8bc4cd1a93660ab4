// tests/e2e/desktop_smoke.cpp -- one run of the program through its main paths under the window manager VELKARIN_DESKTOP names, a line per check
#include "tests/e2e/desktop_checks.h"
#include "tests/support/displays.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const int desktopWidth = 1024;
const int desktopHeight = 768;
const int modeWidth = 800;
const int modeHeight = 600;
const WindowManager lastManager = WindowManager::matchbox;

// Prints one check's line for scripts/desktops.sh: "check NAME ok" or "check NAME FAIL what was seen".
bool Report(const char* check, bool passed, const std::string& seen = "") {
    std::printf("check %s %s%s%s\n", check, passed ? "ok" : "FAIL", passed || seen.empty() ? "" : " ",
                passed ? "" : seen.c_str());
    std::fflush(stdout);
    return passed;
}

class DesktopSmoke : public DesktopChecks {
protected:
    void SetUp() override {
        const char* name = std::getenv("VELKARIN_DESKTOP");
        ASSERT_NE(name, nullptr) << "VELKARIN_DESKTOP names no window manager";
        for (int manager = 0; manager <= (int)lastManager; ++manager)
            if (std::string(WindowManagerName((WindowManager)manager)) == name) {
                windowManager = (WindowManager)manager;
                return;
            }
        FAIL() << "no such window manager: " << name;
    }
};

// The question answered with N, the scene, a mouse turn, F1 to fullscreen and
// its fill, F1 back to a framed window, Escape; a check that fails stops the
// run where the next would depend on it.
TEST_F(DesktopSmoke, MainPaths) {
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    ASSERT_TRUE(AddProgramModeToScreen(display));
    auto asked = std::chrono::steady_clock::now();
    ScreenWindow box;
    bool answered = ::AnswerBox(display, startQuestionCaption, XK_n, reactionSeconds, &box);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_TRUE(Report("question", answered, box.id == 0 ? "never shown" : "N did not close it"));
    std::printf("measure question-answered-seconds %.2f\n", seconds);

    ScreenWindow window = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    FocusRenderWindow(window);
    Image shot;
    bool scene =
        AwaitSettledWindow(&window) &&
        ShotUntil([](const Image& s) { return FrameRateTopLeft(s) && SceneAcrossTheWidth(s); }, reactionSeconds, &shot);
    ASSERT_TRUE(Report("scene", scene, "no scene with the frame rate top left: " + DescribeWindows(display)));

    std::string seen;
    EXPECT_TRUE(Report("turn", NudgeTurnsOnce(window, &seen), seen));

    bool toFullscreen = TapUntilGone(XK_F1, window.id);
    ScreenWindow fullscreen;
    toFullscreen = toFullscreen && WaitForWindow(display, windowTitle, reactionSeconds, &fullscreen);
    ASSERT_TRUE(Report("f1-fullscreen", toFullscreen, "F1 made no new window"));
    EXPECT_TRUE(Report("fill", FullscreenFillsTheOutput(modeWidth, modeHeight, &fullscreen, &seen), seen));

    FocusRenderWindow(fullscreen);
    bool toFramed = TapUntilGone(XK_F1, fullscreen.id);
    ScreenWindow framed;
    toFramed = toFramed && WaitForWindow(display, windowTitle, reactionSeconds, &framed) &&
               WindowAsksForFrame(display, framed.id);
    ASSERT_TRUE(Report("f1-framed", toFramed, "F1 made no framed window: " + DescribeWindows(display)));

    FocusRenderWindow(framed);
    int code = EndWithEscape();
    EXPECT_TRUE(Report("escape", code == 0, "exit code " + std::to_string(code)));
}

}  // namespace
