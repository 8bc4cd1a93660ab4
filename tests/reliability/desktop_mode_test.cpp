// tests/reliability/desktop_mode_test.cpp -- the user's own desktop mode is back after every end of a fullscreen run
#include "tests/support/program_run.h"
#include "tests/support/displays.h"
#include "tests/support/scratch_folder.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The user's desktop, larger than the program's mode, which the test adds to the screen.
const int desktopWidth = 1024;
const int desktopHeight = 768;
const int modeWidth = 800;
const int modeHeight = 600;
// A mode the user switches the desktop to while the program runs.
const int userWidth = 640;
const int userHeight = 480;

struct Size {
    int width;
    int height;
};

class DesktopMode : public ProgramRun {
protected:
    Size Mode() {
        Size size = {0, 0};
        CurrentModeSize(display, &size.width, &size.height);
        return size;
    }
    std::string Describe(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

    // Waits until the screen shows a mode of width x height; true when it does.
    bool AwaitMode(int width, int height, double seconds = reactionSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            Size now = Mode();
            if (now.width == width && now.height == height) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The desktop with the program's mode added, and the program fullscreen in it.
    ScreenWindow LaunchFullscreen() {
        Launch(desktopWidth, desktopHeight);
        if (HasFailure()) return ScreenWindow();
        EXPECT_TRUE(AddProgramModeToScreen(display));
        ScreenWindow window = StartFullscreen();
        EXPECT_TRUE(AwaitMode(modeWidth, modeHeight)) << "the program's mode never came: " << Describe(Mode());
        return window;
    }

    // The program in a window on the desktop with its mode and the user's
    // 640 x 480 added, and the user's switched to meanwhile; returns the window.
    ScreenWindow LaunchWindowedInTheUsersMode() {
        Launch(desktopWidth, desktopHeight);
        if (HasFailure()) return ScreenWindow();
        EXPECT_TRUE(AddProgramModeToScreen(display));
        EXPECT_TRUE(AddModeToScreen(display, userWidth, userHeight));
        ScreenWindow window = StartWindowed();
        EXPECT_TRUE(SwitchScreenMode(display, userWidth, userHeight));
        EXPECT_TRUE(AwaitMode(userWidth, userHeight)) << "the user's mode never came: " << Describe(Mode());
        return window;
    }

    // Starts another instance of the program on the same screen.
    pid_t LaunchAnother() {
        std::vector<std::string> environment = {"DISPLAY=" + server.display, noAccessibilityBus};
        return StartChild({{VELKARIN_BINARY}, VELKARIN_SOURCE_DIR, environment, logPath + ".second", false});
    }

    // Presses F1 until the render window has gone and another has come; returns it.
    ScreenWindow Switch(const ScreenWindow& window) {
        FocusRenderWindow(window);
        EXPECT_TRUE(TapUntilGone(XK_F1, window.id)) << "F1 did not take the window down";
        return AwaitRenderWindowBut(window.id);
    }

    // Waits for a render window other than the one with id other; returns it.
    ScreenWindow AwaitRenderWindowBut(Window other) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        do {
            for (const ScreenWindow& shown : ListWindows(display))
                if (shown.name == windowTitle && shown.id != other) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "no new render window came";
        return ScreenWindow();
    }

    void TearDown() override {
        EndChild(otherProgram);
        ProgramRun::TearDown();
    }

    // A second instance of the program, when a test runs one.
    pid_t otherProgram = -1;
};

enum class Ending { signal, killed, windowKilled };

struct EndCase {
    const char* name;
    Ending ending;
    int signal;
};

void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.name; }

const EndCase endCases[] = {
    {"Hangup", Ending::signal, SIGHUP},  // the terminal closed
    {"Quit", Ending::signal, SIGQUIT},   // Ctrl+backslash
    {"Abort", Ending::signal, SIGABRT},  // a library gave up
    {"SegmentationFault", Ending::signal, SIGSEGV},
    {"Kill", Ending::killed, SIGKILL},          // nothing of the program runs any more
    {"WindowKilled", Ending::windowKilled, 0},  // the window manager's kill: the connection is cut
};

// AddressSanitizer takes SIGSEGV for its own report, and the program leaves a
// handler of someone else's alone: in such a build only the watcher puts the
// mode back, a moment after the end.
#if defined(VELKARIN_SANITIZED)
const bool faultsCaughtBySanitizer = true;
#else
const bool faultsCaughtBySanitizer = false;
#endif

class EndInFullscreen : public DesktopMode, public ::testing::WithParamInterface<EndCase> {};

// A signal the program can catch puts the desktop mode back before the
// program ends; after SIGKILL or a cut connection, what outlives the program
// puts it back at once.
TEST_P(EndInFullscreen, TheDesktopModeIsBack) {
    const EndCase& endCase = GetParam();
    ScreenWindow window = LaunchFullscreen();
    ASSERT_FALSE(HasFailure());
    int code = 0;
    switch (endCase.ending) {
    case Ending::signal:
    case Ending::killed: kill(program, endCase.signal); break;
    case Ending::windowKilled:
        XKillClient(display, window.id);
        XSync(display, False);
        break;
    }
    ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program did not end";
    program = -1;
    if (endCase.ending == Ending::signal && !(faultsCaughtBySanitizer && endCase.signal == SIGSEGV)) {
        Size atTheEnd = Mode();
        EXPECT_TRUE(atTheEnd.width == desktopWidth && atTheEnd.height == desktopHeight)
            << "when the program had ended the screen showed " << Describe(atTheEnd);
    }
    EXPECT_TRUE(AwaitMode(desktopWidth, desktopHeight)) << "the screen stays at " << Describe(Mode());
    if (endCase.ending == Ending::windowKilled) {
        EXPECT_EQ(code, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndInFullscreen, ::testing::ValuesIn(endCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// What a record of the user's mode on the root window names wrongly: written
// by any client of the display, or left by a run killed earlier.
enum class Forgery {
    none,
    modeThatDoesNotExist,
    modeTheOutputDoesNotOffer,
    crtcThatDoesNotExist,
    outputThatDoesNotExist,
    screenSmallerThanTheMode
};

struct ForgedCase {
    const char* name;
    Forgery forgery;
    // The mode shown once the program has ended: the desktop's that a true
    // record names, else the user's 640 x 480, which the program read itself.
    int endWidth;
    int endHeight;
};

void PrintTo(const ForgedCase& forgedCase, std::ostream* out) { *out << forgedCase.name; }

const ForgedCase forgedCases[] = {
    {"TrueRecord", Forgery::none, desktopWidth, desktopHeight},
    {"ModeThatDoesNotExist", Forgery::modeThatDoesNotExist, userWidth, userHeight},
    {"ModeTheOutputDoesNotOffer", Forgery::modeTheOutputDoesNotOffer, userWidth, userHeight},
    {"CrtcThatDoesNotExist", Forgery::crtcThatDoesNotExist, userWidth, userHeight},
    {"OutputThatDoesNotExist", Forgery::outputThatDoesNotExist, userWidth, userHeight},
    {"ScreenSmallerThanTheMode", Forgery::screenSmallerThanTheMode, userWidth, userHeight},
};

// An id no resource of a fresh server has.
const unsigned long unknownId = 0x1FFFFF;

// The mode of width x height that the screen's first output offers; None when it offers none.
RRMode OfferedMode(Display* display, int width, int height) {
    XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display));
    if (resources == nullptr) return None;
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[0]);
    RRMode found = None;
    for (int index = 0; output != nullptr && index < resources->nmode; ++index)
        for (int offered = 0; offered < output->nmode; ++offered)
            if (output->modes[offered] == resources->modes[index].id && (int)resources->modes[index].width == width &&
                (int)resources->modes[index].height == height)
                found = resources->modes[index].id;
    if (output != nullptr) XRRFreeOutputInfo(output);
    XRRFreeScreenResources(resources);
    return found;
}

class ForgedModeRecord : public DesktopMode, public ::testing::WithParamInterface<ForgedCase> {
protected:
    // The record another fullscreen program would leave while its mode of
    // 640 x 480 is in force: the desktop's mode as the user's, on the screen's
    // output and CRTC, with one field forged as the case says.
    void WriteRecord(Forgery forgery) {
        Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        ASSERT_NE(resources, nullptr);
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[0]);
        ASSERT_NE(output, nullptr);
        long fields[] = {(long)resources->outputs[0],
                         (long)output->crtc,
                         (long)OfferedMode(display, desktopWidth, desktopHeight),
                         desktopWidth,
                         desktopHeight,
                         desktopWidth / 4,
                         desktopHeight / 4,
                         userWidth,
                         userHeight};
        XRRFreeOutputInfo(output);
        XRRFreeScreenResources(resources);
        ASSERT_NE(fields[2], (long)None) << "the output offers no mode of the desktop's size";
        switch (forgery) {
        case Forgery::none: break;
        case Forgery::modeThatDoesNotExist: fields[2] = (long)unknownId; break;
        case Forgery::modeTheOutputDoesNotOffer: {
            // A mode the server knows, offered on no output.
            XRRModeInfo info = {};
            std::string name = "unoffered";
            info.width = 720;
            info.height = 400;
            info.hTotal = 900;
            info.vTotal = 450;
            info.dotClock = 900UL * 450 * 60;
            info.name = name.data();
            info.nameLength = (unsigned)name.size();
            fields[2] = (long)XRRCreateMode(display, root, &info);
            fields[3] = 720;
            fields[4] = 400;
            break;
        }
        case Forgery::crtcThatDoesNotExist: fields[1] = (long)unknownId; break;
        case Forgery::outputThatDoesNotExist: fields[0] = (long)unknownId; break;
        case Forgery::screenSmallerThanTheMode:
            fields[3] = desktopWidth / 2;
            fields[4] = desktopHeight / 2;
            break;
        }
        XChangeProperty(display, root, XInternAtom(display, "VELKARIN_USERS_MODE", False), XA_INTEGER, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(fields), sizeof fields / sizeof fields[0]);
        XSync(display, False);
    }
};

// The user has switched to 640 x 480 while the program runs in a window, and
// a record on the root window says another fullscreen program set that mode.
// A true record's mode is the one given back after F1 and SIGTERM; a record
// that names what the server cannot show is left aside for the mode the
// program read itself, and the output is never left off.
TEST_P(ForgedModeRecord, OnlyAModeTheOutputHasIsGivenBack) {
    const ForgedCase& forgedCase = GetParam();
    ScreenWindow window = LaunchWindowedInTheUsersMode();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(WriteRecord(forgedCase.forgery));
    Switch(window);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(AwaitMode(modeWidth, modeHeight)) << "the program's mode never came: " << Describe(Mode());
    kill(program, SIGTERM);
    int code = -1;
    ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program did not end";
    program = -1;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(AwaitMode(forgedCase.endWidth, forgedCase.endHeight))
        << "the screen shows " << Describe(Mode()) << " (0x0: the output is off)";
}

INSTANTIATE_TEST_SUITE_P(Records, ForgedModeRecord, ::testing::ValuesIn(forgedCases),
                         [](const ::testing::TestParamInfo<ForgedCase>& info) { return info.param.name; });

// How the watcher is not there: the program copied without it, or the watcher killed.
enum class Watcher { missing, killed };

struct WithoutWatcherCase {
    const char* name;
    Watcher watcher;
    int signal;
};

void PrintTo(const WithoutWatcherCase& withoutCase, std::ostream* out) { *out << withoutCase.name; }

const WithoutWatcherCase withoutWatcherCases[] = {
    {"MissingHangup", Watcher::missing, SIGHUP}, {"MissingQuit", Watcher::missing, SIGQUIT},
    {"MissingAbort", Watcher::missing, SIGABRT}, {"MissingRealTimeSignal", Watcher::missing, SIGRTMIN + 1},
    {"KilledHangup", Watcher::killed, SIGHUP},   {"KilledQuit", Watcher::killed, SIGQUIT},
};

// What the program says once when it finds no watcher.
const char watcherMissingText[] = "velkarin-mode-watcher is missing";

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The first field after the name in /proc/PID/stat that the test reads: the
// state (R, S, Z...) and the parent's pid; false when the process has gone.
bool ReadProcessState(pid_t pid, char* state, pid_t* parent) {
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return false;
    return std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", state, parent) == 2;
}

// The watcher the program started: its child running velkarin-mode-watcher; -1 when there is none.
pid_t FindWatcher(pid_t program) {
    pid_t found = -1;
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return -1;
    while (dirent* entry = readdir(processes)) {
        pid_t pid = (pid_t)std::atoi(entry->d_name);
        char state = 0;
        pid_t parent = 0;
        if (pid <= 0 || !ReadProcessState(pid, &state, &parent) || parent != program) continue;
        if (ReadWholeFile("/proc/" + std::to_string(pid) + "/comm").rfind("velkarin-mode-w", 0) == 0) found = pid;
    }
    closedir(processes);
    return found;
}

// Waits until the process pid (not the test's child) has ended: gone, or a
// zombie its parent has not reaped; false when it still runs at the deadline.
bool AwaitProcessEnd(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    for (;;) {
        char state = 0;
        pid_t parent = 0;
        if (!ReadProcessState(pid, &state, &parent) || state == 'Z') return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class WithoutTheWatcher : public DesktopMode, public ::testing::WithParamInterface<WithoutWatcherCase> {
protected:
    void TearDown() override {
        DesktopMode::TearDown();
        RemoveScratchFolder(folder);
    }
    std::string folder;
};

// With no watcher to put the mode back, the program does it itself before a
// signal it can catch ends it, and says once that the watcher is missing.
TEST_P(WithoutTheWatcher, TheProgramPutsTheModeBackItselfAtASignal) {
    const WithoutWatcherCase& withoutCase = GetParam();
    if (withoutCase.watcher == Watcher::missing) {
        folder = MakeScratchFolder("watcher");
        ASSERT_FALSE(folder.empty());
        programBinary = folder + "/velkarin";
        std::error_code failed;
        std::filesystem::copy_file(VELKARIN_BINARY, programBinary, failed);
        ASSERT_FALSE(failed) << failed.message();
    }
    ScreenWindow window = LaunchFullscreen();
    ASSERT_FALSE(HasFailure());
    if (withoutCase.watcher == Watcher::killed) {
        pid_t watcher = FindWatcher(program);
        ASSERT_GT(watcher, 0) << "the program started no watcher";
        kill(watcher, SIGKILL);
        ASSERT_TRUE(AwaitProcessEnd(watcher)) << "the watcher did not end";
    } else {
        EXPECT_EQ(FindWatcher(program), -1) << "a watcher runs beside the copy";
    }
    kill(program, withoutCase.signal);
    int code = 0;
    ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program did not end";
    program = -1;
    EXPECT_EQ(code, -1) << "the program did not end by the signal";
    Size atTheEnd = Mode();
    EXPECT_TRUE(atTheEnd.width == desktopWidth && atTheEnd.height == desktopHeight)
        << "when the program had ended the screen showed " << Describe(atTheEnd);
    std::string log = ReadWholeFile(logPath);
    size_t said = log.find(watcherMissingText);
    EXPECT_NE(said, std::string::npos) << "the program did not say that the watcher is missing:\n" << log;
    if (said != std::string::npos) {
        EXPECT_EQ(log.find(watcherMissingText, said + 1), std::string::npos) << "said more than once:\n" << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, WithoutTheWatcher, ::testing::ValuesIn(withoutWatcherCases),
                         [](const ::testing::TestParamInfo<WithoutWatcherCase>& info) { return info.param.name; });

// The user's mode, chosen while the program ran in a window, is taken from the
// output while the program is fullscreen, and the program is killed: the
// watcher has no mode to give back and leaves the output as it is, never off.
TEST_F(DesktopMode, AUsersModeTheOutputNoLongerHasLeavesTheOutputOn) {
    ScreenWindow window = LaunchWindowedInTheUsersMode();
    ASSERT_FALSE(HasFailure());
    Switch(window);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(AwaitMode(modeWidth, modeHeight)) << "the program's mode never came: " << Describe(Mode());
    pid_t watcher = FindWatcher(program);
    ASSERT_GT(watcher, 0) << "the program started no watcher";

    XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display));
    ASSERT_NE(resources, nullptr);
    XRRDeleteOutputMode(display, resources->outputs[0], OfferedMode(display, userWidth, userHeight));
    XRRFreeScreenResources(resources);
    XSync(display, False);
    ASSERT_EQ(OfferedMode(display, userWidth, userHeight), (RRMode)None) << "the user's mode is still offered";

    kill(program, SIGKILL);
    int code = 0;
    ASSERT_TRUE(WaitForChildExit(program, reactionSeconds, &code)) << "the program did not end";
    program = -1;
    // The watcher ends once it has done what it could.
    ASSERT_TRUE(AwaitProcessEnd(watcher)) << "the watcher did not end";
    Size atTheEnd = Mode();
    EXPECT_TRUE(atTheEnd.width == modeWidth && atTheEnd.height == modeHeight)
        << "the screen shows " << Describe(atTheEnd) << " (0x0: the output is off)";
}

// A second instance started while the first is fullscreen takes the user's
// mode for the desktop's, not the first instance's, whether it starts
// fullscreen itself or in a window.
class SecondInstance : public DesktopMode, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondInstance, ReturnsToTheUsersModeNotTheFirstOnes) {
    bool secondFullscreen = GetParam();
    ScreenWindow first = LaunchFullscreen();
    ASSERT_FALSE(HasFailure());
    otherProgram = program;
    program = LaunchAnother();
    ASSERT_GT(program, 0);
    AnswerBox(startQuestionCaption, secondFullscreen ? XK_Return : XK_n);
    ScreenWindow second = AwaitRenderWindowBut(first.id);
    ASSERT_FALSE(HasFailure());
    // The second takes the keyboard focus as it starts. Given back to the first
    // before that, the focus would leave again and the Escape for the first reach the second.
    EXPECT_TRUE(WaitForFocus(display, second.id, reactionSeconds)) << "the second window did not take the focus";

