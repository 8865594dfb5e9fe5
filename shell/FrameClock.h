#pragma once

namespace shell {

// The frame clock: every motion and timer is scaled by the duration of the
// last completed frame.

struct FrameClock {
    // The millisecond clock at the start of the current frame. Kept in double
    // precision with sub-millisecond resolution: a float loses whole
    // milliseconds after a few hours, and a whole-millisecond clock measures
    // the frames of a fast machine as 0 ms.
    double frameStart = 0.0;
    // 1000 / the last completed frame's milliseconds; infinite after a frame
    // measured at 0 ms, which makes the next frame advance nothing.
    float framesPerSecond = 1000.0f;

    void BeginFrame();
    void EndFrame();
    // x given per 1/30 s, scaled to the last frame: x * 30 / framesPerSecond.
    float PerFrame(float x) const { return x * 30.0f / framesPerSecond; }
    // x times the last frame's milliseconds: x * 1000 / framesPerSecond.
    float FrameMs(float x) const { return x * 1000.0f / framesPerSecond; }
};

extern FrameClock g_frameClock;

}  // namespace shell
