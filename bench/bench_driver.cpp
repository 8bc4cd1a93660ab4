// bench/bench_driver.cpp -- runs Velkarin's loop and the bare reference loop in turn and prints their figures
//
// Each loop runs in a child process of its own, one after the other, several
// times, on the same X display: the one in DISPLAY, or a private Xvfb when
// there is none (or when --xvfb asks for one). A child counts its presented
// frames over a measured period after a warm-up and writes one figures line;
// the driver adds the time from just before it started the child to the
// child's first presented frame, and the child's peak resident memory from
// wait4. No figure is judged here: the driver prints them and their ratios.
//
// In each round the driver also runs the program as a user meets it (the
// plain build, its start question a real dialog) and times, from just before
// the start, the question's appearance on the screen; it then answers No with
// a key press through XTEST, as a user does, and times the first frame on the
// screen after the answer. Beside it, in the same round and taking turns, the
// same GTK dialog in a program that links GTK alone (the question's reference),
// and, when --before names one, another build of the program (the answer's).
#include "bench/frame_meter.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Screen of the private X server: room for the 800 x 600 window at (0, 0).
const int serverWidth = 1024;
const int serverHeight = 768;
const int serverDepth = 24;

// Time a child may take beyond its periods before it counts as hung.
const double startUpAllowanceSeconds = 60.0;

const char pointerVariable[] = "VELKARIN_BENCH_BARE_POINTER";
const char rendererLinePrefix[] = "velkarin-bench-renderer";

struct Settings {
    int alternations = 5;
    double measuredSeconds = 3.0;
    double warmUpSeconds = 0.5;
    bool privateServer = false;
    bool bareReadsPointer = true;
    std::string dataDirectory = VELKARIN_SOURCE_DIR;
    std::string questionProgram = VELKARIN_PROGRAM;
    std::string answerKey = "n";
    std::string beforeProgram;    // another build, whose start is timed beside the question program's
    double readingSeconds = 0.5;  // how long the user reads the question before answering
    bool questionOnly = false;
};

// The windows the question runs wait for, by their titles.
const char startQuestionCaption[] = "Start FullScreen?";
const char renderWindowTitle[] = "Velkarin";
const double questionStepSeconds = 30.0;
const int64_t answerWaitNanoseconds = 10 * 1000000000LL;
const int64_t focusWaitNanoseconds = 1000000000LL;

enum LoopKind { velkarinLoop, bareLoop, loopKinds };
const char* const loopNames[loopKinds] = {"velkarin", "bare"};
const char* const loopPrograms[loopKinds] = {VELKARIN_BENCH_PROGRAM, VELKARIN_BENCH_BARE};

struct RunFigures {
    bool ok = false;
    double framesPerSecond = 0;
    double firstFrameMilliseconds = 0;
    double peakResidentMebibytes = 0;
    long long frames = 0;
    std::string renderer;
};

void PrintUsage(const char* program) {
    std::printf(
        "usage: %s [--alternations N] [--seconds S] [--warmup S] [--long] [--xvfb]\n"
        "          [--bare-without-pointer] [--data DIR] [--question-program PATH] [--answer-key KEY]\n"
        "          [--before PATH] [--reading S] [--question-only]\n"
        "  --alternations N   runs of each loop, taking turns (default 5)\n"
        "  --seconds S        measured seconds per run (default 3)\n"
        "  --warmup S         seconds after the first frame before measuring (default 0.5)\n"
        "  --long             10 alternations of 10 seconds\n"
        "  --xvfb             start a private Xvfb even when DISPLAY is set\n"
        "  --bare-without-pointer  the bare loop leaves out the per-frame pointer read and re-centring\n"
        "  --data DIR         directory holding data/font.bmp and data/textura.bmp (default the sources)\n"
        "  --question-program PATH  the program whose start question is timed (default the build's velkarin)\n"
        "  --answer-key KEY   the X key name that answers the question No (default n)\n"
        "  --before PATH      another build of velkarin (an older one), timed in the same rounds\n"
        "  --reading S        seconds from the question on the screen to the answer (default 0.5)\n"
        "  --question-only    time only the start question, without the two loops\n",
        program);
}

bool ParsePositive(const char* text, double* value) {
    char* end = nullptr;
    double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed > 0)) return false;
    *value = parsed;
    return true;
}

