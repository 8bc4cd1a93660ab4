// tests/e2e/message_box_test.cpp -- the program's message boxes as a user meets them, with openbox and with no window manager
#include "tests/support/program_run.h"

#include "tests/support/box_pixels.h"
#include "tests/support/gtk_text.h"
#include "tests/support/scratch_folder.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <tuple>

namespace {

const int modeWidth = 800;
const int modeHeight = 600;
const int largeScreenWidth = 1024;
const int largeScreenHeight = 768;

// How long a box is watched to see that a key or request it must ignore left it alone.
const double ignoredInputSeconds = 2;

// The program's texts as the boxes show them (UTF-8).
const char pictureFailureText[] = "Chyba na\u010D\u00EDtania obr\u00E1zka.";

// A drawn text may come out a few pixels narrower than GTK's ink measure, as
// the lightest antialiased edge pixels do not count as text.
const int inkSlack = 4;

// The desktop's name in a test's name.
std::string NameOf(WindowManager manager) {
    switch (manager) {
    case WindowManager::none: return "NoWindowManager";
    case WindowManager::openbox: return "Openbox";
    default: return WindowManagerName(manager);
    }
}

// A box's test: on either desktop, the box's window found, the keyboard focus checked.
template <typename Param>
class BoxRun : public ProgramRun, public ::testing::WithParamInterface<Param> {
protected:
    void LaunchOn(WindowManager manager, int width, int height, const std::string& directory = VELKARIN_SOURCE_DIR) {
        windowManager = manager;
        Launch(width, height, directory);
    }

    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(emptyDirectory);
    }

    // Starts the program where its pictures are missing, answers the start
    // question No and returns the first report, the font picture's, once it has
    // the focus (id 0 after a failure).
    ScreenWindow LaunchToPictureReport(WindowManager manager) {
        emptyDirectory = MakeScratchFolder("e2e-boxes");
        if (emptyDirectory.empty()) {
            ADD_FAILURE() << "cannot make an empty directory";
            return ScreenWindow();
        }
        LaunchOn(manager, modeWidth, modeHeight, emptyDirectory);
        if (HasFailure()) return ScreenWindow();
        ScreenWindow question = AwaitFocusedBox(startQuestionCaption);
        TapKey(display, XK_n);
        ExpectClosed(question, "N");
        return AwaitFocusedBox("data/font.bmp");
    }

    // Waits for the box captioned caption and for it to have the keyboard focus,
    // which it must take itself; the pointer is then moved off it, so that no
    // key reaches it by the pointer.
    ScreenWindow AwaitFocusedBox(const std::string& caption) {
        ScreenWindow box = AwaitWindow(caption);
        if (box.id == 0) return box;
        if (!WaitForFocus(display, box.id, reactionSeconds)) {
            Shot();
            ADD_FAILURE() << "the box \"" << caption << "\" did not take the keyboard focus";
            return box;
        }
        MovePointer(display, box.x > 10 ? 1 : DisplayWidth(display, 0) - 1, DisplayHeight(display, 0) - 1);
        return box;
    }

    // Presses keys down in order and lets them go in the opposite order (Alt+N).
    void Chord(const std::vector<KeySym>& keys) {
        for (KeySym key : keys) PressKey(display, key);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) ReleaseKey(display, *key);
    }

    void ExpectClosed(const ScreenWindow& box, const std::string& how) {
        if (box.id == 0) return;
        if (!WaitForWindowGone(display, box.id, reactionSeconds, box.name)) {
            Shot();
            ADD_FAILURE() << "\"" << box.name << "\" stays after " << how;
        }
    }

    void ExpectStillOpen(const ScreenWindow& box, const std::string& how) {
        if (box.id == 0) return;
        if (WaitForWindowGone(display, box.id, ignoredInputSeconds, box.name))
            ADD_FAILURE() << "\"" << box.name << "\" closed on " << how;
    }

    // The box's own pixels.
    Image ShotOf(const ScreenWindow& box, const std::string& label) {
        Image shot = DrawnPictureOf(display, box, reactionSeconds);
        KeepForFailure(shot, label);
        return shot;
    }

    std::string emptyDirectory;
};

