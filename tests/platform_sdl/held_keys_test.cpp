// tests/platform_sdl/held_keys_test.cpp -- keys held elsewhere when the focus arrives (the contract cases hold keys across a re-creation and a focus loss)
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
