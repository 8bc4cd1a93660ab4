// tests/e2e/wayland_test.cpp -- the program in a Wayland session: its boxes on GDK's Wayland backend, signals, a lost compositor
#include "tests/support/process_usage.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

const int outputWidth = 1024;
const int outputHeight = 768;
// How long the program is watched while it waits for an answer.
const double idleWatchSeconds = 1;
// A program waiting for an answer sleeps; one that spins uses the whole watch.
const double idleProcessorShare = 0.5;

// A Wayland session: SDL's default driver (Xwayland where DISPLAY is set),
// SDL asked for Wayland, and a session with no X display at all.
struct WaylandSession {
    const char* name;
    WindowManager desktop;
    bool withoutX;  // DISPLAY is empty: Wayland is all there is
};

const WaylandSession waylandSessions[] = {
    {"Xwayland", WindowManager::weston, false},
    {"NativeWayland", WindowManager::westonNative, false},
    {"NoXDisplay", WindowManager::weston, true},
};

void PrintTo(const WaylandSession& session, std::ostream* out) { *out << session.name; }

class WaylandSessionTest : public ProgramRun, public ::testing::WithParamInterface<WaylandSession> {};

TEST_P(WaylandSessionTest, StartQuestionWaitsIdleAndNOpensTheFramedWindow) {
    const WaylandSession& session = GetParam();
    windowManager = session.desktop;
    if (session.withoutX) programEnvironment = {"DISPLAY="};
    ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight));
    ScreenWindow box = AwaitWindow(startQuestionCaption);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(IsWaylandWindow(box.id)) << "GTK did not take its Wayland backend";
    // Watched once the box is drawn and stays so.
    DrawnPictureOf(display, box, reactionSeconds);
    double before = ProcessorSeconds(program);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleWatchSeconds));
    double used = ProcessorSeconds(program) - before;
    EXPECT_LT(used, idleWatchSeconds * idleProcessorShare) << "the program spins while the question is shown";

    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    bool onWayland = session.desktop == WindowManager::westonNative || session.withoutX;
    EXPECT_EQ(IsWaylandWindow(window.id), onWayland) << "SDL took the wrong video driver";
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    EXPECT_TRUE(WaitForFrame(display, window.id, reactionSeconds)) << "No gave a window without a frame";
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WaylandSessionTest, ::testing::ValuesIn(waylandSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A session with Wayland alone (no Xwayland, no DISPLAY): every F1 tears the
// native window down and makes it anew in the other mode, twelve times over,
// while weston fades each closed window out and tells its toplevel of the
// focus moving on; the scene is still drawn at the end and Escape ends with 0.

// Frames are being drawn: the frame-rate counter stands out from the fog in the top-left corner.
bool CounterShown(const Image& shot) {
    const int counterWidth = 60, counterHeight = 16, textContrast = 60;
    return CountUnlike(shot, 0, 0, counterWidth, counterHeight, shot.At(shot.width / 2, counterHeight / 2),
                       textContrast) > 0;
}

// Finds the render window once it is the only one and in this mode
// (fullscreen covers the output): the one before has gone, faded out.
bool FindOnlyWindowInMode(Display* display, bool fullscreen, ScreenWindow* found) {
    std::vector<ScreenWindow> windows = FindWindows(display, windowTitle);
    if (windows.size() != 1) return false;
    const ScreenWindow& window = windows.front();
    bool covers = window.x == 0 && window.y == 0 && window.width == outputWidth && window.height == outputHeight;
    bool framed = window.width == 800 && window.height == 600;
    if (fullscreen ? !covers : !framed) return false;
    *found = window;
    return true;
}

class WaylandOnlySession : public ProgramRun {};

TEST_F(WaylandOnlySession, TwelveF1SwitchesThenEscapeEndsWithZero) {
    const int switches = 12;
    // How long one switch may take to show before F1 is given again.
    const double switchSeconds = 3;
    windowManager = WindowManager::westonWaylandOnly;
    ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(IsWaylandWindow(window.id)) << "SDL did not take its Wayland driver";
    FocusRenderWindow(window);
    bool fullscreen = false;
    for (int done = 0; done < switches; ++done) {
        fullscreen = !fullscreen;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline && ChildRunning(program)) {
            // Held for a frame or more (TapKey's hold), as a key the program reads each frame.
            TapKey(display, XK_F1);
            for (auto retry = std::chrono::steady_clock::now() + std::chrono::duration<double>(switchSeconds);
                 !shown && std::chrono::steady_clock::now() < retry && ChildRunning(program);)
                shown = FindOnlyWindowInMode(display, fullscreen, &window);
        }
        int code = 0;
        ASSERT_FALSE(WaitForChildExit(program, 0, &code))
            << "the program ended at F1 number " << done + 1 << " with " << code;
        ASSERT_TRUE(shown) << "F1 number " << done + 1 << " showed no " << (fullscreen ? "fullscreen" : "framed")
                           << " window:\n"
                           << DescribeBed(bed);
    }
    int code = 0;
    ASSERT_FALSE(WaitForChildExit(program, 0, &code)) << "the program ended after the switches with " << code;
    shotArea = window;
    Image drawn;
    EXPECT_TRUE(ShotUntil(CounterShown, reactionSeconds, &drawn)) << "the last window draws no scene";
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

// ---------------------------------------------------------------------------
// Ctrl+C or kill while a box waits for its answer ends the program at once,
// with the exit code a quit request during the scene gives, on X and on Wayland.

using QuitSignalTest = ::testing::WithParamInterface<std::tuple<WindowManager, int>>;

class QuitSignalRun : public ProgramRun, public QuitSignalTest {
protected:
    void SetUp() override { windowManager = std::get<0>(GetParam()); }

    // Sends the case's signal and expects the program to end with 0 and no render window left.
    void SignalAndExpectTheEnd(const char* windowLeft) {
        kill(program, std::get<1>(GetParam()));
        int code = 0;
        ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program ignored the signal";
        program = -1;
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(FindWindow(display, windowTitle, nullptr)) << windowLeft;
    }
};

class QuitSignalDuringABox : public QuitSignalRun {};

TEST_P(QuitSignalDuringABox, EndsTheProgramWithZeroAndNoWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight));
    AwaitWindow(startQuestionCaption);
    ASSERT_FALSE(HasFailure());
    SignalAndExpectTheEnd("the program opened its window instead");
}

