// tests/platform_sdl/message_box_test.cpp -- Windows-1250 texts, the message box without a display, its keys and icons on one, over a window
#include "platform/sdl/sdl_state.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros would clash with.
#include "tests/platform_sdl/sdl_session.h"
#include "tests/support/x_screen.h"
#include "tests/support/box_pixels.h"
#include "tests/support/xvfb.h"

#include <X11/Xatom.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <unistd.h>

namespace {

// The system's converter is an independent witness for every defined byte.
TEST(Windows1250, UpperHalfMatchesTheSystemsConverter) {
    iconv_t converter = iconv_open("UTF-8", "CP1250");
    ASSERT_NE(converter, (iconv_t)-1);
    int compared = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char input[2] = {(char)byte, 0};
        char output[8] = {};
        char* in = input;
        char* out = output;
        size_t inLeft = 1;
        size_t outLeft = sizeof output - 1;
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == (size_t)-1) {
            // Bytes the code page leaves undefined keep their value as a C1 control.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            char expected[3] = {(char)0xC2, (char)byte, 0};
            EXPECT_EQ(Utf8OfWindows1250(input), expected) << "byte 0x" << std::hex << byte;
            continue;
        }
        EXPECT_EQ(Utf8OfWindows1250(input), output) << "byte 0x" << std::hex << byte;
        ++compared;
    }
    iconv_close(converter);
    EXPECT_EQ(compared, 123) << "Windows-1250 defines all but five of the upper bytes";
}

TEST(Windows1250, ProgramsTextsBecomeUtf8) {
    struct TextCase {
        const char* windows1250;
        const char* utf8;
    };
    const TextCase texts[] = {
        {"Chyba na\xE8\xEDtania obr\xE1zka.", "Chyba na\u010D\u00EDtania obr\u00E1zka."},
        {"Chyba pri inicializ\xE1"
         "cii.",
         "Chyba pri inicializ\u00E1cii."},
        {"Nejde n\xE1jst PixelFormat.", "Nejde n\u00E1jst PixelFormat."},
        {"\x8A\x9E\xA0\xE8", "\u0160\u017E\u00A0\u010D"},
        {"\xBC\xBE\xD2\xF2\xC0\xE0\xF4", "\u013D\u013E\u0147\u0148\u0154\u0155\u00F4"},
        {"Would You Like To Run In Fullscreen Mode?", "Would You Like To Run In Fullscreen Mode?"},
        {"", ""},
    };
    for (const TextCase& text : texts) EXPECT_EQ(Utf8OfWindows1250(text.windows1250), text.utf8);
}

// Runs MessageBoxA with no display and returns what it wrote to standard error.
std::string StandardErrorOf(const std::function<void()>& show) {
    char path[] = "/tmp/platform_sdl_stderrXXXXXX";
    int file = mkstemp(path);
    EXPECT_GE(file, 0);
    std::fflush(stderr);
    int saved = dup(2);
    dup2(file, 2);
    show();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream written(path);
    std::stringstream contents;
    contents << written.rdbuf();
    unlink(path);
    return contents.str();
}

TEST(MessageBoxWithoutDisplay, ReportsOnStandardErrorAndAnswersToEndCleanly) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    struct BoxCase {
        const char* text;
        const char* caption;
        UINT flags;
        int answer;
        const char* written;
    };
    const BoxCase boxes[] = {
        {"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", MB_YESNO | MB_ICONQUESTION, IDNO,
         "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n"},
        {"Chyba pri inicializ\xE1"
         "cii.",
         "ERROR", MB_OK | MB_ICONWARNING, IDOK, "ERROR: Chyba pri inicializ\u00E1cii.\n"},
        {"Chyba na\xE8\xEDtania obr\xE1zka.", "ERROR", MB_ICONERROR, IDOK,
         "ERROR: Chyba na\u010D\u00EDtania obr\u00E1zka.\n"},
        {"Program se uzavrie.", "ERROR", MB_ICONINFORMATION, IDOK, "ERROR: Program se uzavrie.\n"},
    };
    for (const BoxCase& box : boxes) {
        int answer = 0;
        std::string written = StandardErrorOf([&] { answer = MessageBoxA(nullptr, box.text, box.caption, box.flags); });
        EXPECT_EQ(answer, box.answer) << box.text;
        EXPECT_EQ(written, box.written);
    }
}

