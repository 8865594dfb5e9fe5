#pragma once
// When a machine runs the steps of an online match: step n is due kStepMs * n
// after the schedule's start, on the machine's own clock. A frame runs the
// steps due since the last, at most kMostStepsPerFrame of them; behind by
// more (a stall, or a wait for the other machine), the schedule moves on
// rather than racing to catch up. Pacing (net::MatchPeer::StepStretch)
// lengthens the steps just run, and a frame that found the rollback window
// full makes the schedule wait too, so the next try comes a step later.
#include "net/Rollback.h"

#include <cstdint>

namespace net {

inline constexpr double kStepMs = 1000.0 / kStepsPerSecond;
inline constexpr uint32_t kMostStepsPerFrame = 4;  // a slow frame catches up at most this far

// The steps a frame owes.
struct StepsDue {
    uint32_t current = 0;  // steps run before the frame
    uint32_t dueSteps = 0;  // steps the clock said were due, before the schedule moved on
    uint32_t count = 0;  // steps to run now, 0 to kMostStepsPerFrame
};

struct StepSchedule {
    double startMs = 0.0;  // when step 0 was due, in the clock's milliseconds

    // The steps due at `nowMs` when `current` have run; moves the schedule on
    // when more than kMostStepsPerFrame are due.
    StepsDue Due(double nowMs, uint32_t current);
    // After the frame ran the due steps up to `reached`, each `stretch` (0 to
    // kMostPace) longer; fewer than due means the window was full.
    void Ran(const StepsDue& due, uint32_t reached, double stretch);
};

}  // namespace net
