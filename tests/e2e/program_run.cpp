// tests/e2e/program_run.cpp -- starts, drives, watches and cleans up one run of the program under Xvfb
#include "tests/e2e/program_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

const char* const windowTitle = "Velkarin";
const char* const startQuestionCaption = "Start FullScreen?";
const char* const displayModeCaption = "Chyba pri inicializacii grafickeho rezimu";
const char* const windowFallbackCaption = "Chyba";
const char* const errorCaption = "ERROR";

// A private X server has no accessibility bus for GTK's bridge to join.
const char* const noAccessibilityBus = "NO_AT_BRIDGE=1";

// Generous: the tests run many programs at once on software GL.
const double reactionSeconds = 20;

namespace {

// How long a message box may ignore an answer before the key is sent again
// (a key sent while the box is still setting up its input can be lost).
const double answerRetrySeconds = 3;
const int answerAttempts = 4;
// How long input may show no effect before it is given again.
const double inputRetrySeconds = 2;

std::string ArtifactName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::string ArtifactBase() {
    std::filesystem::create_directories(VELKARIN_E2E_ARTIFACTS);
    return std::string(VELKARIN_E2E_ARTIFACTS) + "/" + ArtifactName();
}

// Screenshots of an earlier failed run of the same test would mislead.
void RemoveOldArtifacts() {
    std::string prefix = ArtifactName() + ".";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(VELKARIN_E2E_ARTIFACTS, ignored))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ignored);
}

// Like WaitProgram, but leaves a program that is still running alone: true with
// the exit code (-1 for a signal) once it has ended, false while it runs.
bool WaitForExit(pid_t pid, double timeoutSeconds, int* code) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) {
            *code = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string DescribeWindows(Display* display) {
    std::ostringstream text;
    for (const ScreenWindow& window : ListWindows(display))
        text << "  \"" << window.name << "\" " << window.width << "x" << window.height << "+" << window.x << "+"
             << window.y << "\n";
    std::string listed = text.str();
    return listed.empty() ? "  (no named window)\n" : listed;
}

}  // namespace

void ProgramRun::Launch(int screenWidth, int screenHeight, const std::string& directory) {
    RemoveOldArtifacts();
    server = StartXvfb(screenWidth, screenHeight);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    display = OpenScreen(server.display, reactionSeconds);
    ASSERT_NE(display, nullptr) << "cannot connect to " << server.display;
    if (underOpenbox) {
        windowManager = StartOpenbox(server.display, reactionSeconds, ArtifactBase() + ".openbox.log");
        ASSERT_GT(windowManager, 0) << "openbox did not start on " << server.display;
    }
    logPath = ArtifactBase() + ".log";
    std::vector<std::string> environment = programEnvironment;
    environment.push_back(noAccessibilityBus);
    program = StartProgram(VELKARIN_BINARY, directory, server.display, logPath, environment);
    ASSERT_GT(program, 0) << "cannot start " << VELKARIN_BINARY;
}

void ProgramRun::LaunchWithoutScreen(const std::string& directory, const std::vector<std::string>& environment) {
    RemoveOldArtifacts();
    logPath = ArtifactBase() + ".log";
    program = StartProgram(VELKARIN_BINARY, directory, "", logPath, environment);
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
    for (int attempt = 0; attempt < answerAttempts; ++attempt) {
        FocusWindow(display, box, box.width / 2, box.height / 4);
        TapKey(display, key);
        if (WaitForWindowGone(display, box.id, answerRetrySeconds)) return box;
    }
    Shot();
    ADD_FAILURE() << "the box \"" << caption << "\" did not take its answer";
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
    // The program puts the pointer back to screen (400, 300) every frame; being
    // there already means the focus change turns nothing. The program takes the
    // focus itself; taking it again would start the toolkit's focus delay anew.
    MovePointer(display, 400, 300);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus != window.id) FocusWindow(display, window, 400 - window.x, 300 - window.y);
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
    // Held until the program has gone: the quit is seen at the end of a frame.
    do {
        PressKey(display, XK_Escape);
        int code = 0;
        bool ended = WaitForExit(program, inputRetrySeconds, &code);
        ReleaseKey(display, XK_Escape);
        if (ended) {
            program = -1;
            return code;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return AwaitExit();
}

Image ProgramRun::Shot() {
    lastShot = TakeScreenshot(display);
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
    int code = WaitProgram(program, reactionSeconds);
    program = -1;
    return code;
}

void ProgramRun::KeepForFailure(const Image& image, const std::string& label) {
    keptShots.emplace_back(label, image);
}

void ProgramRun::TearDown() {
    if (HasFailure()) {
        if (display != nullptr && lastShot.width == 0) Shot();
        std::string base = ArtifactBase();
        if (lastShot.width > 0)
            std::cerr << "screenshot at failure: " << SaveScreenshot(lastShot, base + ".failure") << "\n";
        for (const auto& [label, image] : keptShots)
            std::cerr << "screenshot \"" << label << "\": " << SaveScreenshot(image, base + "." + label) << "\n";
        if (display != nullptr) std::cerr << "windows at the end:\n" << DescribeWindows(display);
        std::ifstream log(logPath);
        std::stringstream text;
        text << log.rdbuf();
        std::cerr << "program output (" << logPath << "):\n" << text.str() << "\n";
    }
    if (program > 0) {
        kill(program, SIGKILL);
        WaitProgram(program, reactionSeconds);
        program = -1;
    }
    CloseScreen(display);
    display = nullptr;
    StopOpenbox(windowManager);
    windowManager = -1;
    StopXvfb(server);
}

std::string MakeEmptyDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkarin-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "";
    return pattern;
}

void RemoveDirectory(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}
