// bench/frame_meter.h -- what a benchmark child measures about its own presented frames, and its report
#pragma once

#include <cstdint>

// Nanoseconds on the system-wide monotonic clock, comparable between processes.
int64_t MonotonicNanoseconds();

// Notes one presented frame, to be called right after the present returns.
// The first call marks the first presented frame; the frames of the warm-up
// that follows are not counted; then frames are counted for the measured
// period. Returns true from the frame that ends the measured period on (the
// figures have been reported then), false before.
bool NoteFramePresented();

// Environment entries through which the driver sets a child's periods, in seconds.
extern const char warmUpSecondsVariable[];
extern const char measuredSecondsVariable[];

// The line a child writes on standard output, and its fields, which the driver reads.
extern const char figuresLinePrefix[];