// The same signal during the scene closes the render window, as a close
// request does, and the program ends with 0.
class QuitSignalDuringTheScene : public QuitSignalRun {};

TEST_P(QuitSignalDuringTheScene, ClosesTheWindowAndEndsTheProgramWithZero) {
    ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight));
    StartWindowed();
    ASSERT_FALSE(HasFailure());
    SignalAndExpectTheEnd("the window outlived the program");
}

const auto quitSignalCases = ::testing::Combine(::testing::Values(WindowManager::none, WindowManager::weston),
                                                ::testing::Values(SIGINT, SIGTERM));

std::string QuitSignalCaseName(const ::testing::TestParamInfo<std::tuple<WindowManager, int>>& info) {
    return std::string(WindowManagerName(std::get<0>(info.param))) + "_" +
           (std::get<1>(info.param) == SIGINT ? "SIGINT" : "SIGTERM");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalDuringABox, quitSignalCases, QuitSignalCaseName);
INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalDuringTheScene, quitSignalCases, QuitSignalCaseName);

// ---------------------------------------------------------------------------
// The compositor ends (crashes) under the program: it says which display it
// lost and ends with 1, as with a lost X display. Under SDL's default video
// driver the scene's connection is Xwayland's, which goes with the compositor;
// Xwayland may refuse the frames being drawn first, which says nothing else.

// What the program is doing when its compositor goes.
enum class LostMoment {
    question,    // the start question waits
    scene,       // the framed window draws the scene
    fullscreen,  // the fullscreen window draws it
    picturebox,  // a box reports a missing picture over the new window
    switching,   // F1 has just been given: the window goes and comes anew
};

