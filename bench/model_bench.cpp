// The player figure: loading its 50 keyframes with the grouped normal
// smoothing against the quadratic form (the same bits), and one draw.
// Runs from a private folder with a headless device; the figure is the
// game's "models/player1.md2" under FUSEWICK_GAME_DIR, or a path given as the
// first argument.
#include "model/Model.h"
#include "model/Normals.h"

#include "shell/Graphics.h"
#include "shell/Log.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kFigureKeyframes = 50;
std::string g_figurePath = std::string(FUSEWICK_GAME_DIR) + "/models/player1.md2";

void LoadGrouped(model::Model& model)
{
    model.LoadMd2(g_figurePath.c_str(), kFigureKeyframes);
}

void LoadQuadratic(model::Model& model)
{
    model.smoothNormals = false;
    model.LoadMd2(g_figurePath.c_str(), kFigureKeyframes);
    for (model::ModelFrame& frame : model.frames) model::SmoothNormalsQuadratic(frame.faces);
}

bool SameResult()
{
    model::Model grouped, quadratic;
    LoadGrouped(grouped);
    LoadQuadratic(quadratic);
    if (grouped.frameCount != kFigureKeyframes || quadratic.frameCount != kFigureKeyframes) return false;
    for (int q = 0; q < kFigureKeyframes; ++q)
        if (std::memcmp(grouped.frames[q].faces.data(), quadratic.frames[q].faces.data(),
                        grouped.frames[q].faces.size() * sizeof(model::ModelFace)) != 0)
            return false;
    return true;
}

void BM_LoadFigureGroupedSmoothing(benchmark::State& state)
{
    for (auto _ : state) {
        model::Model model;
        LoadGrouped(model);
        benchmark::DoNotOptimize(model.frames.data());
    }
    model::Model model;
    LoadGrouped(model);
    state.counters["faces"] = model.faceCount;
    state.counters["sameAsQuadratic"] = SameResult() ? 1 : 0;
}
BENCHMARK(BM_LoadFigureGroupedSmoothing)->Unit(benchmark::kMillisecond);

void BM_LoadFigureQuadraticSmoothing(benchmark::State& state)
{
    for (auto _ : state) {
        model::Model model;
        LoadQuadratic(model);
        benchmark::DoNotOptimize(model.frames.data());
    }
}
BENCHMARK(BM_LoadFigureQuadraticSmoothing)->Unit(benchmark::kMillisecond);

// The figure as the game loads it (drawn through an index buffer of its
// distinct corners) and its first draw: every cost a figure has before it
// is on the screen.
void BM_LoadAndFirstDrawIndexedFigure(benchmark::State& state)
{
    for (auto _ : state) {
        model::Model model;
        model.cull = false;
        model.indexed = true;
        LoadGrouped(model);
        model.Draw();
        testsupport::ClearRecordedCalls(*g_pD3DDevice);
    }
}
BENCHMARK(BM_LoadAndFirstDrawIndexedFigure)->Unit(benchmark::kMillisecond);

// The first draw alone of a figure loaded as the game loads it.
void BM_FirstDrawIndexedFigure(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        model::Model model;
        model.cull = false;
        model.indexed = true;
        LoadGrouped(model);
        state.ResumeTiming();
        model.Draw();
        state.PauseTiming();
        testsupport::ClearRecordedCalls(*g_pD3DDevice);
        model.Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstDrawIndexedFigure)->Unit(benchmark::kMillisecond);

// One blended draw, vertex buffer rewrite included. The headless device
// copies the drawn vertices into its call record, which is counted too.
void BM_DrawFigure(benchmark::State& state)
{
    model::Model model;
    model.cull = false;
    LoadGrouped(model);
    float frameTime = 6.0f;
    for (auto _ : state) {
        model.frameTime = frameTime;
        model.Draw();
        testsupport::ClearRecordedCalls(*g_pD3DDevice);
        frameTime = frameTime >= 30.0f ? 6.0f : frameTime + 0.37f;
    }
}
BENCHMARK(BM_DrawFigure)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1) g_figurePath = std::filesystem::absolute(argv[1]).string();
    if (!std::filesystem::exists(g_figurePath)) {
        std::fprintf(stderr, "no figure at %s (build the game data, or give an MD2 file)\n", g_figurePath.c_str());
        return 1;
    }
    std::printf("figure: %s\n", g_figurePath.c_str());
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd(dir.Path());
    testsupport::HeadlessDevice device;
    shell::LogStart();
    shell::g_graphicsSettings = shell::FixedGraphicsSettings();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
