// tests/e2e/startup_test.cpp -- the start question, the window it leads to, mode switching and ending the program
#include "tests/support/program_run.h"

#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

const int modeWidth = 800;
const int modeHeight = 600;
// A screen whose only mode is not the program's, so the fullscreen switch fails.
const int largeScreenWidth = 1024;
const int largeScreenHeight = 768;

void ExpectFramedWindow(Display* display, WindowManager manager, const ScreenWindow& window) {
    EXPECT_EQ(window.width, modeWidth);
    EXPECT_EQ(window.height, modeHeight);
    EXPECT_TRUE(WindowAsksForFrame(display, window.id)) << "the window asks for no frame";
    if (manager == WindowManager::none) {
        // With no window manager nothing draws a frame, so the client area is the
        // window and sits where the outer window was put.
        EXPECT_EQ(window.frame, window.id);
        EXPECT_EQ(window.x, 0);
        EXPECT_EQ(window.y, 0);
    } else {
        // The manager's frame holds the client area, with its caption above it.
        EXPECT_NE(window.frame, window.id) << "the window manager did not frame the window";
        EXPECT_LE(window.frameX, window.x);
        EXPECT_LT(window.frameY, window.y);
        EXPECT_GE(window.frameX + window.frameWidth, window.x + window.width);
        EXPECT_GE(window.frameY + window.frameHeight, window.y + window.height);
    }
}

void ExpectScreenCovered(Display* display, const ScreenWindow& window) {
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, screenWidth);
    EXPECT_EQ(window.height, screenHeight);
    // Nothing around it either: a window manager's frame, if any, is the window's own size.
    EXPECT_EQ(window.frameX, 0);
    EXPECT_EQ(window.frameY, 0);
    EXPECT_EQ(window.frameWidth, screenWidth);
    EXPECT_EQ(window.frameHeight, screenHeight);
    EXPECT_FALSE(WindowAsksForFrame(display, window.id)) << "the fullscreen window asks for a frame";
}

