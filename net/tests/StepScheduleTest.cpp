// The online match's step schedule: step n is due n steps of 1000/60 ms after
// the start; a frame runs at most four; behind by more, the schedule moves
// on; pacing lengthens the steps just run; a frame that found the window full
// tries again a step later.
#include "net/StepSchedule.h"

#include <gtest/gtest.h>

namespace {

constexpr double kStep = 1000.0 / 60.0;

TEST(StepSchedule, AFrameRunsTheStepsDueAtMostFourAndMovesOnWhenFurtherBehind)
{
    struct Case {
        double now;  // steps after the start
        uint32_t current;
        uint32_t count;
        double movedOn;  // steps the start moves
    };
    const Case cases[] = {
        {0.0, 0, 1, 0.0},     // step 0 is due at the start
        {0.5, 1, 0, 0.0},     // step 1 is not yet due
        {2.5, 1, 2, 0.0},     // steps 1 and 2 are
        {3.0, 0, 4, 0.0},     // steps 0-3: four, the most
        {9.5, 0, 4, 6.0},     // ten due: four run, the schedule moves six on
        {100.0, 98, 3, 0.0},  // a frame late by less than four catches up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        net::StepSchedule schedule{1000.0};
        const net::StepsDue due = schedule.Due(1000.0 + c.now * kStep, c.current);
        EXPECT_EQ(due.current, c.current);
        EXPECT_EQ(due.count, c.count);
        EXPECT_NEAR(schedule.startMs, 1000.0 + c.movedOn * kStep, 1e-9);
    }
}

TEST(StepSchedule, PacingLengthensTheStepsRunAndAFullWindowWaitsAStep)
{
    // Four steps run, each 10% longer: the next is due 0.4 of a step later.
    net::StepSchedule paced{0.0};
    const net::StepsDue four = paced.Due(3.0 * kStep, 0);
    ASSERT_EQ(four.count, 4u);
    paced.Ran(four, 4, 0.10);
    EXPECT_NEAR(paced.startMs, 0.4 * kStep, 1e-9);
    EXPECT_EQ(paced.Due(4.3 * kStep, 4).count, 0u);
    EXPECT_EQ(paced.Due(4.4 * kStep + 1e-6, 4).count, 1u);

    // Three steps due, one ran before the window was full: at the same time
    // nothing is due, and a step later the next try.
    net::StepSchedule waiting{0.0};
    const net::StepsDue three = waiting.Due(7.5 * kStep, 5);
    ASSERT_EQ(three.count, 3u);
    waiting.Ran(three, 6, 0.0);
    EXPECT_EQ(waiting.Due(7.5 * kStep, 6).count, 0u);
    EXPECT_EQ(waiting.Due(8.5 * kStep, 6).count, 1u);
}

}  // namespace
