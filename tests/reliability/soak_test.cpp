// tests/reliability/soak_test.cpp -- 20,000 frames of the whole program: memory, descriptors and GL names stay put, the spin keeps its step
#include "tests/support/process_usage.h"
#include "tests/reliability/scripted_program.h"

#include "motion/motion.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <iostream>

namespace {

const long soakFrames = 20000;
// The window is granted a small client area: software GL's cost grows with
// the pixels, while growth in memory, descriptors, lists and textures, and the
// spin, show on a small picture as on a large one. The frame-rate text and
// the cube field scale with it (the overlay's 800 x 600 units span the viewport).
const int soakClientWidth = 64;
const int soakClientHeight = 48;
// The first frames do one-time work (Mesa compiles its shader variants,
// allocators take their pools); the soak is measured from here on. The
// settled angle comes back halfway through the soak's last turn.
const long settlingFrames = 2900;
const int steadyFrameRate = 60;

// One frame's spin, and how far a measured step may be from it: the angle
// stays below a full turn, where single precision resolves 3e-5 degrees.
const float spinStep = 0.2f;
const float spinStepTolerance = 1e-3f;
const long framesPerTurn = 1800;

// Resident memory may wobble by what allocators keep in hand; anything the
// frame loop held on to per frame would be far above this over the soak.
const long residentGrowthAllowanceKilobytes = 2048;
// The heap in use, counted by the byte, moves by a few dozen bytes once the
// soak has settled (Mesa's blocks, the journal's lines); a block kept per
// frame, 32 bytes at the least, would add over half a megabyte.
const long heapGrowthAllowanceBytes = 16 * 1024;

// Pictures of the same view at the same spin angle agree within this, but
// for a few pixels on the cubes' outlines, which move by a hundredth of a
// pixel between two angles that round differently: 50 of the 800 x 600
// window's pixels, a share that holds on any client size.
const int pictureTolerance = 6;
const double outlinePixelShare = 50.0 / (800 * 600);
// Ten frames later the cubes have turned by 2 degrees, which shows.
const long framesToAVisibleTurn = 10;

// The journal gets nothing per frame; it is cleared now and then all the same.
const long journalClearingPolls = 10000;

// The render window's pixels, read into storage made before the soak, so
// that reading them allocates nothing while memory is being compared.
using Pixels = std::vector<uint8_t>;

Pixels PictureStorage(void) { return Pixels(size_t(scriptedClientWidth) * scriptedClientHeight * 3); }

void ReadPicture(Pixels& into) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scriptedClientWidth, scriptedClientHeight, GL_RGB, GL_UNSIGNED_BYTE, into.data());
}

// The outline pixels allowed to differ on a picture of width x height, at least one.
int OutlinePixelAllowance(int width, int height) {
    return std::max(1, int(std::lround(outlinePixelShare * width * height)));
}

int CountDifferingPixels(const Pixels& a, const Pixels& b, int tolerance) {
    int differing = 0;
    for (size_t at = 0; at + 2 < a.size(); at += 3)
        for (size_t channel = 0; channel < 3; ++channel)
            if (std::abs(int(a[at + channel]) - int(b[at + channel])) > tolerance) {
                ++differing;
                break;
            }
    return differing;
}

struct Snapshot {
    long residentKilobytes = -1;
    long heapBytes = -1;
    int descriptors = -1;
    GLNamesInUse names = {-1, -1};
    float spin = 0;
};

Snapshot TakeSnapshot(void) {
    Snapshot snapshot;
    snapshot.residentKilobytes = ResidentKilobytes();
    snapshot.heapBytes = HeapBytesInUse();
    snapshot.descriptors = OpenDescriptorCount();
    snapshot.names = CountGLNames();
    snapshot.spin = spinAngle;
    return snapshot;
}