// ---------------------------------------------------------------------------
// The box on a screen: this thread shows it, as the program does, while a
// second thread plays the user through a connection of its own.

class MessageBoxOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        server = StartXvfb(screenWidth, screenHeight);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.display.c_str(), 1);
        // A private X server has no accessibility bus for GTK's bridge to join.
        setenv("NO_AT_BRIDGE", "1", 1);
        user = OpenScreen(server.display, userSeconds);
        ASSERT_NE(user, nullptr);
    }
    void TearDown() override {
        CloseScreen(user);
        StopXvfb(server);
    }

    // Shows the box and, meanwhile, once it is on the screen with the keyboard
    // focus, hands it to act; returns the box's answer. *shot gets the box's
    // pixels when asked for.
    int ShowAndAct(const char* caption, UINT flags, const std::function<void(const ScreenWindow&)>& act,
                   Image* shot = nullptr) {
        std::thread player([&] {
            ScreenWindow box;
            if (!WaitForWindow(user, caption, userSeconds, &box)) return;
            focused = WaitForFocus(user, box.id, userSeconds);
            if (shot != nullptr) *shot = DrawnPictureOf(user, box, userSeconds);
            act(box);
        });
        int answer = MessageBoxA(nullptr, "Text of the box.", caption, flags);
        player.join();
        return answer;
    }

    void Tap(const std::vector<KeySym>& chord) {
        for (KeySym key : chord) PressKey(user, key);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (auto key = chord.rbegin(); key != chord.rend(); ++key) ReleaseKey(user, *key);
    }

    static constexpr int screenWidth = 800, screenHeight = 600;
    static constexpr double userSeconds = 20;
    XServer server;
    Display* user = nullptr;
    std::atomic<bool> focused{false};
};

struct KeyAnswer {
    const char* name;
    UINT flags;
    std::vector<std::vector<KeySym>> chords;
    bool closeRequestFirst;  // the window manager's close request before the keys
    int answer;
};

const KeyAnswer keyAnswers[] = {
    {"Y", MB_YESNO, {{XK_y}}, false, IDYES},
    {"N", MB_YESNO, {{XK_n}}, false, IDNO},
    {"ShiftN", MB_YESNO, {{XK_Shift_L, XK_n}}, false, IDNO},
    {"AltY", MB_YESNO, {{XK_Alt_L, XK_y}}, false, IDYES},
    {"AltN", MB_YESNO, {{XK_Alt_L, XK_n}}, false, IDNO},
    {"Return", MB_YESNO, {{XK_Return}}, false, IDYES},
    {"Space", MB_YESNO, {{XK_space}}, false, IDYES},
    {"TabReturn", MB_YESNO, {{XK_Tab}, {XK_Return}}, false, IDNO},
    {"TabTabReturn", MB_YESNO, {{XK_Tab}, {XK_Tab}, {XK_Return}}, false, IDYES},
    {"ShiftTabSpace", MB_YESNO, {{XK_Shift_L, XK_Tab}, {XK_space}}, false, IDNO},
    {"RightReturn", MB_YESNO, {{XK_Right}, {XK_Return}}, false, IDNO},
    {"DownSpace", MB_YESNO, {{XK_Down}, {XK_space}}, false, IDNO},
    {"RightLeftReturn", MB_YESNO, {{XK_Right}, {XK_Left}, {XK_Return}}, false, IDYES},
    {"RightUpReturn", MB_YESNO, {{XK_Right}, {XK_Up}, {XK_Return}}, false, IDYES},
    {"EscapeIgnoredThenN", MB_YESNO, {{XK_Escape}, {XK_n}}, false, IDNO},
    {"EscapeIgnoredThenReturn", MB_YESNO, {{XK_Escape}, {XK_Return}}, false, IDYES},
    {"CloseIgnoredThenY", MB_YESNO, {{XK_y}}, true, IDYES},
    {"OkReturn", MB_OK, {{XK_Return}}, false, IDOK},
    {"OkSpace", MB_OK, {{XK_space}}, false, IDOK},
    {"OkEscape", MB_OK, {{XK_Escape}}, false, IDOK},
    {"OkNIgnoredThenEscape", MB_OK, {{XK_n}, {XK_Escape}}, false, IDOK},
    {"OkClose", MB_OK, {}, true, IDOK},
};

