// tests/e2e/wayland_test.cpp -- the program in a Wayland session: its boxes on GDK's Wayland backend, signals, a lost compositor
#include "tests/support/process_usage.h"
#include "tests/support/program_run.h"

#include <chrono>
#include <thread>

namespace {

const int outputWidth = 1024;
const int outputHeight = 768;
// How long the program is watched while it waits for an answer.
const double idleWatchSeconds = 1;
// A program waiting for an answer sleeps; one that spins uses the whole watch.
const double idleProcessorShare = 0.25;

using WaylandSessionTest = ProgramRunUnder;

TEST_P(WaylandSessionTest, StartQuestionWaitsIdleAndNOpensTheFramedWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch(outputWidth, outputHeight));
    ScreenWindow box = AwaitWindow(startQuestionCaption);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(IsWaylandWindow(box.id)) << "GTK did not take its Wayland backend";

    double before = ProcessorSeconds(program);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleWatchSeconds));
    double used = ProcessorSeconds(program) - before;
    EXPECT_LT(used, idleWatchSeconds * idleProcessorShare) << "the program spins while the question is shown";

    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(IsWaylandWindow(window.id), windowManager == WindowManager::westonNative);
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    EXPECT_TRUE(WindowAsksForFrame(display, window.id)) << "No gave a window without a frame";
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandSessionTest,
                         ::testing::Values(WindowManager::weston, WindowManager::westonNative), DesktopName);

}  // namespace
