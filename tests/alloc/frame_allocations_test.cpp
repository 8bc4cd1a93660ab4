// tests/alloc/frame_allocations_test.cpp -- steady frames of the real main loop allocate nothing from our code
//
// Method: WinMain runs on the scripted platform with a real offscreen Mesa
// context. After the first frames (the start-up and the first frame may
// allocate, inside the driver above all), the idle hook starts the count;
// for a few hundred idle steps the loop then does only its steady work:
// PeekMessageA with an empty queue, DrawFrame (UpdateCamera, the cube field,
// the frame rate, DrawOverlayTexts with FormatFrameRate and PrintText) and
// SwapBuffers. The hook stops the count before it posts the Escape that ends
// the loop. Every allocation on the loop's thread in that window is recorded
// with its call stack; those made inside the GL driver (a gl* call allocating
// for itself) are listed as the driver's, and everything else must be zero.
// The first tests show that the counter sees an allocation of ours and tells
// the driver's apart, so a zero below means no allocation, not a blind counter.
#include "tests/alloc/allocation_counter.h"

#include "overlay/overlay.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Keeps the optimiser from removing an allocation whose block is unused.
void* volatile keptBlock;

enum class OurAllocation { mallocBlock, callocBlock, reallocBlock, newObject, newArray, longString, alignedBlock };

void AllocateAsOurCodeWould(OurAllocation kind) {
    switch (kind) {
    case OurAllocation::mallocBlock:
        keptBlock = std::malloc(24);
        std::free(keptBlock);
        break;
    case OurAllocation::callocBlock:
        keptBlock = std::calloc(3, 8);
        std::free(keptBlock);
        break;
    case OurAllocation::reallocBlock:
        keptBlock = std::realloc(nullptr, 24);
        std::free(keptBlock);
        break;
    case OurAllocation::newObject: {
        int* object = new int(7);
        keptBlock = object;
        delete object;
        break;
    }
    case OurAllocation::newArray: {
        char* array = new char[40];
        keptBlock = array;
        delete[] array;
        break;
    }
    case OurAllocation::longString: {
        std::string text(100, 'x');
        keptBlock = &text[0];
        break;
    }
    case OurAllocation::alignedBlock: {
        void* block = nullptr;
        if (posix_memalign(&block, 64, 128) == 0) keptBlock = block;
        std::free(block);
        break;
    }
    }
}

std::string NameOfAllocation(const ::testing::TestParamInfo<OurAllocation>& info) {
    const char* const names[] = {"Malloc", "Calloc", "Realloc", "New", "NewArray", "LongString", "PosixMemalign"};
    return names[int(info.param)];
}

class CounterSeesOurAllocations : public ::testing::TestWithParam<OurAllocation> {};

TEST_P(CounterSeesOurAllocations, AndCountsThemAsOurs) {
    StartCountingAllocations();
    AllocateAsOurCodeWould(GetParam());
    StopCountingAllocations();
    AllocationTally tally = TallyAllocations();
    EXPECT_EQ(tally.ours, 1) << Joined(tally.ourStacks);
    EXPECT_EQ(tally.glDriver, 0) << Joined(tally.driverSites);
}

INSTANTIATE_TEST_SUITE_P(EveryAllocationFunction, CounterSeesOurAllocations,
                         ::testing::Values(OurAllocation::mallocBlock, OurAllocation::callocBlock,
                                           OurAllocation::reallocBlock, OurAllocation::newObject,
                                           OurAllocation::newArray, OurAllocation::longString,
                                           OurAllocation::alignedBlock),
                         NameOfAllocation);

TEST(AllocationCounter, TellsTheDriversAllocationsFromOurs) {
    // Storing a texture image makes Mesa allocate the storage on this thread.
    ASSERT_TRUE(ScriptedBeginGL(64, 64));
    static unsigned char pixels[256 * 256 * 3];
    GLuint texture = 0;
    StartCountingAllocations();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    StopCountingAllocations();
    AllocationTally tally = TallyAllocations();
    ScriptedEndGL();
    EXPECT_GE(tally.glDriver, 1);
    EXPECT_EQ(tally.ours, 0) << Joined(tally.ourStacks);
}

TEST(AllocationCounter, DoesNotCountOtherThreads) {
    // The thread is made before the count and allocates while it runs.
    static std::atomic<int> step;
    step = 0;
    pthread_t other;
    ASSERT_EQ(pthread_create(
                  &other, nullptr,
                  [](void*) -> void* {
                      while (step.load() == 0) {}
                      AllocateAsOurCodeWould(OurAllocation::mallocBlock);
                      step = 2;
                      return nullptr;
                  },
                  nullptr),
              0);
    StartCountingAllocations();
    step = 1;
    while (step.load() != 2) {}
    StopCountingAllocations();
    pthread_join(other, nullptr);
    EXPECT_EQ(TallyAllocations().ours, 0);
}

