#pragma once
// Frame-rate measurement shared by the yardstick programs and the game's frame
// benchmark: run frames back to back for a warm-up, then count them for a
// fixed time, and print one line the benchmark script reads.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace bench {

struct FrameRateOptions {
    double warmUpSeconds = 1.0;
    double measureSeconds = 5.0;
};

struct FrameRateResult {
    long frames = 0;
    double seconds = 0.0;
    double FramesPerSecond() const { return seconds > 0.0 ? double(frames) / seconds : 0.0; }
};

// --warm-up S and --seconds S; anything else is left to the program.
inline FrameRateOptions ParseFrameRateOptions(int argc, char** argv)
{
    FrameRateOptions options;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--warm-up") == 0) options.warmUpSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0) options.measureSeconds = std::atof(argv[++i]);
    }
    return options;
}

// Runs `frame` back to back: first for the warm-up, then counted.
template <class Frame>
FrameRateResult MeasureFrames(const FrameRateOptions& options, Frame&& frame)
{
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (const auto warmUp = Clock::now(); secondsSince(warmUp) < options.warmUpSeconds;) frame();
    FrameRateResult result;
    const auto start = Clock::now();
    do {
        frame();
        ++result.frames;
        result.seconds = secondsSince(start);
    } while (result.seconds < options.measureSeconds);
    return result;
}

// "fps <name>: <frames per second> (<frames> frames in <seconds> s)"
inline void PrintFrameRate(std::string_view name, const FrameRateResult& result)
{
    std::printf("fps %.*s: %.1f (%ld frames in %.2f s)\n", int(name.size()), name.data(), result.FramesPerSecond(),
                result.frames, result.seconds);
    std::fflush(stdout);
}

}  // namespace bench
