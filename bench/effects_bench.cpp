// The CPU cost of the effects in one busy frame: queuing and flushing 2500
// sparks and 500 flames, and moving 2500 sparks that bounce off the
// generated arena scene.
#include "effects/Emitter.h"
#include "effects/ParticleSystem.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/Log.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace math;

namespace {

constexpr int kSparks = 2500;
constexpr int kFlames = 500;
constexpr int kFlameFrames = 8;
constexpr int kBurstSize = 50;
constexpr float kCell = 10.0f;  // world units

// A headless device, the fixed settings, a game-like camera and clock, and a
// log of its own in a temporary folder.
struct EffectsBench {
    EffectsBench()
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        scene::g_camera.eye = {65, 120, -40};
        shell::g_frameClock.framesPerSecond = 60.0f;
        shell::LogStart();
    }
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
};

// The centre of arena cell (i, j), `height` above the ground.
Vector3 CellPoint(int i, int j, float height) { return {kCell * (float(i) + 0.5f), height, kCell * (float(j) + 0.5f)}; }

void BM_QueueAndFlushSparksAndFlames(benchmark::State& state)
{
    EffectsBench bench;
    effects::ParticleSystem sparks, flames;
    sparks.CreateParticleSystem(kSparks, 1);
    flames.CreateParticleSystem(kFlames, kFlameFrames);
    for (auto _ : state) {
        for (int k = 0; k < kSparks; ++k)
            sparks.AddParticle(CellPoint(k % 13, k / 13 % 13, 1.0f + float(k % 7)), {1, 1, 1, 0.5f}, 1.1f,
                               float(k) * 0.01f, 0);
        sparks.Flush();
        for (int k = 0; k < kFlames; ++k)
            flames.AddParticle(CellPoint(k % 13, k / 13 % 13, 5), {1, 1, 1, 0.5f}, 10, 0, float(k % kFlameFrames));
        flames.Flush();
        state.PauseTiming();
        bench.device.ClearCalls();  // the headless device keeps a copy of every draw
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kSparks + kFlames));
}
BENCHMARK(BM_QueueAndFlushSparksAndFlames)->Unit(benchmark::kMicrosecond);

void BM_UpdateBouncingSparks(benchmark::State& state)
{
    EffectsBench bench;
    const std::filesystem::path geo = std::filesystem::path(FUSEWICK_GAME_DIR) / "models/scene.geo";
    scene::Scene scene;
    if (!scene.LoadScene(geo.c_str())) {
        state.SkipWithError("no generated scene: build the gamedata target first");
        return;
    }
    effects::ParticleSystem sparks;
    sparks.CreateParticleSystem(kSparks, 1);
    effects::Emitter burst;
    burst.AttachParticles(sparks, kSparks);
    burst.SetCollisionScene(scene);
    burst.shape = effects::kShapeBox;
    burst.boxExtent = {2, 2, 2};
    burst.direction = {0, 1, 0};
    burst.spread = 0.5f;
    burst.speed = 4;
    burst.gravity = {0, -0.3f, 0};
    burst.gravityScale = 1;
    burst.moveScale = 0.4f;
    burst.bounciness = 0.35f;
    burst.spin = 0;
    burst.lifetime = 1e30f;  // every spark stays alive (and keeps bouncing) for the whole run
    for (int b = 0; b < kSparks / kBurstSize; ++b) {
        burst.origin = CellPoint(1 + b % 11, 1 + b / 11 % 11, 5);
        burst.Emit(kBurstSize);
    }
    for (auto _ : state) burst.UpdateParticles();
    state.SetItemsProcessed(state.iterations() * kSparks);
}
BENCHMARK(BM_UpdateBouncingSparks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
