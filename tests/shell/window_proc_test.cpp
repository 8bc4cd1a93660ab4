// tests/shell/window_proc_test.cpp -- the window procedure and the key table it fills
#include "platform/rules/key_messages.h"
#include "platform/scripted/scripted.h"
#include "shared/keys.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

namespace {

struct KeyMessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int entry;      // the keys entry the message should reach, -1 for none
    bool expected;  // its value afterwards
};

// lParam of a key message: its repeat count, and the bits Win32 sets for an
// auto-repeated key-down (the key was down before) and for a key-up.
const LPARAM firstPress = 1;
const LPARAM autoRepeat = 1 | (LPARAM(1) << 30);
const LPARAM release = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);

// Each case starts from a table where the entry is the opposite of expected.
const KeyMessageCase keyMessageCases[] = {
    {"key down letter", WM_KEYDOWN, 'L', firstPress, 'L', true},
    {"key up letter", WM_KEYUP, 'L', release, 'L', false},
    {"key down F1", WM_KEYDOWN, VK_F1, firstPress, VK_F1, true},
    {"key down shift", WM_KEYDOWN, VK_SHIFT, firstPress, VK_SHIFT, true},
    // The keyboard's auto-repeat sets the entry again: R and F1, whose
    // readers clear them, act again on every repeat.
    {"repeated key down R", WM_KEYDOWN, 'R', autoRepeat, 'R', true},
    {"repeated key down F1", WM_KEYDOWN, VK_F1, autoRepeat, VK_F1, true},
    {"left button down", WM_LBUTTONDOWN, 0, 0, VK_LBUTTON, true},
    {"left button up", WM_LBUTTONUP, 0, 0, VK_LBUTTON, false},
    {"right button down", WM_RBUTTONDOWN, 0, 0, VK_RBUTTON, true},
    {"right button up", WM_RBUTTONUP, 0, 0, VK_RBUTTON, false},
    {"highest code", WM_KEYDOWN, 255, firstPress, 255, true},
};

TEST(WindowProc, KeyAndButtonMessagesSetTheirEntry) {
    for (const KeyMessageCase& c : keyMessageCases) {
        SCOPED_TRACE(c.name);
        keys[c.entry] = !c.expected;
        EXPECT_EQ(WindowProc(nullptr, c.message, c.wParam, c.lParam), 0);
        EXPECT_EQ(keys[c.entry], c.expected);
    }
}

TEST(WindowProc, SystemKeysAndOversizedCodesLeaveTheTableAlone) {
    bool before[256];
    for (int i = 0; i < 256; ++i) before[i] = keys[i] = (i % 3 == 0);
    // Alt combinations and F10 come as system keys: never in the table.
    WindowProc(nullptr, WM_SYSKEYDOWN, 'F', keyAltHeldBit);
    WindowProc(nullptr, WM_SYSKEYDOWN, VK_F10, 0);
    // Codes past the table have no entry.
    WindowProc(nullptr, WM_KEYDOWN, 256, 0);
    WindowProc(nullptr, WM_KEYDOWN, 0x1FF, 0);
    WindowProc(nullptr, WM_KEYUP, 0x10000, 0);
    WindowProc(nullptr, WM_KEYDOWN, WPARAM(-1), 0);
    // The middle button and motion are not read.
    WindowProc(nullptr, WM_MBUTTONDOWN, 0, 0);
    WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], before[i]) << "entry " << i;
}

TEST(WindowProc, AltF4ThroughTheDefaultHandlingEndsTheLoop) {
    instanceHandle = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
    WindowProc(windowHandle, WM_SYSKEYDOWN, VK_F4, keyAltHeldBit);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(0));
    DestroyRenderWindow();
}

TEST(WindowProc, MinimisedFlagDecidesWindowActive) {
    EXPECT_TRUE(windowActive);
    WindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
    EXPECT_FALSE(windowActive);
    // Losing the activation without being minimised keeps the frames coming.
    WindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_TRUE(windowActive);
    WindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    EXPECT_FALSE(windowActive);
    WindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    EXPECT_TRUE(windowActive);
}

TEST(WindowProc, CloseRequestPostsQuitWithoutDestroying) {
    EXPECT_EQ(WindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(ScriptedJournalOf({"DestroyWindow"}).empty());
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(0));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(WindowProc, SizeMessageSetsTheViewportAndTreatsHeightZeroAsOne) {
    ASSERT_TRUE(ScriptedBeginGL(64, 64));
    GLint viewport[4];
    WindowProc(nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    WindowProc(nullptr, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(300, 0));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 1);
    ScriptedEndGL();
}

}  // namespace