// False, after saying why, when the arguments make no run.
bool ParseArguments(int argc, char** argv, Settings* settings) {
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        bool hasValue = index + 1 < argc;
        double value = 0;
        if (argument == "--alternations" && hasValue && ParsePositive(argv[index + 1], &value)) {
            settings->alternations = (int)value;
            ++index;
        } else if (argument == "--seconds" && hasValue && ParsePositive(argv[index + 1], &value)) {
            settings->measuredSeconds = value;
            ++index;
        } else if (argument == "--warmup" && hasValue && ParsePositive(argv[index + 1], &value)) {
            settings->warmUpSeconds = value;
            ++index;
        } else if (argument == "--data" && hasValue) {
            settings->dataDirectory = argv[++index];
        } else if (argument == "--question-program" && hasValue) {
            settings->questionProgram = argv[++index];
        } else if (argument == "--answer-key" && hasValue) {
            settings->answerKey = argv[++index];
        } else if (argument == "--reading" && hasValue && ParsePositive(argv[index + 1], &value)) {
            settings->readingSeconds = value;
            ++index;
        } else if (argument == "--before" && hasValue) {
            settings->beforeProgram = argv[++index];
        } else if (argument == "--question-only") {
            settings->questionOnly = true;
        } else if (argument == "--long") {
            settings->alternations = 10;
            settings->measuredSeconds = 10.0;
        } else if (argument == "--xvfb") {
            settings->privateServer = true;
        } else if (argument == "--bare-without-pointer") {
            settings->bareReadsPointer = false;
        } else if (argument == "--help" || argument == "-h") {
            PrintUsage(argv[0]);
            std::exit(0);
        } else {
            std::fprintf(stderr, "velkarin_bench: unknown or incomplete argument '%s'\n", argument.c_str());
            PrintUsage(argv[0]);
            return false;
        }
    }
    if (settings->alternations < 1) settings->alternations = 1;
    return true;
}

// The value after "name=" in a figures line, or an empty text.
std::string FieldOf(const std::string& line, const char* name) {
    std::string key = std::string(" ") + name + "=";
    size_t start = line.find(key);
    if (start == std::string::npos) return "";
    start += key.size();
    size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs one child to its end and reads its figures. Its standard output comes
// through a pipe; its standard error is the driver's.
RunFigures RunChild(LoopKind kind, const Settings& settings, const std::string& display) {
    RunFigures figures;
    ChildCommand command;
    command.argv = {loopPrograms[kind]};
    command.directory = settings.dataDirectory;
    command.environment = {"DISPLAY=" + display,
                           std::string(warmUpSecondsVariable) + "=" + std::to_string(settings.warmUpSeconds),
                           std::string(measuredSecondsVariable) + "=" + std::to_string(settings.measuredSeconds),
                           std::string(pointerVariable) + "=" + (settings.bareReadsPointer ? "1" : "0")};
    command.pipeOutput = true;
    ChildPipes pipes;

    int64_t started = MonotonicNanoseconds();
    pid_t child = StartChild(command, &pipes);
    if (child < 0) return figures;
    int output = pipes.fromChild;

    // Everything the child writes, until it closes its output or overstays.
    std::string written;
    double allowedSeconds = settings.warmUpSeconds + settings.measuredSeconds + startUpAllowanceSeconds;
    int64_t deadline = started + (int64_t)(allowedSeconds * 1e9);
    bool hung = false;
    for (;;) {
        int64_t left = deadline - MonotonicNanoseconds();
        if (left <= 0) {
            hung = true;
            break;
        }
        pollfd waitFor = {output, POLLIN, 0};
        int ready = poll(&waitFor, 1, (int)std::min<int64_t>(left / 1000000 + 1, 1000));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[4096];
        ssize_t got = read(output, buffer, sizeof buffer);
        if (got <= 0) break;
        written.append(buffer, (size_t)got);
    }
    close(output);
    if (hung) {
        std::fprintf(stderr, "velkarin_bench: the %s loop did not end in time; stopping it\n", loopNames[kind]);
        kill(child, SIGKILL);
    }
    int status = 0;
    rusage usage;
    std::memset(&usage, 0, sizeof usage);
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (hung) return figures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "velkarin_bench: the %s loop ended with status %d\n", loopNames[kind], status);
        return figures;
    }

    size_t lineStart = 0;
    bool figuresFound = false;
    while (lineStart < written.size()) {
        size_t lineEnd = written.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = written.size();
        std::string line = written.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.compare(0, std::strlen(figuresLinePrefix), figuresLinePrefix) == 0) {
            figures.frames = std::atoll(FieldOf(line, "frames").c_str());
            double seconds = std::atof(FieldOf(line, "seconds").c_str());
            long long firstPresent = std::atoll(FieldOf(line, "first-present-ns").c_str());
            figures.framesPerSecond = seconds > 0 ? figures.frames / seconds : 0;
            figures.firstFrameMilliseconds = (firstPresent - started) / 1e6;
            figuresFound = figures.frames > 0;
        } else if (line.compare(0, std::strlen(rendererLinePrefix), rendererLinePrefix) == 0) {
            figures.renderer = line.substr(std::strlen(rendererLinePrefix) + 1);
        }
    }
    if (!figuresFound) {
        std::fprintf(stderr, "velkarin_bench: the %s loop printed no figures\n", loopNames[kind]);
        return figures;
    }
    // ru_maxrss is in kibibytes on Linux.
    figures.peakResidentMebibytes = usage.ru_maxrss / 1024.0;
    figures.ok = true;
    return figures;
}

