/*
 * Serves both millisecond readers from one source: steady time counted from the first real read,
 * or a hand-advanced value while scripting is on.
 */
#include "shell/platform/win.h"
#include "shell/platform/test_hooks.h"

#include <chrono>
#include <cmath>

namespace {
bool g_scripted = false;
double g_scriptedNow = 0.0;

double SteadyMilliseconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - start).count();
}
}  // namespace

double PlatformMilliseconds() { return g_scripted ? g_scriptedNow : SteadyMilliseconds(); }
DWORD timeGetTime() { return static_cast<DWORD>(std::floor(PlatformMilliseconds())); }

void SetScriptedClock(bool enabled)
{
    g_scripted = enabled;
    // Switching either way restarts scripted time at 0.
    g_scriptedNow = 0.0;
}

void AdvanceScriptedClock(double milliseconds) { g_scriptedNow += milliseconds; }
