// motion/motion.h -- the frame timer and the fly camera
#pragma once

#include <stdint.h>

// Measures seconds from a start point, on the performance counter when Win32
// reports one, else on the millisecond clock. Fields in this order.
struct FrameTimer {
    int64_t frequency;            // ticks per second of the clock in use
    float resolution;             // seconds per tick
    uint32_t millisecondStart;    // millisecond clock at the start point
    bool usesPerformanceCounter;  // which clock is in use
    int64_t counterStart;         // performance counter at the start point
};

extern FrameTimer frameTimer;

// Chooses the clock, fills the whole record and starts it now.
void StartFrameTimer(FrameTimer& timer);
// Seconds since the start point; does not change the record.
float FrameTimerElapsed(const FrameTimer& timer);
// Moves the start point to now, on the clock chosen at the start.
void RestartFrameTimer(FrameTimer& timer);

// The viewer's position (scene units) and orientation (degrees). Fields in this order.
struct Camera {
    float pitch;  // positive looks down, within -90..90
    float yaw;    // positive turns right, never wrapped
    float x;
    float y;
    float z;
};

extern Camera camera;

// Moves and turns the camera from the keys, the pointer and the previous
// frame's rate, then replaces the current (modelview) matrix with the view.
void UpdateCamera(void);
