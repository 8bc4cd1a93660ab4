// tests/reliability/unexpected_input_test.cpp -- input no user should send: the program draws on, the camera stays finite
#include "tests/reliability/scripted_program.h"

#include "motion/motion.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/keys.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

const int steadyFrameRate = 60;
const float pitchLimit = 90.0f;
// Scene units per second with Shift held.
const double slowSpeed = 5.0;

// The keys that act on the program or the camera, as codes in the range
// above the table: a table indexed by the low byte would take these for them.
const WPARAM pastTheTable = 0x100;
const WPARAM actingKeys[] = {VK_ESCAPE, VK_F1, 'R', VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT};
const WPARAM farCodes[] = {0x100, 0x1FF, 0xFFFF, 0x10000, 0xFFFFFFFFu, WPARAM(-1), WPARAM(-1) - 0xFF + VK_F1};

// A pointer position a billion pixels from the window.
const LONG farAway = 1000000000;

struct CameraPosition {
    float x, y, z;
};

// What a case sends before each of its frames, and what it checks.
struct InputCase {
    std::string name;
    int frames = 0;
    // Called before frame (from 1); posts messages, moves the pointer.
    std::function<void(int frame)> send;
    // Called after each frame with the camera's position before it.
    std::function<void(int frame, CameraPosition before)> checkFrame;
    // Called once the program has ended.
    std::function<void()> checkEnd;
    int expectedCreations = 1;
    // The case's last input ends the program, rather than the Escape after its last frame.
    bool endsByItself = false;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

InputCase NamedCase(const char* name, int frames) {
    InputCase input;
    input.name = name;
    input.frames = frames;
    return input;
}

void PostKeys(UINT message, std::initializer_list<WPARAM> codes) {
    for (WPARAM code : codes) ScriptedPostMessage(message, code, 0);
}

bool ProjectionIsFinite(void) {
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (GLfloat value : projection)
        if (!std::isfinite(value)) return false;
    return true;
}

double Distance(CameraPosition a, CameraPosition b) {
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                     double(a.z - b.z) * (a.z - b.z));
}

CameraPosition Position(void) { return CameraPosition{camera.x, camera.y, camera.z}; }

void ExpectCameraAtTheStart(void) {
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.x, 0.0f);
    EXPECT_EQ(camera.y, 0.0f);
    EXPECT_EQ(camera.z, 7.0f);
}