// What one start as a user meets it showed: from just before the start to the
// question on the screen, from the answer to the first frame on the screen (-1
// when there is no render window or the answer was not taken), and the peak
// resident memory until then.
struct QuestionFigures {
    bool ok = false;
    double questionMilliseconds = 0;
    double frameAfterAnswerMilliseconds = -1;
    double peakResidentMebibytes = 0;
};

// The programs whose start is timed in each round: the question program, the
// question's reference (the GTK dialog alone, no render window), the build before.
enum StartKind { programStart, minimalBoxStart, beforeStart, startKinds };
const char* const startNames[startKinds] = {"velkarin", "gtk-box", "before"};

// The fog grey of the first frame (half of full scale), and how far a 16-bit
// colour mode may move it.
const int fogGrey = 128;
const int fogTolerance = 8;
const int framePatchSide = 8;

// Windows come and go while the tree is walked; a request about one that has
// just gone must not end the driver.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// True when the window's title, the UTF-8 one toolkits write or the classic one, is title.
bool WindowNameIs(Display* screen, Window window, const char* title) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool same = false;
    Atom utf8Name = XInternAtom(screen, "_NET_WM_NAME", False);
    if (XGetWindowProperty(screen, window, utf8Name, 0, 256, False, AnyPropertyType, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        same = format == 8 && std::string((const char*)data, count) == title;
        XFree(data);
        if (count > 0) return same;
    }
    char* name = nullptr;
    if (XFetchName(screen, window, &name) && name != nullptr) {
        same = std::strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

// True when a viewable window under parent, at any depth, has the name title.
bool ViewableWindowNamed(Display* screen, Window parent, const char* title) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(screen, parent, &root, &up, &children, &count)) return false;
    bool found = false;
    for (unsigned index = 0; index < count && !found; ++index) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(screen, children[index], &attributes) || attributes.map_state != IsViewable) continue;
        found = WindowNameIs(screen, children[index], title);
        if (!found) found = ViewableWindowNamed(screen, children[index], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The viewable window under parent, at any depth, named title, or 0.
Window FindViewableWindowNamed(Display* screen, Window parent, const char* title) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(screen, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned index = 0; index < count && found == 0; ++index) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(screen, children[index], &attributes) || attributes.map_state != IsViewable) continue;
        found = WindowNameIs(screen, children[index], title) ? children[index]
                                                             : FindViewableWindowNamed(screen, children[index], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// True when the window's lower left corner shows the fog grey of a drawn frame.
bool ShowsAFrame(Display* screen, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(screen, window, &attributes) || attributes.height < framePatchSide) return false;
    XImage* patch = XGetImage(screen, window, 0, attributes.height - framePatchSide, framePatchSide, framePatchSide,
                              AllPlanes, ZPixmap);
    if (patch == nullptr) return false;
    bool grey = true;
    for (int y = 0; y < framePatchSide && grey; ++y)
        for (int x = 0; x < framePatchSide && grey; ++x) {
            unsigned long pixel = XGetPixel(patch, x, y);
            int channels[] = {int((pixel & patch->red_mask) * 255 / patch->red_mask),
                              int((pixel & patch->green_mask) * 255 / patch->green_mask),
                              int((pixel & patch->blue_mask) * 255 / patch->blue_mask)};
            for (int channel : channels) grey = grey && std::abs(channel - fogGrey) <= fogTolerance;
        }
    XDestroyImage(patch);
    return grey;
}

