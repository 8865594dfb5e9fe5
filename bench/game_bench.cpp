// The CPU cost of one game frame in a busy arena, on the headless device: the
// busy round of BusyRound (the one game_frames and frame_shots draw) on the
// generated level with 65 crates and 15 bonuses. Reported for UpdateWorld
// alone and with DrawEffects after it.
#include "bench/BusyRound.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "sound/Sound.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace math;

namespace {

// The game's data in a folder of its own, a headless device, the scene and
// the game assets loaded, the camera at the first preset and a 60 Hz clock.
struct BusyArena {
    BusyArena()
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        shell::g_graphicsSettings.textureMipLevels = 8;
        shell::LogStart();
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // the effects play, unheard
        sound::InitSound();
        loaded = scene::g_scene.LoadScene("models/scene.geo");
        game::g_gameAssets.LoadGameAssets();
        scene::g_camera.eye = {75, 164, 165};
        scene::g_camera.target = {65, 74, 111};
        scene::g_camera.UpdateCamera();
        shell::g_frameClock.framesPerSecond = 60.0f;
        game::g_gameWorld.bonusesPerKind = 5;
        game::g_gameWorld.wallCount = 65;
        round.Start();
    }
    ~BusyArena()
    {
        game::g_gameAssets.Release();
        scene::g_scene = scene::Scene();
        sound::ShutdownSound();
    }

    // Between frames, untimed: the round kept busy, and both players alive and walking.
    void Refill()
    {
        device.ClearCalls();  // the headless device keeps a copy of every draw
        round.Refill();
        for (game::Player& player : game::g_gameWorld.players) player.dead = false;
        game::g_match.roundOver = 0;
        for (int key : bench::BusyRound::kWalkKeys) shell::g_input.keyDown[size_t(key)] = 1;
    }

    bench::GameFolder folder;
    testsupport::HeadlessDevice device;
    bench::BusyRound round;
    bool loaded = false;
};

void ReportBusiness(benchmark::State& state, int bombs, int cells)
{
    state.counters["bombs"] = benchmark::Counter(double(bombs), benchmark::Counter::kAvgIterations);
    state.counters["burning"] = benchmark::Counter(double(cells), benchmark::Counter::kAvgIterations);
}

template <bool withEffects>
void RunBusyFrames(benchmark::State& state)
{
    BusyArena arena;
    if (!arena.loaded) {
        state.SkipWithError("no generated data: build the gamedata target first");
        return;
    }
    int bombs = 0;
    int cells = 0;
    for (auto _ : state) {
        game::g_gameWorld.UpdateWorld();
        if constexpr (withEffects) game::g_gameAssets.DrawEffects();
        state.PauseTiming();
        for (const game::Bomb& bomb : game::g_gameWorld.bombs) bombs += bomb.active ? 1 : 0;
        for (const game::Blast& blast : game::g_gameWorld.blasts) cells += blast.active ? 1 : 0;
        arena.Refill();
        state.ResumeTiming();
    }
    ReportBusiness(state, bombs, cells);
}

void BM_UpdateWorldBusyArena(benchmark::State& state) { RunBusyFrames<false>(state); }
BENCHMARK(BM_UpdateWorldBusyArena)->Unit(benchmark::kMicrosecond);

void BM_UpdateWorldAndEffectsBusyArena(benchmark::State& state) { RunBusyFrames<true>(state); }
BENCHMARK(BM_UpdateWorldAndEffectsBusyArena)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
