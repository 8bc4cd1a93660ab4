// tests/support/program_run.cpp -- starts, drives, watches and cleans up one run of the program under Xvfb
#include "tests/support/program_run.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

const char* const windowTitle = "Velkarin";
const char* const startQuestionCaption = "Start FullScreen?";
const char* const displayModeCaption = "Chyba pri inicializacii grafickeho rezimu";
const char* const windowFallbackCaption = "Chyba";
const char* const errorCaption = "ERROR";

// Generous: the tests run many programs at once on software GL.
const double reactionSeconds = 20;

const char* const noAccessibilityBus = "NO_AT_BRIDGE=1";

const std::vector<WindowManager> everyDesktop = {WindowManager::none, WindowManager::openbox};
const std::vector<WindowManager> everyDesktopWithWayland = {WindowManager::none, WindowManager::openbox,
                                                            WindowManager::weston};

std::string DesktopName(const ::testing::TestParamInfo<WindowManager>& info) { return WindowManagerName(info.param); }

void PrintTo(WindowManager manager, std::ostream* out) { *out << WindowManagerName(manager); }

namespace {

// How long input may show no effect before it is given again.
const double inputRetrySeconds = 2;
// Shorter than the X server's delay before a held key repeats (660 ms on Xvfb).
const double escapeHoldSeconds = 0.3;

std::string ArtifactName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::string ArtifactBase() {
    std::filesystem::create_directories(VELKARIN_TEST_ARTIFACTS);
    return std::string(VELKARIN_TEST_ARTIFACTS) + "/" + ArtifactName();
}

// Screenshots of an earlier failed run of the same test would mislead.
void RemoveOldArtifacts() {
    std::string prefix = ArtifactName() + ".";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(VELKARIN_TEST_ARTIFACTS, ignored))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ignored);
}

}  // namespace

void ProgramRun::Launch(int screenWidth, int screenHeight, const std::string& directory) {
    RemoveOldArtifacts();
    std::vector<std::string> environment;
    if (IsWaylandDesktop(windowManager)) {
        std::string why;
        // A session with Wayland alone is one as users have it: weston's own
        // close animation included.
        bool waylandOnly = windowManager == WindowManager::westonWaylandOnly;
        bed = StartWaylandBed(screenWidth, screenHeight, &why, {!waylandOnly, waylandOnly});
        ASSERT_FALSE(bed.outer.display.empty()) << "the Wayland bed did not start: " << why;
        display = OpenBedScreen(bed, reactionSeconds);
        ASSERT_NE(display, nullptr) << "cannot connect to the bed's screen " << bed.xwayland;
        server.display = waylandOnly ? bed.outer.display : bed.xwayland;
        environment = BedClientEnvironment(bed);
        if (windowManager != WindowManager::weston) environment.push_back("SDL_VIDEODRIVER=wayland");
    } else {
        server = StartDesktop(screenWidth, screenHeight, windowManager, desktopExtras);
        ASSERT_FALSE(server.display.empty())
            << "Xvfb did not start with window manager " << WindowManagerName(windowManager);
        display = OpenScreen(server.display, reactionSeconds);
        ASSERT_NE(display, nullptr) << "cannot connect to " << server.display;
        environment.push_back("DISPLAY=" + server.display);
    }
    logPath = ArtifactBase() + ".log";
    // The test's own entries come last, so that they can change the desktop's.
    environment.insert(environment.end(), programEnvironment.begin(), programEnvironment.end());
    std::vector<std::string> argv = {programBinary};
    if (withAccessibilityBridge)
        argv.insert(argv.begin(), {"dbus-run-session", "--"});
    else
        environment.push_back(noAccessibilityBus);
    program = StartChild({argv, directory, environment, logPath, false});
    ASSERT_GT(program, 0) << "cannot start " << programBinary;
}

void ProgramRun::LaunchWithoutScreen(const std::string& directory, const std::vector<std::string>& environment) {
    RemoveOldArtifacts();
    logPath = ArtifactBase() + ".log";
    std::vector<std::string> withoutScreen = {"DISPLAY="};
    withoutScreen.insert(withoutScreen.end(), environment.begin(), environment.end());
    program = StartChild({{VELKARIN_BINARY}, directory, withoutScreen, logPath, false});
    ASSERT_GT(program, 0) << "cannot start " << VELKARIN_BINARY;
}

ScreenWindow ProgramRun::AwaitWindow(const std::string& name) {
    ScreenWindow window;
    // After a first failure the rest of a test's steps would only wait in vain.
    if (HasFailure()) return window;
    if (!WaitForWindow(display, name, reactionSeconds, &window)) {
        Shot();
        ADD_FAILURE() << "no window named \"" << name << "\" appeared; the screen holds:\n" << DescribeWindows(display);
    }
    return window;
}

