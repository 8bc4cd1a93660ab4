// tests/motion/frame_timer_test.cpp -- the frame timer on the scripted performance counter and millisecond clock
#include "motion/motion.h"
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// A record full of leftovers, to show that starting fills every field.
FrameTimer DirtyTimer() {
    // Apart from the flag, none of these values is what a start in the tests below should leave,
    // so a field that is passed over shows up as a mismatch.
    FrameTimer timer;
    timer.frequency = 77;
    timer.resolution = 3.5f;
    timer.millisecondStart = 1234;
    timer.usesPerformanceCounter = false;
    timer.counterStart = -99;
    return timer;
}

// The bit pattern lets a test pin a float exactly. memcpy copies the bytes without the undefined
// behaviour of reading a float through an integer pointer.
uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Both clocks hold a reading here, yet the counter wins, and the millisecond start must come out
// as 0: neither 5555 nor the leftover 1234.
TEST(FrameTimer, StartsOnThePerformanceCounterWhenThereIsOne) {
    scriptedHasPerformanceCounter = true;
    scriptedPerformanceFrequency = 3579545;
    scriptedPerformanceCounter = 987654321;
    scriptedMilliseconds = 5555;
    FrameTimer timer = DirtyTimer();
    StartFrameTimer(timer);
    EXPECT_EQ(timer.frequency, 3579545);
    EXPECT_EQ(timer.resolution, static_cast<float>(1.0 / 3579545.0));
    EXPECT_EQ(timer.millisecondStart, 0u);
    EXPECT_TRUE(timer.usesPerformanceCounter);
    EXPECT_EQ(timer.counterStart, 987654321);
}

TEST(FrameTimer, FallsBackToTheMillisecondClock) {
    scriptedHasPerformanceCounter = false;
    scriptedPerformanceCounter = 42;
    scriptedMilliseconds = 5555;
    FrameTimer timer = DirtyTimer();
    // DirtyTimer already clears the flag, so it is set here: a start has to write false itself to
    // pass the check below.
    timer.usesPerformanceCounter = true;
    StartFrameTimer(timer);
    EXPECT_EQ(timer.frequency, 1000);
    // The float nearest to 0.001, one tick of a 1000 Hz clock in seconds.
    EXPECT_EQ(BitsOf(timer.resolution), 0x3A83126Fu);
    EXPECT_EQ(timer.millisecondStart, 5555u);
    EXPECT_FALSE(timer.usesPerformanceCounter);
    EXPECT_EQ(timer.counterStart, 0);
}

// Elapsed seconds from a start reading to a later one, on either clock.
struct ElapsedCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold just
    // letters, digits or underscores.
    const char* name;
    bool performanceCounter;
    // Ticks per second of the performance counter. The millisecond rows put 0 here, since the
    // timer counts 1000 a second on that clock.
    int64_t frequency;
    int64_t startReading;
    int64_t nowReading;
    float seconds;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of raw bytes, so
// it has to stay in the namespace of ElapsedCase.
void PrintTo(const ElapsedCase& c, std::ostream* out) { *out << c.name; }

class FrameTimerElapsedTest : public ::testing::TestWithParam<ElapsedCase> {};

void SetClock(const ElapsedCase& c, int64_t reading) {
    if (c.performanceCounter) {
        scriptedPerformanceCounter = reading;
    } else {
        scriptedMilliseconds = static_cast<DWORD>(reading);
    }
}

// Availability, frequency and start reading are set before the start, which depends on them;
// afterwards just the reading moves. Across the wrap, 6 ticks up to 2^32 and 5 beyond it make 11,
// or 0.011 s.
TEST_P(FrameTimerElapsedTest, MeasuresFromTheStartPoint) {
    const ElapsedCase& c = GetParam();
    scriptedHasPerformanceCounter = c.performanceCounter;
    scriptedPerformanceFrequency = c.frequency;
    SetClock(c, c.startReading);
    StartFrameTimer(frameTimer);
    SetClock(c, c.nowReading);
    EXPECT_FLOAT_EQ(FrameTimerElapsed(frameTimer), c.seconds);
}

