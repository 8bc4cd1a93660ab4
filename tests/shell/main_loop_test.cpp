// tests/shell/main_loop_test.cpp -- WinMain: the start question, the idle step, Escape, F1, quitting
#include "platform/scripted/scripted.h"
#include "motion/motion.h"
#include "render/render.h"
#include "shared/keys.h"
#include "shared/scene.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Drives the program's entry point from start to return on a scripted platform. A test queues the
// answers to message boxes, installs an idle callback that is given a poll number, and then runs
// WinMain, which blocks until the loop ends. Input during a run therefore has to come from the
// callback, and a test that reaches the loop needs a poll that ends it. Afterwards the journal,
// the swap count and the globals left behind are compared with what the run should have produced.
int RunWinMain() { return ScriptedRunWinMain(); }

void PostKey(UINT message, WPARAM key) { ScriptedPostMessage(message, key, 0); }

// Box lines hold caption, text, flags and owner. 0x24 is a Yes/No box (0x4) with a question icon
// (0x20).
const char startBox[] = "MessageBoxA Start FullScreen? | Would You Like To Run In Fullscreen Mode? | 0x24 | no owner";
// The fields value marks width, height and colour depth as the members to apply: 0x80000 +
// 0x100000 + 0x40000. Flag 4 makes the change a temporary fullscreen one.
const char modeRequest[] = "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 flags=4 -> 0";
// A null mode asks Windows to return to the mode stored in the registry.
const char modeRestore[] = "ChangeDisplaySettingsA null flags=0";

