// bench/frame_meter.cpp -- counts a child's presented frames over its measured period and reports them
#include "bench/frame_meter.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Under callgrind the profile covers the measured frames alone; elsewhere
// these requests do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELKARIN_PROFILE_START() CALLGRIND_ZERO_STATS
#define VELKARIN_PROFILE_END() CALLGRIND_DUMP_STATS_AT("measured frames")
#else
#define VELKARIN_PROFILE_START()
#define VELKARIN_PROFILE_END()
#endif

const char warmUpSecondsVariable[] = "VELKARIN_BENCH_WARMUP_SECONDS";
const char measuredSecondsVariable[] = "VELKARIN_BENCH_SECONDS";
const char figuresLinePrefix[] = "velkarin-bench-figures";

namespace {

const double defaultWarmUpSeconds = 0.5;
const double defaultMeasuredSeconds = 3.0;
const double nanosecondsPerSecond = 1e9;

enum class MeterPhase { beforeFirstFrame, warmingUp, measuring, done };

struct FrameMeter {
    MeterPhase phase;
    int64_t firstPresent;
    int64_t warmUpEnd;
    int64_t measuredStart;
    int64_t measuredLength;
    long long measuredFrames;
};

FrameMeter meter;

double SecondsFromEnvironment(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    return end != text && seconds > 0 ? seconds : fallback;
}

void ReportFigures(int64_t measuredEnd) {
    double seconds = (measuredEnd - meter.measuredStart) / nanosecondsPerSecond;
    std::printf("%s frames=%lld seconds=%.6f first-present-ns=%lld\n", figuresLinePrefix, meter.measuredFrames, seconds,
                (long long)meter.firstPresent);
    std::fflush(stdout);
}

}  // namespace

int64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

bool NoteFramePresented() {
    int64_t now = MonotonicNanoseconds();
    switch (meter.phase) {
    case MeterPhase::beforeFirstFrame:
        // The periods are read here, after start-up, so reading them is not
        // part of the time to the first frame.
        meter.firstPresent = now;
        meter.warmUpEnd =
            now + (int64_t)(SecondsFromEnvironment(warmUpSecondsVariable, defaultWarmUpSeconds) * nanosecondsPerSecond);
        meter.measuredLength =
            (int64_t)(SecondsFromEnvironment(measuredSecondsVariable, defaultMeasuredSeconds) * nanosecondsPerSecond);
        meter.phase = MeterPhase::warmingUp;
        return false;
    case MeterPhase::warmingUp:
        // The measured period starts at a present, so it holds whole frame periods.
        if (now < meter.warmUpEnd) return false;
        meter.measuredStart = now;
        meter.measuredFrames = 0;
        meter.phase = MeterPhase::measuring;
        VELKARIN_PROFILE_START();
        return false;
    case MeterPhase::measuring:
        ++meter.measuredFrames;
        if (now - meter.measuredStart < meter.measuredLength) return false;
        meter.phase = MeterPhase::done;
        VELKARIN_PROFILE_END();
        ReportFigures(now);
        return true;
    case MeterPhase::done: return true;
    }
    return true;
}
