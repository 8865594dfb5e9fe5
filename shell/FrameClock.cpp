/*
 * Times the span from BeginFrame to EndFrame: 40 ms between them gives 25 frames per second.
 */
#include "shell/FrameClock.h"

#include "shell/platform/win.h"

namespace shell {

FrameClock g_frameClock;

void FrameClock::BeginFrame() { frameStart = PlatformMilliseconds(); }

void FrameClock::EndFrame()
{
    framesPerSecond = static_cast<float>(1000.0 / (PlatformMilliseconds() - frameStart));
}

}  // namespace shell