struct LostCompositor {
    const char* name;
    WindowManager desktop;
    LostMoment moment;
    bool lostXwaylandToo;  // the program may name Xwayland's display, lost at the same moment
};

// While the question waits SDL video starts too, on SDL's default driver over
// Xwayland, so the program may be told of either display first then as well.
const LostCompositor lostCompositors[] = {
    {"DuringTheQuestion", WindowManager::weston, LostMoment::question, true},
    {"DuringTheNativeScene", WindowManager::westonNative, LostMoment::scene, false},
    {"DuringTheXwaylandScene", WindowManager::weston, LostMoment::scene, true},
    {"WaylandOnlyDuringTheQuestion", WindowManager::westonWaylandOnly, LostMoment::question, false},
    {"WaylandOnlyDuringTheScene", WindowManager::westonWaylandOnly, LostMoment::scene, false},
    {"WaylandOnlyDuringFullscreen", WindowManager::westonWaylandOnly, LostMoment::fullscreen, false},
    {"WaylandOnlyDuringAPictureBox", WindowManager::westonWaylandOnly, LostMoment::picturebox, false},
    {"WaylandOnlyDuringF1", WindowManager::westonWaylandOnly, LostMoment::switching, false},
};

void PrintTo(const LostCompositor& lost, std::ostream* out) { *out << lost.name; }

class CompositorLost : public ProgramRun, public ::testing::WithParamInterface<LostCompositor> {
protected:
    void TearDown() override {
        ProgramRun::TearDown();
        if (!emptyDirectory.empty()) RemoveScratchFolder(emptyDirectory);
    }

    // Brings the program to the moment; fails the test when it cannot.
    void ReachTheMoment(LostMoment moment) {
        if (moment == LostMoment::picturebox) {
            // A folder without the pictures: the first is reported once the window is made.
            emptyDirectory = MakeScratchFolder("e2e");
            ASSERT_FALSE(emptyDirectory.empty());
            ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight, emptyDirectory));
            AnswerBox(startQuestionCaption, XK_n);
            AwaitWindow("data/font.bmp");
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight));
        if (moment == LostMoment::question) {
            AwaitWindow(startQuestionCaption);
            return;
        }
        ScreenWindow window = moment == LostMoment::fullscreen ? StartFullscreen() : StartWindowed();
        ASSERT_FALSE(HasFailure());
        shotArea = window;
        Image drawn;
        ASSERT_TRUE(ShotUntil(CounterShown, reactionSeconds, &drawn)) << "the scene was never drawn";
        if (moment != LostMoment::switching) return;
        // Held as a user holds it; the compositor goes as the key is let go,
        // somewhere in the window's tear-down or making or showing anew.
        FocusRenderWindow(window);
        TapKey(display, XK_F1);
    }

    std::string emptyDirectory;
};

TEST_P(CompositorLost, EndsWithOneNamingTheDisplay) {
    const LostCompositor& lost = GetParam();
    windowManager = lost.desktop;
    ASSERT_NO_FATAL_FAILURE(ReachTheMoment(lost.moment));
    ASSERT_FALSE(HasFailure());
    KillCompositor(bed);
    int code = 0;
    ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program runs on without its compositor";
    program = -1;
    EXPECT_EQ(code, 1);
    std::ifstream log(logPath);
    std::stringstream said;
    said << log.rdbuf();
    std::string waylandLine =
        "velkarin: the connection to the Wayland display " + bed.socket + " was lost; the program ends.\n";
    std::string xLine = "velkarin: the connection to the X display " + bed.xwayland + " was lost; the program ends.\n";
    if (lost.lostXwaylandToo)
        EXPECT_TRUE(said.str() == waylandLine || said.str() == xLine) << said.str();
    else
        EXPECT_EQ(said.str(), waylandLine);
}

INSTANTIATE_TEST_SUITE_P(Moments, CompositorLost, ::testing::ValuesIn(lostCompositors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
