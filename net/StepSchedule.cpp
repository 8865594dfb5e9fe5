#include "net/StepSchedule.h"

#include <cmath>

namespace net {

StepsDue StepSchedule::Due(double nowMs, uint32_t current)
{
    StepsDue due;
    due.current = current;
    due.dueSteps = uint32_t(std::floor((nowMs - startMs) / kStepMs)) + 1;
    if (due.dueSteps <= current) return due;
    due.count = due.dueSteps - current;
    if (due.count > kMostStepsPerFrame) {
        // Behind: the schedule moves on.
        startMs += double(due.count - kMostStepsPerFrame) * kStepMs;
        due.count = kMostStepsPerFrame;
    }
    return due;
}

void StepSchedule::Ran(const StepsDue& due, uint32_t reached, double stretch)
{
    // Ahead of the other machine: the steps just run count a little longer.
    startMs += kStepMs * stretch * double(reached - due.current);
    // The window was full: the schedule waits too, the next try, and the next message, a step later.
    if (reached < due.current + due.count) startMs += double(due.dueSteps - reached) * kStepMs;
}

}  // namespace net
