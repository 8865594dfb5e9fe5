// Scene load, octree build and segment query speed, on the generated arena
// and on a synthetic scene ten times larger (ten copies of the arena in a
// row). Needs the generated game data (models/scene.geo in the game folder).
#include "math/MathUtil.h"
#include "scene/Octree.h"
#include "scene/Scene.h"
#include "scene/SceneFile.h"
#include "shell/Graphics.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace math;

namespace {

// Measures the work on a scene at two sizes, with both inputs prepared once and then shared by all
// the benchmarks. The arena's text is parsed, written out again as a longer row, and both files
// are loaded from a private folder into scenes that live until the program ends. Each benchmark
// first calls Ready, whose first call does this set-up outside the timed loop, then picks its
// scene by index. Loading reads the files again, while the octree and query benchmarks work on the
// scenes already in memory.
constexpr int kCopies = 10;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scene file of `copies` arenas side by side along x, faces numbered anew.
std::string RepeatedAlongX(const scene::SceneFile& file, int copies)
{
    // The extent in x gives the spacing: an arena from -10 to 120 is 130 wide, so copy 3 moves by
    // 390 and neighbours meet edge to edge. The start values lie far outside, so the first corner
    // replaces both.
    float lo = 1e30f, hi = -1e30f;
    for (const scene::SceneFileFace& face : file.faces)
        for (const scene::SceneFileCorner& c : face.corners) {
            lo = std::min(lo, c.x);
            hi = std::max(hi, c.x);
        }
    std::ostringstream out;
    // The groups are written once and shared by all copies, so just the face count is multiplied.
    out << "MinPolygonsInNode " << file.minPolygonsInNode << "\nNumGroups " << file.numGroups << "\nNumFaces "
        << file.numFaces * copies << '\n';
    for (const scene::SceneFileGroup& g : file.groups) {
        out << "Group Index " << g.index << " TextureCount " << g.textureCount << " FrameDuration " << g.frameDuration
            << '\n';
        for (size_t j = 0; j < g.texturePaths.size(); ++j) out << " Texture " << j << ' ' << g.texturePaths[j] << '\n';
        out << " BlendMode " << g.blendMode << " TextureMode " << g.textureMode << " MaterialKind " << g.materialKind
            << " NoCollision " << g.noCollision << " Specular " << g.specular << " SmoothNormals " << g.smoothNormals
            << '\n';
    }
    // One buffer serves every number, so each result must reach the stream before the next call;
    // the left-to-right order of << since C++17 ensures that in the chained lines below. Nine
    // significant digits bring a float back exactly.
    char number[32];
    const auto real = [&](float value) {
        std::snprintf(number, sizeof number, "%.9g", value);
        return number;
    };
    for (int copy = 0; copy < copies; ++copy)
        for (const scene::SceneFileFace& face : file.faces) {
            // With 200 faces to an arena, face 5 of copy 3 becomes 605; the group number stays as
            // it was.
            out << "Face Index " << copy * file.numFaces + face.index << " Group " << face.group << '\n';
            for (const scene::SceneFileCorner& c : face.corners) {
                out << ' ' << real(c.x + float(copy) * (hi - lo));
                out << ' ' << real(c.y) << ' ' << real(c.z) << ' ' << real(c.u) << ' ' << real(c.v) << '\n';
            }
        }
    return out.str();
}

// A working folder whose textures are the game's, holding the two scene
// files, with a headless device; the two scenes loaded once for the queries.
struct Bench {
    // Members are destroyed in reverse order, so the scenes go before the device, and the working
    // directory guard before its folder.
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    bool ready = false;
    scene::Scene scenes[2];
    // Relative names, which resolve because the working directory stays in the private folder as
    // long as this object lives.
    const char* paths[2] = {"arena.geo", "ten_arenas.geo"};