ScreenWindow ProgramRun::AnswerBox(const std::string& caption, KeySym key) {
    ScreenWindow box = AwaitWindow(caption);
    if (box.id == 0) return box;
    if (!::AnswerBox(display, caption, key, reactionSeconds, &box)) {
        Shot();
        ADD_FAILURE() << "the box \"" << caption << "\" did not take its answer " << XKeysymToString(key)
                      << "; the screen holds:\n"
                      << DescribeWindows(display);
    }
    return box;
}

ScreenWindow ProgramRun::StartWindowed() {
    AnswerBox(startQuestionCaption, XK_n);
    if (HasFailure()) return ScreenWindow();
    return AwaitWindow(windowTitle);
}

ScreenWindow ProgramRun::StartFullscreen() {
    AnswerBox(startQuestionCaption, XK_Return);
    if (HasFailure()) return ScreenWindow();
    return AwaitWindow(windowTitle);
}

void ProgramRun::FocusRenderWindow(const ScreenWindow& window) {
    // Only the pointer's relative motion turns the view, so putting it in the
    // middle turns nothing. The program takes the focus itself; taking it
    // again would start the toolkit's focus delay anew.
    MovePointer(display, window.x + window.width / 2, window.y + window.height / 2);
    if (FocusedWindow(display) != window.id) FocusWindow(display, window, window.width / 2, window.height / 2);
}

bool ProgramRun::HoldUntil(const std::function<void()>& press, const std::function<void()>& release,
                           const std::function<bool(const Image&)>& accept, Image* shot) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    press();
    for (;;) {
        if (ShotUntil(accept, inputRetrySeconds, shot)) return true;
        if (std::chrono::steady_clock::now() > deadline) break;
        release();
        press();
    }
    release();
    return false;
}

bool ProgramRun::HoldKeyUntil(KeySym key, const std::function<bool(const Image&)>& accept, Image* shot) {
    return HoldUntil([&] { PressKey(display, key); }, [&] { ReleaseKey(display, key); }, accept, shot);
}

bool ProgramRun::TapUntilGone(KeySym key, Window id) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    do {
        TapKey(display, key);
        if (WaitForWindowGone(display, id, inputRetrySeconds)) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

int ProgramRun::EndWithEscape() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    // The window the key goes to. Once it has gone the program is on its way
    // out (a sanitized build's end can take seconds), and a press given again
    // would reach whichever window has the focus then, another program's.
    Window target = FocusedWindow(display);
    bool targetKnown = target != None && target != PointerRoot && target != DefaultRootWindow(display);
    // Held across a frame or more, as the quit is seen at the end of a frame,
    // but let go before the server starts repeating it, for the same reason.
    do {
        PressKey(display, XK_Escape);
        int code = 0;
        bool ended = WaitForChildExit(program, escapeHoldSeconds, &code);
        ReleaseKey(display, XK_Escape);
        if (!ended) ended = WaitForChildExit(program, inputRetrySeconds, &code);
        if (ended) {
            program = -1;
            return code;
        }
        if (targetKnown && WaitForWindowGone(display, target, 0)) break;
    } while (std::chrono::steady_clock::now() < deadline);
    return AwaitExit();
}

Image ProgramRun::Shot() {
    lastShot = shotArea.width > 0 ? TakeScreenshot(display, shotArea.x, shotArea.y, shotArea.width, shotArea.height)
                                  : TakeScreenshot(display);
    return lastShot;
}

bool ProgramRun::ShotUntil(const std::function<bool(const Image&)>& accept, double timeoutSeconds, Image* shot) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        *shot = Shot();
        if (shot->width > 0 && accept(*shot)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ProgramRun::AwaitExit() {
    int code = WaitChild(program, reactionSeconds);
    program = -1;
    return code;
}

void ProgramRun::KeepForFailure(const Image& image, const std::string& label) { keptShots.emplace_back(label, image); }

void ProgramRun::TearDown() {
    if (HasFailure()) {
        if (display != nullptr && lastShot.width == 0) Shot();
        std::string base = ArtifactBase();
        if (lastShot.width > 0)
            std::cerr << "screenshot at failure: " << SaveScreenshot(lastShot, base + ".failure") << "\n";
        for (const auto& [label, image] : keptShots)
            std::cerr << "screenshot \"" << label << "\": " << SaveScreenshot(image, base + "." + label) << "\n";
        if (display != nullptr && !bed.compositorKilled)
            std::cerr << "windows at the end:\n" << DescribeWindows(display);
        if (bed.weston > 0) std::cerr << "weston's scene graph at the end:\n" << DescribeBed(bed);
        std::ifstream log(logPath);
        std::stringstream text;
        text << log.rdbuf();
        std::cerr << "program output (" << logPath << "):\n" << text.str() << "\n";
    }
    if (program > 0) {
        EndChild(program);
        program = -1;
    }
    if (BedOfScreen(display) != nullptr)
        CloseBedScreen(display);
    else
        CloseScreen(display);
    display = nullptr;
    StopWaylandBed(bed);
    StopXvfb(server);
}
