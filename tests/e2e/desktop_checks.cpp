// tests/e2e/desktop_checks.cpp -- the checks of the program on a desktop, shared by the tests and the desktop table
#include "tests/e2e/desktop_checks.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

const Rgb fogGrey = {128, 128, 128};
const int sceneTolerance = 8;
// The turn that the nudge asks for: 0.1 degree per pixel.
const double nudgeDegrees = nudgePixels * 0.1;
const double halfFieldDegrees = 22.5;
const double degreesToRadians = 3.14159265358979 / 180;
// Cubes spinning in place move the picture's profiles too, by up to about
// 10 px in a narrow view whose near cubes are large: a view that moves by less
// than a third of the nudge's turn (1.3 degrees) counts as still.
const int stillShare = 3;
const auto pollInterval = std::chrono::milliseconds(100);

std::string ToText(const Shift& shift) { return std::to_string(shift.dx) + "," + std::to_string(shift.dy); }

}  // namespace

std::string Geometry(const ScreenWindow& window) {
    return std::to_string(window.width) + "x" + std::to_string(window.height) + "+" + std::to_string(window.x) + "+" +
           std::to_string(window.y);
}

bool FrameRateTopLeft(const Image& shot) {
    // The digits are bright strokes on the darker fog; a window not drawn yet
    // may show a bright background there all over.
    if (shot.width < frameRateRight || shot.height < overlayRows) return false;
    int bright = CountBright(shot, 0, 0, frameRateRight, overlayRows, textFloor);
    return bright > 20 && bright < frameRateRight * overlayRows / 2;
}

bool SceneAcrossTheWidth(const Image& shot) {
    int half = shot.width / 2;
    int left = CountUnlike(shot, 0, overlayRows, half, shot.height, fogGrey, sceneTolerance);
    int right = CountUnlike(shot, half, overlayRows, shot.width, shot.height, fogGrey, sceneTolerance);
    return left > 100 && right > 100;
}

int TurnShift(int viewWidth, int viewHeight, double degrees) {
    // A column x pixels from the middle lies atan(x / focal) off the line of
    // sight; the turn moves it to focal * tan(that - degrees). Columns off the
    // middle move further than the middle one, and ViewShift matches the whole
    // width, so the shift to expect is their mean.
    const double focal = viewHeight / 2.0 / std::tan(halfFieldDegrees * degreesToRadians);
    const double turn = degrees * degreesToRadians;
    double sum = 0;
    for (int column = 0; column < viewWidth; ++column) {
        double x = column + 0.5 - viewWidth / 2.0;
        sum += x - focal * std::tan(std::atan(x / focal) - turn);
    }
    return viewWidth > 0 ? (int)std::lround(sum / viewWidth) : 0;
}

bool DesktopChecks::AwaitSettledWindow(ScreenWindow* window) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    ScreenWindow before;
    bool found = FindWindow(display, windowTitle, &before);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!FindWindow(display, windowTitle, window)) {
            found = false;
            continue;
        }
        bool same = found && window->x == before.x && window->y == before.y && window->width == before.width &&
                    window->height == before.height;
        if (same) {
            shotArea = *window;
            return true;
        }
        before = *window;
        found = true;
    }
    return false;
}

bool ViewStaysStillIn(const PictureSource& take, const KeepPicture& keep, const Image& start, double seconds,
                      int tolerance, std::string* seen) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Image shot;
        // A window the manager fits again shows nothing drawn for a moment.
        if (!take(&shot) || !FrameRateTopLeft(shot)) continue;
        Shift moved = ViewShift(start, shot, overlayRows);
        if (std::abs(moved.dx) > tolerance || std::abs(moved.dy) > tolerance) {
            keep(start, "still-start");
            keep(shot, "moved");
            *seen = "the view moved by " + ToText(moved) + " px";
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

bool StillPicture(const PictureSource& take, int tolerance, Image* picture) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    Image earlier;
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() < giveUp) {
        drawn = take(&earlier) && FrameRateTopLeft(earlier);
        if (!drawn) std::this_thread::sleep_for(pollInterval);
    }
    while (drawn && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        Image later;
        if (!take(&later) || !FrameRateTopLeft(later)) continue;
        Shift moved = ViewShift(earlier, later, overlayRows);
        if (std::abs(moved.dx) <= tolerance && std::abs(moved.dy) <= tolerance) {
            *picture = later;
            return true;
        }
        earlier = later;
    }
    return false;
}

int StillTolerance(int viewWidth, int viewHeight) {
    return TurnShift(viewWidth, viewHeight, nudgeDegrees) / stillShare;
}

