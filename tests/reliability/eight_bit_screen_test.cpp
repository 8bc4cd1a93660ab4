// tests/reliability/eight_bit_screen_test.cpp -- on an 8-bit screen the window is made and the pixel format fails, in the platform's order
#include "tests/platform_sdl/sdl_session.h"

namespace {

const int modeWidth = 800;
const int modeHeight = 600;
const int eightBits = 8;

class EightBitScreen : public SdlSession {
protected:
    EightBitScreen() : SdlSession(modeWidth, modeHeight, WindowManager::none, eightBits) {}
};

// No visual of the screen can draw GL. On Win32 the window is still made, in
// either mode, and it is ChoosePixelFormat that finds no format, so the
// program says "Nejde nájst PixelFormat." rather than that no window was made.
TEST_F(EightBitScreen, TheWindowIsMadeAndNoPixelFormatMatches) {
    for (DWORD style : {DWORD(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
                        DWORD(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)}) {
        SCOPED_TRACE(style & WS_POPUP ? "popup" : "framed");
        HWND window = MakeWindow(style, modeWidth, modeHeight);
        ASSERT_NE(window, nullptr);
        HDC deviceContext = GetDC(window);
        ASSERT_NE(deviceContext, nullptr);
        PIXELFORMATDESCRIPTOR request = ProgramPixelFormatRequest();
        EXPECT_EQ(ChoosePixelFormat(deviceContext, &request), 0);
        // And a context cannot be had by any other way either.
        EXPECT_FALSE(SetPixelFormat(deviceContext, 1, &request));
        EXPECT_EQ(wglCreateContext(deviceContext), nullptr);
        EXPECT_TRUE(ReleaseDC(window, deviceContext));
        EXPECT_TRUE(DestroyWindow(window));
    }
}

}  // namespace
