// tests/e2e/compositors_test.cpp -- the program on the compositors users run (sway, mutter, kwin), natively and through Xwayland
#include "tests/e2e/desktop_checks.h"
#include "tests/support/compositor_bed.h"
#include "tests/support/virtual_keyboard.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const int outputWidth = 1024;
const int outputHeight = 768;
const int programWidth = 800;
const int programHeight = 600;
// A press and release inside one frame is not seen, by design: keys are held
// longer than the slowest frame of the software renderer.
const auto keyHold = std::chrono::milliseconds(120);
const auto pollInterval = std::chrono::milliseconds(100);
const int f1Switches = 12;
// How long a user waits for a key to show before pressing it again.
const double retrySeconds = 2;
const double lostDisplaySeconds = 5;
// The band above the cubes at the start, in rows of a 600-row view.
const int skyTop = 20;
const int skyBottom = 75;
const int fogTolerance = 3;
const Rgb fogGrey = {128, 128, 128};
const Rgb black = {0, 0, 0};

// Why the mouse is not checked through sway's Xwayland: what it does there is not yet right.
const char swayXwaylandMouseOpen[] =
    "open: through sway's Xwayland the mouse jumps the view: the first motion after a window is made, or the "
    "pointer's entry into a new window, comes as one jump by the pointer's distance from where Xwayland last saw it";

enum class Mode { native, xwayland };

struct Session {
    Compositor compositor;
    Mode mode;
};

std::string SessionName(const Session& session) {
    return std::string(CompositorName(session.compositor)) + (session.mode == Mode::native ? "_Native" : "_Xwayland");
}

void PrintTo(const Session& session, std::ostream* out) { *out << SessionName(session); }

// The checks of a run in their order, for the table and the failure messages.
const char* const checkNames[] = {"question", "Y",        "escape", "N",       "scene", "held-key",
                                  "f1x12",    "keyboard", "turn",   "f1-view", "close", "lost"};

bool SkyIs(const Image& shot, Rgb colour) {
    int top = shot.height * skyTop / programHeight, bottom = shot.height * skyBottom / programHeight;
    return shot.width > 0 && CountUnlike(shot, 0, top, shot.width, bottom, colour, fogTolerance) == 0;
}

bool SceneShown(const Image& shot) { return FrameRateTopLeft(shot) && SceneAcrossTheWidth(shot); }

std::string Place(const BedWindow& window) {
    return std::to_string(window.width) + "x" + std::to_string(window.height) + "+" + std::to_string(window.x) + "+" +
           std::to_string(window.y) + (window.fullscreen ? " fullscreen" : "") + (window.xwayland ? " (X)" : "");
}

class CompositorRun : public ::testing::TestWithParam<Session> {
protected:
    void SetUp() override {
        std::string why;
        auto started = Clock::now();
        bed = StartCompositorBed(GetParam().compositor, outputWidth, outputHeight, &why);
        if (bed.compositor <= 0) GTEST_SKIP() << CompositorName(GetParam().compositor) << " cannot run here: " << why;
        std::cout << "bed up in " << Seconds(started) << " s\n";
    }

    void TearDown() override {
        EndProgram();
        if (HasFailure() && bed.compositor > 0)
            std::cerr << "the compositor shows:\n"
                      << DescribeCompositorBed(bed) << "and said:\n"
                      << CompositorSays(bed);
        if (HasFailure() && !bed.folder.empty()) KeepLogs();
        StopCompositorBed(bed);
        // The table row: what passed, failed, or was not reached or not possible here.
        std::cout << SessionName(GetParam());
        for (const char* check : checkNames) {
            auto found = results.find(check);
            std::printf(" %s=%s", check, found == results.end() ? "-" : found->second.c_str());
        }
        std::cout << "\n";
    }