class MessageBoxKeys : public MessageBoxOnScreen, public ::testing::WithParamInterface<KeyAnswer> {};

TEST_P(MessageBoxKeys, AnswerAsOnWindows) {
    const KeyAnswer& c = GetParam();
    int answer = ShowAndAct("Box", c.flags | MB_ICONQUESTION, [&](const ScreenWindow& box) {
        if (c.closeRequestFirst) SendCloseRequest(user, box.id);
        for (const std::vector<KeySym>& chord : c.chords) Tap(chord);
    });
    EXPECT_TRUE(focused) << "the box did not take the keyboard focus";
    EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxKeys, ::testing::ValuesIn(keyAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Each icon flag shows an icon of its own left of the text, where a box
// without one shows its plain background; no flag, no icon.
TEST_F(MessageBoxOnScreen, EachIconFlagShowsItsOwnIcon) {
    struct IconKind {
        const char* name;
        UINT flag;
    };
    const IconKind kinds[] = {{"question", MB_ICONQUESTION},
                              {"warning", MB_ICONWARNING},
                              {"error", MB_ICONERROR},
                              {"information", MB_ICONINFORMATION}};
    auto close = [&](const ScreenWindow&) { Tap({XK_Return}); };

    Image plain;
    EXPECT_EQ(ShowAndAct("No icon", MB_OK, close, &plain), IDOK);
    BoxPicture plainBox = ReadBox(plain);
    EXPECT_EQ(plainBox.messageLines.size(), 1u);
    EXPECT_TRUE(plainBox.icon.Empty()) << "a box without an icon flag shows something left of its text";

    std::vector<Image> icons;
    for (const IconKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Image box;
        EXPECT_EQ(ShowAndAct(kind.name, MB_OK | kind.flag, close, &box), IDOK);
        BoxPicture picture = ReadBox(box);
        ASSERT_EQ(picture.messageLines.size(), 1u);
        EXPECT_GT(picture.icon.count, minimumIconPixels) << "no icon";
        icons.push_back(Crop(box, picture.icon));
    }
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b) {
            bool sameSize = icons[a].width == icons[b].width && icons[a].height == icons[b].height;
            EXPECT_TRUE(!sameSize || MeanDifference(icons[a], icons[b]) > distinctIconDifference)
                << kinds[a].name << " and " << kinds[b].name << " show the same icon";
        }
}

// ---------------------------------------------------------------------------
// A box over the program's window. A manager may put a shown window on the
// screen, and name it the active one, some time after the program showed it and
// gave it the X focus (Xwayland's compositor does); a box shown meanwhile would
// come up beneath the window, which would then take the keys meant for the box.

class BoxOverTheWindow : public SdlSession {};

TEST_F(BoxOverTheWindow, ComesUpOnceTheManagerNamesTheWindowActive) {
    setenv("NO_AT_BRIDGE", "1", 1);
    const char caption[] = "Over the window";
    // The session's second connection plays a manager that names the active window, late.
    ::Window root = DefaultRootWindow(injector);
    Atom activeWindow = XInternAtom(injector, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(injector, root, XInternAtom(injector, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&activeWindow), 1);
    XFlush(injector);
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ShowAndFocus(window);
    ::Window xWindow = XWindowOf(window);

    const double managerDelaySeconds = 0.3, userSeconds = 20;
    bool shownEarly = false, answered = false;
    std::thread manager([&] {
        ScreenWindow box;
        shownEarly = WaitForWindow(injector, caption, managerDelaySeconds, &box);
        XChangeProperty(injector, root, activeWindow, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&xWindow), 1);
        XFlush(injector);
        answered = AnswerBox(injector, caption, XK_Return, userSeconds, &box);
    });
    int answer = MessageBoxA(window, "Text of the box.", caption, MB_OK);
    manager.join();
    EXPECT_FALSE(shownEarly) << "the box came up before the manager had named the window active";
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, IDOK);
}

}  // namespace
