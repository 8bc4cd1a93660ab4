// tests/wine/wine_run_test.cpp -- velkarin.exe end to end under Wine: start question, modes, failures, scene
// GoogleTest before Xlib, whose None and Bool macros clash with its names.
#include <gtest/gtest.h>

#include "tests/wine/wine_run.h"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/pixels.h"
#include "tests/support/x_screen.h"
#include "tests/support/xvfb.h"

namespace {

// How long the Linux build, which is only compared with, may take for each
// step, and how long a program may take to end once told to. The Wine run's
// steps are waited for as long as it runs (WaitWhileRunning).
const double stepSeconds = 30;
const double endSeconds = 30;

const int modeWidth = 800, modeHeight = 600;     // the program's window and display mode
const int largeWidth = 1024, largeHeight = 768;  // a desktop the mode change cannot be had on

// The program's texts, in its own Windows-1250 bytes.
const char startQuestion[] = "Would You Like To Run In Fullscreen Mode?";
const char startCaption[] = "Start FullScreen?";
const char modeFailureCaption[] = "Chyba pri inicializacii grafickeho rezimu";
const char badModeText[] = "The graphics mode is not supported.";
const char fallbackCaption[] = "Chyba";
const char fallbackQuestion[] = "Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?";
const char errorCaption[] = "ERROR";
const char closingText[] = "Program se uzavrie.";
const char pictureFailureText[] = "Chyba na\xe8\xedtania obr\xe1zka.";
const char initFailureText[] =
    "Chyba pri inicializ\xe1"
    "cii.";
const char windowTitle[] = "Velkarin";

// Wine's box keys: Return presses the default (first) button, Yes or OK; the
// Slovak No button is "&Nie", so N answers No.
const KeySym yesKey = XK_Return;
const KeySym okKey = XK_Return;
const KeySym noKey = XK_n;
// The Linux build's boxes answer N with No too (Escape does nothing in a Yes/No box).
const KeySym sdlNoKey = XK_n;

// The fog grey the scene clears to (0.5 of full scale), and how far a 16-bit
// colour mode, emulated by Wine on a 24-bit screen, may move it.
const Rgb fogGrey = {128, 128, 128};
const int fogTolerance = 8;

// Whether the window titled windowTitle shows fog grey in the lower corners
// of its drawing area, that is whether frames are being presented; fills
// *client with that area and *corner with its lower left corner's colour.
bool SceneIsPresented(Display* screen, ScreenWindow* client, Rgb* corner) {
    ScreenWindow window;
    if (!FindWindow(screen, windowTitle, &window)) return false;
    *client = ClientArea(screen, window);
    int w = client->width, h = client->height;
    if (w <= 20 || h <= 20) return false;
    Image area = TakeScreenshot(screen, client->x, client->y, w, h);
    *corner = Mean(area, 0, h - 10, 10, h);
    return Near(*corner, fogGrey, fogTolerance) && Near(Mean(area, w - 10, h - 10, w, h), fogGrey, fogTolerance);
}

class WineProgram : public ::testing::Test {
protected:
    void Start(int width, int height, bool withData) {
        std::string why;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        ASSERT_TRUE(StartVelkarin(run, name, width, height, withData, &why)) << why;
    }

    void TearDown() override { EndRun(run, HasFailure()); }

    // Waits for the program's next box, captioned caption, checks that its
    // text is text, and answers it with key. Wine's trace names a box as it
    // opens; its window follows.
    void Answer(const std::string& caption, const std::string& text, KeySym key) {
        size_t opened = ++boxesOpened;
        ASSERT_TRUE(WaitWhileRunning(run, [&] { return MessageBoxTexts(run).size() >= opened; }))
            << "the program " << (ChildRunning(run.pid) ? "hangs" : "ended") << " before its box \"" << caption
            << "\"; on screen: " << DescribeWindows(run.screen) << "; Wine's log: " << run.logPath;
        ScreenWindow box;
        ASSERT_TRUE(WaitWhileRunning(run, [&] { return FindWindow(run.screen, caption, &box); }))
            << "no box \"" << caption << "\"; on screen: " << DescribeWindows(run.screen);
        EXPECT_EQ(MessageBoxTexts(run)[opened - 1], FromWindows1250(text)) << "in the box \"" << caption << "\"";
        TapKey(run.screen, key);
        ASSERT_TRUE(WaitWhileRunning(run, [&] { return !FindWindow(run.screen, caption, nullptr); }))
            << "\"" << caption << "\" stays after " << XKeysymToString(key);
    }

