// tests/platform_sdl/lost_display_test.cpp -- X errors as the server goes and a compositor that hangs up end the run as a lost display; other errors keep their handlers
#include "platform/sdl/sdl_state.h"
#include "tests/support/displays.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include "tests/support/wayland_bed.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstddef>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A server that tears a window down refuses requests on it a moment before
// it hangs up; the relay stands in for such a server.
const auto hangUpDelay = std::chrono::milliseconds(20);
// How many display numbers past the first unserved one the relay may try.
const int relayDisplayTries = 100;
// The end of a run on an X error or a lost display, X's or Wayland's.
const int xEndCode = 1;

// Listens for display ":N" on the abstract socket Xlib tries first, N a number
// no server uses; -1 when none is free.
int ListenAsDisplay(std::string* displayName) {
    int first = std::stoi(UnservedDisplay().substr(1));
    for (int number = first; number < first + relayDisplayTries; ++number) {
        int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
        socklen_t length = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(listener, (sockaddr*)&address, length) == 0 && listen(listener, 1) == 0) {
            *displayName = ":" + std::to_string(number);
            return listener;
        }
        close(listener);
    }
    return -1;
}

int ConnectToServer(const std::string& display) {
    int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ("/tmp/.X11-unix/X" + display.substr(1)).copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(server, (sockaddr*)&address, sizeof address) != 0) {
        close(server);
        return -1;
    }
    return server;
}

// One client's way to an X server, passed on both ways, that hangs up on the
// client once armed, a moment after it passes on the server's next bytes (the
// answer to the request sent after arming). Were it to hang up at once, Xlib
// would find the connection closed before it read the answer.
class HangingUpRelay {
public:
    explicit HangingUpRelay(const std::string& serverDisplay) : listener(ListenAsDisplay(&display)) {
        if (listener >= 0) relay = std::thread([this, serverDisplay] { Pass(serverDisplay); });
    }
    ~HangingUpRelay() {
        if (relay.joinable()) relay.detach();
    }
    // ":N", through which the client connects; empty when the relay could not listen.
    std::string Name() const { return listener >= 0 ? display : std::string(); }
    void Arm() { armed = true; }

private:
    void Pass(const std::string& serverDisplay) {
        int client = accept(listener, nullptr, nullptr);
        int server = ConnectToServer(serverDisplay);
        if (client < 0 || server < 0) return;
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char bytes[4096];
        for (;;) {
            if (poll(ends, 2, -1) <= 0) continue;
            for (int from = 0; from < 2; ++from) {
                if (ends[from].revents == 0) continue;
                ssize_t got = read(ends[from].fd, bytes, sizeof bytes);
                if (got <= 0) return;
                bool hangUp = from == 1 && armed;
                if (write(ends[1 - from].fd, bytes, (size_t)got) != got) return;
                if (!hangUp) continue;
                std::this_thread::sleep_for(hangUpDelay);
                close(client);
                return;
            }
        }
    }

    std::string display;
    int listener;
    std::atomic<bool> armed{false};
    std::thread relay;
};

// Asks the server about a drawable that does not exist: it answers BadDrawable.
void RefusedRequest(Display* display) {
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(display, (Drawable)XAllocID(display), &root, &x, &y, &width, &height, &border, &depth);
}

class LostDisplayErrors : public testing::Test {
protected:
    void SetUp() override {
        server = StartXvfb(320, 240);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    }
    void TearDown() override { StopXvfb(server); }

    XServer server;
};

// The server refuses a request and hangs up a moment later: the run ends as
// with a lost display, not with the refusal.
TEST_F(LostDisplayErrors, ErrorAsTheServerGoesEndsWithTheLostDisplaysLine) {
    EXPECT_EXIT(
        {
            HangingUpRelay relay(server.display);
            if (relay.Name().empty()) _exit(2);
            Display* display = XOpenDisplay(relay.Name().c_str());
            if (display == nullptr) _exit(2);
            EndWhenTheDisplayIsLost();
            relay.Arm();
            RefusedRequest(display);
            XSync(display, False);
            _exit(0);
        },
        testing::ExitedWithCode(xEndCode), "the connection to the X display :[0-9]+ was lost; the program ends\\.");
}

// With the server still there the error is what it is: Xlib reports it and ends the run with 1.
TEST_F(LostDisplayErrors, ErrorOfALiveServerIsReportedAsXlibDoes) {
    EXPECT_EXIT(
        {
            Display* display = XOpenDisplay(server.display.c_str());
            if (display == nullptr) _exit(2);
            EndWhenTheDisplayIsLost();
            RefusedRequest(display);
            XSync(display, False);
            _exit(0);
        },
        testing::ExitedWithCode(xEndCode), "X Error of failed request:  BadDrawable");
}