// Polls until a viewable window titled title shows a frame; its time, or -1 at the deadline.
int64_t AwaitFrameIn(Display* screen, const char* title, int64_t deadline) {
    while (MonotonicNanoseconds() < deadline) {
        Window window = FindViewableWindowNamed(screen, DefaultRootWindow(screen), title);
        if (window != 0 && ShowsAFrame(screen, window)) return MonotonicNanoseconds();
        usleep(1000);
    }
    return -1;
}

// Polls until a viewable window titled title exists; its time, or -1 at the deadline.
int64_t AwaitViewableWindow(Display* screen, const char* title, int64_t deadline) {
    while (MonotonicNanoseconds() < deadline) {
        if (ViewableWindowNamed(screen, DefaultRootWindow(screen), title)) return MonotonicNanoseconds();
        usleep(1000);
    }
    return -1;
}

// Polls until the keyboard focus is in the window titled title; false at the deadline.
bool AwaitFocusOn(Display* screen, const char* title, int64_t deadline) {
    while (MonotonicNanoseconds() < deadline) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(screen, &focus, &revert);
        while (focus != None && focus != PointerRoot) {
            if (WindowNameIs(screen, focus, title)) return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(screen, focus, &root, &parent, &children, &count)) break;
            if (children != nullptr) XFree(children);
            focus = parent == root ? None : parent;
        }
        usleep(1000);
    }
    return false;
}

