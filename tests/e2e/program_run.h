// tests/e2e/program_run.h -- one run of the built program on its own X server, for end-to-end tests
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/x_screen.h"
#include "tests/support/openbox.h"
#include "tests/support/xvfb.h"

// Captions and the title the program shows.
extern const char* const windowTitle;
extern const char* const startQuestionCaption;
extern const char* const displayModeCaption;
extern const char* const windowFallbackCaption;
extern const char* const errorCaption;

// The environment entry that keeps GTK from looking for an accessibility bus,
// which a private X server does not have.
extern const char* const noAccessibilityBus;

// How long any single thing the program should do may take before a test gives up on it.
extern const double reactionSeconds;

// Starts a private X server and the program in it, and cleans both up. On a failed
// test it saves the last screenshot and the program's output under the build tree
// and prints their paths.
class ProgramRun : public ::testing::Test {
protected:
    // Starts an X server of screenWidth x screenHeight, openbox on it when
    // underOpenbox is set, and the program in directory with programEnvironment
    // added to its environment; fails the test when any of them does not come up.
    void Launch(int screenWidth, int screenHeight, const std::string& directory = VELKARIN_SOURCE_DIR);

    // Starts the program with no X display at all and environment added, its
    // output kept in logPath; fails the test when it cannot be started.
    void LaunchWithoutScreen(const std::string& directory, const std::vector<std::string>& environment);

    // Waits for the viewable window named name; fails the test when it does not appear.
    ScreenWindow AwaitWindow(const std::string& name);
    // Waits for the message box with caption, answers it with key (Return for
    // the default button, N for No) and waits until it has closed.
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
    // Taps Escape until the program ends and returns its exit code (-1 when it never ends).
    int EndWithEscape();

    // A screenshot of the whole screen, kept as the one saved on failure.
    Image Shot();
    // Takes screenshots until accept passes one or the deadline passes; the
    // accepted (or last) screenshot is stored in *shot.
    bool ShotUntil(const std::function<bool(const Image&)>& accept, double timeoutSeconds, Image* shot);
    // Waits for the program to end and returns its exit code (-1 when it did not end).
    int AwaitExit();
    // Keeps image, under label, to be saved with the failure screenshot if the test fails.
    void KeepForFailure(const Image& image, const std::string& label);

    void TearDown() override;

    bool underOpenbox = false;
    std::vector<std::string> programEnvironment;

    XServer server;
    pid_t windowManager = -1;
    Display* display = nullptr;
    pid_t program = -1;
    std::string logPath;
    Image lastShot;
    std::vector<std::pair<std::string, Image>> keptShots;
};

// A fresh empty directory (for running the program where no data/ exists); removed by the caller.
std::string MakeEmptyDirectory();
void RemoveDirectory(const std::string& path);
