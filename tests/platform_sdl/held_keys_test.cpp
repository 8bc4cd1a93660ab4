// tests/platform_sdl/held_keys_test.cpp -- held keys across a re-created window and a focus change
#include "tests/platform_sdl/sdl_session.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class HeldKeys : public SdlSession {
protected:
    void Press(KeySym key, bool down) {
        KeyCode code = XKeysymToKeycode(injector, key);
        ASSERT_NE(code, 0) << XKeysymToString(key);
        XTestFakeKeyEvent(injector, code, down ? True : False, CurrentTime);
        XFlush(injector);
    }

    // The key messages of kind (WM_KEYDOWN, WM_KEYUP) for virtualKey received so far.
    static size_t CountOf(UINT kind, int virtualKey, HWND window = nullptr) {
        size_t count = 0;
        for (const ReceivedMessage& received : receivedMessages)
            if (received.message == kind && received.wParam == (WPARAM)virtualKey &&
                (window == nullptr || received.window == window))
                ++count;
        return count;
    }

    HWND ShownWindow() {
        HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
        EXPECT_NE(window, nullptr);
        if (window != nullptr) ShowAndFocus(window);
        return window;
    }

    // Another client's window, mapped and given the keyboard focus, as when the
    // user clicks into another program; waits until SDL has seen the focus go.
    ::Window FocusAnotherClient() {
        ::Window other = XCreateSimpleWindow(injector, DefaultRootWindow(injector), 400, 300, 200, 150, 0, 0, 0);
        XSelectInput(injector, other, StructureNotifyMask);
        XMapWindow(injector, other);
        XEvent event;
        do XNextEvent(injector, &event);
        while (event.type != MapNotify);
        XSetInputFocus(injector, other, RevertToParent, CurrentTime);
        XFlush(injector);
        EXPECT_TRUE(PumpUntil([] { return SDL_GetKeyboardFocus() == nullptr; })) << "the focus never left";
        return other;
    }

    void FocusBack(HWND window) {
        XSetInputFocus(injector, XWindowOf(window), RevertToParent, CurrentTime);
        XFlush(injector);
        SDL_Window* sdlWindow = SdlWindowOf(window);
        EXPECT_TRUE(PumpUntil([&] { return SDL_GetKeyboardFocus() == sdlWindow; })) << "the focus never came back";
    }
};

// Hold H, re-create the window (F1 in the program), release H: the release
// reaches the new window, as on the platform.
TEST_F(HeldKeys, KeyHeldWhileTheWindowIsRecreatedIsReleasedInTheNewOne) {
    HWND first = ShownWindow();
    ASSERT_FALSE(HasFatalFailure());
    PumpBriefly();
    Press(XK_h, true);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_KEYDOWN, 'H') > 0; }));

    ASSERT_TRUE(DestroyWindow(first));
    HWND second = ShownWindow();
    ASSERT_FALSE(HasFatalFailure());
    PumpBriefly();
    EXPECT_EQ(CountOf(WM_KEYUP, 'H'), 0u) << "the key was reported released while still held";

    Press(XK_h, false);
    EXPECT_TRUE(PumpUntil([&] { return CountOf(WM_KEYUP, 'H', second) > 0; }))
        << "the release never reached the new window";
    EXPECT_EQ(CountOf(WM_KEYUP, 'H'), 1u);
}

// Held keys stay held when the focus goes to another program; one released
// there stays held (its release goes to that program), and one released after
// the focus came back is released.
TEST_F(HeldKeys, FocusLossReleasesNothing) {
    HWND window = ShownWindow();
    ASSERT_FALSE(HasFatalFailure());
    PumpBriefly();
    Press(XK_Up, true);
    Press(XK_Down, true);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_KEYDOWN, VK_UP) > 0 && CountOf(WM_KEYDOWN, VK_DOWN) > 0; }));

    ::Window other = FocusAnotherClient();
    ASSERT_FALSE(HasFailure());
    PumpBriefly();
    EXPECT_EQ(CountOf(WM_KEYUP, VK_UP), 0u) << "losing the focus released Up";
    EXPECT_EQ(CountOf(WM_KEYUP, VK_DOWN), 0u) << "losing the focus released Down";

    Press(XK_Up, false);
    PumpBriefly();
    EXPECT_EQ(CountOf(WM_KEYUP, VK_UP), 0u) << "a release in another program reached the window";

    FocusBack(window);
    PumpBriefly();
    Press(XK_Down, false);
    EXPECT_TRUE(PumpUntil([&] { return CountOf(WM_KEYUP, VK_DOWN, window) > 0; }))
        << "Down, released after the focus came back, never read released";
    EXPECT_EQ(CountOf(WM_KEYUP, VK_UP), 0u);
    XDestroyWindow(injector, other);
}

// Keys held in another program when the focus arrives are not pressed here:
// the platform sends no key-down until the key repeats or is pressed again.
TEST_F(HeldKeys, GainingTheFocusPressesNothing) {
    HWND window = ShownWindow();
    ASSERT_FALSE(HasFatalFailure());
    ::Window other = FocusAnotherClient();
    ASSERT_FALSE(HasFailure());
    Press(XK_Shift_L, true);
    PumpBriefly();
    receivedMessages.clear();
    FocusBack(window);
    PumpBriefly();
    EXPECT_EQ(CountOf(WM_KEYDOWN, VK_SHIFT), 0u) << "a key pressed elsewhere was reported pressed here";
    // A new press here is a press, and its release a release.
    Press(XK_Shift_L, false);
    Press(XK_Shift_L, true);
    Press(XK_Shift_L, false);
    EXPECT_TRUE(
        PumpUntil([&] { return CountOf(WM_KEYDOWN, VK_SHIFT, window) == 1 && CountOf(WM_KEYUP, VK_SHIFT) > 0; }));
    EXPECT_EQ(CountOf(WM_KEYDOWN, VK_SHIFT), 1u);
    XDestroyWindow(injector, other);
}

}  // namespace