QuestionFigures RunQuestion(const Settings& settings, const std::string& program, bool hasRenderWindow, Display* screen,
                            const std::string& display, KeyCode answer) {
    QuestionFigures figures;
    int64_t started = MonotonicNanoseconds();
    ChildCommand command;
    command.argv = {program};
    command.directory = settings.dataDirectory;
    command.environment = {"DISPLAY=" + display};
    command.logPath = "/dev/null";
    // A group of its own, so that whatever it forks ends with it.
    command.ownProcessGroup = true;
    pid_t child = StartChild(command);
    if (child < 0) return figures;
    int64_t deadline = started + (int64_t)(questionStepSeconds * 1e9);
    int64_t shown = AwaitViewableWindow(screen, startQuestionCaption, deadline);
    if (shown > 0) {
        figures.questionMilliseconds = (shown - started) / 1e6;
        figures.ok = true;
        // A key sent before the box has taken the keyboard focus would go astray;
        // a box that never takes it (as SDL's did with no window manager) gets
        // no answer, but its appearance still counts.
        if (AwaitFocusOn(screen, startQuestionCaption, shown + focusWaitNanoseconds)) {
            // A person reads the question before answering it; what a program
            // does meanwhile costs the person nothing.
            int64_t readingNanoseconds = (int64_t)(settings.readingSeconds * 1e9);
            int64_t read = shown + readingNanoseconds;
            while (MonotonicNanoseconds() < read) usleep(1000);
            XTestFakeKeyEvent(screen, answer, True, CurrentTime);
            XTestFakeKeyEvent(screen, answer, False, CurrentTime);
            XFlush(screen);
            int64_t answered = MonotonicNanoseconds();
            int64_t frameShown =
                hasRenderWindow ? AwaitFrameIn(screen, renderWindowTitle, answered + answerWaitNanoseconds) : -1;
            if (frameShown > 0) figures.frameAfterAnswerMilliseconds = (frameShown - answered) / 1e6;
        }
    }
    kill(-child, SIGKILL);
    int status = 0;
    rusage usage;
    std::memset(&usage, 0, sizeof usage);
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
    figures.peakResidentMebibytes = usage.ru_maxrss / 1024.0;
    // The next run must not find this one's windows.
    XSync(screen, False);
    while (ViewableWindowNamed(screen, DefaultRootWindow(screen), renderWindowTitle) ||
           ViewableWindowNamed(screen, DefaultRootWindow(screen), startQuestionCaption))
        usleep(1000);
    return figures;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The medians of the starts and of the rounds' ratios, with the goals they are held to.
void PrintStartSummary(const std::vector<double> (&questionTimes)[startKinds],
                       const std::vector<double> (&frameTimes)[startKinds],
                       const std::vector<double> (&memories)[startKinds], const std::vector<double>& questionRatios,
                       const std::vector<double>& frameRatios) {
    std::printf("\nmedians over the starts        velkarin    gtk-box     before\n");
    auto row = [](const char* label, const std::vector<double>(&values)[startKinds]) {
        std::printf("%-28s", label);
        for (int kind = 0; kind < startKinds; ++kind) {
            if (values[kind].empty())
                std::printf(" %10s", "-");
            else
                std::printf(" %10.1f", Median(values[kind]));
        }
        std::printf("\n");
    };
    row("start to question, ms", questionTimes);
    row("answer to first frame, ms", frameTimes);
    row("peak resident memory, MiB", memories);
    if (!questionRatios.empty())
        std::printf("question on screen / gtk-box, median of the rounds' ratios: %.3f (goal <= 1.1)\n",
                    Median(questionRatios));
    if (!frameRatios.empty())
        std::printf("answer to first frame / before, median of the rounds' ratios: %.3f (goal <= 0.7)\n",
                    Median(frameRatios));
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArguments(argc, argv, &settings)) return 2;

    // Both loops share one display: the caller's, or a private server.
    XServer server;
    const char* callerDisplay = std::getenv("DISPLAY");
    std::string display;
    if (!settings.privateServer && callerDisplay != nullptr && *callerDisplay != '\0') {
        display = callerDisplay;
    } else {
        server = StartXvfb(serverWidth, serverHeight, serverDepth);
        if (server.display.empty()) {
            std::fprintf(stderr, "velkarin_bench: no DISPLAY and Xvfb would not start\n");
            return 1;
        }
        display = server.display;
    }

    std::printf("Velkarin benchmark: %d alternations, %.1f s measured after %.1f s warm-up per run, window 800x600\n",
                settings.alternations, settings.measuredSeconds, settings.warmUpSeconds);
    std::printf("display %s%s; the bare loop %s the pointer every frame\n", display.c_str(),
                server.pid > 0 ? " (private Xvfb 1024x768x24)" : "",
                settings.bareReadsPointer ? "reads and re-centres" : "leaves out");
    Display* screen = XOpenDisplay(display.c_str());
    if (screen == nullptr) {
        std::fprintf(stderr, "velkarin_bench: cannot connect to %s\n", display.c_str());
        if (server.pid > 0) StopXvfb(server);
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    KeyCode answerKey = XKeysymToKeycode(screen, XStringToKeysym(settings.answerKey.c_str()));
    std::printf("start question of %s, answered with '%s'\n", settings.questionProgram.c_str(),
                settings.answerKey.c_str());
    std::printf("\n%-4s %-9s %10s %16s %16s\n", "run", "loop", "fps", "first frame ms", "peak RSS MiB");
    std::fflush(stdout);

    std::vector<double> rates[loopKinds], startUps[loopKinds], memories[loopKinds];
    std::vector<double> roundRatios;
    // Per start kind, over the rounds; and the rounds' own ratios of the starts.
    std::vector<double> questionTimes[startKinds], frameTimes[startKinds], startMemories[startKinds];
    std::vector<double> questionRatios, frameRatios;
    const std::string startPrograms[startKinds] = {settings.questionProgram, VELKARIN_BENCH_MINIMAL_BOX,
                                                   settings.beforeProgram};
    const int timedStarts = settings.beforeProgram.empty() ? 2 : 3;
    std::string renderer;
    bool allRan = true;
    for (int round = 0; round < settings.alternations; ++round) {
        // The loops take turns at going first, so a drift of the machine
        // during the run weighs on both alike.
        LoopKind order[loopKinds] = {velkarinLoop, bareLoop};
        if (round % 2 == 1) std::swap(order[0], order[1]);
        RunFigures roundFigures[loopKinds];
        for (LoopKind kind : order) {
            if (settings.questionOnly) break;
            RunFigures figures = RunChild(kind, settings, display);
            roundFigures[kind] = figures;
            if (!figures.ok) {
                allRan = false;
                std::printf("%-4d %-9s %10s\n", round + 1, loopNames[kind], "failed");
                continue;
            }
            if (!figures.renderer.empty()) renderer = figures.renderer;
            rates[kind].push_back(figures.framesPerSecond);
            startUps[kind].push_back(figures.firstFrameMilliseconds);
            memories[kind].push_back(figures.peakResidentMebibytes);
            std::printf("%-4d %-9s %10.1f %16.1f %16.1f\n", round + 1, loopNames[kind], figures.framesPerSecond,
                        figures.firstFrameMilliseconds, figures.peakResidentMebibytes);
            std::fflush(stdout);
        }
        if (roundFigures[velkarinLoop].ok && roundFigures[bareLoop].ok)
            roundRatios.push_back(roundFigures[velkarinLoop].framesPerSecond / roundFigures[bareLoop].framesPerSecond);

        // The starts take turns at going first too.
        QuestionFigures starts[startKinds];
        for (int turn = 0; turn < timedStarts; ++turn) {
            StartKind kind = StartKind((turn + round) % timedStarts);
            QuestionFigures figures =
                RunQuestion(settings, startPrograms[kind], kind != minimalBoxStart, screen, display, answerKey);
            starts[kind] = figures;
            if (!figures.ok) {
                allRan = false;
                std::printf("%-4d %-9s %10s\n", round + 1, startNames[kind], "failed");
                continue;
            }
            questionTimes[kind].push_back(figures.questionMilliseconds);
            std::printf("%-4d %-9s start to question %.1f ms", round + 1, startNames[kind],
                        figures.questionMilliseconds);
            if (kind != minimalBoxStart) {
                startMemories[kind].push_back(figures.peakResidentMebibytes);
                if (figures.frameAfterAnswerMilliseconds >= 0) {
                    frameTimes[kind].push_back(figures.frameAfterAnswerMilliseconds);
                    std::printf(", answer to first frame %.1f ms", figures.frameAfterAnswerMilliseconds);
                } else {
                    std::printf(", no frame after the answer");
                }
                std::printf(", peak RSS %.1f MiB", figures.peakResidentMebibytes);
            }
            std::printf("\n");
        }
        const QuestionFigures& program = starts[programStart];
        if (program.ok && starts[minimalBoxStart].ok) {
            questionRatios.push_back(program.questionMilliseconds / starts[minimalBoxStart].questionMilliseconds);
            std::printf("%-4d %-9s question / gtk-box %.3f", round + 1, "ratios", questionRatios.back());
            const QuestionFigures& before = starts[beforeStart];
            if (before.ok && program.frameAfterAnswerMilliseconds > 0 && before.frameAfterAnswerMilliseconds > 0) {
                frameRatios.push_back(program.frameAfterAnswerMilliseconds / before.frameAfterAnswerMilliseconds);
                std::printf(", answer to first frame / before %.3f", frameRatios.back());
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(screen);
    if (server.pid > 0) StopXvfb(server);

    if (!renderer.empty()) std::printf("\nGL renderer: %s\n", renderer.c_str());
    PrintStartSummary(questionTimes, frameTimes, startMemories, questionRatios, frameRatios);
    if (settings.questionOnly) return allRan && !questionRatios.empty() ? 0 : 1;
    if (rates[velkarinLoop].empty() || rates[bareLoop].empty()) {
        std::printf("no figures: a loop never ran to its end\n");
        return 1;
    }
    double velkarinRate = Median(rates[velkarinLoop]);
    double bareRate = Median(rates[bareLoop]);
    double velkarinStart = Median(startUps[velkarinLoop]);
    double bareStart = Median(startUps[bareLoop]);
    std::printf("\nmedians over the runs          velkarin       bare      ratio\n");
    std::printf("frames per second            %10.1f %10.1f %10.4f\n", velkarinRate, bareRate, velkarinRate / bareRate);
    std::printf("start to first frame, ms     %10.1f %10.1f %10.4f\n", velkarinStart, bareStart,
                velkarinStart / bareStart);
    std::printf("peak resident memory, MiB    %10.1f %10.1f %10.4f\n", Median(memories[velkarinLoop]),
                Median(memories[bareLoop]), Median(memories[velkarinLoop]) / Median(memories[bareLoop]));
    std::printf("fps ratio, median of the rounds' ratios: %.4f\n", Median(roundRatios));
    if (!startMemories[programStart].empty())
        std::printf("peak resident memory, MiB: velkarin with its question %.1f, bare loop %.1f\n",
                    Median(startMemories[programStart]), Median(memories[bareLoop]));
    return allRan ? 0 : 1;
}