std::vector<InputCase> Cases() {
    std::vector<InputCase> cases;

    // Codes of 256 and more have no entry: they change no entry, and in
    // particular not the one of their low byte.
    InputCase pastTable = NamedCase("KeyCodesOf256AndMore", 6);
    pastTable.send = [](int frame) {
        for (WPARAM code : farCodes) ScriptedPostMessage(frame % 2 ? WM_KEYDOWN : WM_KEYUP, code, 0);
        for (WPARAM key : actingKeys) ScriptedPostMessage(WM_KEYDOWN, pastTheTable | key, 0);
    };
    pastTable.checkFrame = [](int, CameraPosition) {
        for (int code = 0; code < 256; ++code) ASSERT_FALSE(keys[code]) << code;
    };
    pastTable.checkEnd = [] {
        ExpectCameraAtTheStart();
        EXPECT_TRUE(windowActive);
        EXPECT_FALSE(fullscreen);
    };
    cases.push_back(pastTable);

    // A client area of no width or no height, or the largest a size message
    // can carry, leaves a usable projection; the normal size comes back.
    InputCase sizes = NamedCase("SizesOfZeroAndOfTheMost", 6);
    sizes.send = [](int frame) {
        const LPARAM sizes[] = {MAKELPARAM(0, 600),         MAKELPARAM(800, 0),    MAKELPARAM(0, 0),
                                MAKELPARAM(0xFFFF, 0xFFFF), MAKELPARAM(1, 0xFFFF), MAKELPARAM(800, 600)};
        ScriptedPostMessage(WM_SIZE, SIZE_RESTORED, sizes[frame - 1]);
    };
    sizes.checkFrame = [](int, CameraPosition) { EXPECT_TRUE(ProjectionIsFinite()); };
    sizes.checkEnd = [] { ExpectCameraAtTheStart(); };
    cases.push_back(sizes);

    // The pointer anywhere at all, a billion pixels away included: the view
    // turns by whatever that is, with the pitch held at its limits. (No
    // screen has coordinates near the ends of a 32-bit integer.)
    InputCase pointer = NamedCase("PointerFarOutsideTheWindow", 8);
    pointer.send = [](int frame) {
        const POINT far[] = {{-100000, -100000},  {100000, 100000},    {farAway, farAway}, {-farAway, -farAway},
                             {-farAway, farAway}, {farAway, -farAway}, {-32768, 32767},    {400, 300}};
        scriptedCursorPos = far[frame - 1];
    };
    pointer.checkFrame = [](int, CameraPosition) {
        EXPECT_LE(std::fabs(camera.pitch), pitchLimit);
        EXPECT_EQ(scriptedCursorPos.x, 400);
        EXPECT_EQ(scriptedCursorPos.y, 300);
    };
    cases.push_back(pointer);

    // Shift with every key and button that moves or turns: at most the slow
    // step per frame, however many are held.
    InputCase shift = NamedCase("ShiftWithEveryMovementKey", 40);
    shift.send = [](int frame) {
        const UINT downs[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT};
        if (frame == 1) ScriptedPostMessage(WM_KEYDOWN, VK_SHIFT, 0);
        // One more movement key every few frames, each held from then on.
        int held = frame / 5;
        if (frame % 5 == 0 && held <= 6) ScriptedPostMessage(WM_KEYDOWN, downs[held - 1], 0);
        if (frame == 35) ScriptedPostMessage(WM_LBUTTONDOWN, 0, 0);
        if (frame == 38) ScriptedPostMessage(WM_RBUTTONDOWN, 0, 0);
    };
    shift.checkFrame = [](int frame, CameraPosition before) {
        double slowStep = slowSpeed / steadyFrameRate;
        double moved = Distance(before, Position());
        // Up alone goes one slow step; with Down as well the two steps cancel.
        if (frame >= 5 && frame < 10) {
            EXPECT_NEAR(moved, slowStep, slowStep * 1e-3) << "frame " << frame;
        }
        EXPECT_LE(moved, slowStep * 1.001) << "frame " << frame;
        EXPECT_LE(std::fabs(camera.pitch), pitchLimit);
    };
    shift.checkEnd = [] { EXPECT_TRUE(keys[VK_SHIFT]); };
    cases.push_back(shift);

    // Every key and both buttons at once, held for longer than the pitch
    // takes to reach its limit, then F1 and Escape as well.
    InputCase all = NamedCase("AllKeysAtOnce", 200);
    all.send = [](int frame) {
        if (frame == 1) {
            for (WPARAM code = 0; code < 256; ++code)
                if (code != VK_ESCAPE && code != VK_F1) ScriptedPostMessage(WM_KEYDOWN, code, 0);
            PostKeys(WM_LBUTTONDOWN, {0});
            PostKeys(WM_RBUTTONDOWN, {0});
        }
        // Held keys repeat; R resets the camera on every repeat.
        if (frame == 30 || frame == 60) PostKeys(WM_KEYDOWN, {'R', VK_UP, VK_NEXT});
        if (frame == 200) PostKeys(WM_KEYDOWN, {VK_F1, VK_ESCAPE});
    };
    all.checkFrame = [](int, CameraPosition) { EXPECT_LE(std::fabs(camera.pitch), pitchLimit); };
    all.checkEnd = [] {
        // Page Down wins over Page Up, the Right arrow over the Left.
        EXPECT_EQ(camera.pitch, pitchLimit);
        EXPECT_GT(camera.yaw, 0.0f);
    };
    all.expectedCreations = 2;
    all.endsByItself = true;
    cases.push_back(all);

    return cases;
}

class UnexpectedInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(UnexpectedInput, TheProgramRunsOnWithAFiniteCamera) {
    const InputCase& input = GetParam();
    scriptedAnswers = {IDNO};
    int frame = 0;
    int creations = 0;
    bool ended = false;
    CameraPosition before = Position();

    long swapsSeen = -1;
    scriptedOnIdle = [&](long) {
        // A poll right after the case's messages were handled comes before the
        // frame they are for: only a presented frame moves the case on.
        if (ended || scriptedSwapCount == swapsSeen) return;
        swapsSeen = scriptedSwapCount;
        creations += int(ScriptedJournalOf({"CreateWindowExA"}).size());
        scriptedJournal.clear();
        // After a frame of the case: what it did to the camera.
        if (frame > 0) {
            SCOPED_TRACE("after frame " + std::to_string(frame));
            EXPECT_TRUE(CameraIsFinite())
                << camera.pitch << " " << camera.yaw << " " << camera.x << " " << camera.y << " " << camera.z;
            if (input.checkFrame) input.checkFrame(frame, before);
        }
        if (frame == input.frames) {
            ScriptedPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
            ended = true;
            return;
        }
        before = Position();
        AdvanceClockOneFrame(steadyFrameRate);
        input.send(++frame);
    };
    EXPECT_EQ(RunProgram(), 0);

    // The program ran every frame of the case, and ended only when asked.
    EXPECT_EQ(frame, input.frames);
    EXPECT_EQ(ended, !input.endsByItself) << "the program did not end when it was asked to";
    EXPECT_EQ(creations + int(ScriptedJournalOf({"CreateWindowExA"}).size()), input.expectedCreations);
    EXPECT_EQ(scriptedMessageBoxes.size(), 1u) << "a box beside the start question";
    EXPECT_TRUE(CameraIsFinite());
    if (input.checkEnd) input.checkEnd();
    EXPECT_EQ(scriptedLiveWindows, 0);
    EXPECT_EQ(scriptedLiveContexts, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnexpectedInput, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

}  // namespace