bool NudgeTurnsViewOnce(const PictureSource& take, const KeepPicture& keep, int viewWidth, int viewHeight,
                        const std::function<bool()>& nudge, std::string* seen) {
    const int expected = TurnShift(viewWidth, viewHeight, nudgeDegrees);
    const int tolerance = expected / stillShare;
    // A picture the program has drawn (a window just fitted shows none for a
    // moment) of a view at rest: a click just given may still fly the camera
    // for a frame when its press and release reach the program apart, which
    // would count as part of the turn.
    Image start;
    if (!StillPicture(take, tolerance, &start)) {
        *seen = "the view did not come to rest before the nudge";
        return false;
    }
    if (!nudge()) {
        *seen = "the nudge could not be given";
        return false;
    }
    // Turning right moves the picture left. The turn is measured within twice
    // its size: over a wider reach the next column of cubes can match better.
    const int turnReach = 2 * expected;
    Image turned;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    while (std::chrono::steady_clock::now() < giveUp &&
           !(take(&turned) && ViewShift(start, turned, overlayRows, turnReach).dx < -expected / 2))
        std::this_thread::sleep_for(pollInterval);
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    take(&turned);
    Shift turn = ViewShift(start, turned, overlayRows, turnReach);
    if (std::abs(turn.dx + expected) > tolerance || std::abs(turn.dy) > tolerance) {
        keep(start, "before-the-nudge");
        keep(turned, "after-the-nudge");
        *seen = "the nudge moved the view by " + ToText(turn) + " px, not by -" + std::to_string(expected) + ",0";
        return false;
    }
    std::string after;
    if (!ViewStaysStillIn(take, keep, turned, settleSeconds, tolerance, &after)) {
        *seen = "after the nudge's turn " + after;
        return false;
    }
    return true;
}

bool DesktopChecks::ViewStaysStill(const Image& start, double seconds, int tolerance, std::string* seen) {
    return ViewStaysStillIn(ShotSource(), KeepSource(), start, seconds, tolerance, seen);
}

bool DesktopChecks::StillShot(int tolerance, Image* shot) { return StillPicture(ShotSource(), tolerance, shot); }

bool DesktopChecks::NudgeTurnsOnce(const ScreenWindow& window, std::string* seen) {
    auto nudge = [&] {
        NudgePointer(display, nudgePixels, 0);
        return true;
    };
    return NudgeTurnsViewOnce(ShotSource(), KeepSource(), window.width, window.height, nudge, seen);
}

PictureSource DesktopChecks::ShotSource() {
    return [this](Image* picture) {
        *picture = Shot();
        return picture->width > 0;
    };
}

KeepPicture DesktopChecks::KeepSource() {
    return [this](const Image& picture, const std::string& label) { KeepForFailure(picture, label); };
}

bool DesktopChecks::FullscreenFillsTheOutput(int outputWidth, int outputHeight, ScreenWindow* window,
                                             std::string* seen) {
    auto covers = [&](ScreenWindow* now) {
        return FindWindow(display, windowTitle, now) && now->x == 0 && now->y == 0 && now->width >= outputWidth &&
               now->height >= outputHeight && now->frameX == 0 && now->frameY == 0 && now->frameWidth == now->width &&
               now->frameHeight == now->height;
    };
    // The look that ended the wait is the one judged: in the Wayland bed a window
    // counts only where weston shows it, and a look just after may find weston
    // placing it again, which the settling below waits out.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
    bool covered = covers(window);
    while (!covered && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        covered = covers(window);
    }
    if (!covered) {
        *seen = "the window does not cover the " + std::to_string(outputWidth) + "x" + std::to_string(outputHeight) +
                " output without a frame: " + DescribeWindows(display);
        return false;
    }
    // The manager may fit the window again (to a monitor, to the output) after
    // the first frames, which are then drawn at the mode's size: the picture
    // counts once the window has settled, and must stay so.
    AwaitSettledWindow(window);
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    ScreenWindow output;
    output.width = outputWidth;
    output.height = outputHeight;
    shotArea = output;
    auto fills = [](const Image& s) { return FrameRateTopLeft(s) && SceneAcrossTheWidth(s); };
    Image shot;
    bool filled = ShotUntil(fills, reactionSeconds, &shot);
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    if (!filled || !fills(Shot())) {
        *seen =
            "the picture does not fill the output with the frame rate in its corner (window " + Geometry(*window) + ")";
        return false;
    }
    return true;
}
