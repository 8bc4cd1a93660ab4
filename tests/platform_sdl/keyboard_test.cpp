// tests/platform_sdl/keyboard_test.cpp -- real X key events arriving as key messages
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

TEST_F(Keyboard, DeliversKeyDownAndUpWithTheKeysVirtualCode) {
    // The keys the program reads, the digit row apart from the keypad, both Shifts.
    const PhysicalKey physicalKeys[] = {
        {XK_a, 'A'},
        {XK_l, 'L'},
        {XK_1, '1'},
        {XK_3, '3'},
        {XK_KP_1, VK_NUMPAD0 + 1},
        {XK_KP_3, VK_NUMPAD0 + 3},
        {XK_Left, VK_LEFT},
        {XK_Up, VK_UP},
        {XK_Right, VK_RIGHT},
        {XK_Down, VK_DOWN},
        {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},
        {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},
        {XK_Escape, VK_ESCAPE},
        {XK_F1, VK_F1},
        {XK_Control_R, VK_CONTROL},
        {XK_space, VK_SPACE},
        {XK_Return, VK_RETURN},
        {XK_minus, VK_OEM_MINUS},
    };
    for (const PhysicalKey& key : physicalKeys) {
        // Starting empty for each key makes index 0 its press and index 1 its release.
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
        // A release has both bits set, since the key was down until then; a first press has
        // neither.
        EXPECT_EQ(keys[1].lParam & (keyWasDownBit | keyReleasedBit), keyWasDownBit | keyReleasedBit);
    }
}

TEST_F(Keyboard, HeldKeyRepeatsItsKeyDown) {
    // Xvfb repeats a key that XTest holds down, as a keyboard would.
    Press(XK_r, true);
    bool repeated = PumpUntil([] {
        int repeats = 0;
        for (const ReceivedMessage& received : ReceivedOf(WM_KEYDOWN))
            if (received.wParam == 'R' && (received.lParam & keyWasDownBit)) ++repeats;
        return repeats >= 2;
    });
    // Released before the assertion, which would otherwise leave the test with the key still held.
    Press(XK_r, false);
    ASSERT_TRUE(repeated) << "no auto-repeat arrived";
    ASSERT_TRUE(PumpUntil([] { return !ReceivedOf(WM_KEYUP).empty(); }));
    std::vector<ReceivedMessage> downs = ReceivedOf(WM_KEYDOWN);
    EXPECT_EQ(downs.front().lParam & keyWasDownBit, 0) << "the first press is not a repeat";
    for (const ReceivedMessage& down : downs) EXPECT_EQ(down.wParam, (WPARAM)'R');
    // X by default reports auto-repeat as release and press pairs, so a single key-up shows that
    // the repeats did not come through as releases.
    EXPECT_EQ(ReceivedOf(WM_KEYUP).size(), 1u);
}

TEST_F(Keyboard, AltAndKeysPressedWithItAreSystemKeys) {
    Press(XK_Alt_L, true);
    Press(XK_l, true);
    Press(XK_l, false);
    Press(XK_Alt_L, false);
    Press(XK_F10, true);
    Press(XK_F10, false);
    Press(XK_t, true);
    Press(XK_t, false);
    ASSERT_TRUE(WaitForKeyMessages(8));
    struct Expected {
        UINT message;
        int virtualKey;
        bool altBit;
    };
    // Of the key-ups while Alt is held only the first is a system one, so Alt
    // let go after Alt+L is a plain key-up, as on Win32.
    const Expected expected[] = {
        {WM_SYSKEYDOWN, VK_MENU, true}, {WM_SYSKEYDOWN, 'L', true},     {WM_SYSKEYUP, 'L', true},
        {WM_KEYUP, VK_MENU, false},     {WM_SYSKEYDOWN, VK_F10, false}, {WM_SYSKEYUP, VK_F10, false},
        {WM_KEYDOWN, 'T', false},       {WM_KEYUP, 'T', false},
    };
    std::vector<ReceivedMessage> keys = KeyMessages();
    ASSERT_EQ(keys.size(), 8u);
    for (size_t index = 0; index < keys.size(); ++index) {
        EXPECT_EQ(keys[index].message, expected[index].message) << "key message " << index;
        EXPECT_EQ(keys[index].wParam, (WPARAM)expected[index].virtualKey) << "key message " << index;
        // F10 is a system key even without Alt, so at index 4 the message is WM_SYSKEYDOWN while
        // the Alt bit is clear.
        EXPECT_EQ((keys[index].lParam & keyAltHeldBit) != 0, expected[index].altBit) << "key message " << index;
    }
}

TEST_F(Keyboard, AltF4ThroughTheDefaultProcedureClosesTheWindow) {
    Press(XK_Alt_L, true);
    Press(XK_F4, true);
    Press(XK_F4, false);
    Press(XK_Alt_L, false);
    ASSERT_TRUE(WaitForKeyMessages(4));
    // The default handling of the Alt+F4 key-down sends WM_CLOSE at once, so
    // it comes right after that key-down and before the key-up.
    size_t f4Down = 0;
    while (f4Down < receivedMessages.size() &&
           !(receivedMessages[f4Down].message == WM_SYSKEYDOWN && receivedMessages[f4Down].wParam == VK_F4))
        ++f4Down;
    // Without an Alt+F4 key-down the loop ends at the size, so this stops the test before the
    // reads below pass the end.
    ASSERT_LT(f4Down + 1, receivedMessages.size());
    EXPECT_EQ(receivedMessages[f4Down + 1].message, (UINT)WM_CLOSE);
    EXPECT_EQ(receivedMessages[f4Down + 1].window, window);
    EXPECT_EQ(ReceivedOf(WM_CLOSE).size(), 1u);
}

TEST_F(Keyboard, F4WithoutAltDoesNotClose) {
    Press(XK_F4, true);
    Press(XK_F4, false);
    // Once the key-up is recorded the key-down has been handled, so a WM_CLOSE sent from it would
    // already be in the record.
    ASSERT_TRUE(WaitForKeyMessages(2));
    EXPECT_EQ(KeyMessages()[0].message, (UINT)WM_KEYDOWN);
    EXPECT_TRUE(ReceivedOf(WM_CLOSE).empty());
}

}  // namespace
