/*
 * Gives the program its time in milliseconds and its wait until a given time, from either the
 * steady clock or a scripted count that moves when it is advanced, so scripted runs take no real
 * time to wait.
 */
#include "shell/platform/win.h"
#include "shell/platform/test_hooks.h"
#include "shell/platform/pacing.h"
#include "shell/platform/device_backend.h"

#include <chrono>
#include <cmath>
#include <thread>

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

void platform::SleepUntilMilliseconds(double milliseconds)
{
    // The last frame reaches the window before the wait, not after it.
    ShowFramesHandedOver();
    if (g_scripted) return;
    // The argument is a moment on this clock, not a length: at 100 a target of 125 sleeps 25 ms,
    // and a target already past does not sleep.
    const double remaining = milliseconds - SteadyMilliseconds();
    if (remaining > 0.0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remaining));
}

void platform::SetScriptedClock(bool enabled)
{
    g_scripted = enabled;
    g_scriptedNow = 0.0;
}

void platform::AdvanceScriptedClock(double milliseconds) { g_scriptedNow += milliseconds; }
