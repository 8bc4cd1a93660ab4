// tests/support/wayland_bed_test.cpp -- the Wayland bed itself: beds side by side, both kinds of window found, input and pictures
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/wayland_bed.h"

#include <X11/XKBlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

const double waitSeconds = 20;
const int outputWidth = 640;
const int outputHeight = 480;
const int probeX = 100;
const int probeY = 120;
const int probeWidth = 200;
const int probeHeight = 100;
const char probeName[] = "bed probe";
// The title weston's shared-memory demo client gives its window.
const char waylandClientTitle[] = "simple-shm";

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The process an X lock file names (its PID in 10 columns), 0 for none.
long LockOwner(const std::string& path) {
    std::ifstream lock(path);
    long owner = 0;
    return lock >> owner ? owner : 0;
}

class WaylandBedTest : public ::testing::Test {
protected:
    void TearDown() override {
        EndChild(client);
        for (Display*& screen : screens) {
            if (screen != nullptr) CloseBedScreen(screen);
            screen = nullptr;
        }
        for (WaylandBed& bed : beds) StopWaylandBed(bed);
    }

    WaylandBed beds[2];
    Display* screens[2] = {nullptr, nullptr};
    pid_t client = -1;
};

// Waits for the next key press on window, which selected key presses; false at the deadline.
bool AwaitKeyPress(Display* display, Window window, KeyCode* code) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        while (XCheckWindowEvent(display, window, KeyPressMask, &event))
            if (event.type == KeyPress) {
                *code = KeyCode(event.xkey.keycode);
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until the output shows window's area all in colour; false at the deadline.
bool AwaitPicture(Display* display, const ScreenWindow& window, Rgb colour) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Image shot = TakeScreenshot(display, window.x, window.y, window.width, window.height);
        if (shot.width == window.width && CountUnlike(shot, 0, 0, shot.width, shot.height, colour, 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(WaylandBedTest, TwoBedsSideBySideEachShowWindowsOfBothKindsAndTakeInput) {
    for (int index = 0; index < 2; ++index) {
        std::string why;
        beds[index] = StartWaylandBed(outputWidth, outputHeight, &why);
        ASSERT_FALSE(beds[index].outer.display.empty()) << "bed " << index << " did not start: " << why;
        screens[index] = OpenBedScreen(beds[index], waitSeconds);
        ASSERT_NE(screens[index], nullptr);
    }
    // Each Xwayland on its own display, neither an Xvfb's.
    EXPECT_NE(beds[0].xwayland, beds[1].xwayland);
    for (const WaylandBed& bed : beds) {
        EXPECT_NE(bed.xwayland, bed.outer.display);
        EXPECT_EQ(DisplayWidth(screens[&bed - beds], 0), outputWidth);
        EXPECT_EQ(DisplayHeight(screens[&bed - beds], 0), outputHeight);
    }
    WaylandBed& bed = beds[0];
    Display* display = screens[0];

    // An X window on Xwayland: found at its place in output positions, shown
    // in the picture of the output, and the keyboard's after a click on it.
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), probeX, probeY, probeWidth, probeHeight, 0,
                                       0, WhitePixel(display, 0));
    XStoreName(display, probe, probeName);
    XSelectInput(display, probe, KeyPressMask);
    XMapWindow(display, probe);
    XSync(display, False);
    ScreenWindow found;
    ASSERT_TRUE(WaitForWindow(display, probeName, waitSeconds, &found)) << DescribeWindows(display);
    EXPECT_EQ(found.width, probeWidth);
    EXPECT_EQ(found.height, probeHeight);
    EXPECT_FALSE(IsWaylandWindow(found.id));
    EXPECT_TRUE(AwaitPicture(display, found, Rgb{255, 255, 255}))
        << "the picture at the probe's place is not the white probe";
    FocusWindow(display, found, probeWidth / 2, probeHeight / 2);
    TapKey(display, XK_a);
    KeyCode code = 0;
    ASSERT_TRUE(AwaitKeyPress(display, probe, &code)) << "a key typed on the outer server did not reach the probe";
    EXPECT_EQ(XkbKeycodeToKeysym(display, code, 0, 0), KeySym(XK_a));

    // A Wayland window: found by its title and gone once its client ends.
    ChildCommand command;
    command.argv = {"weston-simple-shm"};
    command.environment = BedClientEnvironment(bed);
    command.logPath = "/dev/null";
    client = StartChild(command);
    ScreenWindow shown;
    ASSERT_TRUE(WaitForWindow(display, waylandClientTitle, waitSeconds, &shown)) << DescribeBed(bed);
    EXPECT_TRUE(IsWaylandWindow(shown.id));
    EXPECT_GT(shown.width, 0);
    EXPECT_EQ(FocusedWindow(display), shown.id) << "weston gives a new window the keyboard";
    EndChild(client);
    client = -1;
    EXPECT_TRUE(WaitForWindowGone(display, shown.id, waitSeconds));

    // A stopped bed leaves neither its display number nor its socket behind.
    std::string lock = "/tmp/.X" + std::to_string(bed.xwaylandNumber) + "-lock";
    std::string xSocket = "/tmp/.X11-unix/X" + std::to_string(bed.xwaylandNumber);
    std::string waylandSocket = bed.runtimeFolder + "/" + bed.socket;
    EXPECT_EQ(LockOwner(lock), long(getpid()));
    CloseBedScreen(display);
    screens[0] = nullptr;
    StopWaylandBed(bed);
    // A bed of another test run beside may take the freed number at once; the
    // lock is then its own, and so is the X socket it makes.
    const long owner = LockOwner(lock);
    EXPECT_NE(owner, long(getpid())) << "the stopped bed still holds display " << bed.xwayland;
    if (owner == 0) {
        EXPECT_FALSE(Exists(lock));
        EXPECT_FALSE(Exists(xSocket));
    }
    EXPECT_FALSE(Exists(waylandSocket));
}

}  // namespace