// FormatFrameRate alone, no GL at all: nothing may allocate, whatever the value.
TEST(SteadyFrameAllocations, FormatFrameRateAllocatesNothingForAnyValue) {
    const double values[] = {0.0,
                             60.0,
                             59.94,
                             123.456,
                             1999.96,
                             9999.6,
                             10000.0,
                             333333.33,
                             0.05,
                             0.099996,
                             -75.0,
                             1e-30,
                             3.4e38,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    char text[20];
    StartCountingAllocations();
    for (double value : values) FormatFrameRate(value, 4, text);
    StopCountingAllocations();
    AllocationTally tally = TallyAllocations();
    EXPECT_EQ(tally.ours + tally.glDriver, 0) << Joined(tally.ourStacks);
}

// What is held and how time passes during the counted frames.
struct SteadyCase {
    const char* name;
    std::vector<WPARAM> heldKeys;
    bool leftButtonHeld;
    bool minimised;     // the window is inactive: idle steps without drawing
    bool pointerMoves;  // the pointer is moved away from home before every frame
};

void PrintTo(const SteadyCase& steadyCase, std::ostream* out) { *out << steadyCase.name; }

// Frame periods in performance-counter ticks (1 MHz), cycled so that the
// frame-rate text takes its fixed, exponential and rounding forms.
const int64_t framePeriods[] = {16667, 1, 2000000, 4000, 100, 333, 7, 1000000, 99, 10};
const int periodCount = sizeof framePeriods / sizeof framePeriods[0];

const long warmUpPolls = 3;
const long countedFrames = 300;

class SteadyFrameAllocations : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyFrameAllocations, ComeOnlyFromTheDriver) {
    const SteadyCase& steadyCase = GetParam();
    scriptedAnswers = {IDNO};
    scriptedHasPerformanceCounter = true;
    scriptedPerformanceFrequency = 1000000;
    const long startPoll = warmUpPolls;
    const long stopPoll = warmUpPolls + countedFrames;
    long swapsAtStart = -1;
    long swapsAtStop = -1;
    float spinAtStart = 0;
    float spinAtStop = 0;
    scriptedOnIdle = [&](long polls) {
        if (polls == stopPoll) {
            StopCountingAllocations();
            swapsAtStop = scriptedSwapCount;
            spinAtStop = spinAngle;
            ScriptedPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
            return;
        }
        if (polls == 1) {
            for (WPARAM key : steadyCase.heldKeys) ScriptedPostMessage(WM_KEYDOWN, key, 0);
            if (steadyCase.leftButtonHeld) ScriptedPostMessage(WM_LBUTTONDOWN, 0, 0);
            if (steadyCase.minimised) ScriptedPostMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        }
        // Plain stores: the hook itself allocates nothing while counting.
        scriptedPerformanceCounter += framePeriods[polls % periodCount];
        if (steadyCase.pointerMoves) scriptedCursorPos = POINT{400 + int(polls % 7) - 3, 300 + int(polls % 5) - 2};
        if (polls == startPoll) {
            swapsAtStart = scriptedSwapCount;
            spinAtStart = spinAngle;
            StartCountingAllocations();
        }
    };
    EXPECT_EQ(ScriptedRunWinMain(), 0);
    StopCountingAllocations();
    AllocationTally tally = TallyAllocations();

    // The program started (only the start question was asked; the picture
    // files are read from the working directory, the source tree) and the
    // counted window held the steady frames it was meant to.
    EXPECT_EQ(scriptedMessageBoxes.size(), 1u);
    EXPECT_EQ(swapsAtStop - swapsAtStart, countedFrames);
    if (steadyCase.minimised)
        EXPECT_EQ(spinAtStop, spinAtStart);
    else
        EXPECT_NE(spinAtStop, spinAtStart);

    EXPECT_EQ(tally.ours, 0) << "allocations of our code in " << countedFrames << " steady frames:\n"
                             << Joined(tally.ourStacks);
    // The driver's share is shown, not judged: it is Mesa's, made inside gl* calls.
    std::printf("%ld allocations inside the GL driver in %ld steady frames\n", tally.glDriver, countedFrames);
    for (size_t line = 0; line < tally.driverSites.size() && line < 10; ++line)
        std::printf("  %s\n", tally.driverSites[line].c_str());
}

INSTANTIATE_TEST_SUITE_P(HeldKeys, SteadyFrameAllocations,
                         ::testing::Values(SteadyCase{"NothingHeld", {}, false, false, false},
                                           SteadyCase{"HelpAndEverySwitchHeldWhileFlying",
                                                      {'H', 'L', 'T', 'F', '2', VK_UP, VK_RIGHT, VK_NEXT, VK_SHIFT},
                                                      true,
                                                      false,
                                                      true},
                                           SteadyCase{"MinimisedWindow", {}, false, true, true}),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });

}  // namespace