    // The program's drawing area once frames are presented.
    ScreenWindow WaitForScene() {
        ScreenWindow client;
        Rgb corner;
        if (!WaitWhileRunning(run, [&] { return SceneIsPresented(run.screen, &client, &corner); }))
            ADD_FAILURE() << "no scene in \"" << windowTitle << "\"; lower left corner " << ToString(corner)
                          << "; on screen: " << DescribeWindows(run.screen) << ", see "
                          << SaveShot(run, TakeScreenshot(run.screen), "no-scene");
        return client;
    }

    // Escape ends a program that is still running, with exit code 0.
    void QuitWithEscape() {
        ASSERT_TRUE(ChildRunning(run.pid)) << "the program ended before Escape";
        TapKey(run.screen, XK_Escape);
        EXPECT_EQ(WaitVelkarin(run, endSeconds), 0);
    }

    WineRun run;
    size_t boxesOpened = 0;
};

// What a screenshot of the scene shows that stays put from frame to frame and
// between the two builds; the spin and the frame rate are not among it.
struct SceneLayout {
    Rgb background;                                                        // mean of fog patches the cubes never reach
    int textLeft = -1, textTop = -1, textRight = -1, textBottom = -1;      // light pixels in the corner text rows
    int fieldLeft = -1, fieldTop = -1, fieldRight = -1, fieldBottom = -1;  // pixels clearly not fog, below them
    double fieldCoverage = 0;  // share of the rows below the text that is not fog
    Rgb fieldColour;           // mean colour of those pixels
};

// The corner text sits in the first text row (16 pixels) from the left edge;
// its glyphs are light, brighter than anything the fogged cubes show.
const int textRowsBottom = 20, textAreaRight = 200, lightLevel = 190;
// A pixel this far from the fog grey in some channel belongs to a cube.
const int cubeContrast = 24;

std::string ToString(const SceneLayout& layout) {
    auto box = [](int l, int t, int r, int b) {
        return "[" + std::to_string(l) + ", " + std::to_string(t) + " .. " + std::to_string(r) + ", " +
               std::to_string(b) + "]";
    };
    return "background " + ToString(layout.background) + ", text " +
           box(layout.textLeft, layout.textTop, layout.textRight, layout.textBottom) + ", field " +
           box(layout.fieldLeft, layout.fieldTop, layout.fieldRight, layout.fieldBottom) + " covering " +
           std::to_string(layout.fieldCoverage) + " in " + ToString(layout.fieldColour);
}

void Grow(int x, int y, int* left, int* top, int* right, int* bottom) {
    if (*left < 0 || x < *left) *left = x;
    if (*top < 0 || y < *top) *top = y;
    if (x > *right) *right = x;
    if (y > *bottom) *bottom = y;
}

SceneLayout Analyse(const Image& area) {
    SceneLayout layout;
    int w = area.width, h = area.height;
    Rgb patches[] = {Mean(area, 0, h - 20, 20, h), Mean(area, w - 20, h - 20, w, h),
                     Mean(area, w / 2 - 20, textRowsBottom, w / 2 + 20, textRowsBottom + 20)};
    layout.background =
        Rgb{(patches[0].r + patches[1].r + patches[2].r) / 3, (patches[0].g + patches[1].g + patches[2].g) / 3,
            (patches[0].b + patches[1].b + patches[2].b) / 3};

    for (int y = 0; y < textRowsBottom; ++y)
        for (int x = 0; x < textAreaRight; ++x) {
            Rgb c = area.At(x, y);
            if (c.r >= lightLevel && c.g >= lightLevel && c.b >= lightLevel)
                Grow(x, y, &layout.textLeft, &layout.textTop, &layout.textRight, &layout.textBottom);
        }

    long count = 0, sum[3] = {0, 0, 0};
    for (int y = textRowsBottom; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = area.At(x, y);
            if (Near(c, layout.background, cubeContrast)) continue;
            Grow(x, y, &layout.fieldLeft, &layout.fieldTop, &layout.fieldRight, &layout.fieldBottom);
            ++count;
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    layout.fieldCoverage = double(count) / (double(w) * (h - textRowsBottom));
    if (count) layout.fieldColour = Rgb{int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
    return layout;
}

// The Linux build's scene on a screen like the Wine run's, its start question
// answered No. Empty image, with the reason in *why, when it
// could not be had.
Image LinuxScene(int width, int height, std::string* why) {
    Image scene;
    XServer server = StartXvfb(width, height);
    Display* screen = server.display.empty() ? nullptr : OpenScreen(server.display, 0);
    // A private X server has no accessibility bus for GTK's bridge to join.
    pid_t program =
        screen
            ? StartChild(
                  {{VELKARIN_BINARY}, VELKARIN_SOURCE_DIR, {"DISPLAY=" + server.display, "NO_AT_BRIDGE=1"}, "", false})
            : -1;
    ScreenWindow box, client;
    if (program < 0) {
        *why = "cannot start " VELKARIN_BINARY " on a screen of its own";
    } else if (!AnswerBox(screen, startCaption, sdlNoKey, stepSeconds, &box)) {
        *why = std::string("the Linux build's \"") + startCaption +
               "\" did not appear or take its answer; on screen: " + DescribeWindows(screen);
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(stepSeconds);
        Rgb corner;
        bool presented = false;
        while (!(presented = SceneIsPresented(screen, &client, &corner)) && ChildRunning(program) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (presented)
            scene = TakeScreenshot(screen, client.x, client.y, client.width, client.height);
        else
            *why = std::string("no scene in the Linux build's \"") + windowTitle + "\"; lower left corner " +
                   ToString(corner);
        TapKey(screen, XK_Escape);
    }
    if (program > 0 && WaitChild(program, endSeconds) != 0 && why->empty()) *why = "the Linux build did not end with 0";
    CloseScreen(screen);
    StopXvfb(server);
    return scene;
}

// Answered No, the window shows what the Linux build shows. Both run on a
// screen larger than the window, so that Wine's frame does not squeeze the
// 800 x 600 drawing area.
TEST_F(WineProgram, AnsweredNoTheWindowShowsTheSceneOfTheLinuxBuild) {
    ASSERT_NO_FATAL_FAILURE(Start(largeWidth, largeHeight, true));
    ASSERT_NO_FATAL_FAILURE(Answer(startCaption, startQuestion, noKey));
    ScreenWindow client = WaitForScene();
    ASSERT_EQ(FindWindows(run.screen, windowTitle).size(), 1u);
    ASSERT_EQ(client.width, modeWidth);
    ASSERT_EQ(client.height, modeHeight);
    Image windows = TakeScreenshot(run.screen, client.x, client.y, client.width, client.height);
    QuitWithEscape();

    std::string why;
    Image linux = LinuxScene(largeWidth, largeHeight, &why);
    ASSERT_EQ(linux.width, modeWidth) << why;
    ASSERT_EQ(linux.height, modeHeight) << why;

    SceneLayout onWindows = Analyse(windows), onLinux = Analyse(linux);
    std::string shots = "\n  Wine:  " + ToString(onWindows) + ", " + SaveShot(run, windows, "wine-scene") +
                        "\n  Linux: " + ToString(onLinux) + ", " + SaveShot(run, linux, "linux-scene");

    // The fog grey, within the few levels a 16-bit mode costs.
    EXPECT_TRUE(Near(onWindows.background, fogGrey, fogTolerance)) << shots;
    EXPECT_TRUE(Near(onWindows.background, onLinux.background, fogTolerance)) << shots;

    // The frame-rate text starts in the same place; its digits differ.
    ASSERT_GE(onWindows.textLeft, 0) << "no frame-rate text" << shots;
    ASSERT_GE(onLinux.textLeft, 0) << "no frame-rate text in the Linux build" << shots;
    const int textSlack = 3;
    EXPECT_NEAR(onWindows.textLeft, onLinux.textLeft, textSlack) << shots;
    EXPECT_NEAR(onWindows.textTop, onLinux.textTop, textSlack) << shots;
    EXPECT_NEAR(onWindows.textBottom, onLinux.textBottom, textSlack) << shots;

    // The cube field fills the same region with about as much of the same
    // lit, textured colour; the spin changes each cube's outline a little.
    const int fieldSlack = 24;
    EXPECT_NEAR(onWindows.fieldLeft, onLinux.fieldLeft, fieldSlack) << shots;
    EXPECT_NEAR(onWindows.fieldTop, onLinux.fieldTop, fieldSlack) << shots;
    EXPECT_NEAR(onWindows.fieldRight, onLinux.fieldRight, fieldSlack) << shots;
    EXPECT_NEAR(onWindows.fieldBottom, onLinux.fieldBottom, fieldSlack) << shots;
    EXPECT_GT(onWindows.fieldCoverage, 0.1) << shots;
    EXPECT_NEAR(onWindows.fieldCoverage / onLinux.fieldCoverage, 1.0, 0.25) << shots;
    EXPECT_TRUE(Near(onWindows.fieldColour, onLinux.fieldColour, 16)) << shots;
}

TEST_F(WineProgram, AnsweredYesOnA800x600ScreenThePopupCoversTheScreen) {
    ASSERT_NO_FATAL_FAILURE(Start(modeWidth, modeHeight, true));
    ASSERT_NO_FATAL_FAILURE(Answer(startCaption, startQuestion, yesKey));
    ScreenWindow client = WaitForScene();

    std::vector<ScreenWindow> windows = FindWindows(run.screen, windowTitle);
    ASSERT_EQ(windows.size(), 1u);
    const ScreenWindow& window = windows.front();
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, modeWidth);
    EXPECT_EQ(window.height, modeHeight);
    // Borderless: the drawing area is the whole window.
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, modeWidth);
    EXPECT_EQ(client.height, modeHeight);

    // No caption bar: the fog reaches the upper right corner of the screen.
    Image screen = TakeScreenshot(run.screen);
    EXPECT_TRUE(Near(Mean(screen, modeWidth - 20, 0, modeWidth, 10), fogGrey, fogTolerance))
        << ToString(Mean(screen, modeWidth - 20, 0, modeWidth, 10)) << ", see " << SaveShot(run, screen, "fullscreen");

    QuitWithEscape();
}

// What the "Chyba" question's answer leads to when the mode cannot be set.
struct FallbackCase {
    const char* name;
    bool continueInWindow;
};

void PrintTo(const FallbackCase& answer, std::ostream* out) { *out << answer.name; }

class WineModeFailure : public WineProgram, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(WineModeFailure, OnA1024x768ScreenTheModeFailureIsExplainedAndAsked) {
    ASSERT_NO_FATAL_FAILURE(Start(largeWidth, largeHeight, true));
    ASSERT_NO_FATAL_FAILURE(Answer(startCaption, startQuestion, yesKey));
    ASSERT_NO_FATAL_FAILURE(Answer(modeFailureCaption, badModeText, okKey));
    if (GetParam().continueInWindow) {
        ASSERT_NO_FATAL_FAILURE(Answer(fallbackCaption, fallbackQuestion, yesKey));
        ScreenWindow client = WaitForScene();
        std::vector<ScreenWindow> windows = FindWindows(run.screen, windowTitle);
        ASSERT_EQ(windows.size(), 1u);
        // A framed window: Wine draws the frame and the caption around the
        // 800 x 600 drawing area, and the outer window starts at (0, 0).
        EXPECT_EQ(windows.front().x, 0);
        EXPECT_EQ(windows.front().y, 0);
        EXPECT_GT(client.y, windows.front().y);
        EXPECT_EQ(client.width, modeWidth);
        EXPECT_EQ(client.height, modeHeight);
        QuitWithEscape();
    } else {
        ASSERT_NO_FATAL_FAILURE(Answer(fallbackCaption, fallbackQuestion, noKey));
        ASSERT_NO_FATAL_FAILURE(Answer(errorCaption, closingText, okKey));
        EXPECT_EQ(WaitVelkarin(run, endSeconds), 0);
        EXPECT_TRUE(FindWindows(run.screen, windowTitle).empty());
    }
    std::vector<std::string> texts = MessageBoxTexts(run);
    EXPECT_EQ(texts.size(), GetParam().continueInWindow ? 3u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Answers, WineModeFailure,
                         ::testing::Values(FallbackCase{"Yes", true}, FallbackCase{"No", false}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

// The texts are Windows-1250 on every system: under a Western code page
// (Windows-1252) the boxes read as they do under the Slovak one.
class WineWithoutData : public WineProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(WineWithoutData, BothPicturesAreReportedThenTheStartFails) {
    run.locale = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(largeWidth, largeHeight, false));
    ASSERT_NO_FATAL_FAILURE(Answer(startCaption, startQuestion, noKey));
    ASSERT_NO_FATAL_FAILURE(Answer("data/font.bmp", pictureFailureText, okKey));
    ASSERT_NO_FATAL_FAILURE(Answer("data/textura.bmp", pictureFailureText, okKey));
    ASSERT_NO_FATAL_FAILURE(Answer(errorCaption, initFailureText, okKey));
    EXPECT_EQ(WaitVelkarin(run, endSeconds), 0);

    // Exactly these boxes, in this order, and no other.
    std::vector<std::string> expected = {FromWindows1250(startQuestion), FromWindows1250(pictureFailureText),
                                         FromWindows1250(pictureFailureText), FromWindows1250(initFailureText)};
    EXPECT_EQ(MessageBoxTexts(run), expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, WineWithoutData, ::testing::Values(WineRun::slovakLocale, WineRun::westernLocale),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 2);
                         });

}  // namespace
