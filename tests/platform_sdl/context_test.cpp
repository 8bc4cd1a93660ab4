// tests/platform_sdl/context_test.cpp -- pixel formats and GL contexts on a real X visual
#include "tests/platform_sdl/sdl_session.h"
#include "tests/support/pixels.h"

#include <X11/Xutil.h>

namespace {

// One size serves the window, the GL read-back and the X image, so all three can be compared pixel
// for pixel.
constexpr int sideLength = 64;
constexpr int channelTolerance = 2;
const Rgb red = {255, 0, 0};
const Rgb blue = {0, 0, 255};

// The request the program makes: a double-buffered 16-bit RGBA window format with a 16-bit depth buffer.
void FillWith(Rgb colour) {
    // glClearColor takes channels from 0 to 1, and dividing by a float keeps the fraction: 255
    // becomes 1.0. The clear goes to the current draw buffer, which is the back buffer by default
    // in a double-buffered context.
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The window's pixels as the X server holds them.
Image WindowImage(Display* display, ::Window window) {
    Image image;
    XImage* picture = XGetImage(display, window, 0, 0, sideLength, sideLength, AllPlanes, ZPixmap);
    // XGetImage returns null on failure, so leave before the masks are read or the picture is
    // destroyed.
    if (picture == nullptr) return image;
    image.width = sideLength;
    image.height = sideLength;
    // Rows go from the top down and x runs fastest, with three bytes a pixel, so a full picture
    // gives 64 * 64 * 3 = 12288 bytes.
    for (int y = 0; y < sideLength; ++y)
        for (int x = 0; x < sideLength; ++x) {
            unsigned long pixel = XGetPixel(picture, x, y);
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. A pixel
            // of 0xFF0000 then gives 255, 0, 0; a visual with other masks would need other shifts.
            image.rgb.push_back((uint8_t)((pixel & picture->red_mask) >> 16));
            image.rgb.push_back((uint8_t)((pixel & picture->green_mask) >> 8));
            image.rgb.push_back((uint8_t)(pixel & picture->blue_mask));
        }
    // The caller owns what XGetImage returns, and this call frees the pixel data along with the
    // structure.
    XDestroyImage(picture);
    return image;
}

class Context : public SdlSession {
protected:
    void SetUp() override {
        SdlSession::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // a window would be made in a broken session.
        if (HasFatalFailure()) return;
        window = MakeWindow(WS_OVERLAPPEDWINDOW, sideLength, sideLength);
        ASSERT_NE(window, nullptr);
        ShowAndFocus(window);
        // No pixel format is set here: a test that needs a context must set one first, and one
        // test relies on finding none.
        deviceContext = GetDC(window);
        ASSERT_NE(deviceContext, nullptr);
    }

    // A context made current on the window with the program's request.
    HGLRC MakeCurrentContext() { return SdlSession::MakeCurrentContext(deviceContext); }

    HWND window = nullptr;
    HDC deviceContext = nullptr;
};

TEST_F(Context, PixelFormatIsOfferedOnlyForRequestsTheVisualMeets) {
    struct FormatCase {
        const char* what;
        DWORD flags;
        BYTE pixelType;
        BYTE colourBits;
        BYTE depthBits;
        // What ChoosePixelFormat must return: 1 is the single format on offer, 0 means the request
        // is refused.
        int format;
    };
    // Rows below drop one flag at a time. Losing PFD_DOUBLEBUFFER still yields format 1, while
    // losing either of the other two yields 0.
    const DWORD programFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    // Xvfb's screen here is 24 bits deep.
    const FormatCase cases[] = {
        {"the program's request", programFlags, PFD_TYPE_RGBA, 16, 16, 1},
        {"as deep as the screen", programFlags, PFD_TYPE_RGBA, 24, 24, 1},
        {"single buffered", PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 16, 16, 1},
        {"no OpenGL", PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 16, 0},
        {"not for a window", PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 16, 0},
        {"colour index", programFlags, PFD_TYPE_COLORINDEX, 8, 16, 0},
        {"deeper than the screen", programFlags, PFD_TYPE_RGBA, 32, 16, 0},
    };
    for (const FormatCase& formatCase : cases) {
        // Each case starts from a fresh request, so nothing carries over from the row before. With
        // a 24-bit screen, 24 colour bits are met and 32 are not.
        PIXELFORMATDESCRIPTOR request = ProgramPixelFormatRequest();
        request.dwFlags = formatCase.flags;
        request.iPixelType = formatCase.pixelType;
        request.cColorBits = formatCase.colourBits;
        request.cDepthBits = formatCase.depthBits;
        EXPECT_EQ(ChoosePixelFormat(deviceContext, &request), formatCase.format) << formatCase.what;
    }
    // The same request is accepted for a real device context, so the 0 here comes from the null
    // one alone.
    PIXELFORMATDESCRIPTOR request = ProgramPixelFormatRequest();
    EXPECT_EQ(ChoosePixelFormat(nullptr, &request), 0);
}

// The order of calls is the point: context creation fails first, then formats 2 and 0 are refused,
// 1 is accepted, and 2 is still refused once 1 is set.
TEST_F(Context, FormatMustBeTheOfferedOneAndSetBeforeAContext) {
    PIXELFORMATDESCRIPTOR request = ProgramPixelFormatRequest();
    EXPECT_EQ(wglCreateContext(deviceContext), nullptr) << "no pixel format yet";
    EXPECT_FALSE(SetPixelFormat(deviceContext, 2, &request));
    EXPECT_FALSE(SetPixelFormat(deviceContext, 0, &request));
    EXPECT_TRUE(SetPixelFormat(deviceContext, 1, &request));
    EXPECT_TRUE(SetPixelFormat(deviceContext, 1, &request)) << "the same format again changes nothing";
    EXPECT_FALSE(SetPixelFormat(deviceContext, 2, &request));
    // This context is never made current, so deleting it must work without that step.
    HGLRC renderContext = wglCreateContext(deviceContext);
    EXPECT_NE(renderContext, nullptr);
    EXPECT_TRUE(wglDeleteContext(renderContext));
}

TEST_F(Context, ContextDrawsIntoADoubleBufferedWindow) {
    HGLRC renderContext = MakeCurrentContext();
    ASSERT_NE(renderContext, nullptr);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);
    GLint redBits = 0, greenBits = 0, blueBits = 0, depthBits = 0;
    glGetIntegerv(GL_RED_BITS, &redBits);
    glGetIntegerv(GL_GREEN_BITS, &greenBits);
    glGetIntegerv(GL_BLUE_BITS, &blueBits);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // Only the sum counts, so a 5-6-5 layout (16) passes as well as 8-8-8 (24).
    EXPECT_GE(redBits + greenBits + blueBits, 16);
    EXPECT_GE(depthBits, 16);

    // Red is drawn and presented, then blue drawn behind it: the window shows
    // red while the back buffer holds blue.
    glReadBuffer(GL_BACK);
    FillWith(red);
    // Waits for the clear to finish, so the read-back that follows sees its result.
    glFinish();
    EXPECT_EQ(CountUnlike(ReadGLImage(sideLength, sideLength), 0, 0, sideLength, sideLength, red, channelTolerance), 0);
    EXPECT_TRUE(SwapBuffers(deviceContext));
    // After a swap the back buffer's contents are undefined in general, so the whole buffer is
    // filled again before it is read.
    FillWith(blue);
    glFinish();
    Image back = ReadGLImage(sideLength, sideLength);
    EXPECT_EQ(CountUnlike(back, 0, 0, sideLength, sideLength, blue, channelTolerance), 0) << ToString(back.At(0, 0));
    // What was presented is what the X screen shows in the window.
    Image shown;
    // The presented frame may reach the screen a little later, so the window is read repeatedly
    // until it is all red. Keeping the image outside the lambda lets the failure message show the
    // last attempt.
    EXPECT_TRUE(PumpUntil([&] {
        shown = WindowImage(injector, XWindowOf(window));
        return CountUnlike(shown, 0, 0, sideLength, sideLength, red, channelTolerance) == 0;
    })) << ToString(shown.At(0, 0));

    // The context is released before it is deleted. After that its handle is stale: a second
    // delete and making it current must both fail.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(renderContext));
    EXPECT_FALSE(wglDeleteContext(renderContext));
    EXPECT_FALSE(wglMakeCurrent(deviceContext, renderContext));
}

// SDL makes a context current as it creates it, but wglCreateContext must not. Both starting
// states are covered: nothing current, and another context current.
TEST_F(Context, CreatingAContextLeavesTheCurrentOneCurrent) {
    PIXELFORMATDESCRIPTOR request = ProgramPixelFormatRequest();
    ASSERT_TRUE(SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &request), &request));
    HGLRC first = wglCreateContext(deviceContext);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "nothing was current and nothing is";
    ASSERT_TRUE(wglMakeCurrent(deviceContext, first));
    // Recorded before the second context exists, so the later comparison shows whether creation
    // switched contexts.
    SDL_GLContext firstGl = SDL_GL_GetCurrentContext();
    ASSERT_NE(firstGl, nullptr);
    HGLRC second = wglCreateContext(deviceContext);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), firstGl);
    // Deleting the current context leaves none current.
    EXPECT_TRUE(wglDeleteContext(first));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(second));
}

TEST_F(Context, DeviceContextBelongsToItsWindow) {
    EXPECT_EQ(GetDC(window), deviceContext) << "the window keeps one device context";
    EXPECT_EQ(ReleaseDC(window, deviceContext), 1);
    EXPECT_EQ(ReleaseDC(nullptr, deviceContext), 0);
    // Both handles keep their old values after this, and the calls below check that each is
    // refused rather than acted on.
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(ReleaseDC(window, deviceContext), 0);
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_FALSE(SwapBuffers(deviceContext));
}

}  // namespace
