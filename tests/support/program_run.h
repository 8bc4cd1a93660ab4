// tests/support/program_run.h -- one run of the built program on its own X server, for end-to-end tests
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wayland_bed.h"
#include "tests/support/x_screen.h"
#include "tests/support/xvfb.h"

// Captions and the title the program shows.
extern const char* const windowTitle;
extern const char* const startQuestionCaption;
extern const char* const displayModeCaption;
extern const char* const windowFallbackCaption;
extern const char* const errorCaption;

// The environment entry that keeps GTK from looking for an accessibility bus,
// which a private X server does not have; every run of the program gets it.
extern const char* const noAccessibilityBus;

// How long any single thing the program should do may take before a test gives up on it.
extern const double reactionSeconds;

// Starts a private X server (with the window manager windowManager names) and
// the program in it, and cleans both up. On a failed test it saves the last
// screenshot and the program's output under the build tree and prints their paths.
class ProgramRun : public ::testing::Test {
protected:
    // Starts an X server of screenWidth x screenHeight with windowManager running
    // in it (or, for a Wayland desktop, the Wayland bed with an output of that
    // size, the program a client of it), and the program in directory with
    // programEnvironment added to its environment; fails the test when either
    // does not come up.
    void Launch(int screenWidth, int screenHeight, const std::string& directory = VELKARIN_SOURCE_DIR);

    // Starts the program with no X display at all and environment added, its
    // output kept in logPath; fails the test when it cannot be started.
    void LaunchWithoutScreen(const std::string& directory, const std::vector<std::string>& environment);

    // Waits for the viewable window named name; fails the test when it does not appear.
    ScreenWindow AwaitWindow(const std::string& name);
    // Waits for the message box with caption, answers it with key as a user
    // would (the free AnswerBox) and waits until it has closed; fails the test
    // when the box never appears or never takes the answer.
    ScreenWindow AnswerBox(const std::string& caption, KeySym key);
    // Answers the start question and returns the render window that follows.
    ScreenWindow StartWindowed();
    ScreenWindow StartFullscreen();
    // Points at the middle of the render window (the pointer's home, so the view
    // does not turn) and gives it the keyboard focus.
    void FocusRenderWindow(const ScreenWindow& window);

    // The toolkit drops keys that arrive in the moment after its window gains the
    // focus, and nothing outside the program can see when that moment is over. So
    // the actions below repeat their input, as a user would, until it shows.
    //
    // Presses (press), and while the screen does not pass accept re-presses now
    // and then (release, press); stops at the deadline. On success the input is
    // left held and the accepted screenshot is in *shot.
    bool HoldUntil(const std::function<void()>& press, const std::function<void()>& release,
                   const std::function<bool(const Image&)>& accept, Image* shot);
    bool HoldKeyUntil(KeySym key, const std::function<bool(const Image&)>& accept, Image* shot);
    // Taps key until the window id is gone; false at the deadline.
    bool TapUntilGone(KeySym key, Window id);
    // Taps Escape until the program ends, and no more once the window that had the
    // keyboard focus has gone; returns the exit code (-1 when it never ends).
    int EndWithEscape();

    // A screenshot of the whole screen, or of shotArea once that is set, kept
    // as the one saved on failure.
    Image Shot();
    // Takes screenshots until accept passes one or the deadline passes; the
    // accepted (or last) screenshot is stored in *shot.
    bool ShotUntil(const std::function<bool(const Image&)>& accept, double timeoutSeconds, Image* shot);
    // Waits for the program to end and returns its exit code (-1 when it did not end).
    int AwaitExit();
    // Keeps image, under label, to be saved with the failure screenshot if the test fails.
    void KeepForFailure(const Image& image, const std::string& label);

    void TearDown() override;

    // Set before Launch: the window manager the X server runs, what else its
    // desktop has, and environment
    // entries ("NAME=value") for the program.
    WindowManager windowManager = WindowManager::none;
    DesktopExtras desktopExtras;
    std::vector<std::string> programEnvironment;
    // Set before Launch: the program runs with GTK's accessibility bridge on,
    // inside a session bus of its own (dbus-run-session), as on a desktop where
    // assistive technologies listen; program is then that bus's runner, whose
    // exit code is the program's.
    bool withAccessibilityBridge = false;
    // Set before Launch: the program Launch runs, the build's own unless a test
    // runs a copy of it (one without its helper beside it, say).
    std::string programBinary = VELKARIN_BINARY;
    // When set (width > 0), the rectangle of the screen Shot() takes, in root
    // coordinates: a test that reads the scene sets it to the render window's client area.
    ScreenWindow shotArea;
    // The X server; in the Wayland bed only its display is set, Xwayland's.
    XServer server;
    WaylandBed bed;
    Display* display = nullptr;
    pid_t program = -1;
    std::string logPath;
    Image lastShot;
    std::vector<std::pair<std::string, Image>> keptShots;
};

// A ProgramRun under the window manager its suite is instantiated with: the
// end-to-end cases run once per desktop, e.g.
//   INSTANTIATE_TEST_SUITE_P(Desktops, SomeTest, ::testing::ValuesIn(everyDesktop), DesktopName);
class ProgramRunUnder : public ProgramRun, public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override { windowManager = GetParam(); }
};

// The desktops the end-to-end set runs on: no window manager, and openbox.
extern const std::vector<WindowManager> everyDesktop;
// The same and the Wayland bed, where SDL takes its default driver (Xwayland) and GTK Wayland.
extern const std::vector<WindowManager> everyDesktopWithWayland;
// The window manager's name, as the last part of a test's name.
std::string DesktopName(const ::testing::TestParamInfo<WindowManager>& info);
// Prints the window manager by name in test output.
void PrintTo(WindowManager manager, std::ostream* out);
