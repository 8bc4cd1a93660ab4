// tests/platform_sdl/sdl_session.cpp -- the shared session of the SDL layer's tests
#include "tests/platform_sdl/sdl_session.h"

#include <SDL_syswm.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Runs window tests against a private X server. SetUp starts the server and points DISPLAY at it
// before initialising SDL, opening the second connection and registering the window class. Windows
// of that class hand their messages to RecordingWindowProc, which appends them to this list; tests
// act, pump with PumpUntil, then read back through ReceivedOf. The list belongs to the process,
// not to the fixture, so a test that wants only later messages clears it first.
std::vector<ReceivedMessage> receivedMessages;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the default handling, so a message sent from inside that handling lands
    // after the one that caused it.
    receivedMessages.push_back({window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<ReceivedMessage> ReceivedOf(UINT message) {
    // Copies, so the result stays valid while later pumping grows receivedMessages.
    std::vector<ReceivedMessage> found;
    for (const ReceivedMessage& received : receivedMessages)
        if (received.message == message) found.push_back(received);
    return found;
}

void SdlSession::SetUp() {
    server = StartXvfb(screenWidth, screenHeight, screenDepth, windowManager);
    ASSERT_FALSE(server.display.empty()) << "Xvfb with " << WindowManagerName(windowManager) << " did not start";
    // Must come before SDL_Init, because SDL's X11 driver connects to the display named here.
    setenv("DISPLAY", server.display.c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    injector = XOpenDisplay(server.display.c_str());
    ASSERT_NE(injector, nullptr);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingWindowProc;
    windowClass.hInstance = &instance;
    windowClass.lpszClassName = "SdlTest";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
}

void SdlSession::TearDown() {
    // GoogleTest calls TearDown even when an assertion stopped SetUp, so injector may still be
    // null. Both clients disconnect before the server stops, since Xlib by default ends the
    // process when its connection is lost.
    if (injector != nullptr) XCloseDisplay(injector);
    ReleaseGlForWindows();
    SDL_Quit();
    StopXvfb(server);
}

void SdlSession::SendToRoot(::Window window, const char* messageType, long first, long second, long third) {
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(injector, messageType, False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = first;
    message.xclient.data.l[1] = second;
    message.xclient.data.l[2] = third;
    // A window manager selects these substructure events on the root window, so this mask is what
    // makes the message reach it.
    XSendEvent(injector, DefaultRootWindow(injector), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    XFlush(injector);
}

bool SdlSession::RootGeometry(Display* display, ::Window window, int* x, int* y, int* width, int* height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    ::Window child = 0;
    // The attributes' own x and y are relative to the parent, which is the frame under a
    // reparenting window manager; translating the window's origin gives root coordinates.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child)) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

HWND SdlSession::MakeWindow(DWORD style, int width, int height) {
    return CreateWindowExA(0, "SdlTest", "SdlTest", style, 0, 0, width, height, nullptr, nullptr, &instance, nullptr);
}

void SdlSession::ShowAndFocus(HWND window) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    SDL_Window* sdlWindow = SdlWindowOf(window);
    // A failure leaves only this function, so callers check HasFatalFailure before going on.
    ASSERT_TRUE(PumpUntil([&] { return SDL_GetKeyboardFocus() == sdlWindow; })) << "the window never got the focus";
}

bool SdlSession::PumpUntil(const std::function<bool()>& done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        MSG message;
        // The queue is emptied before done() is asked, and done() before the clock, so a condition
        // met by the last batch still counts.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SdlSession::PumpBriefly() {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The 300 ms end well inside PumpUntil's 15 seconds.
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; });
}

SDL_Window* SdlSession::SdlWindowOf(HWND window) { return WindowOfHandle(window)->layer->sdlWindow; }

::Window SdlSession::XWindowOf(HWND window) {
    SDL_SysWMinfo info;
    // SDL reads the version from the caller and refuses the query without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SdlWindowOf(window), &info)) return 0;
    return info.info.x11.window;
}

DEVMODEA ProgramModeRequest(int width, int height, int bitsPerPixel) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bitsPerPixel;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return mode;
}

PIXELFORMATDESCRIPTOR ProgramPixelFormatRequest() {
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 16;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    return request;
}

HGLRC SdlSession::MakeCurrentContext(HDC deviceContext) {
    PIXELFORMATDESCRIPTOR request = ProgramPixelFormatRequest();
    int format = ChoosePixelFormat(deviceContext, &request);
    EXPECT_NE(format, 0);
    if (format == 0 || !SetPixelFormat(deviceContext, format, &request)) {
        // ASSERT macros need a void function, hence the recorded failure and explicit return.
        ADD_FAILURE() << "the pixel format was not set";
        return nullptr;
    }
    HGLRC renderContext = wglCreateContext(deviceContext);
    EXPECT_NE(renderContext, nullptr);
    if (renderContext == nullptr) return nullptr;
    EXPECT_TRUE(wglMakeCurrent(deviceContext, renderContext));
    return renderContext;
}