// Handlers put in place before, and over ours by a toolkit that passes errors
// on to the handler it replaced (as SDL's does), still get each error once.
int beforeCalls = 0;
int toolkitCalls = 0;
XErrorHandler replacedByToolkit = nullptr;

int HandlerBefore(Display*, XErrorEvent*) {
    ++beforeCalls;
    return 0;
}

int ToolkitHandler(Display* display, XErrorEvent* error) {
    ++toolkitCalls;
    return replacedByToolkit(display, error);
}

TEST_F(LostDisplayErrors, ErrorOfALiveServerGoesOnceToEachHandlerBefore) {
    EXPECT_EXIT(
        {
            Display* display = XOpenDisplay(server.display.c_str());
            if (display == nullptr) _exit(2);
            XSetErrorHandler(HandlerBefore);
            EndWhenTheDisplayIsLost();
            replacedByToolkit = XSetErrorHandler(ToolkitHandler);
            // Put in place again over the toolkit's, as after each new window.
            EndWhenTheDisplayIsLost();
            RefusedRequest(display);
            XSync(display, False);
            _exit(beforeCalls == 1 && toolkitCalls == 1 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// Takes every connection on the Wayland socket folder/name and hangs up at
// once, as a compositor does that is killed while clients connect.
void ServeHangingUpCompositor(const std::string& folder, const std::string& name) {
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    (folder + "/" + name).copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(listener, (sockaddr*)&address, sizeof address) != 0 || listen(listener, 4) != 0) _exit(2);
    std::thread([listener] {
        for (;;) {
            int client = accept(listener, nullptr, nullptr);
            if (client < 0) return;
            close(client);
        }
    }).detach();
}

// Video starts on a session whose X display is not there and whose
// compositor takes the connection but hangs up: the run ends as with a
// compositor lost, not inside SDL's Wayland start.
TEST(LostCompositor, VideoStartOnACompositorThatHangsUpEndsWithItsLine) {
    char folder[] = "/tmp/velkarin-lost-compositor-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    EXPECT_EXIT(
        {
            ServeHangingUpCompositor(folder, "hanging-up");
            setenv("XDG_RUNTIME_DIR", folder, 1);
            setenv("WAYLAND_DISPLAY", "hanging-up", 1);
            setenv("DISPLAY", UnservedDisplay().c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            StartVideo();
            _exit(0);
        },
        testing::ExitedWithCode(xEndCode),
        "the connection to the Wayland display hanging-up was lost; the program ends\\.");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A window that SDL shows on Wayland waits inside SDL for the compositor's
// first configure, dispatching again at once whenever the dispatch fails. The
// compositor stops answering (it hangs, as a crashing one does) and is then
// killed while the next window is made and shown: the run still ends with the
// lost compositor's line, at once, and does not go round SDL's wait for good.
TEST(LostCompositor, KilledWhileAWindowWaitsToBeShownEndsWithItsLine) {
    const int outputWidth = 640, outputHeight = 480, windowWidth = 320, windowHeight = 240;
    // How long the compositor hangs before it dies, and how long the run may
    // take to end after that before it is taken for one going round SDL's wait.
    const auto hangBeforeDeath = std::chrono::milliseconds(200);
    const unsigned endSeconds = 5;
    std::string why;
    WaylandBed bed = StartWaylandBed(outputWidth, outputHeight, &why, {false, false});
    ASSERT_FALSE(bed.outer.display.empty()) << "the Wayland bed did not start: " << why;
    pid_t compositor = bed.weston;
    EXPECT_EXIT(
        {
            alarm(endSeconds);
            setenv("XDG_RUNTIME_DIR", bed.runtimeFolder.c_str(), 1);
            setenv("WAYLAND_DISPLAY", bed.socket.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "wayland", 1);
            unsetenv("DISPLAY");
            static PlatformInstance instance = {"platform_sdl_test"};
            WNDCLASSEXA windowClass = {};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = &instance;
            windowClass.lpszClassName = "LostCompositor";
            if (RegisterClassExA(&windowClass) == 0) _exit(2);
            auto makeWindow = [] {
                return CreateWindowExA(0, "LostCompositor", "LostCompositor", WS_OVERLAPPEDWINDOW, 0, 0, windowWidth,
                                       windowHeight, nullptr, nullptr, &instance, nullptr);
            };
            HWND first = makeWindow();
            if (first == nullptr) _exit(2);
            ShowWindow(first, SW_SHOW);
            kill(compositor, SIGSTOP);
            std::thread([compositor, hangBeforeDeath] {
                std::this_thread::sleep_for(hangBeforeDeath);
                kill(compositor, SIGKILL);
            }).detach();
            HWND second = makeWindow();
            if (second != nullptr) ShowWindow(second, SW_SHOW);
            _exit(0);
        },
        testing::ExitedWithCode(xEndCode),
        "the connection to the Wayland display " + bed.socket + " was lost; the program ends\\.");
    StopWaylandBed(bed);
}

}  // namespace
