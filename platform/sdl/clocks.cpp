// platform/sdl/clocks.cpp -- the performance counter and the millisecond clock over SDL's timers
#include "platform/sdl/sdl_state.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    // SDL's counter is monotonic and always present; a zero frequency would mean none.
    Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    if (ticksPerSecond == 0) return FALSE;
    frequency->QuadPart = (int64_t)ticksPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    counter->QuadPart = (int64_t)SDL_GetPerformanceCounter();
    return TRUE;
}

DWORD timeGetTime(void) {
    // Milliseconds since SDL's timer started, kept to 32 bits so it wraps as the platform's does.
    return (DWORD)SDL_GetTicks64();
}