// The WM_CLASS name and class of a window, "name/class".
std::string WindowClassOf(Display* display, Window id) {
    XClassHint hint = {};
    if (XGetClassHint(display, id, &hint) == 0) return "(none)";
    std::string names = std::string(hint.res_name) + "/" + hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

// What a dock matches the program's windows with: the desktop entry's file
// name and its StartupWMClass, "name/class".
std::string DesktopEntryClass() {
    std::ifstream entry(VELKARIN_SOURCE_DIR "/packaging/velkarin.desktop");
    const std::string key = "StartupWMClass=";
    for (std::string line; std::getline(entry, line);)
        if (line.rfind(key, 0) == 0) return "velkarin/" + line.substr(key.size());
    return "(no StartupWMClass)";
}

// True once the process has mapped Mesa's DRI driver, the last of the GL
// libraries a GL window loads; polls until the deadline.
bool AwaitGlDriverLoaded(pid_t process, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
        std::stringstream text;
        text << maps.rdbuf();
        if (text.str().find("_dri.so") != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

using StartupTest = ProgramRunUnder;

TEST_P(StartupTest, AnsweredNoOpensFramedWindowAndEscapeEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(Launch(largeScreenWidth, largeScreenHeight));
    ScreenWindow box = AwaitWindow(startQuestionCaption);
    ASSERT_NE(box.id, 0u);
    std::string boxClass = WindowClassOf(display, box.id);
    // While the user reads the question the window's GL is loaded, so that the
    // answer is followed by the window at once.
    EXPECT_TRUE(AwaitGlDriverLoaded(program, reactionSeconds)) << "no GL driver loaded while the question is shown";
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    ExpectFramedWindow(display, windowManager, window);
    // One class for every window of the program, the one the menu entry names.
    EXPECT_EQ(boxClass, DesktopEntryClass()) << "the start question's WM_CLASS";
    EXPECT_EQ(WindowClassOf(display, window.id), DesktopEntryClass()) << "the render window's WM_CLASS";

    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_TRUE(WaitForWindowGone(display, window.id, reactionSeconds));
}

TEST_P(StartupTest, AnsweredYesOnScreenOfTheModeCoversTheScreenBorderless) {
    ASSERT_NO_FATAL_FAILURE(Launch(modeWidth, modeHeight));
    ScreenWindow window = StartFullscreen();
    ASSERT_FALSE(HasFailure());
    ExpectScreenCovered(display, window);
    // No fallback question: the switch to the mode worked.
    EXPECT_FALSE(FindWindow(display, windowFallbackCaption, nullptr));

    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

TEST_P(StartupTest, AnsweredYesOnLargerScreenExplainsThenYesGivesFramedWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch(largeScreenWidth, largeScreenHeight));
    AnswerBox(startQuestionCaption, XK_Return);
    // The explanation comes first and alone; the question only after it is closed.
    AwaitWindow(displayModeCaption);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(FindWindow(display, windowFallbackCaption, nullptr));
    EXPECT_FALSE(FindWindow(display, windowTitle, nullptr));
    AnswerBox(displayModeCaption, XK_Return);
    AnswerBox(windowFallbackCaption, XK_Return);
    ScreenWindow window = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    ExpectFramedWindow(display, windowManager, window);
    // The desktop mode was never changed.
    EXPECT_EQ(DisplayWidth(display, DefaultScreen(display)), largeScreenWidth);
    EXPECT_EQ(DisplayHeight(display, DefaultScreen(display)), largeScreenHeight);

    SendCloseRequest(display, window.id);
    EXPECT_EQ(AwaitExit(), 0);
}

TEST_P(StartupTest, AnsweredNoToTheWindowQuestionSaysGoodbyeAndEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(Launch(largeScreenWidth, largeScreenHeight));
    AnswerBox(startQuestionCaption, XK_Return);
    AnswerBox(displayModeCaption, XK_Return);
    AnswerBox(windowFallbackCaption, XK_n);
    AwaitWindow(errorCaption);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(FindWindow(display, windowTitle, nullptr)) << "a render window exists after No";
    AnswerBox(errorCaption, XK_Return);
    EXPECT_EQ(AwaitExit(), 0);
}

TEST_P(StartupTest, CloseRequestEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(Launch(modeWidth, modeHeight));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    SendCloseRequest(display, window.id);
    EXPECT_EQ(AwaitExit(), 0);
}

TEST_P(StartupTest, F1RecreatesTheWindowInTheOtherMode) {
    ASSERT_NO_FATAL_FAILURE(Launch(modeWidth, modeHeight));
    ScreenWindow windowed = StartWindowed();
    ASSERT_FALSE(HasFailure());
    ExpectFramedWindow(display, windowManager, windowed);

    // Each switch tears the window down and makes a new one in the other mode.
    ScreenWindow previous = windowed;
    for (bool toFullscreen : {true, false}) {
        FocusRenderWindow(previous);
        ASSERT_TRUE(TapUntilGone(XK_F1, previous.id))
            << "F1 left the " << (toFullscreen ? "framed" : "fullscreen") << " window in place";
        ScreenWindow next = AwaitWindow(windowTitle);
        ASSERT_FALSE(HasFailure());
        EXPECT_NE(next.id, previous.id);
        if (toFullscreen)
            ExpectScreenCovered(display, next);
        else
            ExpectFramedWindow(display, windowManager, next);
        previous = next;
    }

    FocusRenderWindow(previous);
    EXPECT_EQ(EndWithEscape(), 0);
}

TEST_P(StartupTest, F1OnLargerScreenOffersTheWindowAgain) {
    ASSERT_NO_FATAL_FAILURE(Launch(largeScreenWidth, largeScreenHeight));
    ScreenWindow windowed = StartWindowed();
    ASSERT_FALSE(HasFailure());

    // The switch to fullscreen fails on this screen, so the program explains,
    // asks again and comes back framed.
    FocusRenderWindow(windowed);
    ASSERT_TRUE(TapUntilGone(XK_F1, windowed.id));
    AnswerBox(displayModeCaption, XK_Return);
    AnswerBox(windowFallbackCaption, XK_Return);
    ScreenWindow again = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    ExpectFramedWindow(display, windowManager, again);

    FocusRenderWindow(again);
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartupTest, ::testing::ValuesIn(everyDesktop), DesktopName);

}  // namespace