TEST(WinMain, NoOpensAWindowAndEscapeQuitsWithoutPresentingWithExitCodeZero) {
    scriptedAnswers = {IDNO};
    // Starts at -1 so that a run which never reaches poll 3 cannot pass the check for two swaps.
    long swapsBeforeEscape = -1;
    scriptedOnIdle = [&](long polls) {
        if (polls == 3) {
            swapsBeforeEscape = scriptedSwapCount;
            PostKey(WM_KEYDOWN, VK_ESCAPE);
        }
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(scriptedJournal.front(), startBox);
    // The window is larger than the 800x600 client area by its frame: 16 in width and 39 in
    // height.
    EXPECT_EQ(ScriptedJournalOf({"CreateWindowExA"}),
              Lines{"CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639"});
    EXPECT_EQ(instanceHandle, scriptedInstance);
    // Two idle steps presented; the Escape step drew but did not present.
    EXPECT_EQ(swapsBeforeEscape, 2);
    EXPECT_EQ(scriptedSwapCount, 2);
    EXPECT_EQ(scriptedJournal.back(), "UnregisterClassA OpenGL");
    EXPECT_EQ(scriptedLiveWindows, 0);
}

TEST(WinMain, YesTriesFullscreenFirst) {
    scriptedAnswers = {IDYES};
    scriptedOnIdle = [](long polls) {
        if (polls == 1) PostKey(WM_KEYDOWN, VK_ESCAPE);
    };
    EXPECT_EQ(RunWinMain(), 0);
    // Exactly two mode calls are accepted, so the mode is requested once and given back once by
    // the tear-down.
    EXPECT_EQ(ScriptedJournalOf({"ChangeDisplaySettingsA"}), (Lines{modeRequest, modeRestore}));
}

TEST(WinMain, CloseRequestEndsTheLoopThroughQuitWithItsCode) {
    scriptedAnswers = {IDNO};
    scriptedOnIdle = [](long polls) {
        if (polls == 2) ScriptedPostMessage(WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(RunWinMain(), 0);
    // Poll 1 led to a presented step. The close request at poll 2 became a quit message, which
    // left the loop before another step could present.
    EXPECT_EQ(scriptedSwapCount, 1);
    EXPECT_EQ(scriptedJournal.back(), "UnregisterClassA OpenGL");
}

TEST(WinMain, FailedFirstCreationReturnsZeroWithoutATearDown) {
    scriptedAnswers = {IDNO};
    ScriptedFail("RegisterClassExA");
    EXPECT_EQ(RunWinMain(), 0);
    // Both calls belong to the tear-down, so an empty list shows that WinMain returned without
    // running it.
    EXPECT_TRUE(ScriptedJournalOf({"ShowCursor", "UnregisterClassA"}).empty());
}

TEST(WinMain, MinimisedWindowDrawsNothingButStillPresentsAndEscapeStillQuits) {
    scriptedAnswers = {IDNO};
    float spinWhenMinimised = -1;
    scriptedOnIdle = [&](long polls) {
        // The high word of the parameter is the minimised flag, here 1.
        if (polls == 2) ScriptedPostMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        if (polls == 3) spinWhenMinimised = spinAngle;
        if (polls == 6) PostKey(WM_KEYDOWN, VK_ESCAPE);
    };
    EXPECT_EQ(RunWinMain(), 0);
    // One frame drawn before minimising, none after; every idle step but the last presented.
    EXPECT_FLOAT_EQ(spinWhenMinimised, 0.2f);
    EXPECT_FLOAT_EQ(spinAngle, 0.2f);
    // The steps after polls 1, 3, 4 and 5 present. Polls 2 and 6 deliver their messages, and the
    // step that sees Escape does not present.
    EXPECT_EQ(scriptedSwapCount, 4);
}

TEST(WinMain, F1RecreatesInTheOtherModeOncePerIdleStep) {
    scriptedAnswers = {IDNO};
    int creationsAtSecondSwitch = 0;
    scriptedOnIdle = [&](long polls) {
        if (polls == 2) {
            // Several key-down messages before one idle step give one switch.
            PostKey(WM_KEYDOWN, VK_F1);
            PostKey(WM_KEYDOWN, VK_F1);
            PostKey(WM_KEYDOWN, VK_F1);
        }
        if (polls == 4) {
            // Counts the first window too, so 2 means that the three key-downs at poll 2 caused a
            // single switch.
            creationsAtSecondSwitch = int(ScriptedJournalOf({"CreateWindowExA"}).size());
            PostKey(WM_KEYDOWN, VK_F1);
        }
        if (polls == 6) PostKey(WM_KEYDOWN, VK_ESCAPE);
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(creationsAtSecondSwitch, 2);
    // The old window is destroyed before the next mode request, because each switch finishes the
    // tear-down before creating again. Leaving fullscreen restores the mode before its window
    // goes.
    EXPECT_EQ(ScriptedJournalOf({"CreateWindowExA", "ChangeDisplaySettingsA", "DestroyWindow"}),
              (Lines{"CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639", "DestroyWindow", modeRequest,
                     "CreateWindowExA Velkarin ex=0x40000 style=0x86000000 0,0 800x600", modeRestore, "DestroyWindow",
                     "CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639", "DestroyWindow"}));
    // Each tear-down deletes the glyph lists while their context is current;
    // each new context's cube model replaces the previous context's name,
    // which names nothing there.
    EXPECT_EQ(ScriptedJournalOf({"glDeleteLists", "wglMakeCurrent"}),
              (Lines{"wglMakeCurrent context", "glDeleteLists 1 256", "wglMakeCurrent null", "wglMakeCurrent context",
                     "glDeleteLists 257 1", "glDeleteLists 1 256", "wglMakeCurrent null", "wglMakeCurrent context",
                     "glDeleteLists 257 1", "glDeleteLists 1 256", "wglMakeCurrent null"}));
    // No key-up was ever posted, so the idle step must have cleared the entry itself. If it stayed
    // set, every later step would switch again.
    EXPECT_FALSE(keys[VK_F1]);
    EXPECT_FALSE(fullscreen);
    // Every creation hid the cursor once and every tear-down showed it once.
    EXPECT_EQ(scriptedCursorCount, 0);
}

// F1 held down: the keyboard's auto-repeat switches again on every repeat,
// and R held resets the camera again on every repeat, as on Windows.
TEST(WinMain, HeldF1AndRSwitchAndResetAgainOnEveryRepeat) {
    scriptedAnswers = {IDNO};
    Lines creations;
    std::vector<float> yawAfterRepeat;
    // Odd polls inject input and the even polls between them give the loop an idle step to act on
    // it: F1 pressed at 1 switches at 2, repeated at 3 it switches at 4.
    scriptedOnIdle = [&](long polls) {
        switch (polls) {
        case 1: ScriptedKey(VK_F1, true); break;
        case 3: ScriptedRepeatHeldKey(); break;
        case 5:
            ScriptedKey(VK_F1, false);
            // Taken before R is used: the first window, the switch for the press and the switch
            // for the repeat.
            creations = ScriptedJournalOf({"CreateWindowExA"});
            ScriptedKey('R', true);
            break;
        case 7:
        case 9:
            // Turned since the last reset; the repeat resets it again.
            yawAfterRepeat.push_back(camera.yaw);
            // Turns the camera away again, as otherwise a reset that never happened would still
            // read 0 at the next sample.
            camera.yaw = 30.0f;
            if (polls == 7) ScriptedRepeatHeldKey();
            break;
        case 11: ScriptedKey('R', false); break;
        case 13: ScriptedKey(VK_ESCAPE, true); break;
        }
    };
    // Turned before the run, so the 0 sampled at poll 7 can only come from the reset.
    camera.yaw = 30.0f;
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(creations, (Lines{"CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639",
                                "CreateWindowExA Velkarin ex=0x40000 style=0x86000000 0,0 800x600",
                                "CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639"}));
    // The press reset the turned camera, the repeat reset it again, and
    // without a further repeat the turn stays.
    EXPECT_EQ(yawAfterRepeat, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(camera.yaw, 30.0f);
}

TEST(WinMain, EscapeAndF1TogetherRecreateThenQuit) {
    scriptedAnswers = {IDNO};
    scriptedOnIdle = [](long polls) {
        if (polls == 1) {
            PostKey(WM_KEYDOWN, VK_ESCAPE);
            PostKey(WM_KEYDOWN, VK_F1);
        }
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(ScriptedJournalOf({"CreateWindowExA", "DestroyWindow"}),
              (Lines{"CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639", "DestroyWindow",
                     "CreateWindowExA Velkarin ex=0x40000 style=0x86000000 0,0 800x600", "DestroyWindow"}));
    // One idle step handles both keys: Escape keeps it from presenting, yet F1 still recreates the
    // window before the loop ends.
    EXPECT_EQ(scriptedSwapCount, 0);
    EXPECT_TRUE(fullscreen);
}

TEST(WinMain, FailedRecreationEndsAtOnceWithoutAnotherTearDown) {
    scriptedAnswers = {IDNO};
    // Lets the first registration succeed and makes the following ones fail, so the start works
    // and the switch does not.
    ScriptedFail("RegisterClassExA", 1, -1);
    scriptedOnIdle = [](long polls) {
        if (polls == 1) PostKey(WM_KEYDOWN, VK_F1);
        // A loop that survived the failure would end here instead.
        if (polls > 50) PostKey(WM_KEYDOWN, VK_ESCAPE);
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(scriptedJournal.back(), "MessageBoxA ERROR | Chyba pri registracii triedy okna. | 0x30 | no owner");
    // The single unregistration belongs to the first window, torn down for the switch.
    EXPECT_EQ(ScriptedJournalOf({"UnregisterClassA"}).size(), 1u);
}

TEST(WinMain, FallingBackToAWindowMakesTheNextF1TryFullscreenAgain) {
    // In order: Yes to fullscreen, OK to the explanation of the refused mode, Yes to continuing in
    // a window.
    scriptedAnswers = {IDYES, IDOK, IDYES};
    scriptedDisplayChangeResult = DISP_CHANGE_BADMODE;
    scriptedOnIdle = [](long polls) {
        if (polls == 1) {
            // Accepts modes from here on, so the switch can succeed where the start was refused.
            scriptedDisplayChangeResult = DISP_CHANGE_SUCCESSFUL;
            PostKey(WM_KEYDOWN, VK_F1);
        }
        if (polls == 3) PostKey(WM_KEYDOWN, VK_ESCAPE);
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(ScriptedJournalOf({"CreateWindowExA"}),
              (Lines{"CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639",
                     "CreateWindowExA Velkarin ex=0x40000 style=0x86000000 0,0 800x600"}));
    // F1 inverts the current mode. Had the fallback left the flag set, this press would have asked
    // for a window again.
    EXPECT_TRUE(fullscreen);
}

}  // namespace