// The box shows its whole text on one line and its whole caption, as wide as GTK draws them.
void ExpectWholeTexts(const std::string& display, const Image& box, const std::string& caption,
                      const std::string& text) {
    BoxPicture picture = ReadBox(box);
    int captionWidth = DrawnTextWidth(display, caption, TextPlace::caption);
    int textWidth = DrawnTextWidth(display, text, TextPlace::message);
    ASSERT_GT(captionWidth, 0) << "GTK cannot measure texts in the test";
    EXPECT_GE(picture.caption.Width(), captionWidth - inkSlack) << "caption \"" << caption << "\" cut short";
    EXPECT_LE(picture.caption.Width(), captionWidth + inkSlack) << "caption \"" << caption << "\" drawn wider";
    ASSERT_EQ(picture.messageLines.size(), 1u) << "\"" << text << "\" is not one line";
    EXPECT_GE(picture.messageLines[0].Width(), textWidth - inkSlack) << "\"" << text << "\" cut short";
    EXPECT_LE(picture.messageLines[0].Width(), textWidth + inkSlack) << "\"" << text << "\" drawn wider";
}

// The icon: left of the message, where a box without one shows its background.
void ExpectIcon(const Image& box, const std::string& kind) {
    BoxPicture picture = ReadBox(box);
    EXPECT_EQ(picture.messageLines.size(), 1u) << "the " << kind << " box's text is not one line";
    EXPECT_GT(picture.icon.count, minimumIconPixels) << "no " << kind << " icon";
}

// Centred on the screen, of a size of its own that cannot be changed, and,
// where a window manager runs, one that offers no maximising.
void ExpectCentredFixedBox(Display* display, const ScreenWindow& box, bool managed) {
    int screenWidth = DisplayWidth(display, DefaultScreen(display));
    int screenHeight = DisplayHeight(display, DefaultScreen(display));
    EXPECT_NEAR(box.x + box.width / 2, screenWidth / 2, 2) << "not centred across";
    EXPECT_NEAR(box.y + box.height / 2, screenHeight / 2, 2) << "not centred down";

    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, box.id, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "the box asks for no fixed size";
    EXPECT_EQ(hints.min_width, hints.max_width);
    EXPECT_EQ(hints.min_height, hints.max_height);
    if (!managed) return;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, box.id, XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64, False,
                                 XA_ATOM, &type, &format, &count, &remaining, &data),
              Success);
    EXPECT_GT(count, 0u) << "the window manager lists no actions of the box";
    Atom maximiseAcross = XInternAtom(display, "_NET_WM_ACTION_MAXIMIZE_HORZ", False);
    Atom maximiseDown = XInternAtom(display, "_NET_WM_ACTION_MAXIMIZE_VERT", False);
    for (unsigned long index = 0; index < count; ++index) {
        Atom action = reinterpret_cast<unsigned long*>(data)[index];
        EXPECT_NE(action, maximiseAcross) << "the box can be maximised";
        EXPECT_NE(action, maximiseDown) << "the box can be maximised";
    }
    if (data != nullptr) XFree(data);
}

// ---------------------------------------------------------------------------
// The start question answered from the keyboard.

struct StartAnswer {
    const char* name;
    std::vector<std::vector<KeySym>> chords;  // pressed one after the other
    bool fullscreen;                          // Yes: the borderless window covering the screen
    bool ignoredFirst;                        // Escape and the close request first, which must do nothing
};