TEST(Soak, TwentyThousandFramesHoldNothingMoreAndSpinAsAtTheStart) {
    // Mesa's software rasterizer hands each frame to a thread per core; on so
    // small a picture the hand-offs cost more than the drawing, so it draws in
    // this thread. Read when the first context is made, which is below.
    setenv("LP_NUM_THREADS", "0", 0);
    scriptedAnswers = {IDNO};
    scriptedGrantedClientWidth = soakClientWidth;
    scriptedGrantedClientHeight = soakClientHeight;
    int clientWidth = 0, clientHeight = 0;
    Snapshot settled;
    Snapshot last;
    Pixels settledPicture, sameAngleAtTheEnd, turnedAtTheEnd;
    float sameAngleSpin = -1;
    long sameAngleFrame = -1;
    float previousSpin = spinAngle;
    float worstStepError = 0;
    long worstStepFrame = 0;
    float lastTurn = 0;
    bool ended = false;

    scriptedOnIdle = [&](long polls) {
        if (ended) return;
        // Until Escape, each empty poll comes right after one idle step, which drew one frame.
        long framesDrawn = polls - 1;
        if (framesDrawn >= 1) {
            float step = SpinStep(previousSpin, spinAngle);
            if (std::fabs(step - spinStep) > worstStepError) {
                worstStepError = std::fabs(step - spinStep);
                worstStepFrame = framesDrawn;
            }
            if (framesDrawn > soakFrames - framesPerTurn) lastTurn += step;
        }
        previousSpin = spinAngle;

        if (framesDrawn == 1) {
            clientWidth = scriptedClientWidth;
            clientHeight = scriptedClientHeight;
            settledPicture = PictureStorage();
            sameAngleAtTheEnd = PictureStorage();
            turnedAtTheEnd = PictureStorage();
        }
        if (framesDrawn == settlingFrames) {
            settled = TakeSnapshot();
            ReadPicture(settledPicture);
        }
        // Within the last turn one frame comes back to the settled frame's angle.
        if (framesDrawn > soakFrames - framesPerTurn && sameAngleSpin < 0 &&
            std::fabs(spinAngle - settled.spin) <= spinStep / 2) {
            sameAngleSpin = spinAngle;
            sameAngleFrame = framesDrawn;
            ReadPicture(sameAngleAtTheEnd);
        }
        if (sameAngleFrame > 0 && framesDrawn == sameAngleFrame + framesToAVisibleTurn) ReadPicture(turnedAtTheEnd);
        if (polls % journalClearingPolls == 0) scriptedJournal.clear();

        if (framesDrawn == soakFrames) {
            last = TakeSnapshot();
            ScriptedPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
            ended = true;
        }
        AdvanceClockOneFrame(steadyFrameRate);
    };
    EXPECT_EQ(RunProgram(), 0);

    int outlineAllowance = OutlinePixelAllowance(clientWidth, clientHeight);
    int sameAngleDifference = CountDifferingPixels(sameAngleAtTheEnd, settledPicture, pictureTolerance);
    int turnedDifference = CountDifferingPixels(turnedAtTheEnd, sameAngleAtTheEnd, pictureTolerance);
    std::cout << "client area " << clientWidth << " x " << clientHeight << ": the same angle differs in "
              << sameAngleDifference << " pixels (allowed " << outlineAllowance << "), " << framesToAVisibleTurn
              << " frames later in " << turnedDifference << "\n";
    std::cout << "after " << settlingFrames << " frames: " << settled.residentKilobytes << " kB resident, "
              << settled.heapBytes << " bytes of heap, " << settled.descriptors << " descriptors, "
              << settled.names.lists << " display lists, " << settled.names.textures << " textures\n"
              << "after " << soakFrames << " frames: " << last.residentKilobytes << " kB resident, " << last.heapBytes
              << " bytes of heap, " << last.descriptors << " descriptors, " << last.names.lists << " display lists, "
              << last.names.textures << " textures\n";

    ASSERT_GT(settled.residentKilobytes, 0);
    ASSERT_GT(last.residentKilobytes, 0);
    if (residentMemoryIsMeaningful) {
        EXPECT_LE(last.residentKilobytes - settled.residentKilobytes, residentGrowthAllowanceKilobytes);
    }
    ASSERT_GT(settled.heapBytes, 0);
    EXPECT_LE(last.heapBytes - settled.heapBytes, heapGrowthAllowanceBytes);
    EXPECT_EQ(last.descriptors, settled.descriptors);
    // The context holds the cube list, the 256 glyph lists and the two textures, and no frame adds any.
    EXPECT_EQ(settled.names.lists, 257);
    EXPECT_EQ(settled.names.textures, 2);
    EXPECT_EQ(last.names.lists, settled.names.lists);
    EXPECT_EQ(last.names.textures, settled.names.textures);

    // Every frame, the last ones as the first, turns the cubes by one step.
    EXPECT_LE(worstStepError, spinStepTolerance) << "at frame " << worstStepFrame;
    EXPECT_NEAR(lastTurn, 360.0f, 0.1f);
    EXPECT_GE(last.spin, 0.0f);
    EXPECT_LT(last.spin, 360.0f);

    // Back at the settled frame's angle, the picture is the settled one.
    ASSERT_GE(sameAngleSpin, 0.0f) << "no frame of the last turn came back to " << settled.spin;
    EXPECT_EQ(clientWidth, soakClientWidth);
    EXPECT_EQ(clientHeight, soakClientHeight);
    EXPECT_LE(sameAngleDifference, outlineAllowance) << "spin " << sameAngleSpin << " against " << settled.spin;
    // And the cubes still turn there.
    ASSERT_LE(sameAngleFrame + framesToAVisibleTurn, soakFrames);
    EXPECT_GT(turnedDifference, 20 * outlineAllowance);

    // Nothing moved the camera, and nothing is left behind.
    EXPECT_TRUE(CameraIsFinite());
    EXPECT_FLOAT_EQ(camera.z, 7.0f);
    EXPECT_EQ(scriptedLiveContexts, 0);
    EXPECT_EQ(scriptedLiveWindows, 0);
}

}  // namespace