    // Keeps the program's and the compositor's logs under the build tree, and says where.
    void KeepLogs() {
        std::string kept = std::string(VELKARIN_TEST_ARTIFACTS) + "/compositors-" + SessionName(GetParam());
        std::error_code ignored;
        std::filesystem::remove_all(kept, ignored);
        std::filesystem::create_directories(kept, ignored);
        for (const auto& entry : std::filesystem::directory_iterator(bed.folder, ignored))
            if (entry.path().extension() == ".log" || entry.path().extension() == ".ppm")
                std::filesystem::copy_file(entry.path(), kept + "/" + entry.path().filename().string(), ignored);
        std::cerr << "the logs are kept in " << kept << "\n";
    }

    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    // Records a check; a failed one fails the test with what was seen.
    bool Check(const char* name, bool passed, const std::string& seen = "") {
        results[name] = passed ? "ok" : "FAIL";
        if (!passed) {
            ADD_FAILURE() << name << ": " << seen << "\nwindows:\n"
                          << DescribeCompositorBed(bed) << "the program said: " << ProgramSaid();
        }
        return passed;
    }
    // What the program printed, without the protocol log of a watched client.
    std::string ProgramSaid() const {
        std::ifstream log(logPath);
        std::string said, line;
        while (std::getline(log, line))
            if (line.empty() || line[0] != '[') said += line + "\n";
        return said;
    }
    void CannotCheck(const char* name, const std::string& why) {
        results[name] = "n/a";
        std::cout << name << " not checked on " << SessionName(GetParam()) << ": " << why << "\n";
    }

    void StartProgram() {
        EndProgram();
        std::vector<std::string> environment = CompositorClientEnvironment(bed);
        environment.push_back(noAccessibilityBus);
        if (GetParam().mode == Mode::native) environment.push_back("SDL_VIDEODRIVER=wayland");
        logPath = bed.folder + "/program-" + std::to_string(++runs) + ".log";
        // Mutter and kwin list no Wayland windows: the bed reads them from the program's protocol log.
        if (bed.kind != Compositor::sway) {
            environment.push_back("WAYLAND_DEBUG=client");
            bed.watchedClientLog = logPath;
        }
        program = StartChild({{VELKARIN_BINARY}, VELKARIN_SOURCE_DIR, environment, logPath, false});
        ASSERT_GT(program, 0) << "cannot start " << VELKARIN_BINARY;
    }

    void EndProgram() {
        EndChild(program, 1);
        program = -1;
    }

    // Whether the program still runs; a program that has ended is reaped and *why says how.
    bool Running(std::string* why) {
        int code = 0;
        if (program > 0 && WaitForChildExit(program, 0, &code)) {
            program = -1;
            *why = code < 0 ? "the program died by a signal" : "the program ended with " + std::to_string(code);
        }
        if (program <= 0 && why->empty()) *why = "the program is not running";
        return program > 0;
    }

    // Waits for a window titled title that passes accept; false (with what
    // was seen) at the deadline or when the program ends.
    bool AwaitWindow(const std::string& title, const std::function<bool(const BedWindow&)>& accept, BedWindow* found,
                     std::string* seen) {
        auto giveUp = Clock::now() + std::chrono::duration<double>(reactionSeconds);
        while (Clock::now() < giveUp) {
            for (const BedWindow& window : ListBedWindows(bed))
                if (window.title == title && accept(window)) {
                    *found = window;
                    return true;
                }
            if (!Running(seen)) return false;
            std::this_thread::sleep_for(pollInterval);
        }
        *seen = "no window \"" + title + "\" as expected appeared";
        return false;
    }

