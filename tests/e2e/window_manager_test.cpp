// tests/e2e/window_manager_test.cpp -- the program on a desktop: window manager requests, resizing, held keys, lost and missing displays
#include "tests/e2e/desktop_checks.h"
#include "tests/support/displays.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

const int modeWidth = 800;
const int modeHeight = 600;
// Room for a window manager's frame and for growing the window.
const int desktopWidth = 1024;
const int desktopHeight = 768;

// Glyphs 16 pixels square, as the overlay draws them (the frame rate in its first row).
const int glyphSize = overlayRows;
// The first help line: row 3 (16-pixel rows), columns 18 to 34 of 11 pixels.
const int helpTop = 3 * 16;
const int helpLeft = 18 * 11;
const int helpRight = (18 + 17 - 1) * 11 + 16;
// A bounded look at the screen for something that must not happen.
const double watchSeconds = 3;

bool HelpShown(const Image& shot) {
    return CountBright(shot, helpLeft, helpTop, helpRight, helpTop + glyphSize, textFloor) > 20;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class DesktopRun : public ProgramRun {
protected:
    // Runs a desktop tool (wmctrl, xdotool) against the test's screen; its exit code.
    int RunTool(const std::vector<std::string>& argv) {
        pid_t tool = StartChild({argv, "", {"DISPLAY=" + server.display}, "", false});
        return tool > 0 ? WaitChild(tool, reactionSeconds) : -1;
    }

    static std::string Id(const ScreenWindow& window) { return std::to_string(window.id); }

    // The render window as it is now, once it has width x height; the screenshots
    // cover its client area from then on (as far as it lies on the screen).
    bool AwaitSize(int width, int height, ScreenWindow* found) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        for (;;) {
            if (FindWindow(display, windowTitle, found) && found->width == width && found->height == height) break;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        UseClientArea(*found);
        return true;
    }

    // Like ShotUntil, but follows the render window wherever the window manager
    // puts it meanwhile: each screenshot covers its client area as it is then.
    bool WindowShotUntil(const std::function<bool(const Image&)>& accept, Image* shot) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        for (;;) {
            ScreenWindow window;
            if (FindWindow(display, windowTitle, &window)) {
                UseClientArea(window);
                *shot = Shot();
                if (shot->width > 0 && accept(*shot)) return true;
            }
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void UseClientArea(const ScreenWindow& window) {
        shotArea = window;
        const int screenWidth = DisplayWidth(display, DefaultScreen(display));
        const int screenHeight = DisplayHeight(display, DefaultScreen(display));
        if (shotArea.x + shotArea.width > screenWidth) shotArea.width = screenWidth - shotArea.x;
        if (shotArea.y + shotArea.height > screenHeight) shotArea.height = screenHeight - shotArea.y;
    }

    // Starts framed on the desktop, with the first frames drawn.
    ScreenWindow StartFramed(int screenWidth, int screenHeight) {
        Launch(screenWidth, screenHeight);
        if (HasFailure()) return ScreenWindow();
        ScreenWindow window = StartWindowed();
        if (HasFailure()) return window;
        UseClientArea(window);
        FocusRenderWindow(window);
        Image first;
        EXPECT_TRUE(ShotUntil(FrameRateTopLeft, reactionSeconds, &first)) << "no frame was drawn";
        return window;
    }

    // Starts framed and holds H until the help shows; H stays held.
    ScreenWindow StartWithHelpHeld(int screenWidth, int screenHeight) {
        ScreenWindow window = StartFramed(screenWidth, screenHeight);
        if (HasFailure()) return window;
        Image shot;
        EXPECT_TRUE(HoldKeyUntil(XK_h, HelpShown, &shot)) << "the help never showed";
        return window;
    }

    // Another client's small window, outside the render window, given the keyboard focus.
    Window FocusAnotherClient() {
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        const int width = 100, height = 50;
        Window other =
            XCreateWindow(display, DefaultRootWindow(display), desktopWidth - width, desktopHeight - height, width,
                          height, 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(display, other);
        XSync(display, False);
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        while (FocusedWindow(display) != other && std::chrono::steady_clock::now() < giveUp) {
            XSetInputFocus(display, other, RevertToParent, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(FocusedWindow(display), other) << "the other window never got the focus";
        return other;
    }
};

// The cases that run with no window manager and under openbox.
class WindowManagerTest : public DesktopRun, public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override { windowManager = GetParam(); }

    // Takes the X server away under the running program, which must end at
    // once with 1 and name the display it lost on standard error.
    void ExpectEndOnLostDisplay() {
        const std::string lostDisplay = server.display;
        // The test's own connection goes first: X ends a client whose server vanishes.
        CloseScreen(display);
        display = nullptr;
        StopXvfb(server);
        int code = 0;
        bool ended = WaitForChildExit(program, reactionSeconds, &code);
        ASSERT_TRUE(ended) << "the program kept running without its display";
        program = -1;
        EXPECT_EQ(code, 1);
        std::string output = ReadFile(logPath);
        EXPECT_NE(output.find("the connection to the X display " + lostDisplay + " was lost"), std::string::npos)
            << output;
    }
};

// The cases that need a window manager: maximising, minimising, its close button.
class OpenboxTest : public DesktopRun {
protected:
    void SetUp() override { windowManager = WindowManager::openbox; }
};

// The window manager's maximise (as the maximise button or wmctrl asks for
// it) makes the framed window larger, and the scene fills the new client area:
// the frame rate is at its top left, cubes are seen across its whole width.
// Taking the maximise back restores the 800 x 600 client area.
TEST_F(OpenboxTest, MaximisedTheSceneFillsTheLargerClientArea) {
    ScreenWindow window = StartFramed(desktopWidth, desktopHeight);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(RunTool({"wmctrl", "-i", "-r", Id(window), "-b", "add,maximized_vert,maximized_horz"}), 0);
    ScreenWindow maximised;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    while (!(FindWindow(display, windowTitle, &maximised) && maximised.width > modeWidth &&
             maximised.height > modeHeight) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(maximised.width, modeWidth) << "the window was not maximised: " << Geometry(maximised);
    ASSERT_GT(maximised.height, modeHeight) << "the window was not maximised: " << Geometry(maximised);
    UseClientArea(maximised);
    Image shot;
    EXPECT_TRUE(
        ShotUntil([](const Image& s) { return FrameRateTopLeft(s) && SceneAcrossTheWidth(s); }, reactionSeconds, &shot))
        << "the scene does not fill the maximised client area " << Geometry(maximised);

    ASSERT_EQ(RunTool({"wmctrl", "-i", "-r", Id(window), "-b", "remove,maximized_vert,maximized_horz"}), 0);
    ScreenWindow restored;
    ASSERT_TRUE(AwaitSize(modeWidth, modeHeight, &restored));
    EXPECT_TRUE(ShotUntil(FrameRateTopLeft, reactionSeconds, &shot));

    FocusRenderWindow(restored);
    EXPECT_EQ(EndWithEscape(), 0);
}

// Sizes a user can drag the frame to, down to a single pixel and far beyond the
// screen: the program goes on drawing, and the scene follows the client area.
TEST_P(WindowManagerTest, ResizedFromTinyToHugeTheSceneFollows) {
    ScreenWindow window = StartFramed(desktopWidth, desktopHeight);
    ASSERT_FALSE(HasFailure());
    struct Size {
        int width;
        int height;
        bool readable;  // large enough to read the overlay off
    };
    const Size sizes[] = {{1, 1, false}, {640, 360, true}, {3000, 2000, true}, {300, 1, false}, {800, 600, true}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_EQ(
            RunTool({"xdotool", "windowsize", Id(window), std::to_string(size.width), std::to_string(size.height)}), 0);
        ScreenWindow resized;
        ASSERT_TRUE(AwaitSize(size.width, size.height, &resized)) << DescribeWindows(display);
        ASSERT_TRUE(ChildRunning(program)) << "the program ended at this size";
        if (!size.readable) continue;
        Image shot;
        EXPECT_TRUE(ShotUntil([](const Image& s) { return FrameRateTopLeft(s) && SceneAcrossTheWidth(s); },
                              reactionSeconds, &shot))
            << "the scene does not fill the client area " << Geometry(resized);
    }
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

// Minimised the window goes from the screen and the program keeps running;
// restored it is drawn again.
TEST_F(OpenboxTest, MinimisedAndRestoredTheWindowIsDrawnAgain) {
    ScreenWindow window = StartFramed(desktopWidth, desktopHeight);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(RunTool({"xdotool", "windowminimize", Id(window)}), 0);
    ASSERT_TRUE(WaitForWindowGone(display, window.id, reactionSeconds)) << "the window was not minimised";
    EXPECT_TRUE(ChildRunning(program)) << "the program ended when minimised";

    ASSERT_EQ(RunTool({"wmctrl", "-i", "-a", Id(window)}), 0);
    ScreenWindow restored = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(restored.width, modeWidth);
    EXPECT_EQ(restored.height, modeHeight);
    FocusRenderWindow(restored);
    // The cubes spin a little with every frame drawn, so successive pictures differ.
    Image first;
    ASSERT_TRUE(WindowShotUntil(FrameRateTopLeft, &first)) << "nothing drawn after the restore";
    Image later;
    EXPECT_TRUE(WindowShotUntil(
        [&](const Image& s) {
            return s.width == first.width && s.height == first.height && MeanDifference(s, first) > 0;
        },
        &later))
        << "the picture stood still after the restore";
    EXPECT_EQ(EndWithEscape(), 0);
}

// The window manager's close (its close button, or wmctrl -c) ends the program with 0.
TEST_F(OpenboxTest, WindowManagersCloseEndsWithZero) {
    ScreenWindow window = StartFramed(desktopWidth, desktopHeight);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(RunTool({"wmctrl", "-i", "-c", Id(window)}), 0);
    EXPECT_EQ(AwaitExit(), 0);
}

// Hold H (the help shows), F1 to fullscreen: the key is still held, so the help
// shows in the new window too; released there, it goes. F1 then switches back.
TEST_P(WindowManagerTest, KeyHeldAcrossF1IsReleasedInTheNewWindow) {
    // A screen of the program's mode, so that F1 finds its fullscreen mode.
    ScreenWindow window = StartWithHelpHeld(modeWidth, modeHeight);
    ASSERT_FALSE(HasFailure());
    Image shot;

    ASSERT_TRUE(TapUntilGone(XK_F1, window.id)) << "F1 did not re-create the window";
    ScreenWindow fullscreen = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(fullscreen.width, modeWidth);
    UseClientArea(fullscreen);
    EXPECT_TRUE(ShotUntil(HelpShown, reactionSeconds, &shot)) << "H, still held, no longer shows the help";

    ReleaseKey(display, XK_h);
    EXPECT_TRUE(ShotUntil([](const Image& s) { return !HelpShown(s); }, reactionSeconds, &shot))
        << "the help stayed after H was released in the new window";

    FocusRenderWindow(fullscreen);
    ASSERT_TRUE(TapUntilGone(XK_F1, fullscreen.id)) << "F1 did not switch back";
    ScreenWindow framed = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(WindowAsksForFrame(display, framed.id));
    FocusRenderWindow(framed);
    EXPECT_EQ(EndWithEscape(), 0);
}

// Hold H, give the focus to another program: the help stays (losing the focus
// releases nothing), and stays when H is released there; back in the render
// window, a press and release of H takes it away.
TEST_P(WindowManagerTest, KeyHeldAcrossAFocusChangeStaysHeld) {
    ScreenWindow window = StartWithHelpHeld(desktopWidth, desktopHeight);
    ASSERT_FALSE(HasFailure());
    Image shot;

    Window other = FocusAnotherClient();
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(ShotUntil([](const Image& s) { return !HelpShown(s); }, watchSeconds, &shot))
        << "losing the focus took the help away";
    ReleaseKey(display, XK_h);
    EXPECT_FALSE(ShotUntil([](const Image& s) { return !HelpShown(s); }, watchSeconds, &shot))
        << "H released in another program took the help away";

    FocusRenderWindow(window);
    bool gone = false;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    while (!gone && std::chrono::steady_clock::now() < giveUp) {
        TapKey(display, XK_h);
        gone = ShotUntil([](const Image& s) { return !HelpShown(s); }, 2, &shot);
    }
    EXPECT_TRUE(gone) << "pressing and releasing H in the render window left the help";
    XDestroyWindow(display, other);
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

// The X server goes away under the running program: it says so on standard
// error and ends at once with 1, the code of a run the display cut short.
TEST_P(WindowManagerTest, LostDisplayIsReportedAndEndsTheProgram) {
    StartFramed(desktopWidth, desktopHeight);
    ASSERT_FALSE(HasFailure());
    ExpectEndOnLostDisplay();
}

// The same while the start question is asked, with the toolkit's own
// connection to the display open as well.
TEST_P(WindowManagerTest, LostDisplayDuringTheStartQuestionEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    AwaitWindow(startQuestionCaption);
    ASSERT_FALSE(HasFailure());
    ExpectEndOnLostDisplay();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerTest, ::testing::Values(WindowManager::none, WindowManager::openbox),
                         DesktopName);

class FullscreenUnderIcewm : public DesktopRun {
protected:
    void SetUp() override { windowManager = WindowManager::icewm; }
};

// Fullscreen on a larger screen that has the program's mode too, minimised and
// restored: the same 800 x 600 picture covers the screen in that mode again,
// the frame rate at its top left.
TEST_F(FullscreenUnderIcewm, MinimisedAndRestoredThePictureCoversTheModeAgain) {
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    ASSERT_TRUE(AddProgramModeToScreen(display));
    ScreenWindow window = StartFullscreen();
    ASSERT_FALSE(HasFailure());
    // The mode shows the screen's top left 800 x 600.
    ScreenWindow modeArea;
    modeArea.width = modeWidth;
    modeArea.height = modeHeight;
    shotArea = modeArea;
    auto coversTheMode = [&](ScreenWindow* found) {
        return FindWindow(display, windowTitle, found) && found->x == 0 && found->y == 0 && found->width == modeWidth &&
               found->height == modeHeight;
    };
    ScreenWindow now;
    auto waitToCover = [&] {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        while (!coversTheMode(&now) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return coversTheMode(&now);
    };
    ASSERT_TRUE(waitToCover()) << "before minimising: " << Geometry(now);
    FocusRenderWindow(now);
    Image shot;
    ASSERT_TRUE(ShotUntil(FrameRateTopLeft, reactionSeconds, &shot)) << "no frame before minimising";

    ASSERT_EQ(RunTool({"xdotool", "windowminimize", Id(window)}), 0);
    ASSERT_TRUE(WaitForWindowGone(display, window.id, reactionSeconds)) << "the window was not minimised";
    ASSERT_EQ(RunTool({"wmctrl", "-i", "-a", Id(window)}), 0);
    AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(waitToCover()) << "after the restore: " << Geometry(now);
    FocusRenderWindow(now);
    EXPECT_TRUE(ShotUntil(FrameRateTopLeft, reactionSeconds, &shot))
        << "the picture does not start at the top left of the mode after the restore";
    EXPECT_TRUE(coversTheMode(&now)) << "once drawn again: " << Geometry(now);
    EXPECT_EQ(EndWithEscape(), 0);
}

struct NoScreenCase {
    const char* name;
    bool deadDisplay;  // DISPLAY names a display nobody serves; otherwise it is empty
    bool emptyDriverName;
};

void PrintTo(const NoScreenCase& screenCase, std::ostream* out) { *out << screenCase.name; }

class NoScreenTest : public ProgramRun, public ::testing::WithParamInterface<NoScreenCase> {};

// With no display to be reached the window cannot be made: the report reaches
// standard error like every box without a display, and the program ends with 0.
TEST_P(NoScreenTest, WindowCreationFailsAndTheProgramEndsWithZero) {
    std::vector<std::string> environment = {"WAYLAND_DISPLAY="};
    if (GetParam().deadDisplay) environment.push_back("DISPLAY=" + UnservedDisplay());
    if (GetParam().emptyDriverName) environment.push_back("SDL_VIDEODRIVER=");
    ASSERT_NO_FATAL_FAILURE(LaunchWithoutScreen(VELKARIN_SOURCE_DIR, environment));
    EXPECT_EQ(AwaitExit(), 0) << "the program did not end by itself";
    std::string output = ReadFile(logPath);
    size_t question = output.find("Would You Like To Run In Fullscreen Mode?");
    size_t failure = output.find("ERROR: Chyba pri tvorbe okna.\n");
    EXPECT_NE(question, std::string::npos) << output;
    EXPECT_NE(failure, std::string::npos) << output;
    EXPECT_LT(question, failure) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoScreenTest,
                         ::testing::Values(NoScreenCase{"NoDisplay", false, false},
                                           NoScreenCase{"DisplayWithNoServer", true, false},
                                           NoScreenCase{"EmptyDriverName", false, true}),
                         [](const ::testing::TestParamInfo<NoScreenCase>& info) { return info.param.name; });

class WithoutSdlTest : public ProgramRun {
protected:
    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(libraryFolder);
    }
    std::string libraryFolder;
};

// SDL is loaded once the start question is on the screen. Where it cannot be
// (here a file of its name that is no library comes first on the library
// path) the question is still asked; the program says once why there is no
// video, and then ends as without a display: the window cannot be made, which
// is reported, and the exit code is 0.
TEST_F(WithoutSdlTest, TheQuestionIsAskedThenTheMissingLibraryIsReportedOnceAndTheProgramEndsWithZero) {
    libraryFolder = MakeScratchFolder("e2e");
    ASSERT_FALSE(libraryFolder.empty());
    std::ofstream(libraryFolder + "/libSDL2-2.0.so.0") << "not a library\n";
    programEnvironment.push_back("LD_LIBRARY_PATH=" + libraryFolder);
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    AnswerBox(startQuestionCaption, XK_n);
    AwaitWindow(errorCaption);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(FindWindow(display, windowTitle, nullptr)) << "a render window came without SDL";
    AnswerBox(errorCaption, XK_Return);
    EXPECT_EQ(AwaitExit(), 0);
    std::string output = ReadFile(logPath);
    const std::string report = "velkarin: SDL cannot be loaded (";
    size_t first = output.find(report);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("libSDL2-2.0.so.0", first), std::string::npos) << "the report names no library: " << output;
    EXPECT_EQ(output.find(report, first + 1), std::string::npos) << "reported more than once: " << output;
}

}  // namespace
