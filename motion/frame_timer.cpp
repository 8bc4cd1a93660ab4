// motion/frame_timer.cpp -- seconds from a start point, on the performance counter or the millisecond clock
#include "motion/motion.h"

#include "platform/win32.h"

FrameTimer frameTimer;

namespace {

// The millisecond clock's ticks per second and seconds per tick
// (the single-precision 0.001).
const int64_t millisecondsPerSecond = 1000;
const float secondsPerMillisecond = 0.001f;

int64_t ReadPerformanceCounter(void) {
    LARGE_INTEGER reading;
    reading.QuadPart = 0;
    QueryPerformanceCounter(&reading);
    return reading.QuadPart;
}

}  // namespace

void StartFrameTimer(FrameTimer& timer) {
    timer = FrameTimer{};

    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    if (QueryPerformanceFrequency(&frequency)) {
        timer.frequency = frequency.QuadPart;
        timer.counterStart = ReadPerformanceCounter();
        timer.usesPerformanceCounter = true;
        // Computed once, so every reading costs one multiplication.
        timer.resolution = static_cast<float>(1.0 / static_cast<double>(timer.frequency));
    } else {
        timer.usesPerformanceCounter = false;
        timer.millisecondStart = timeGetTime();
        timer.frequency = millisecondsPerSecond;
        timer.resolution = secondsPerMillisecond;
    }
}

float FrameTimerElapsed(const FrameTimer& timer) {
    if (timer.usesPerformanceCounter) {
        // The difference over the full 64 bits, computed unsigned so that it
        // wraps instead of overflowing.
        uint64_t difference =
            static_cast<uint64_t>(ReadPerformanceCounter()) - static_cast<uint64_t>(timer.counterStart);
        int64_t ticks = static_cast<int64_t>(difference);
        return static_cast<float>(static_cast<double>(ticks) * timer.resolution);
    }

    // The clock wraps at 2^32; the unsigned difference still counts the
    // milliseconds since the start point.
    uint32_t ticks = timeGetTime() - timer.millisecondStart;
    int64_t widened = static_cast<int64_t>(static_cast<uint64_t>(ticks));
    return static_cast<float>(static_cast<double>(widened) * timer.resolution);
}

void RestartFrameTimer(FrameTimer& timer) {
    if (timer.usesPerformanceCounter) {
        timer.counterStart = ReadPerformanceCounter();
    } else {
        timer.millisecondStart = timeGetTime();
    }
}
