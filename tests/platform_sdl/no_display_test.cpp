// tests/platform_sdl/no_display_test.cpp -- with no display to reach, no window can be made; a driver asked for is used
#include "platform/sdl/sdl_state.h"
#include "tests/support/displays.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct DisplayCase {
    const char* name;
    bool deadDisplay;         // DISPLAY names a display nobody serves; otherwise it is unset
    const char* askedDriver;  // SDL_VIDEODRIVER, or null for none; an empty one names no driver
    bool windowExpected;
};

void PrintTo(const DisplayCase& displayCase, std::ostream* out) { *out << displayCase.name; }

class NoDisplay : public testing::TestWithParam<DisplayCase> {
protected:
    void SetUp() override {
        // No way to a display: neither X nor Wayland.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        if (GetParam().deadDisplay)
            setenv("DISPLAY", UnservedDisplay().c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (GetParam().askedDriver != nullptr) setenv("SDL_VIDEODRIVER", GetParam().askedDriver, 1);
    }
    void TearDown() override {
        ReleaseGlForWindows();
        SDL_Quit();
    }

    PlatformInstance instance = {"no_display_test"};
};

LRESULT CALLBACK PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_P(NoDisplay, WindowIsMadeOnlyWhereItCanBeSeenOrWasAskedFor) {
    // As the program's entry does: the drivers first, then video.
    UseOnlyVisibleVideoDrivers();
    bool videoStarted = SDL_Init(SDL_INIT_VIDEO) == 0;
    EXPECT_EQ(videoStarted, GetParam().windowExpected) << SDL_GetError();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PassOn;
    windowClass.hInstance = &instance;
    windowClass.lpszClassName = "NoDisplayTest";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    // Creation starts video itself when it has not started; it must not find an invisible driver then either.
    HWND window = CreateWindowExA(0, "NoDisplayTest", "x", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  &instance, nullptr);
    EXPECT_EQ(window != nullptr, GetParam().windowExpected);
    if (window != nullptr) {
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), GetParam().askedDriver);
        EXPECT_TRUE(DestroyWindow(window));
    }
    EXPECT_TRUE(UnregisterClassA("NoDisplayTest", &instance));
}

const DisplayCase displayCases[] = {
    {"NoDisplaySet", false, nullptr, false},
    {"DisplayWithNoServer", true, nullptr, false},
    {"EmptyDriverName", false, "", false},
    {"OffscreenAskedFor", false, "offscreen", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay, testing::ValuesIn(displayCases),
                         [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

}  // namespace
