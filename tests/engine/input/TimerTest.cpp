/*
 * Checks how the timer turns clock readings into game time, with the clock moved by hand. Each
 * update yields three values: the raw milliseconds, a frame delta with an upper limit, and a
 * running total without one. Game time runs 1.05 times as fast as the clock.
 */
#include "engine/input/Timer.h"

#include <cstdint>

#include "TestSupport.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { FakeClock::Install(1000); }
    void TearDown() override { FakeClock::Remove(); }
    void Step(uint32_t ms) {
        FakeClock::now += ms;
        timer.Update();
    }
    CTimer timer;
};

}  // namespace

// 100 ms make 0.105 game seconds: the delta stops at about 1/24, but the total grows by the full
// 0.105.
TEST_F(TimerTest, StepsScaleAndClamp) {
    struct Case {
        uint32_t ms;
        double delta, timeGrowth;
    } cases[] = {
        {10, 0.0105, 0.0105},
        {100, 0.0416666679084301, 0.105},
        {0, 0, 0},
    };
    timer.Reset();
    for (const Case& c : cases) {
        double before = timer.GetTime();
        Step(c.ms);
        EXPECT_NEAR(timer.GetDelta(), c.delta, 1e-12) << c.ms;
        EXPECT_NEAR(timer.GetTime() - before, c.timeGrowth, 1e-12) << c.ms;
        EXPECT_EQ(timer.GetElapsedMs(), static_cast<int32_t>(c.ms));
    }
}

// The interval is an unsigned difference: from 4294967290 to 4 is 6 + 4 = 10 ms. Elapsed
// milliseconds show it as signed, so 3000000000 reads as -1294967296, while game time still grows
// by 3000000 * 1.05.
TEST_F(TimerTest, IntervalsSurviveTheCountersWrap) {
    struct Case {
        uint32_t from, to;
        int32_t elapsed;
        double timeGrowth;  // 1.05 game seconds per second of the true interval
    } cases[] = {
        {4294967290u, 4, 10, 0.0105},
        {0, 3000000000u, -1294967296, 3150000.0},
        {100, 2147483748u, INT32_MIN, 2254857.8304},
        {4000000000u, 3999999999u, -1, 4509715.65975},
    };
    for (const Case& c : cases) {
        FakeClock::now = c.from;
        timer.Reset();
        const double before = timer.GetTime();
        FakeClock::now = c.to;
        timer.Update();
        EXPECT_EQ(timer.GetElapsedMs(), c.elapsed) << c.from << " to " << c.to;
        EXPECT_NEAR(timer.GetTime() - before, c.timeGrowth, 1e-6) << c.from << " to " << c.to;
        EXPECT_LE(timer.GetDelta(), 0.0416666679084301);
    }
}

TEST_F(TimerTest, PauseStopsTimeButNotTheMilliseconds) {
    timer.Reset();
    Step(10);
    double t = timer.GetTime();
    timer.Stop();
    // Updates go on moving the reference point during the pause, so these 500 ms do not arrive in
    // a lump after Start.
    Step(500);
    EXPECT_EQ(timer.GetDelta(), 0);
    EXPECT_EQ(timer.GetTime(), t);
    EXPECT_EQ(timer.GetElapsedMs(), 500);
    timer.Start();
    Step(20);
    // Only the one frame since Start counts.
    EXPECT_NEAR(timer.GetDelta(), 0.021, 1e-12);
    EXPECT_NEAR(timer.GetTime(), t + 0.021, 1e-12);
}
