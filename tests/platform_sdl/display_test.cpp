// tests/platform_sdl/display_test.cpp -- display-mode changes and fullscreen popup windows
#include "tests/platform_sdl/sdl_session.h"

namespace {

// The program's display: an 800 x 600 screen offers exactly that mode.
using SmallScreen = SdlSession;

// This screen does not offer 800 x 600 as a mode, yet has room for a framed window of that client
// size.
class LargeScreen : public SdlSession {
protected:
    LargeScreen() : SdlSession(1024, 768) {}
};

TEST_F(SmallScreen, ProgramsModeIsAcceptedAndTakenByThePopupWindow) {
    DEVMODEA mode = ProgramModeRequest(800, 600, 16);
    // The mode must be chosen before the window is made: the popup created next takes it and
    // becomes fullscreen.
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    HWND window = MakeWindow(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 800, 600);
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    Uint32 flags = SDL_GetWindowFlags(SdlWindowOf(window));
    EXPECT_TRUE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    SDL_DisplayMode inUse;
    // SDL returns 0 on success here, and the mode it fills in is the one the window uses when
    // fullscreen.
    ASSERT_EQ(SDL_GetWindowDisplayMode(SdlWindowOf(window), &inUse), 0);
    EXPECT_EQ(inUse.w, 800);
    EXPECT_EQ(inUse.h, 600);

    // Back to the desktop: the window leaves fullscreen and stays.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    // The same window handle is used before and after the return to the desktop, so this and the
    // successful destroy below show that the window outlived the change.
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(DestroyWindow(window));
}

// No display mode is requested first, so the popup style alone must give a borderless window of
// the requested 300 x 200 and not a fullscreen one.
TEST_F(SmallScreen, PopupWithoutAModeChangeIsAPlainBorderlessWindow) {
    HWND window = MakeWindow(WS_POPUP, 300, 200);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    Uint32 flags = SDL_GetWindowFlags(SdlWindowOf(window));
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
}

TEST_F(LargeScreen, ModeTheDisplayLacksIsABadMode) {
    // SDL alone would "succeed" here and keep the window at 1024 x 768.
    DEVMODEA mode = ProgramModeRequest(800, 600, 16);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    // Nothing is left chosen for the next popup window.
    HWND window = MakeWindow(WS_POPUP, 800, 600);
    ASSERT_NE(window, nullptr);
    // The popup has the very size that was refused, so a mode remembered in spite of the refusal
    // would show up here as fullscreen.
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(LargeScreen, RequestsAreJudgedByTheModeList) {
    struct ModeCase {
        int width, height, bitsPerPixel;
        DWORD flags;
        LONG result;
    };
    // Size must match exactly: 1024 x 767 is one line short and is refused. Depth is lenient, with
    // 16, 24 and 32 all accepted. The last row repeats an accepted mode with an extra flag, so the
    // flag alone causes the refusal.
    const ModeCase cases[] = {
        {1024, 768, 16, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL},  // depth as near as available
        {1024, 768, 24, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL},
        {1024, 768, 32, 0, DISP_CHANGE_SUCCESSFUL},
        {1024, 767, 24, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
        {640, 480, 16, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
        {1024, 768, 16, CDS_FULLSCREEN | 0x2, DISP_CHANGE_BADFLAGS},
    };
    for (const ModeCase& request : cases) {
        DEVMODEA mode = ProgramModeRequest(request.width, request.height, request.bitsPerPixel);
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, request.flags), request.result)
            << request.width << "x" << request.height << "x" << request.bitsPerPixel << " flags " << request.flags;
    }
    // A null mode goes back to the desktop's own, after the successful requests above.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(LargeScreen, FramedWindowHasTheRequestedClientSize) {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 800, 600);
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    Uint32 flags = SDL_GetWindowFlags(SdlWindowOf(window));
    // Masking both flags together means that either one being set fails the check.
    EXPECT_FALSE(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
}

}  // namespace
