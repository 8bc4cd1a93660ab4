// platform/scripted/clocks.cpp -- the scripted performance counter and millisecond clock, set by the test
#include "platform/scripted/scripted_state.h"

// Clock reads return plain variables, so time stands still until one is assigned.
bool scriptedHasPerformanceCounter = true;
int64_t scriptedPerformanceFrequency = 1000000;
int64_t scriptedPerformanceCounter;
DWORD scriptedMilliseconds;

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!scriptedHasPerformanceCounter) return FALSE;
    frequency->QuadPart = scriptedPerformanceFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    // Without a counter this still writes 0, whereas QueryPerformanceFrequency returns before
    // touching its output, leaving the caller's value as it was.
    counter->QuadPart = scriptedHasPerformanceCounter ? scriptedPerformanceCounter : 0;
    return scriptedHasPerformanceCounter;
}

DWORD timeGetTime(void) { return scriptedMilliseconds; }
