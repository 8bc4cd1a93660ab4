// tests/shell/journal_test.cpp -- the scripted journal tells apart every field the shell's journals are compared on
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

HINSTANCE const probeInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
const char probeClassName[] = "Probe";

// Handles the platform never gave out: the journal must call them "other".
HICON const otherIcon = reinterpret_cast<HICON>(uintptr_t(0x51));
HCURSOR const otherCursor = reinterpret_cast<HCURSOR>(uintptr_t(0x52));
HBRUSH const someBrush = reinterpret_cast<HBRUSH>(uintptr_t(0x53));

// The shell compares whole journals, so a field the journal leaves out is a
// change of the program no test sees. Each case sets one field of a record
// the program hands the platform and names the line that shows it.
template <typename Record>
struct JournalCase {
    const char* name;
    std::function<void(Record&)> change;
    const char* line;
};

const JournalCase<WNDCLASSEXA> classCases[] = {
    {"Stock", [](WNDCLASSEXA&) {}, "RegisterClassExA Probe style=0x23 icon=stock cursor=stock"},
    {"OtherStyle", [](WNDCLASSEXA& c) { c.style = CS_HREDRAW | CS_VREDRAW; },
     "RegisterClassExA Probe style=0x3 icon=stock cursor=stock"},
    {"NoIcon", [](WNDCLASSEXA& c) { c.hIcon = nullptr; }, "RegisterClassExA Probe style=0x23 icon=none cursor=stock"},
    {"OtherIcon", [](WNDCLASSEXA& c) { c.hIcon = otherIcon; },
     "RegisterClassExA Probe style=0x23 icon=other cursor=stock"},
    {"NoCursor", [](WNDCLASSEXA& c) { c.hCursor = nullptr; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=none"},
    {"OtherCursor", [](WNDCLASSEXA& c) { c.hCursor = otherCursor; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=other"},
    {"ClassExtra", [](WNDCLASSEXA& c) { c.cbClsExtra = 4; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=stock extra=4,0"},
    {"WindowExtra", [](WNDCLASSEXA& c) { c.cbWndExtra = 8; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=stock extra=0,8"},
    {"Background", [](WNDCLASSEXA& c) { c.hbrBackground = someBrush; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=stock background"},
    {"Menu", [](WNDCLASSEXA& c) { c.lpszMenuName = "Menu"; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=stock menu"},
    {"SmallIcon", [](WNDCLASSEXA& c) { c.hIconSm = otherIcon; },
     "RegisterClassExA Probe style=0x23 icon=stock cursor=stock smallIcon"},
};

// The record as the render window's class fills it.
WNDCLASSEXA ProbeClass(void) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = probeInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = probeClassName;
    return windowClass;
}

TEST(ScriptedJournal, ClassRegistrationNamesEveryFieldSet) {
    for (const JournalCase<WNDCLASSEXA>& testCase : classCases) {
        scriptedJournal.clear();
        WNDCLASSEXA windowClass = ProbeClass();
        testCase.change(windowClass);
        ASSERT_NE(RegisterClassExA(&windowClass), 0) << testCase.name;
        EXPECT_EQ(ScriptedJournalOf({"RegisterClassExA"}), Lines{testCase.line}) << testCase.name;
        ASSERT_TRUE(UnregisterClassA(probeClassName, probeInstance)) << testCase.name;
    }
}

// Fields of the fullscreen request beside size, depth, dmSize and dmFields,
// which every line shows.
const JournalCase<DEVMODEA> modeCases[] = {
    {"SizeAndDepthOnly", [](DEVMODEA&) {}, "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 flags=4 -> 0"},
    {"Frequency", [](DEVMODEA& m) { m.dmDisplayFrequency = 60; },
     "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 frequency=60 flags=4 -> 0"},
    {"DisplayFlags", [](DEVMODEA& m) { m.dmDisplayFlags = 2; },
     "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 displayFlags=2 flags=4 -> 0"},
    {"LogPixels", [](DEVMODEA& m) { m.dmLogPixels = 96; },
     "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 other fields set flags=4 -> 0"},
    {"DeviceName", [](DEVMODEA& m) { m.dmDeviceName[0] = 'D'; },
     "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 other fields set flags=4 -> 0"},
    {"LastByte", [](DEVMODEA& m) { m.dmReservedColourFields[5] = 1; },
     "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 other fields set flags=4 -> 0"},
};

TEST(ScriptedJournal, DisplayModeRequestNamesEveryFieldSet) {
    for (const JournalCase<DEVMODEA>& testCase : modeCases) {
        scriptedJournal.clear();
        DEVMODEA mode = {};
        mode.dmSize = sizeof(DEVMODEA);
        mode.dmPelsWidth = 800;
        mode.dmPelsHeight = 600;
        mode.dmBitsPerPel = 16;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        testCase.change(mode);
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL) << testCase.name;
        EXPECT_EQ(ScriptedJournalOf({"ChangeDisplaySettingsA"}), Lines{testCase.line}) << testCase.name;
    }
}

// A box over the window that has the keyboard focus, over a window that has
// lost it to another program, and over no window are three different lines.
TEST(ScriptedJournal, MessageBoxOwnerIsNoneTheFocusedWindowOrAnother) {
    WNDCLASSEXA windowClass = ProbeClass();
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    HWND window = CreateWindowExA(0, probeClassName, "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  probeInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    ASSERT_EQ(GetFocus(), window);

    scriptedJournal.clear();
    MessageBoxA(nullptr, "text", "caption", MB_OK);
    MessageBoxA(window, "text", "caption", MB_OK);
    ScriptedFocusElsewhere();
    ASSERT_EQ(GetFocus(), nullptr);
    MessageBoxA(window, "text", "caption", MB_OK);
    EXPECT_EQ(ScriptedJournalOf({"MessageBoxA"}), (Lines{
                                                      "MessageBoxA caption | text | 0x0 | no owner",
                                                      "MessageBoxA caption | text | 0x0 | owner focus",
                                                      "MessageBoxA caption | text | 0x0 | owner other",
                                                  }));
    DestroyWindow(window);
    UnregisterClassA(probeClassName, probeInstance);
}

}  // namespace