// The large readings need an integer subtraction first: near 2^63 neighbouring floats lie 2^39
// apart, so 25000000 ticks would vanish if each reading were converted on its own.
INSTANTIATE_TEST_SUITE_P(
    Clocks, FrameTimerElapsedTest,
    ::testing::Values(ElapsedCase{"MillisecondsPlain", false, 0, 1000, 1250, 0.25f},
                      ElapsedCase{"MillisecondsAcrossTheWrap", false, 0, 4294967290LL, 5, 0.011f},
                      ElapsedCase{"MillisecondsSameTick", false, 0, 4294967290LL, 4294967290LL, 0.0f},
                      // Just short of a full turn of the 32-bit clock: a long interval, never a negative one.
                      ElapsedCase{"MillisecondsLongestInterval", false, 0, 10, 9, 4294967.295f},
                      ElapsedCase{"CounterPlain", true, 1000000, 5000, 5000 + 16667, 0.016667f},
                      ElapsedCase{"CounterSameTick", true, 1000000, 123456, 123456, 0.0f},
                      // The low 32 bits wrap while the high half moves on: the borrow must carry.
                      ElapsedCase{"CounterAcrossTheLowHalf", true, 1000, 0xFFFFFFF0LL, 0x100000010LL, 0.032f},
                      // More ticks than 32 bits hold.
                      ElapsedCase{"CounterLongerThan32Bits", true, 10000000, 1000, 1000 + 5000000000LL, 500.0f},
                      ElapsedCase{"CounterLargeReadings", true, 10000000, 0x7FFFFFFF00000000LL,
                                  0x7FFFFFFF00000000LL + 25000000, 2.5f}),
    [](const ::testing::TestParamInfo<ElapsedCase>& info) { return std::string(info.param.name); });

// Reading must not move the start: 400 - 100 ticks at 1000 Hz give 0.3 s, where a start moved to
// 150 would give 0.25 s.
TEST(FrameTimer, ReadingsWithoutARestartShareTheStartPoint) {
    scriptedHasPerformanceCounter = true;
    scriptedPerformanceFrequency = 1000;
    scriptedPerformanceCounter = 100;
    StartFrameTimer(frameTimer);
    scriptedPerformanceCounter = 150;
    float first = FrameTimerElapsed(frameTimer);
    scriptedPerformanceCounter = 400;
    float second = FrameTimerElapsed(frameTimer);
    EXPECT_FLOAT_EQ(first, 0.05f);
    EXPECT_FLOAT_EQ(second, 0.3f);
}

TEST(FrameTimer, RestartMovesOnlyTheStartPoint) {
    struct RestartCase {
        bool performanceCounter;
    };
    for (RestartCase c : {RestartCase{true}, RestartCase{false}}) {
        SCOPED_TRACE(c.performanceCounter ? "performance counter" : "millisecond clock");
        scriptedHasPerformanceCounter = c.performanceCounter;
        // Unlike the 1000 Hz of the other clock, so that the same 500 ticks later read 0.25 s on
        // one and 0.5 s on the other.
        scriptedPerformanceFrequency = 2000;
        scriptedPerformanceCounter = 1000;
        scriptedMilliseconds = 1000;
        StartFrameTimer(frameTimer);
        FrameTimer started = frameTimer;

        scriptedPerformanceCounter = 3000;
        scriptedMilliseconds = 3000;
        RestartFrameTimer(frameTimer);
        EXPECT_EQ(FrameTimerElapsed(frameTimer), 0.0f);
        EXPECT_EQ(frameTimer.frequency, started.frequency);
        EXPECT_EQ(frameTimer.resolution, started.resolution);
        EXPECT_EQ(frameTimer.usesPerformanceCounter, started.usesPerformanceCounter);
        // The clock in use takes the new start; the start of the other one stays at the 0 that
        // StartFrameTimer gave it.
        if (c.performanceCounter) {
            EXPECT_EQ(frameTimer.counterStart, 3000);
            EXPECT_EQ(frameTimer.millisecondStart, 0u);
        } else {
            EXPECT_EQ(frameTimer.millisecondStart, 3000u);
            EXPECT_EQ(frameTimer.counterStart, 0);
        }

        scriptedPerformanceCounter = 3500;
        scriptedMilliseconds = 3500;
        EXPECT_FLOAT_EQ(FrameTimerElapsed(frameTimer), c.performanceCounter ? 0.25f : 0.5f);
    }
}

// A later start chooses the clock anew: a counter that has gone away since
// the last start leaves the timer on the millisecond clock.
TEST(FrameTimer, EveryStartChoosesTheClockAnew) {
    scriptedHasPerformanceCounter = true;
    scriptedPerformanceFrequency = 1000000;
    scriptedPerformanceCounter = 777;
    StartFrameTimer(frameTimer);
    ASSERT_TRUE(frameTimer.usesPerformanceCounter);

    scriptedHasPerformanceCounter = false;
    scriptedMilliseconds = 20;
    StartFrameTimer(frameTimer);
    EXPECT_FALSE(frameTimer.usesPerformanceCounter);
    // The 777 of the first start must not survive the change of clock.
    EXPECT_EQ(frameTimer.counterStart, 0);
    EXPECT_EQ(frameTimer.frequency, 1000);
    scriptedMilliseconds = 60;
    EXPECT_FLOAT_EQ(FrameTimerElapsed(frameTimer), 0.04f);
}

}  // namespace
