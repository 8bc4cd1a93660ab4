// platform/web/clocks.cpp -- the performance counter and the millisecond clock over the page's clock
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

// The page's clock counts milliseconds as a double, finer than a millisecond;
// the counter gives it in microseconds.
constexpr int64_t counterTicksPerSecond = 1000000;
constexpr double ticksPerMillisecond = 1000.0;

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = counterTicksPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    counter->QuadPart = (int64_t)(emscripten_get_now() * ticksPerMillisecond);
    return TRUE;
}

DWORD timeGetTime(void) {
    // Kept to 32 bits so that it wraps as the platform's does.
    return (DWORD)(uint64_t)emscripten_get_now();
}
