/*
 * Turns the wrapping 32-bit millisecond clock into scaled game seconds; Update moves the clock
 * reading forward even while stopped, so paused time is not added on restart.
 */
#include "engine/input/Timer.h"

#include "platform/sys/Sys.h"

CTimer g_Timer;

CTimer::CTimer() {
    Reset();
}

void CTimer::Reset() {
    now = last = SysMilliseconds();
    elapsedMs = 0;
    time = delta = previousTime = 0;
    running = 1;
    scale = 1.05;
    maxDelta = static_cast<double>(1.0f / 24.0f);
}

void CTimer::Update() {
    delta = 0;
    uint32_t r = SysMilliseconds();
    elapsedMs = static_cast<int32_t>(r - last);
    now = r;
    last = r;
    if (!running) return;
    double t = static_cast<double>(elapsedMs);
    if (elapsedMs < 0) t += 4294967296.0;
    time = t / 1000.0 * scale + time;
    delta = time - previousTime;
    previousTime = time;
    // Only the step is clamped: 100 ms adds 0.105 s to time, but delta becomes 1/24 s.
    if (maxDelta < delta) delta = maxDelta;
}
