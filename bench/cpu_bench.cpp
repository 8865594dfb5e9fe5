// The computer players' own work per frame, on one core: two hard players
// (and, separately, easy and normal) each deciding and steering every frame
// in a busy arena, the generated level with 65 crates and 15 bonuses and
// eleven bombs per player at staggered fuses going off and setting each
// other off every few frames. Only the opponents' key writing is timed; the
// world's own update runs between the timed calls.
#include "bench/BusyRound.h"
#include "cpu/Opponents.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr float kFrameMs = 1000.0f / 60.0f;

void RunOpponents(benchmark::State& state, cpu::Control control)
{
    // The level file of the generated game data, read in place.
    testsupport::ScopedWorkingDirectory cwd{FUSEWICK_GAME_DIR};
    shell::g_frameClock.framesPerSecond = 1000.0f / kFrameMs;
    game::g_gameWorld.bonusesPerKind = 5;
    game::g_gameWorld.wallCount = 65;
    bench::BusyRound round;
    round.Start();
    cpu::g_opponents.SetControls(control, control, 1);
    int bombs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu::g_opponents.WriteKeys(game::g_gameWorld, shell::g_input, kFrameMs);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        game::g_gameWorld.UpdateWorld();
        for (const game::Bomb& bomb : game::g_gameWorld.bombs) bombs += bomb.active ? 1 : 0;
        // Nobody is caught for long: the busy round goes on.
        for (game::Player& player : game::g_gameWorld.players) player.dead = false;
        game::g_match.roundOver = 0;
        round.Refill();
    }
    state.counters["bombs"] = benchmark::Counter(double(bombs), benchmark::Counter::kAvgIterations);
}

void BM_TwoHardPlayersPerFrame(benchmark::State& state) { RunOpponents(state, cpu::Control::Hard); }
void BM_TwoNormalPlayersPerFrame(benchmark::State& state) { RunOpponents(state, cpu::Control::Normal); }
void BM_TwoEasyPlayersPerFrame(benchmark::State& state) { RunOpponents(state, cpu::Control::Easy); }
BENCHMARK(BM_TwoHardPlayersPerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoNormalPlayersPerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoEasyPlayersPerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
