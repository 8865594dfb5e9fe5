#pragma once

namespace platform {

// What the frame loop paces its frames by: the display's vertical sync, when
// the device got it, or else a sleep up to the next frame's time.

// Whether the last device made waits in Present for the display's vertical
// blank: it asked for it (the default presentation interval) and the system
// granted it. False before any device and for the headless one.
bool PresentWaitsForVerticalSync();
// Sleeps until the platform clock (PlatformMilliseconds) reads `milliseconds`;
// returns at once when that time has passed or the clock is scripted.
void SleepUntilMilliseconds(double milliseconds);

}  // namespace platform
