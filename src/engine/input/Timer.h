#pragma once
#include <cstdint>

// Game time from the system millisecond clock: scaled seconds, a frame step clamped to
// 1/24 s, and a pause.
class CTimer {
public:
    CTimer();
    void Update();
    double GetDelta() const { return delta; }
    double GetTime() const { return time; }
    int32_t GetElapsedMs() const { return elapsedMs; }
    // The system milliseconds read at the last update.
    uint32_t GetNowMs() const { return now; }
    void Start() { running = 1; }
    void Stop() { running = 0; }
    void SetScale(double s) { scale = s; }
    double GetScale() const { return scale; }
    bool IsRunning() const { return running != 0; }
    // Reads the clock afresh, as construction does (tests that replace the clock).
    void Reset();

private:
    uint32_t now;
    int32_t elapsedMs;
    uint32_t last;
    double time;
    double delta;
    double maxDelta;
    double previousTime;
    uint8_t running;
    double scale;
};

extern CTimer g_Timer;
