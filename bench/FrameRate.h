#pragma once
// Frame-rate measurement shared by the yardstick programs and the game's frame
// benchmark: run frames back to back for a warm-up, then count them for a
// fixed time, and print one line the benchmark script reads.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/resource.h>

namespace bench {

struct FrameRateOptions {
    double warmUpSeconds = 1.0;
    double measureSeconds = 5.0;
};

struct FrameRateResult {
    long frames = 0;
    double seconds = 0.0;
    double threadCpuSeconds = 0.0;  // spent by the thread that ran the frames
    double otherCpuSeconds = 0.0;   // by the process's other threads: the software renderer's, mostly
    double FramesPerSecond() const { return seconds > 0.0 ? double(frames) / seconds : 0.0; }
    double ThreadCpuMsPerFrame() const { return frames > 0 ? 1000.0 * threadCpuSeconds / double(frames) : 0.0; }
    double OtherCpuMsPerFrame() const { return frames > 0 ? 1000.0 * otherCpuSeconds / double(frames) : 0.0; }
};

// User and system time of the calling thread so far: unlike the frame rate,
// barely touched by other programs competing for the machine.
inline double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
inline double ThreadCpuSeconds() { return CpuSeconds(RUSAGE_THREAD); }
// Of every thread of the process.
inline double ProcessCpuSeconds() { return CpuSeconds(RUSAGE_SELF); }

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
    const double cpuStart = ThreadCpuSeconds();
    const double processStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    do {
        frame();
        ++result.frames;
        result.seconds = secondsSince(start);
    } while (result.seconds < options.measureSeconds);
    result.threadCpuSeconds = ThreadCpuSeconds() - cpuStart;
    result.otherCpuSeconds = ProcessCpuSeconds() - processStart - result.threadCpuSeconds;
    return result;
}

// "fps <name>: <frames per second> (<frames> frames in <seconds> s, <ms> ms of the frame thread's CPU per
// frame, <ms> ms of the other threads')"
inline void PrintFrameRate(std::string_view name, const FrameRateResult& result)
{
    std::printf("fps %.*s: %.1f (%ld frames in %.2f s, %.2f ms of the frame thread's CPU per frame, %.2f ms of "
                "the other threads')\n",
                int(name.size()), name.data(), result.FramesPerSecond(), result.frames, result.seconds,
                result.ThreadCpuMsPerFrame(), result.OtherCpuMsPerFrame());
    std::fflush(stdout);
}

}  // namespace bench
