// tests/platform_sdl/sdl_session.h -- a private Xvfb with SDL video on it, a recording window procedure
#pragma once

#include "platform/sdl/sdl_state.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

// One message as the recording window procedure received it.
struct ReceivedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Everything the recording procedure has received, in order.
extern std::vector<ReceivedMessage> receivedMessages;

// Records each message and passes it on to DefWindowProcA, as a program's
// procedure does with the messages it does not handle itself.
LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The received messages of one kind.
std::vector<ReceivedMessage> ReceivedOf(UINT message);

// The pixel-format request the program makes: double-buffered RGBA with 16
// colour and 16 depth bits, for a window.
PIXELFORMATDESCRIPTOR ProgramPixelFormatRequest();

// A display mode request for width x height x bitsPerPixel, filled as the
// program fills its own.
DEVMODEA ProgramModeRequest(int width, int height, int bitsPerPixel);

// Each test gets an Xvfb of its own with SDL video initialised on it, the class
// "SdlTest" registered with the recording procedure, and a second X connection
// (injector) through which it plays the user.
class SdlSession : public testing::Test {
protected:
    explicit SdlSession(int screenWidth = 800, int screenHeight = 600,
                        WindowManager windowManager = WindowManager::none, int screenDepth = 24)
        : screenWidth(screenWidth),
          screenHeight(screenHeight),
          windowManager(windowManager),
          screenDepth(screenDepth) {}
    void SetUp() override;
    void TearDown() override;

    // A window of the test class, not yet shown.
    HWND MakeWindow(DWORD style, int width, int height);
    // A GL context of the program's pixel-format request (double-buffered
    // RGBA, 16 colour and 16 depth bits), made current on deviceContext.
    // Fails the test and returns null when a step fails.
    static HGLRC MakeCurrentContext(HDC deviceContext);
    // Shows the window, gives it the focus and waits until SDL sees the keyboard focus on it.
    void ShowAndFocus(HWND window);
    // Takes and dispatches messages until done() holds or a generous bound
    // passes (the bound only keeps a broken test from hanging); returns done().
    bool PumpUntil(const std::function<bool()>& done);
    // Takes and dispatches every message that arrives for a short while.
    void PumpBriefly();
    // Sends the root window the client message a pager sends for window (EWMH),
    // with up to three data items.
    void SendToRoot(::Window window, const char* messageType, long first, long second = 0, long third = 0);
    // The X window's outer geometry in root coordinates (its frame excluded) and its size.
    static bool RootGeometry(Display* display, ::Window window, int* x, int* y, int* width, int* height);
    // The SDL window and the X window behind a handle.
    static SDL_Window* SdlWindowOf(HWND window);
    static ::Window XWindowOf(HWND window);

    int screenWidth;
    int screenHeight;
    WindowManager windowManager;  // the one the session's server runs
    int screenDepth;              // bits per pixel of its screen
    XServer server;
    Display* injector = nullptr;
    PlatformInstance instance = {"platform_sdl_test"};
};
