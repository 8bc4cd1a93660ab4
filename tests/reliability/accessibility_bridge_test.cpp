// tests/reliability/accessibility_bridge_test.cpp -- a run with GTK's accessibility bridge on, on a private session bus
#include "tests/support/program_run.h"

#include <fstream>
#include <iterator>

namespace {

class AccessibilityBridge : public ProgramRun {};

// A desktop with assistive technologies: GTK's bridge joins the session's
// accessibility bus at the first box. The boxes and the scene come as ever,
// and the program ends with 0 having written nothing (in a sanitized build,
// no report of a leak or of anything else).
TEST_F(AccessibilityBridge, TheProgramRunsAndEndsCleanlyWithTheBridgeOn) {
    withAccessibilityBridge = true;
    ASSERT_NO_FATAL_FAILURE(Launch(800, 600));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
    std::ifstream log(logPath);
    std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

}  // namespace
