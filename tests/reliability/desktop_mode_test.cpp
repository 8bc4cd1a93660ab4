// tests/reliability/desktop_mode_test.cpp -- the user's own desktop mode is back after every end of a fullscreen run
#include "tests/support/program_run.h"
#include "tests/support/displays.h"

#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// The user's desktop, larger than the program's mode, which the test adds to the screen.
const int desktopWidth = 1024;
const int desktopHeight = 768;
const int modeWidth = 800;
const int modeHeight = 600;
// A mode the user switches the desktop to while the program runs.
const int userWidth = 640;
const int userHeight = 480;

struct Size {
    int width;
    int height;
};

class DesktopMode : public ProgramRun {
protected:
    Size Mode() {
        Size size = {0, 0};
        CurrentModeSize(display, &size.width, &size.height);
        return size;
    }
    std::string Describe(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

    // Waits until the screen shows a mode of width x height; true when it does.
    bool AwaitMode(int width, int height, double seconds = reactionSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            Size now = Mode();
            if (now.width == width && now.height == height) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The desktop with the program's mode added, and the program fullscreen in it.
    ScreenWindow LaunchFullscreen() {
        Launch(desktopWidth, desktopHeight);
        if (HasFailure()) return ScreenWindow();
        EXPECT_TRUE(AddProgramModeToScreen(display));
        ScreenWindow window = StartFullscreen();
        EXPECT_TRUE(AwaitMode(modeWidth, modeHeight)) << "the program's mode never came: " << Describe(Mode());
        return window;
    }

    // Starts another instance of the program on the same screen.
    pid_t LaunchAnother() {
        std::vector<std::string> environment = {"DISPLAY=" + server.display, noAccessibilityBus};
        return StartChild({{VELKARIN_BINARY}, VELKARIN_SOURCE_DIR, environment, logPath + ".second", false});
    }

    // Presses F1 until the render window has gone and another has come; returns it.
    ScreenWindow Switch(const ScreenWindow& window) {
        FocusRenderWindow(window);
        EXPECT_TRUE(TapUntilGone(XK_F1, window.id)) << "F1 did not take the window down";
        return AwaitRenderWindowBut(window.id);
    }

    // Waits for a render window other than the one with id other; returns it.
    ScreenWindow AwaitRenderWindowBut(Window other) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        do {
            for (const ScreenWindow& shown : ListWindows(display))
                if (shown.name == windowTitle && shown.id != other) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "no new render window came";
        return ScreenWindow();
    }

    void TearDown() override {
        EndChild(otherProgram);
        ProgramRun::TearDown();
    }

    // A second instance of the program, when a test runs one.
    pid_t otherProgram = -1;
};

enum class Ending { signal, killed, windowKilled };

struct EndCase {
    const char* name;
    Ending ending;
    int signal;
};

void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.name; }

const EndCase endCases[] = {
    {"Hangup", Ending::signal, SIGHUP},  // the terminal closed
    {"Quit", Ending::signal, SIGQUIT},   // Ctrl+backslash
    {"Abort", Ending::signal, SIGABRT},  // a library gave up
    {"SegmentationFault", Ending::signal, SIGSEGV},
    {"Kill", Ending::killed, SIGKILL},          // nothing of the program runs any more
    {"WindowKilled", Ending::windowKilled, 0},  // the window manager's kill: the connection is cut
};

// AddressSanitizer takes SIGSEGV for its own report, and the program leaves a
// handler of someone else's alone: in such a build only the watcher puts the
// mode back, a moment after the end.
#if defined(VELKARIN_SANITIZED)
const bool faultsCaughtBySanitizer = true;
#else
const bool faultsCaughtBySanitizer = false;
#endif

class EndInFullscreen : public DesktopMode, public ::testing::WithParamInterface<EndCase> {};

// A signal the program can catch puts the desktop mode back before the
// program ends; after SIGKILL or a cut connection, what outlives the program
// puts it back at once.
TEST_P(EndInFullscreen, TheDesktopModeIsBack) {
    const EndCase& endCase = GetParam();
    ScreenWindow window = LaunchFullscreen();
    ASSERT_FALSE(HasFailure());
    int code = 0;
    switch (endCase.ending) {
    case Ending::signal:
    case Ending::killed: kill(program, endCase.signal); break;
    case Ending::windowKilled:
        XKillClient(display, window.id);
        XSync(display, False);
        break;
    }
    ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program did not end";
    program = -1;
    if (endCase.ending == Ending::signal && !(faultsCaughtBySanitizer && endCase.signal == SIGSEGV)) {
        Size atTheEnd = Mode();
        EXPECT_TRUE(atTheEnd.width == desktopWidth && atTheEnd.height == desktopHeight)
            << "when the program had ended the screen showed " << Describe(atTheEnd);
    }
    EXPECT_TRUE(AwaitMode(desktopWidth, desktopHeight)) << "the screen stays at " << Describe(Mode());
    if (endCase.ending == Ending::windowKilled) {
        EXPECT_EQ(code, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndInFullscreen, ::testing::ValuesIn(endCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// A second instance started while the first is fullscreen takes the user's
// mode for the desktop's, not the first instance's, whether it starts
// fullscreen itself or in a window.
class SecondInstance : public DesktopMode, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondInstance, ReturnsToTheUsersModeNotTheFirstOnes) {
    bool secondFullscreen = GetParam();
    ScreenWindow first = LaunchFullscreen();
    ASSERT_FALSE(HasFailure());
    otherProgram = program;
    program = LaunchAnother();
    ASSERT_GT(program, 0);
    AnswerBox(startQuestionCaption, secondFullscreen ? XK_Return : XK_n);
    ScreenWindow second = AwaitRenderWindowBut(first.id);
    ASSERT_FALSE(HasFailure());
    // The second takes the keyboard focus as it starts. Given back to the first
    // before that, the focus would leave again and the Escape for the first reach the second.
    EXPECT_TRUE(WaitForFocus(display, second.id, reactionSeconds)) << "the second window did not take the focus";

    // The first one quits. The second, if fullscreen and now in front, may
    // take its mode again.
    std::swap(program, otherProgram);
    FocusRenderWindow(first);
    ASSERT_TRUE(WaitForFocus(display, first.id, reactionSeconds)) << "the first window did not take the focus back";
    EXPECT_EQ(EndWithEscape(), 0);
    std::swap(program, otherProgram);
    if (!secondFullscreen) {
        EXPECT_TRUE(AwaitMode(desktopWidth, desktopHeight)) << "first one gone: " << Describe(Mode());
    }

    // The second switches twice, then quits: the user's mode whenever it is windowed or gone.
    for (bool fullscreen : {!secondFullscreen, secondFullscreen}) {
        second = Switch(second);
        ASSERT_FALSE(HasFailure());
        Size expected = fullscreen ? Size{modeWidth, modeHeight} : Size{desktopWidth, desktopHeight};
        EXPECT_TRUE(AwaitMode(expected.width, expected.height))
            << (fullscreen ? "second one fullscreen: " : "second one windowed: ") << Describe(Mode());
    }
    FocusRenderWindow(second);
    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_TRUE(AwaitMode(desktopWidth, desktopHeight)) << "after the second quit: " << Describe(Mode());
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondInstance, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Fullscreen" : "Windowed");
                         });

// The user changes the desktop's mode while the program runs in a window: a
// switch to fullscreen and back returns to the mode the user chose.
TEST_F(DesktopMode, AModeTheUserChoseWhileWindowedIsTheOneReturnedTo) {
    ASSERT_NO_FATAL_FAILURE(Launch(desktopWidth, desktopHeight));
    ASSERT_TRUE(AddProgramModeToScreen(display));
    ASSERT_TRUE(AddModeToScreen(display, userWidth, userHeight));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(SwitchScreenMode(display, userWidth, userHeight));
    ASSERT_TRUE(AwaitMode(userWidth, userHeight));

    window = Switch(window);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(AwaitMode(modeWidth, modeHeight)) << "fullscreen: " << Describe(Mode());
    window = Switch(window);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(AwaitMode(userWidth, userHeight)) << "windowed again: " << Describe(Mode());
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_TRUE(AwaitMode(userWidth, userHeight)) << "after the end: " << Describe(Mode());
}

}  // namespace
