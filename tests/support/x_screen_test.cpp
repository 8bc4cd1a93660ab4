// tests/support/x_screen_test.cpp -- the X harness itself: window managers come up, windows are found with their frames, input lands
#include <gtest/gtest.h>

#include "tests/support/x_screen.h"
#include "tests/support/xvfb.h"

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

// Upper bound for each wait; the polls end as soon as their condition holds, so a larger value
// only makes failures slower.
const double waitSeconds = 20;
const int screenWidth = 640;
const int screenHeight = 480;
const int probeWidth = 200;
const int probeHeight = 100;
const char probeName[] = "harness probe";

// Each test runs once per window manager with a server of its own, so windows and focus left by
// one test cannot reach the next.
class XScreenTest : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        // A manager that StartDesktop brings up has already framed a trial window by the time this
        // returns, so the probe's map request will be handled. On failure the display string is
        // empty.
        server = StartDesktop(screenWidth, screenHeight, GetParam());
        ASSERT_FALSE(server.display.empty()) << "no X server with " << WindowManagerName(GetParam());
        display = OpenScreen(server.display, waitSeconds);
        ASSERT_NE(display, nullptr);
    }
    // Also runs when SetUp fails an assertion, so display may still be null here, which
    // CloseScreen allows. The connection closes before the server ends, because Xlib by default
    // exits the process when it finds its server gone.
    void TearDown() override {
        CloseScreen(display);
        StopXvfb(server);
    }

    // A plain named top-level window that listens to keys, mapped at (10, 10).
    Window MapProbe() {
        // With border width 0, outer and client geometry agree when there is no manager. The
        // server paints the white background itself, which the screenshot test relies on.
        Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, probeWidth, probeHeight, 0, 0,
                                           WhitePixel(display, DefaultScreen(display)));
        XStoreName(display, probe, probeName);
        XSelectInput(display, probe, KeyPressMask | FocusChangeMask);
        XMapWindow(display, probe);
        // Only ensures that the server has processed the request. A manager maps the window later,
        // on its own time, so callers still have to use WaitForWindow.
        XSync(display, False);
        return probe;
    }

    XServer server;
    Display* display = nullptr;
};

TEST_P(XScreenTest, FindsTheClientWindowByNameWithItsFrame) {
    Window probe = MapProbe();
    ScreenWindow found;
    ASSERT_TRUE(WaitForWindow(display, probeName, waitSeconds, &found)) << DescribeWindows(display);
    EXPECT_EQ(found.id, probe);
    EXPECT_EQ(found.width, probeWidth);
    EXPECT_EQ(found.height, probeHeight);
    EXPECT_EQ(FindWindows(display, probeName).size(), 1u) << DescribeWindows(display);
    if (GetParam() == WindowManager::none) {
        EXPECT_EQ(found.frame, probe);
        EXPECT_EQ(found.frameX, found.x);
        EXPECT_EQ(found.frameY, found.y);
        EXPECT_EQ(found.frameWidth, found.width);
        EXPECT_EQ(found.frameHeight, found.height);
    } else {
        // The manager reparents the client into its frame, which has a caption above it.
        EXPECT_NE(found.frame, probe);
        // Equality is allowed because a frame may have no side border; the vertical check is
        // strict because the caption takes up height.
        EXPECT_LE(found.frameX, found.x);
        EXPECT_LT(found.frameY, found.y);
        EXPECT_GE(found.frameX + found.frameWidth, found.x + found.width);
        EXPECT_GE(found.frameY + found.frameHeight, found.y + found.height);
    }
    // The window still exists after this, so the wait below must treat unmapped as gone.
    XUnmapWindow(display, probe);
    XSync(display, False);
    EXPECT_TRUE(WaitForWindowGone(display, probeName, waitSeconds));
}

TEST_P(XScreenTest, FocusedWindowTakesTappedKeys) {
    Window probe = MapProbe();
    ScreenWindow found;
    ASSERT_TRUE(WaitForWindow(display, probeName, waitSeconds, &found)) << DescribeWindows(display);
    FocusWindow(display, found, found.width / 2, found.height / 2);
    EXPECT_EQ(FocusedWindow(display), probe);
    TapKey(display, XK_n);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    KeySym got = NoSymbol;
    while (got == NoSymbol && std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Returns at once when no key press is queued, so the deadline holds even if the key is
        // lost. Index 0 gives the unshifted symbol, hence lower-case n.
        if (XCheckTypedWindowEvent(display, probe, KeyPress, &event))
            got = XLookupKeysym(&event.xkey, 0);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(got, KeySym(XK_n));
}

TEST_P(XScreenTest, ScreenshotsShowTheWindowWhereItIs) {
    MapProbe();
    ScreenWindow found;
    ASSERT_TRUE(WaitForWindow(display, probeName, waitSeconds, &found)) << DescribeWindows(display);
    const Rgb white = {255, 255, 255};
    // Drawing happens after the map; give the server a moment to paint the background.
    Image inside;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    do {
        // A manager may still be placing the window; its geometry is read anew each time.
        FindWindow(display, probeName, &found);
        inside = TakeScreenshot(display, found.x, found.y, found.width, found.height);
    } while (!(inside.width > 0 && Near(Mean(inside, 0, 0, inside.width, inside.height), white, 0)) &&
             std::chrono::steady_clock::now() < deadline);
    // The loop can also end at the deadline with an empty picture, so the size is asserted before
    // the pixels are used.
    ASSERT_EQ(inside.width, probeWidth) << DescribeWindows(display);
    ASSERT_EQ(inside.height, probeHeight);
    EXPECT_TRUE(Near(Mean(inside, 0, 0, inside.width, inside.height), white, 0));
    Image whole = TakeScreenshot(display);
    EXPECT_EQ(whole.width, screenWidth);
    EXPECT_EQ(whole.height, screenHeight);
    // The whole picture starts at the root's origin, so root coordinates index it directly: a
    // client at (10, 10) is sampled at (11, 11).
    EXPECT_TRUE(Near(whole.At(found.x + 1, found.y + 1), white, 0));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, XScreenTest,
                         ::testing::Values(WindowManager::none, WindowManager::openbox, WindowManager::icewm),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, and they must be unique.
                             return std::string(WindowManagerName(info.param));
                         });

}  // namespace