const StartAnswer startAnswers[] = {
    {"N", {{XK_n}}, false, false},
    {"AltN", {{XK_Alt_L, XK_n}}, false, false},
    {"Y", {{XK_y}}, true, false},
    {"AltY", {{XK_Alt_L, XK_y}}, true, false},
    {"TabReturn", {{XK_Tab}, {XK_Return}}, false, false},
    {"TabShiftTabReturn", {{XK_Tab}, {XK_Shift_L, XK_Tab}, {XK_Return}}, true, false},
    {"RightSpace", {{XK_Right}, {XK_space}}, false, false},
    {"Return", {{XK_Return}}, true, false},
    {"EscapeAndCloseDoNothingThenN", {{XK_n}}, false, true},
};

using StartQuestionKeys = BoxRun<std::tuple<WindowManager, StartAnswer>>;

TEST_P(StartQuestionKeys, AnswerLeadsToItsWindow) {
    auto [manager, answer] = GetParam();
    ASSERT_NO_FATAL_FAILURE(LaunchOn(manager, modeWidth, modeHeight));
    ScreenWindow box = AwaitFocusedBox(startQuestionCaption);
    ASSERT_FALSE(HasFailure());
    if (answer.ignoredFirst) {
        TapKey(display, XK_Escape);
        ExpectStillOpen(box, "Escape");
        // A box on Wayland draws its own title bar, where a Yes/No box has no close button.
        if (!IsWaylandWindow(box.id)) {
            SendCloseRequest(display, box.id);
            ExpectStillOpen(box, "the close request");
        }
    }
    for (const std::vector<KeySym>& chord : answer.chords) Chord(chord);
    ExpectClosed(box, answer.name);

    ScreenWindow window = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    if (answer.fullscreen && IsWaylandDesktop(manager)) {
        // How a compositor fills its output with the popup is the fullscreen tests' business.
        EXPECT_FALSE(WindowAsksForFrame(display, window.id)) << "Yes gave a framed window";
    } else if (answer.fullscreen) {
        EXPECT_EQ(window.x, 0);
        EXPECT_EQ(window.y, 0);
        EXPECT_EQ(window.width, modeWidth);
        EXPECT_EQ(window.height, modeHeight);
        EXPECT_FALSE(WindowAsksForFrame(display, window.id)) << "Yes gave a framed window";
    } else {
        EXPECT_EQ(window.width, modeWidth);
        EXPECT_EQ(window.height, modeHeight);
        EXPECT_TRUE(WindowAsksForFrame(display, window.id)) << "No gave a borderless window";
    }
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StartQuestionKeys,
    ::testing::Combine(::testing::Values(WindowManager::none, WindowManager::openbox, WindowManager::weston),
                       ::testing::ValuesIn(startAnswers)),
    [](const auto& info) { return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

// ---------------------------------------------------------------------------
// An OK box (a picture that is missing) closed in each way a user can.

enum class Closing { returnKey, escapeKey, closeRequest };

std::string ClosingName(Closing closing) {
    switch (closing) {
    case Closing::returnKey: return "Return";
    case Closing::escapeKey: return "Escape";
    default: return "CloseRequest";
    }
}

using OkBoxClosing = BoxRun<std::tuple<WindowManager, Closing>>;

TEST_P(OkBoxClosing, ClosesAndTheProgramGoesOn) {
    auto [manager, closing] = GetParam();
    ScreenWindow box = LaunchToPictureReport(manager);
    ASSERT_FALSE(HasFailure());
    if (closing == Closing::returnKey) TapKey(display, XK_Return);
    if (closing == Closing::escapeKey) TapKey(display, XK_Escape);
    if (closing == Closing::closeRequest) SendCloseRequest(display, box.id);
    ExpectClosed(box, ClosingName(closing));

    // The program goes on to the next picture's report, then the failed start's.
    for (const char* caption : {"data/textura.bmp", errorCaption}) {
        ScreenWindow next = AwaitFocusedBox(caption);
        TapKey(display, XK_Return);
        ExpectClosed(next, "Return");
    }
    EXPECT_EQ(AwaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OkBoxClosing,
    ::testing::Combine(::testing::Values(WindowManager::none, WindowManager::openbox),
                       ::testing::Values(Closing::returnKey, Closing::escapeKey, Closing::closeRequest)),
    [](const auto& info) { return NameOf(std::get<0>(info.param)) + "_" + ClosingName(std::get<1>(info.param)); });

// ---------------------------------------------------------------------------
// The picture report's Slovak text, whole in every locale: C, an installed
// UTF-8 locale, and a UTF-8 locale that is named but not installed.

using BoxTextLocales = BoxRun<std::tuple<WindowManager, const char*>>;

TEST_P(BoxTextLocales, PictureReportShowsItsWholeText) {
    auto [manager, locale] = GetParam();
    programEnvironment = {std::string("LANG=") + locale, "LC_ALL=", "LC_CTYPE=", "LC_MESSAGES="};
    ScreenWindow box = LaunchToPictureReport(manager);
    ASSERT_FALSE(HasFailure());
    ExpectWholeTexts(server.display, ShotOf(box, "picture-report"), "data/font.bmp", pictureFailureText);
}

INSTANTIATE_TEST_SUITE_P(Locales, BoxTextLocales,
                         ::testing::Combine(::testing::Values(WindowManager::none, WindowManager::openbox),
                                            ::testing::Values("C", "C.UTF-8", "sk_SK.UTF-8")),
                         [](const auto& info) {
                             std::string name = NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                             for (char& c : name)
                                 if (c == '.' || c == '-') c = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// The way to the window question on a screen without the program's mode: the
// start question (question icon), the mode failure's explanation under its
// long caption (error icon), the window question (warning icon); each box
// centred, of a fixed size, not to be maximised.

using BoxLooks = BoxRun<WindowManager>;

TEST_P(BoxLooks, IconsOfEachKindAndTheLongCaptionWhole) {
    ASSERT_NO_FATAL_FAILURE(LaunchOn(GetParam(), largeScreenWidth, largeScreenHeight));
    struct Step {
        const char* caption;
        const char* kind;
        KeySym answer;
    };
    const Step steps[] = {
        {startQuestionCaption, "question", XK_y},
        {displayModeCaption, "error", XK_Return},
        {windowFallbackCaption, "warning", XK_y},
    };
    std::vector<Image> icons;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.caption);
        ScreenWindow box = AwaitFocusedBox(step.caption);
        ASSERT_FALSE(HasFailure());
        ExpectCentredFixedBox(display, box, GetParam() == WindowManager::openbox);
        Image shot = ShotOf(box, step.kind);
        ExpectIcon(shot, step.kind);
        BoxPicture picture = ReadBox(shot);
        icons.push_back(Crop(shot, picture.icon));
        if (std::string(step.caption) == displayModeCaption) {
            int captionWidth = DrawnTextWidth(server.display, step.caption, TextPlace::caption);
            ASSERT_GT(captionWidth, 0) << "GTK cannot measure texts in the test";
            EXPECT_GE(picture.caption.Width(), captionWidth - inkSlack) << "the caption is cut short";
            EXPECT_GT(picture.caption.left, 0);
            EXPECT_LT(picture.caption.right, box.width);
        }
        TapKey(display, step.answer);
        ExpectClosed(box, "its answer");
    }
    // Each kind has an icon of its own.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b) {
            bool sameSize = icons[a].width == icons[b].width && icons[a].height == icons[b].height;
            EXPECT_TRUE(!sameSize || MeanDifference(icons[a], icons[b]) > distinctIconDifference)
                << steps[a].kind << " and " << steps[b].kind << " show the same icon";
        }

    ScreenWindow window = AwaitWindow(windowTitle);
    ASSERT_FALSE(HasFailure());
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, BoxLooks, ::testing::Values(WindowManager::none, WindowManager::openbox),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
