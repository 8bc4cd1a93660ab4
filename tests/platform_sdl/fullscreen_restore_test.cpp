// tests/platform_sdl/fullscreen_restore_test.cpp -- a fullscreen popup minimised and restored under icewm covers the screen again
#include "tests/platform_sdl/sdl_session.h"

#include "tests/support/displays.h"

namespace {

const int modeWidth = 800;
const int modeHeight = 600;
const int modeDepth = 16;
const DWORD popupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// A pager's request (EWMH source indication 2) to activate a window.
const long fromPager = 2;

class FullscreenRestore : public SdlSession {
protected:
    FullscreenRestore() : SdlSession(1024, 768, WindowManager::icewm) {}

    // Adds the program's mode to the screen, whose only mode is its own size, and
    // starts SDL video anew so that it lists the new mode.
    void AddProgramMode() {
        ASSERT_TRUE(AddProgramModeToScreen(injector));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }

    static bool ScreenInProgramMode() {
        SDL_DisplayMode current;
        return SDL_GetCurrentDisplayMode(0, &current) == 0 && current.w == modeWidth && current.h == modeHeight;
    }

    // The window sits at the screen's corner and has the mode's size.
    bool CoversTheMode(HWND window) {
        int x = -1, y = -1, width = 0, height = 0;
        return RootGeometry(injector, XWindowOf(window), &x, &y, &width, &height) && x == 0 && y == 0 &&
               width == modeWidth && height == modeHeight;
    }

    std::string Geometry(HWND window) {
        int x = -1, y = -1, width = 0, height = 0;
        RootGeometry(injector, XWindowOf(window), &x, &y, &width, &height);
        return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
    }

    static bool LastActivationMinimised(bool minimised) {
        std::vector<ReceivedMessage> activations = ReceivedOf(WM_ACTIVATE);
        return !activations.empty() && (HIWORD(activations.back().wParam) != 0) == minimised;
    }
};

TEST_F(FullscreenRestore, UnderIcewmTheRestoredPopupCoversTheModeAgain) {
    ASSERT_NO_FATAL_FAILURE(AddProgramMode());
    DEVMODEA mode = ProgramModeRequest(modeWidth, modeHeight, modeDepth);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    HWND popup = MakeWindow(popupStyle, modeWidth, modeHeight);
    ASSERT_NE(popup, nullptr);
    ShowAndFocus(popup);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(PumpUntil([&] { return ScreenInProgramMode() && CoversTheMode(popup); }))
        << "before minimising: " << Geometry(popup);

    receivedMessages.clear();
    XIconifyWindow(injector, XWindowOf(popup), DefaultScreen(injector));
    XFlush(injector);
    ASSERT_TRUE(PumpUntil([] { return LastActivationMinimised(true); })) << "the popup was never minimised";
    PumpBriefly();

    SendToRoot(XWindowOf(popup), "_NET_ACTIVE_WINDOW", fromPager, CurrentTime);
    ASSERT_TRUE(PumpUntil([] { return LastActivationMinimised(false); })) << "the popup was never restored";
    // The window manager may move and resize the window for a while after the restore.
    EXPECT_TRUE(PumpUntil([&] { return ScreenInProgramMode() && CoversTheMode(popup); }))
        << "after the restore: " << Geometry(popup);
    PumpBriefly();
    EXPECT_TRUE(CoversTheMode(popup)) << "after the restore had settled: " << Geometry(popup);
    EXPECT_TRUE(ScreenInProgramMode());
    RECT client;
    ASSERT_TRUE(GetClientRect(popup, &client));
    EXPECT_EQ(client.right, modeWidth);
    EXPECT_EQ(client.bottom, modeHeight);
}

}  // namespace
