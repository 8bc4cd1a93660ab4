// tests/reliability/no_display_output_test.cpp -- with no display at all, the program's own report is all it writes
#include "tests/support/program_run.h"

#include <fstream>
#include <iterator>

namespace {

class NoDisplayOutput : public ProgramRun {};

// No X display, no Wayland display and no runtime folder (a session without a
// desktop, a cron job): the start question and the failed window go to
// standard error, and nothing else comes before or between them.
TEST_F(NoDisplayOutput, OnlyTheProgramsOwnReportsAreWritten) {
    ASSERT_NO_FATAL_FAILURE(LaunchWithoutScreen(VELKARIN_SOURCE_DIR, {"WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="}));
    EXPECT_EQ(AwaitExit(), 0);
    std::ifstream log(logPath);
    std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(output, std::string(startQuestionCaption) + ": Would You Like To Run In Fullscreen Mode?\n" +
                          errorCaption + ": Chyba pri tvorbe okna.\n");
}

}  // namespace
