// tests/reliability/window_recreation_resources_test.cpp -- the SDL layer's windows made and destroyed 300 times: the X server holds no more
#include "tests/platform_sdl/sdl_session.h"

#include "tests/support/process_usage.h"

#include "tests/reliability/server_resources.h"

#include <X11/extensions/XRes.h>

#include <iostream>
#include <map>
#include <string>

namespace {

// As many re-creations as a long evening of F1 presses; the first ones fill
// the GL driver's caches.
const int recreations = 300;
const int settlingRecreations = 4;
const DWORD windowedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

std::string Describe(const std::map<std::string, long>& counts) {
    std::string text;
    for (const auto& [type, count] : counts) text += " " + type + " " + std::to_string(count);
    return text;
}

class WindowRecreation : public SdlSession {};

// A window with its device context and GL context, as the program makes one at
// every switch, a frame presented, and all of it released again. (The window
// is not shown: what it holds in the server comes with its creation.)
TEST_F(WindowRecreation, ThreeHundredWindowsWithContextsLeaveTheServerHoldingWhatItHeldAfterTheFirst) {
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XResQueryExtension(injector, &eventBase, &errorBase)) << "the X server has no X-Resource extension";
    std::map<std::string, long> settled, last;
    long serverSettledKilobytes = 0, serverLastKilobytes = 0;
    for (int made = 1; made <= recreations; ++made) {
        HWND window = MakeWindow(windowedStyle, 800, 600);
        ASSERT_NE(window, nullptr) << "window " << made;
        HDC deviceContext = GetDC(window);
        HGLRC renderContext = MakeCurrentContext(deviceContext);
        ASSERT_NE(renderContext, nullptr) << "window " << made;
        SwapBuffers(deviceContext);
        if (made == settlingRecreations || made == recreations) {
            XSync(injector, False);
            (made == recreations ? last : settled) = ServerResources(injector, XWindowOf(window));
            (made == recreations ? serverLastKilobytes : serverSettledKilobytes) = ResidentKilobytes(server.pid);
        }
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(renderContext);
        ReleaseDC(window, deviceContext);
        DestroyWindow(window);
    }
    std::cout << "after " << settlingRecreations << " windows:" << Describe(settled) << "; X server "
              << serverSettledKilobytes << " kB\n"
              << "after " << recreations << " windows:" << Describe(last) << "; X server " << serverLastKilobytes
              << " kB\n";
    ASSERT_EQ(settled["WINDOW"], 1);
    // Mesa's software presentation makes its shared-memory image with the
    // first frame of a window; it may or may not be there at a given moment.
    EXPECT_LE(last["ShmSeg"], 1);
    last.erase("ShmSeg");
    settled.erase("ShmSeg");
    EXPECT_EQ(last, settled);
}

}  // namespace
