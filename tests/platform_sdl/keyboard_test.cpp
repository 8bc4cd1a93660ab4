// tests/platform_sdl/keyboard_test.cpp -- real X key events of keys the contract cases cannot name, as key messages
#include "platform/rules/key_messages.h"
#include "tests/platform_sdl/sdl_session.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Sends key presses through the X server with XTest and checks the key messages that the window
// under test receives. Before each test the fixture shows and focuses a window and empties
// receivedMessages, the record that the checks read. A test then injects keys through the separate
// injector connection, pumps until enough key messages are recorded, and compares their order,
// virtual codes and lParam bits. Injection only queues events at the server, so nothing may be
// checked before pumping.
class Keyboard : public SdlSession {
protected:
    void SetUp() override {
        SdlSession::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be tested here before a window is made.
        if (HasFatalFailure()) return;
        window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
        ASSERT_NE(window, nullptr);
        ShowAndFocus(window);
        if (HasFatalFailure()) return;
        // Messages caused by showing and focusing must arrive before the record is emptied, or
        // they would mix with those of the first key.
        PumpBriefly();
        receivedMessages.clear();
    }

    // Works on the physical key: the keysym is turned into the keycode that carries it, 0 meaning
    // that no key does. The flush matters because Xlib buffers requests and nothing here waits for
    // a reply.
    void Press(KeySym key, bool down) {
        KeyCode code = XKeysymToKeycode(injector, key);
        ASSERT_NE(code, 0) << XKeysymToString(key);
        XTestFakeKeyEvent(injector, code, down ? True : False, CurrentTime);
        XFlush(injector);
    }

    // The key messages received so far, whatever their kind.
    static std::vector<ReceivedMessage> KeyMessages() {
        std::vector<ReceivedMessage> keys;
        // WM_CHAR is numbered between WM_KEYUP and WM_SYSKEYDOWN, so the range test alone would
        // count it as a key message.
        for (const ReceivedMessage& received : receivedMessages)
            if (received.message >= WM_KEYDOWN && received.message <= WM_SYSKEYUP && received.message != WM_CHAR)
                keys.push_back(received);
        return keys;
    }

    // The count is a minimum; tests that need an exact number check the size afterwards.
    bool WaitForKeyMessages(size_t count) {
        return PumpUntil([&] { return KeyMessages().size() >= count; });
    }

    HWND window = nullptr;
};

struct PhysicalKey {
    KeySym keysym;
    int virtualKey;
};

// The keys a virtual-key code cannot name apart (the contract cases press
// the others): the keypad's digits apart from the digit row, the right-hand
// Shift and Control as the left-hand ones.
TEST_F(Keyboard, KeypadAndRightHandKeysArriveWithTheirVirtualCodes) {
    const PhysicalKey physicalKeys[] = {
        {XK_KP_1, VK_NUMPAD0 + 1},
        {XK_KP_3, VK_NUMPAD0 + 3},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_R, VK_CONTROL},
    };
    for (const PhysicalKey& key : physicalKeys) {
        receivedMessages.clear();
        Press(key.keysym, true);
        Press(key.keysym, false);
        ASSERT_TRUE(WaitForKeyMessages(2)) << XKeysymToString(key.keysym);
        std::vector<ReceivedMessage> keys = KeyMessages();
        ASSERT_EQ(keys.size(), 2u) << XKeysymToString(key.keysym);
        EXPECT_EQ(keys[0].window, window);
        EXPECT_EQ(keys[0].message, (UINT)WM_KEYDOWN) << XKeysymToString(key.keysym);
        EXPECT_EQ(keys[0].wParam, (WPARAM)key.virtualKey) << XKeysymToString(key.keysym);
        EXPECT_EQ(keys[0].lParam & (keyWasDownBit | keyReleasedBit | keyAltHeldBit), 0);
        EXPECT_EQ(keys[1].message, (UINT)WM_KEYUP) << XKeysymToString(key.keysym);
        EXPECT_EQ(keys[1].wParam, (WPARAM)key.virtualKey) << XKeysymToString(key.keysym);
        EXPECT_EQ(keys[1].lParam & (keyWasDownBit | keyReleasedBit), keyWasDownBit | keyReleasedBit);
    }
}

}  // namespace
