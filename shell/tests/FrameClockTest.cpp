/*
 * Tests how the frame clock turns the length of the last measured frame into scaled amounts. A
 * scripted clock replaces real time, so each frame lasts exactly as long as the test says.
 */
#include "shell/FrameClock.h"

#include "shell/platform/test_hooks.h"
#include "shell/platform/win.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetScriptedClock(true); }
    void TearDown() override { platform::SetScriptedClock(false); }
    // Time moves only between the two calls, so the measured frame is frameMs long.
    void Measure(double frameMs)
    {
        clock.BeginFrame();
        platform::AdvanceScriptedClock(frameMs);
        clock.EndFrame();
    }
    shell::FrameClock clock;
};

TEST_F(FrameClockTest, FirstFrameCountsAsOneMillisecond)
{
    // 10 x 1 ms x 30 / 1000 = 0.3.
    EXPECT_FLOAT_EQ(clock.PerFrame(10.0f), 0.3f);
    EXPECT_FLOAT_EQ(clock.FrameMs(7.0f), 7.0f);
}

TEST_F(FrameClockTest, ScalesByTheLastFrame)
{
    Measure(50.0);
    EXPECT_FLOAT_EQ(clock.PerFrame(2.0f), 3.0f);  // 50 ms is 1.5 frames of 1/30 s
    EXPECT_FLOAT_EQ(clock.FrameMs(2.0f), 100.0f);
}

TEST_F(FrameClockTest, ZeroMillisecondFrameAdvancesNothingNext)
{
    Measure(0.0);
    EXPECT_EQ(clock.PerFrame(5.0f), 0.0f);
    EXPECT_EQ(clock.FrameMs(5.0f), 0.0f);
    Measure(10.0);  // and the clock recovers at once
    EXPECT_FLOAT_EQ(clock.FrameMs(1.0f), 10.0f);
}

TEST_F(FrameClockTest, KeepsSubMillisecondFramesAfterDaysOfRunning)
{
    // That is 259,200,000 ms, where neighbouring float values lie 16 ms apart; time kept as a
    // float would lose these frames.
    platform::AdvanceScriptedClock(3.0 * 24 * 3600 * 1000);  // three days
    for (double frameMs : {0.25, 16.6, 0.01}) {
        Measure(frameMs);
        EXPECT_NEAR(clock.FrameMs(1.0f), frameMs, frameMs * 1e-4) << frameMs;
    }
}

}  // namespace