    Bench()
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        const std::filesystem::path game(FUSEWICK_GAME_DIR);
        const std::string arena = ReadText(game / "models/scene.geo");
        scene::SceneFile file;
        // An empty string from ReadSceneFile means success; on failure ready stays false and the
        // benchmarks skip.
        if (arena.empty() || !scene::ReadSceneFile(arena, file).empty()) return;
        std::error_code ignored;
        // With an error code passed, a failed link doesn't throw, and the loads below decide
        // whether the set-up worked.
        std::filesystem::create_directory_symlink(game / "textures", dir.Path() / "textures", ignored);
        dir.Write(paths[0], arena);
        dir.Write(paths[1], RepeatedAlongX(file, kCopies));
        ready = scenes[0].LoadScene(paths[0]) && scenes[1].LoadScene(paths[1]);
    }
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

bool Ready(benchmark::State& state)
{
    // SkipWithError doesn't leave the calling function, so callers must return on false
    // themselves.
    if (!Shared().ready) state.SkipWithError("no generated scene: build the game data first");
    return Shared().ready;
}

// Compares shape and face lists, order within a list included, but not the nodes' boxes. Nodes
// that aren't leaves must have all eight children, since they are followed without a null check.
bool SameTree(const scene::OctreeNode& a, const scene::OctreeNode& b)
{
    if (a.isLeaf != b.isLeaf || a.faceIndices != b.faceIndices) return false;
    if (!a.isLeaf)
        for (int k = 0; k < 8; ++k)
            if (!SameTree(*a.children[k], *b.children[k])) return false;
    return true;
}

void BM_LoadScene(benchmark::State& state, int which)
{
    if (!Ready(state)) return;
    const char* path = Shared().paths[which];
    for (auto _ : state) {
        // A new scene for each pass, so its destruction is timed too.
        scene::Scene scene;
        benchmark::DoNotOptimize(scene.LoadScene(path));
    }
    state.counters["faces"] = double(Shared().scenes[which].NumFaces);
}

void BM_BuildOctree(benchmark::State& state, int which)
{
    if (!Ready(state)) return;
    const scene::Scene& scene = Shared().scenes[which];
    for (auto _ : state) benchmark::DoNotOptimize(scene::BuildOctree(scene.faces, scene.MinPolygonsInNode));
}

// Both builds in every iteration: their times side by side and the ratio,
// after checking once that they give the same lists.
void BM_ParentListSpeedUp(benchmark::State& state, int which)
{
    if (!Ready(state)) return;
    const scene::Scene& scene = Shared().scenes[which];
    const auto fast = scene::BuildOctree(scene.faces, scene.MinPolygonsInNode, scene::OctreeCandidates::ParentList);
    const auto plain = scene::BuildOctree(scene.faces, scene.MinPolygonsInNode, scene::OctreeCandidates::EveryFace);
    if (!fast || !plain || !SameTree(*fast, *plain)) {
        state.SkipWithError("the two builds differ");
        return;
    }
    using Clock = std::chrono::steady_clock;
    // The benchmark's own time covers both builds together, so each is summed separately here.
    std::chrono::duration<double, std::milli> parentList{}, everyFace{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(scene::BuildOctree(scene.faces, scene.MinPolygonsInNode, scene::OctreeCandidates::ParentList));
        // One reading ends the first build and starts the second.
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(scene::BuildOctree(scene.faces, scene.MinPolygonsInNode, scene::OctreeCandidates::EveryFace));
        parentList += middle - start;
        everyFace += Clock::now() - middle;
    }
    const double n = double(state.iterations());
    state.counters["parentList_ms"] = parentList.count() / n;
    state.counters["everyFace_ms"] = everyFace.count() / n;
    // The iteration count cancels out: 300 ms against 100 ms gives 3.
    state.counters["speedUp"] = everyFace.count() / parentList.count();
    state.counters["sameLists"] = 1;
}

// Spark-like segments: from a point up to 8 units above the floor, 0.5 to 3 units in a
// random direction, as one frame of a particle's motion.
void BM_SegmentQuery(benchmark::State& state, int which)
{
    if (!Ready(state)) return;
    scene::Scene& scene = Shared().scenes[which];
    const scene::OctreeNode& root = *scene.root;
    // Seeded again on each call, so repeated runs of a scene query the same segments.
    RandomSeed(7);
    // Made before the loop to keep the random numbers out of the timing; query 4096 starts again
    // at segment 0.
    std::vector<std::pair<Vector3, Vector3>> segments(4096);
    for (auto& [a, b] : segments) {
        a = {RandomRange(root.min.x, root.max.x), RandomRange(0.0f, 8.0f), RandomRange(root.min.z, root.max.z)};
        b = Vec3Add(a, Vec3Scale(RandomUnitVector(), RandomRange(0.5f, 3.0f)));
    }
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const auto& [a, b] = segments[i++ % segments.size()];
        hits += scene.SegmentQuery(a, b);
    }
    state.counters["queries"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The mean result of a query: 1024 hits of one each in 4096 queries give 0.25.
    state.counters["hitShare"] = double(hits) / double(state.iterations());
}

// These index both scenes and paths in Bench, so the order there must match.
constexpr int kArena = 0;
constexpr int kTenArenas = 1;

BENCHMARK_CAPTURE(BM_LoadScene, arena, kArena)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, tenArenas, kTenArenas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildOctree, arena, kArena)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildOctree, tenArenas, kTenArenas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParentListSpeedUp, arena, kArena)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParentListSpeedUp, tenArenas, kTenArenas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SegmentQuery, arena, kArena);
BENCHMARK_CAPTURE(BM_SegmentQuery, tenArenas, kTenArenas);

}  // namespace

BENCHMARK_MAIN();
