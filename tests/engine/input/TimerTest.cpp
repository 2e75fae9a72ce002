#include "engine/input/Timer.h"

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

TEST_F(TimerTest, ClockWrapStillGivesTheInterval) {
    FakeClock::now = 4294967290u;
    timer.Reset();
    FakeClock::now = 4;
    timer.Update();
    EXPECT_EQ(timer.GetElapsedMs(), 10);
    EXPECT_NEAR(timer.GetTime(), 0.0105, 1e-12);
    EXPECT_NEAR(timer.GetDelta(), 0.0105, 1e-12);
}

TEST_F(TimerTest, PauseStopsTimeButNotTheMilliseconds) {
    timer.Reset();
    Step(10);
    double t = timer.GetTime();
    timer.Stop();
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