    // Takes pictures of the window until accept passes one; false at the deadline.
    // The window is looked up again each time: a compositor may still place
    // or frame it after it first appears.
    bool PictureUntil(const BedWindow& shown, const std::function<bool(const Image&)>& accept, Image* shot,
                      std::string* seen, double seconds = reactionSeconds) {
        BedWindow window = shown;
        auto giveUp = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < giveUp) {
            for (const BedWindow& now : ListBedWindows(bed))
                if (now.id == window.id) window = now;
            if (TakeBedPicture(bed, window, shot) && accept(*shot)) return true;
            if (!Running(seen)) return false;
            std::this_thread::sleep_for(pollInterval);
        }
        *seen = "the picture of " + Place(window) + " never showed it";
        if (shot->width > 0) KeepPictures()(*shot, "never-showed-it");
        return false;
    }

    // Holds key (pressed and released by send) until a picture of the window
    // passes accept, and leaves it held then. A key pressed in the moment a
    // window gains the focus, or a keyboard joins the seat, reaches the window
    // as already held, which is not a press: a user lets go and presses again.
    bool HoldUntilPicture(const std::function<void(int, bool)>& send, int key, const BedWindow& window,
                          const std::function<bool(const Image&)>& accept, Image* shot, std::string* seen) {
        auto giveUp = Clock::now() + std::chrono::duration<double>(reactionSeconds);
        while (Clock::now() < giveUp) {
            send(key, true);
            if (PictureUntil(window, accept, shot, seen, retrySeconds)) return true;
            if (!Running(seen)) return false;
            send(key, false);
        }
        *seen = "the picture of " + Place(window) + " never showed the held key";
        return false;
    }

    void Tap(int key) {
        SendBedKey(bed, key, true);
        std::this_thread::sleep_for(keyHold);
        SendBedKey(bed, key, false);
    }

    // Taps key (a user repeats a key that did not take) until the program ends; its exit code, -1 if it did not.
    int TapUntilEnd(int key, double seconds) {
        auto giveUp = Clock::now() + std::chrono::duration<double>(seconds);
        int code = -1;
        while (Clock::now() < giveUp) {
            Tap(key);
            if (WaitForChildExit(program, 1, &code)) {
                program = -1;
                return code;
            }
        }
        return -1;
    }

    // F1 (pressed by press) replaces the window: the one to come is another,
    // fullscreen or framed, showing the scene where pictures can be had. A
    // window that has just gained the focus may drop the key, and a user
    // presses again while nothing has changed.
    bool SwitchWithF1(const std::function<void(bool)>& press, bool fullscreen, bool pictures, BedWindow* window,
                      std::string* seen) {
        std::string replaced = window->id;
        auto another = [&](const BedWindow& shown) { return shown.id != replaced; };
        bool switched = false;
        auto giveUp = Clock::now() + std::chrono::duration<double>(reactionSeconds);
        while (!switched && Clock::now() < giveUp && Running(seen)) {
            press(true);
            std::this_thread::sleep_for(keyHold);
            press(false);
            auto wait = Clock::now() + std::chrono::seconds(2);
            while (!switched && Clock::now() < wait) {
                for (const BedWindow& shown : ListBedWindows(bed))
                    if (shown.title == windowTitle && another(shown)) {
                        *window = shown;
                        switched = true;
                    }
                if (!switched) std::this_thread::sleep_for(pollInterval);
            }
        }
        if (!switched) {
            if (seen->empty()) *seen = "no other window followed F1";
            return false;
        }
        Image shot;
        return AwaitWindow(
                   windowTitle,
                   [&](const BedWindow& shown) { return another(shown) && shown.fullscreen == fullscreen; }, window,
                   seen) &&
               (!pictures || PictureUntil(*window, SceneShown, &shot, seen));
    }

    // Pictures of the window for the view checks, the window looked up again
    // each time as PictureUntil does; failure pictures go beside the logs.
    PictureSource WindowPictures(const BedWindow& shown) {
        return [this, shown](Image* picture) {
            BedWindow window = shown;
            for (const BedWindow& now : ListBedWindows(bed))
                if (now.id == window.id) window = now;
            return TakeBedPicture(bed, window, picture);
        };
    }
    KeepPicture KeepPictures() {
        return [this](const Image& picture, const std::string& label) {
            if (!bed.folder.empty()) SavePpm(picture, bed.folder + "/" + label + ".ppm");
        };
    }

    // The bed's mouse onto the output's middle, which every placement of the
    // framed window covers, before the program runs: once its window has the
    // focus, every motion turns the view, as the mouse does in the program.
    // Relative motion stops at the output's edges, so a long move first finds the corner.
    bool ParkPointerInTheMiddle(std::string* seen) {
        return MoveBedPointer(bed, -4 * outputWidth, -4 * outputHeight, seen) &&
               MoveBedPointer(bed, outputWidth / 2, outputHeight / 2, seen);
    }

    // A click where the pointer is: on Wayland the compositor gives the
    // program's pointer lock only to a window that was clicked. The middle
    // button, which the program leaves alone: the other two fly the camera
    // for as long as they are down.
    bool Click(std::string* seen) {
        bool pressed = PressBedButton(bed, BTN_MIDDLE, true, seen);
        std::this_thread::sleep_for(keyHold);
        return PressBedButton(bed, BTN_MIDDLE, false, seen) && pressed;
    }

    // The question appears, and key answers it: the program's window follows.
    bool AnswerQuestion(int key, bool fullscreen, BedWindow* window) {
        std::string seen;
        BedWindow box;
        if (!Check("question",
                   AwaitWindow(
                       startQuestionCaption, [](const BedWindow&) { return true; }, &box, &seen),
                   seen))
            return false;
        // The box may drop a key that arrives before it has the focus: a user presses again.
        // The window is taken once it has its place: a compositor may list it in its new
        // state a moment before it gives it the output's size (sway).
        auto giveUp = Clock::now() + std::chrono::duration<double>(reactionSeconds);
        bool listed = false, placed = false;
        while (!placed && Clock::now() < giveUp && Running(&seen)) {
            if (!listed) Tap(key);
            auto wait = Clock::now() + std::chrono::seconds(2);
            while (!placed && Clock::now() < wait) {
                for (const BedWindow& shown : ListBedWindows(bed))
                    if (shown.title == windowTitle && shown.fullscreen == fullscreen) {
                        *window = shown;
                        listed = true;
                        placed = placed || InItsPlace(shown, fullscreen);
                    }
                std::this_thread::sleep_for(pollInterval);
            }
        }
        const char* answer = fullscreen ? "Y" : "N";
        if (!listed) return Check(answer, false, seen.empty() ? "no fullscreen or framed window as answered" : seen);
        return Check(answer, placed,
                     std::string(fullscreen ? "the fullscreen window is " : "the framed window is ") + Place(*window));
    }

    // Where the answered window belongs: fullscreen over the output, framed at the asked-for size.
    bool InItsPlace(const BedWindow& window, bool fullscreen) const {
        bool unknown = window.width == 0;  // a Wayland window the compositor does not list: its size is not known
        if (fullscreen) {
            // Xwayland's fullscreen window may keep the asked-for mode's size,
            // which the compositor scales over the output (mutter does so).
            bool emulatedMode = window.xwayland && window.width == programWidth && window.height == programHeight &&
                                window.x == 0 && window.y == 0;
            bool overTheOutput = window.width == outputWidth && window.height == outputHeight;
            return emulatedMode || unknown || overTheOutput;
        }
        // A floating desktop shows the asked-for 800 x 600; sway tiles the window over its workspace.
        bool asked = window.width == programWidth && window.height == programHeight;
        bool tiled = bed.kind == Compositor::sway && window.width > programWidth && window.height > programHeight &&
                     window.x + window.width <= outputWidth && window.y + window.height <= outputHeight;
        return asked || tiled || unknown;
    }

    CompositorBed bed;
    pid_t program = -1;
    std::string logPath;
    int runs = 0;
    std::map<std::string, std::string> results;
};

