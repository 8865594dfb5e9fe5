// The CPU cost of one game frame in a busy arena, on the headless device: the
// generated level with 65 crates and 15 bonuses, both players walking with
// eleven bombs each at staggered fuses, so that bombs explode and set each
// other off every few frames, and 2500 sparks alive and bouncing. Reported
// for UpdateWorld alone and with DrawEffects after it.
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
#include <filesystem>

using namespace math;

namespace {

constexpr int kBombsPerPlayer = 11;
constexpr int kSparks = 2500;
constexpr float kFuseMs = 3000.0f;

// The game's data in a folder of its own, a headless device, the scene and
// the game assets loaded, the camera at the first preset and a 60 Hz clock.
struct BusyArena {
    BusyArena()
    {
        const std::filesystem::path game = FUSEWICK_GAME_DIR;
        std::filesystem::create_directory_symlink(game / "models", dir.Path() / "models");
        std::filesystem::create_directory_symlink(game / "textures", dir.Path() / "textures");
        std::filesystem::create_directory_symlink(game / "sounds", dir.Path() / "sounds");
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
        game::g_gameAssets.burstEmitter.lifetime = 1e30f;  // the sparks stay alive for the whole run
        for (int burst = 0; burst < kSparks / 50; ++burst)
            game::g_gameAssets.EmitBurst({10.0f * float(burst % 13), 0, 10.0f * float(burst / 13 % 13)});
        game::g_gameWorld.bonusesPerKind = 5;
        game::g_gameWorld.wallCount = 65;
        Reset();
    }
    ~BusyArena()
    {
        game::g_gameAssets.Release();
        scene::g_scene = scene::Scene();
        sound::ShutdownSound();
    }

    // A new round with both players' bombs on the free cells, their fuses
    // staggered so that explosions keep coming.
    void Reset()
    {
        game::g_gameWorld.SetupLevel();
        for (game::Player& player : game::g_gameWorld.players) {
            player.maxBombs = kBombsPerPlayer;
            player.range = 4;
        }
        for (int k = 0; k < 2 * kBombsPerPlayer; ++k) DropOnFreeCell(k % 2, kFuseMs * float(k) / float(2 * kBombsPerPlayer));
    }

    // The next free cell after the last one used, for player i's next bomb.
    void DropOnFreeCell(int i, float elapsedMs)
    {
        for (int tries = 0; tries < game::kArenaCells * game::kArenaCells; ++tries) {
            m_cursor = (m_cursor + 7) % (game::kArenaCells * game::kArenaCells);
            const Vector3 cell{10.0f * float(m_cursor % game::kArenaCells), 0, 10.0f * float(m_cursor / game::kArenaCells)};
            if (game::g_gameWorld.FindBlockAt(cell) >= 0 || game::g_gameWorld.FindBombAt(cell) >= 0) continue;
            game::Bomb& bomb = game::g_gameWorld.bombs[size_t(game::g_gameWorld.nextBomb)];
            bomb = {cell, elapsedMs, true, game::g_gameWorld.players[size_t(i)].range, i};
            ++game::g_gameWorld.players[size_t(i)].bombsPlaced;
            game::g_gameWorld.nextBomb = (game::g_gameWorld.nextBomb + 1) % game::kBombCapacity;
            return;
        }
    }

    // Between frames, untimed: every bomb that went off is dropped again, a
    // new round starts once most crates have burnt, and both players stay
    // alive and walking.
    void Refill()
    {
        device.ClearCalls();  // the headless device keeps a copy of every draw
        int crates = 0;
        for (const game::Block& block : game::g_gameWorld.blocks) crates += block.active && block.kind == game::kBreakableBlock ? 1 : 0;
        if (crates < 20) Reset();
        for (int i = 0; i < game::kPlayerCount; ++i)
            while (game::g_gameWorld.players[size_t(i)].bombsPlaced < kBombsPerPlayer) DropOnFreeCell(i, 0.0f);
        for (game::Player& player : game::g_gameWorld.players) player.dead = false;
        game::g_match.roundOver = 0;
        shell::g_input.keyDown[DIK_DOWN] = 1;
        shell::g_input.keyDown[DIK_W] = 1;
    }

    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    bool loaded = false;
    int m_cursor = 0;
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
