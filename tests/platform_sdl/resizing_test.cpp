// tests/platform_sdl/resizing_test.cpp -- framed windows resize and maximise under a window manager, popups stay fixed
#include "tests/platform_sdl/sdl_session.h"

#include <X11/Xutil.h>

namespace {

const DWORD framedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD popupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// The _NET_WM_STATE action that adds a state.
const long addState = 1;

class Resizing : public SdlSession {
protected:
    explicit Resizing(WindowManager windowManager = WindowManager::none) : SdlSession(1024, 768, windowManager) {}

    // The window's size hints pin its size when the least and the most it may be are the same.
    bool SizePinned(HWND window) {
        XSizeHints hints = {};
        long supplied = 0;
        if (!XGetWMNormalHints(injector, XWindowOf(window), &hints, &supplied)) return false;
        return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
               hints.min_height == hints.max_height;
    }

    // Waits for a WM_SIZE of exactly width x height, and checks that the client
    // rectangle says the same.
    void ExpectSizeReported(HWND window, int width, int height) {
        bool reported = PumpUntil([&] {
            std::vector<ReceivedMessage> sizes = ReceivedOf(WM_SIZE);
            return !sizes.empty() && sizes.back().lParam == MAKELPARAM(width, height);
        });
        std::vector<ReceivedMessage> sizes = ReceivedOf(WM_SIZE);
        EXPECT_TRUE(reported) << "no WM_SIZE " << width << "x" << height << "; last was "
                              << (sizes.empty() ? -1 : (int)LOWORD(sizes.back().lParam)) << "x"
                              << (sizes.empty() ? -1 : (int)HIWORD(sizes.back().lParam));
        RECT client;
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height);
    }

    void Maximise(HWND window) {
        SendToRoot(XWindowOf(window), "_NET_WM_STATE", addState,
                   (long)XInternAtom(injector, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                   (long)XInternAtom(injector, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    }
};

class ResizingUnderOpenbox : public Resizing {
protected:
    ResizingUnderOpenbox() : Resizing(WindowManager::openbox) {}
};

TEST_F(Resizing, FramedWindowMayBeResizedAndThePopupMayNot) {
    HWND framed = MakeWindow(framedStyle, 800, 600);
    ASSERT_NE(framed, nullptr);
    EXPECT_FALSE(SizePinned(framed)) << "the sizing frame's window has its size pinned";
    EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowOf(framed)) & SDL_WINDOW_RESIZABLE);
    HWND popup = MakeWindow(popupStyle, 800, 600);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(SizePinned(popup)) << "a popup has no sizing frame";
}

// The window manager's maximise, then the user dragging the frame: each size
// arrives as WM_SIZE with the new client size.
TEST_F(ResizingUnderOpenbox, MaximiseAndResizeArriveAsWmSize) {
    HWND window = MakeWindow(framedStyle, 800, 600);
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    ASSERT_FALSE(HasFatalFailure());
    PumpBriefly();
    receivedMessages.clear();

    Maximise(window);
    bool grew = PumpUntil([] {
        std::vector<ReceivedMessage> sizes = ReceivedOf(WM_SIZE);
        return !sizes.empty() && LOWORD(sizes.back().lParam) > 800;
    });
    ASSERT_TRUE(grew) << "maximising did not change the size";
    // Maximised, the frame fills the screen's width; the client area is what is inside the frame.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(RootGeometry(injector, XWindowOf(window), &x, &y, &width, &height));
    ExpectSizeReported(window, width, height);
    EXPECT_GT(height, 600);
    EXPECT_LE(width, screenWidth);
    EXPECT_LE(height, screenHeight);

    // The user's drag asks the window manager for a size, as a resize request does.
    SendToRoot(XWindowOf(window), "_NET_WM_STATE", 0 /* remove */,
               (long)XInternAtom(injector, "_NET_WM_STATE_MAXIMIZED_VERT", False),
               (long)XInternAtom(injector, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    ExpectSizeReported(window, 800, 600);
    XResizeWindow(injector, XWindowOf(window), 640, 360);
    XFlush(injector);
    ExpectSizeReported(window, 640, 360);
}

TEST_F(ResizingUnderOpenbox, ThePopupIsNotMaximised) {
    HWND popup = MakeWindow(popupStyle, 800, 600);
    ASSERT_NE(popup, nullptr);
    ShowAndFocus(popup);
    ASSERT_FALSE(HasFatalFailure());
    PumpBriefly();
    receivedMessages.clear();
    Maximise(popup);
    PumpBriefly();
    PumpBriefly();
    for (const ReceivedMessage& size : ReceivedOf(WM_SIZE)) EXPECT_EQ(size.lParam, MAKELPARAM(800, 600));
    RECT client;
    ASSERT_TRUE(GetClientRect(popup, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
}

// Extremes of size, with a GL context current on the window: the least X
// allows and one far larger than the screen. Each is reported as it is.
TEST_F(Resizing, TinyAndHugeSizesAreReported) {
    HWND window = MakeWindow(framedStyle, 800, 600);
    ASSERT_NE(window, nullptr);
    HDC deviceContext = GetDC(window);
    ASSERT_NE(deviceContext, nullptr);
    HGLRC renderContext = MakeCurrentContext(deviceContext);
    ASSERT_NE(renderContext, nullptr);
    ShowAndFocus(window);
    ASSERT_FALSE(HasFatalFailure());

    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{1, 1}, {4000, 3000}, {1, 600}, {800, 1}, {800, 600}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        XResizeWindow(injector, XWindowOf(window), size.width, size.height);
        XFlush(injector);
        ExpectSizeReported(window, size.width, size.height);
        EXPECT_TRUE(SwapBuffers(deviceContext));
    }
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(renderContext));
}

}  // namespace
