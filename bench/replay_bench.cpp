// Replays: what recording costs per frame (the keys and the frame rate kept,
// and a state digest once per second), how large a three-minute match's file
// is, and how long --verify-replay takes to play it.
//
// First a match of three minutes (or until it is decided) is played through
// the real frame loop with scripted keys at 60 frames per second, each frame
// measured with up to half a millisecond of jitter as a real clock gives;
// its file size and the wall time of `fusewick --verify-replay` on it are
// printed. Then the Google benchmarks run.
#include "shell/loop/ReplaySession.h"
#include "shell/loop/tests/ReplayFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kThreeMinutesAt60 = 3 * 60 * 60;

void RecordingFrame(benchmark::State& state)
{
    loop::g_replaySession = loop::ReplaySession{};
    loop::g_replaySession.SetSaver([](const game::Replay&) {});
    shell::g_frameClock.framesPerSecond = 60.0f;
    screens::g_screens.inMenu = 1;
    loop::g_replaySession.FrameDone();
    screens::g_screens.inMenu = 0;
    loop::g_replaySession.FrameDone();  // the match begins
    int frames = 0;
    for (auto _ : state) {
        loop::g_replaySession.BeforeWorld();
        loop::g_replaySession.FrameDone();
        if (++frames == 1000000) {
            state.PauseTiming();
            loop::g_replaySession.ShutDown();
            screens::g_screens.inMenu = 1;
            loop::g_replaySession.FrameDone();
            screens::g_screens.inMenu = 0;
            loop::g_replaySession.FrameDone();
            frames = 0;
            state.ResumeTiming();
        }
    }
    loop::g_replaySession.ShutDown();
}
BENCHMARK(RecordingFrame);

void StateDigest(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(loop::WorldDigest());
}
BENCHMARK(StateDigest);

void ThreeMinuteMatchFigures()
{
    using namespace replaytest;
    GameFolder folder;
    const MatchScript random = RandomPlay(3);
    auto jitter = std::make_shared<std::mt19937>(7);
    const MatchScript script = [&](int frame) {
        ScriptFrame out = random(frame);
        // Bombs rarer than in RandomPlay, so that the rounds last.
        std::erase_if(out.keys, [&](int key) { return (key == DIK_RCONTROL || key == DIK_LCONTROL) && (*jitter)() % 10; });
        out.ms = 1000.0 / 60.0 + static_cast<double>((*jitter)() % 1001) / 1000.0 - 0.5;
        return out;
    };
    const PlayedMatch match = PlayMatch(folder, {5, 65, 10}, script, kThreeMinutesAt60);
    if (match.saved.empty()) {
        std::printf("no replay was saved\n");
        return;
    }
    const auto bytes = std::filesystem::file_size(match.saved[0]);
    const auto start = std::chrono::steady_clock::now();
    const VerifyRun run = RunVerify(folder.Path(), match.saved[0]);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("match: %d frames (%.1f s at 60 per second), %d rounds decided, %s\n", match.frames,
                match.frames / 60.0, match.roundsDecided, match.ended ? "decided" : "left at the time limit");
    std::printf("replay file: %ju bytes (%.2f bytes per frame)\n", static_cast<uintmax_t>(bytes),
                static_cast<double>(bytes) / match.frames);
    std::printf("--verify-replay: %.0f ms, %s", ms, run.output.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    ThreeMinuteMatchFigures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