TEST_P(CompositorRun, RunsTheProgramThroughItsMainPaths) {
    const bool native = GetParam().mode == Mode::native;
    std::string why;
    // Pictures of the program's window: of a Wayland window only where the compositor gives them.
    const bool pictures = !native || BedPicturesWaylandWindows(bed, &why);
    auto run = Clock::now();
    std::string seen;

    // Y: the fullscreen window over the output, its picture the scene; Escape ends with 0.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    BedWindow window;
    Image shot;
    if (AnswerQuestion(KEY_Y, true, &window)) {
        if (pictures) Check("Y", PictureUntil(window, SceneShown, &shot, &seen), seen);
        int code = TapUntilEnd(KEY_ESC, reactionSeconds);
        Check("escape", code == 0, "Escape gave " + std::to_string(code));
    }

    // N: the framed window, its scene, a held key, the mouse, F1 back and forth, another keyboard, the close button.
    std::string parked;
    const bool mouseOpen = bed.kind == Compositor::sway && GetParam().mode == Mode::xwayland;
    bool mouse = pictures && !mouseOpen && ParkPointerInTheMiddle(&parked);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    bool framed = AnswerQuestion(KEY_N, false, &window);
    if (framed && !pictures) {
        for (const char* check : {"scene", "held-key", "turn", "f1-view"}) CannotCheck(check, why);
    }
    if (framed && (!pictures || Check("scene", PictureUntil(window, SceneShown, &shot, &seen), seen))) {
        if (pictures) {
            auto bedKey = [&](int key, bool down) { SendBedKey(bed, key, down); };
            bool blackened = HoldUntilPicture(
                bedKey, KEY_F, window, [](const Image& picture) { return SkyIs(picture, black); }, &shot, &seen);
            SendBedKey(bed, KEY_F, false);
            bool fogBack =
                blackened && PictureUntil(
                                 window, [](const Image& picture) { return SkyIs(picture, fogGrey); }, &shot, &seen);
            Check("held-key", blackened && fogBack,
                  blackened ? "the fog did not come back when F was let go: " + seen
                            : "held F did not blacken the sky: " + seen);
        }

        bool switched = true;
        for (int f1 = 1; f1 <= f1Switches && switched; ++f1) {
            switched =
                SwitchWithF1([&](bool down) { SendBedKey(bed, KEY_F1, down); }, f1 % 2 == 1, pictures, &window, &seen);
            if (!switched) seen = "F1 number " + std::to_string(f1) + ": " + seen;
        }
        Check("f1x12", switched, seen);
    }
    if (results.count("f1x12") && results["f1x12"] == "ok") {
        // The seat's keyboard unplugged and plugged in again mid-run, then a
        // second one beside it: the program goes on, and takes the keys of each.
        // Without pictures, the keys taken show as F1 switches, there and back.
        {
            auto takesKeys = [&](const std::function<void(int, bool)>& send, const std::string& which) {
                bool taken = false;
                if (pictures) {
                    bool blackened = HoldUntilPicture(
                        send, KEY_F, window, [](const Image& picture) { return SkyIs(picture, black); }, &shot, &seen);
                    send(KEY_F, false);
                    taken = blackened &&
                            PictureUntil(
                                window, [](const Image& picture) { return SkyIs(picture, fogGrey); }, &shot, &seen);
                } else {
                    auto f1 = [&](bool down) { send(KEY_F1, down); };
                    taken =
                        SwitchWithF1(f1, true, false, &window, &seen) && SwitchWithF1(f1, false, false, &window, &seen);
                }
                if (!taken) seen = "keys on " + which + ": " + seen;
                return taken;
            };
            UnplugBedKeyboard(bed);
            bool unplugged = Running(&seen);
            if (!unplugged) seen = "with the keyboard unplugged: " + seen;
            bool replugged =
                unplugged && PlugBedKeyboard(bed, &seen) &&
                takesKeys([&](int key, bool down) { SendBedKey(bed, key, down); }, "the keyboard plugged in again");
            ExtraKeyboard* second = replugged ? PlugExtraKeyboard(bed, &seen) : nullptr;
            bool beside = second != nullptr &&
                          takesKeys([&](int key, bool down) { SendExtraKey(second, key, down); }, "a second keyboard");
            UnplugExtraKeyboard(second);
            Check("keyboard", unplugged && replugged && beside && Running(&seen), seen);
        }
        // The mouse turns the view, once, by its nudge; then F1 there and
        // back, and the framed window looks where it looked before.
        if (pictures && mouseOpen) {
            CannotCheck("turn", swayXwaylandMouseOpen);
            CannotCheck("f1-view", swayXwaylandMouseOpen);
        } else if (pictures && !mouse) {
            Check("turn", false, "the mouse could not be plugged in: " + parked);
        }
        if (mouse && Running(&seen)) {
            auto nudge = [&] { return MoveBedPointer(bed, nudgePixels, 0, &seen); };
            bool clicked = Click(&seen);
            Image view;
            bool drawn = clicked && PictureUntil(window, SceneShown, &view, &seen);
            bool turned = drawn && NudgeTurnsViewOnce(WindowPictures(window), KeepPictures(), view.width, view.height,
                                                      nudge, &seen);
            Check("turn", turned, clicked ? seen : "the click: " + seen);
            const int tolerance = StillTolerance(view.width, view.height);
            Image before, after;
            bool still = StillPicture(WindowPictures(window), tolerance, &before);
            auto f1 = [&](bool down) { SendBedKey(bed, KEY_F1, down); };
            bool switched =
                still && SwitchWithF1(f1, true, true, &window, &seen) && SwitchWithF1(f1, false, true, &window, &seen);
            still = switched && StillPicture(WindowPictures(window), tolerance, &after);
            bool sameSize = still && after.width == before.width && after.height == before.height;
            Shift moved = sameSize ? ViewShift(before, after, overlayRows) : Shift{};
            bool held = sameSize && std::abs(moved.dx) <= tolerance && std::abs(moved.dy) <= tolerance;
            if (still && !held) {
                KeepPictures()(before, "before-f1");
                KeepPictures()(after, "after-f1");
            }
            Check("f1-view", held,
                  !switched ? "F1: " + seen
                  : !still  ? std::string("the view did not come to rest after the switches")
                            : "across the switches the view moved by " + std::to_string(moved.dx) + "," +
                                 std::to_string(moved.dy) + " px (" + std::to_string(before.width) + "x" +
                                 std::to_string(before.height) + " before, " + std::to_string(after.width) + "x" +
                                 std::to_string(after.height) + " after)");
        }
        if (Running(&seen)) {
            Check("close", CloseBedWindow(bed, window), "the compositor took no close request");
            int code = -1;
            bool ended = WaitForChildExit(program, reactionSeconds, &code);
            if (ended) program = -1;
            Check("close", ended && code == 0, "the close button gave " + std::to_string(code));
        }
    }

    // The compositor killed during the scene: the line that names the lost display, and 1.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (AnswerQuestion(KEY_N, false, &window) && (!pictures || PictureUntil(window, SceneShown, &shot, &seen))) {
        KillBedCompositor(bed);
        int code = 0;
        bool ended = WaitForChildExit(program, lostDisplaySeconds, &code);
        if (ended) program = -1;
        std::string said = ProgramSaid();
        std::string waylandLine =
            "velkarin: the connection to the Wayland display " + bed.socket + " was lost; the program ends.\n";
        std::string xLine =
            "velkarin: the connection to the X display " + bed.xwayland + " was lost; the program ends.\n";
        bool line = said == waylandLine || (!native && said == xLine);
        Check(
            "lost", ended && code == 1 && line,
            (ended ? "it ended with " + std::to_string(code) : std::string("it ran on for 5 s")) + ", saying: " + said);
    }
    std::cout << SessionName(GetParam()) << ": the checks took " << Seconds(run) << " s\n";
}

const Session sessions[] = {
    {Compositor::sway, Mode::native},     {Compositor::sway, Mode::xwayland}, {Compositor::mutter, Mode::native},
    {Compositor::mutter, Mode::xwayland}, {Compositor::kwin, Mode::native},   {Compositor::kwin, Mode::xwayland},
};

INSTANTIATE_TEST_SUITE_P(Compositors, CompositorRun, ::testing::ValuesIn(sessions),
                         [](const auto& info) { return SessionName(info.param); });

}  // namespace