    // The first one quits. The second, if fullscreen and now in front, may
    // take its mode again.
    std::swap(program, otherProgram);
    FocusRenderWindow(first);
    ASSERT_TRUE(WaitForFocus(display, first.id, reactionSeconds)) << "the first window did not take the focus back";
    EXPECT_EQ(EndWithEscape(), 0);
    std::swap(program, otherProgram);
    if (!secondFullscreen) {
        EXPECT_TRUE(AwaitMode(desktopWidth, desktopHeight)) << "first one gone: " << Describe(Mode());
    }

    // The second switches twice, then quits: the user's mode whenever it is windowed or gone.
    for (bool fullscreen : {!secondFullscreen, secondFullscreen}) {
        second = Switch(second);
        ASSERT_FALSE(HasFailure());
        Size expected = fullscreen ? Size{modeWidth, modeHeight} : Size{desktopWidth, desktopHeight};
        EXPECT_TRUE(AwaitMode(expected.width, expected.height))
            << (fullscreen ? "second one fullscreen: " : "second one windowed: ") << Describe(Mode());
    }
    FocusRenderWindow(second);
    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_TRUE(AwaitMode(desktopWidth, desktopHeight)) << "after the second quit: " << Describe(Mode());
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondInstance, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Fullscreen" : "Windowed");
                         });

// The user changes the desktop's mode while the program runs in a window: a
// switch to fullscreen and back returns to the mode the user chose.
TEST_F(DesktopMode, AModeTheUserChoseWhileWindowedIsTheOneReturnedTo) {
    ScreenWindow window = LaunchWindowedInTheUsersMode();
    ASSERT_FALSE(HasFailure());

    window = Switch(window);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(AwaitMode(modeWidth, modeHeight)) << "fullscreen: " << Describe(Mode());
    window = Switch(window);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(AwaitMode(userWidth, userHeight)) << "windowed again: " << Describe(Mode());
    FocusRenderWindow(window);
    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_TRUE(AwaitMode(userWidth, userHeight)) << "after the end: " << Describe(Mode());
}

}  // namespace
