// The scene file: load (reading, checks, textures, vertex buffer, smoothing,
// octree), two drawn frames, and segment queries through and around the faces.
#include "fuzz/FuzzSupport.h"

#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "shell/FrameClock.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char* kPath = "models/scene.geo";
constexpr size_t kFacesQueried = 16;

Vector3 Centroid(const SceneFace& face)
{
    const Vector3* p = face.position;
    return {(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3};
}

// Short segments through the first faces along their normals (the way sparks
// meet the scene), and long ones from one face's corner to another's.
void QueryAroundFaces(Scene& scene)
{
    const size_t count = std::min(scene.faces.size(), kFacesQueried);
    for (size_t i = 0; i < count; ++i) {
        const SceneFace& face = scene.faces[i];
        const Vector3 normal{face.plane.a, face.plane.b, face.plane.c};
        const Vector3 middle = Centroid(face);
        scene.SegmentQuery(Vec3Add(middle, Vec3Scale(normal, 2.0f)), Vec3Subtract(middle, Vec3Scale(normal, 2.0f)));
        const SceneFace& other = scene.faces[scene.faces.size() - 1 - i];
        scene.SegmentQuery(face.position[0], other.position[2]);
    }
    scene.SegmentQuery({-1000.0f, 5.0f, -1000.0f}, {1000.0f, 5.0f, 1000.0f});
    scene.SegmentQuery({60.0f, 100.0f, 60.0f}, {60.0f, -100.0f, 60.0f});
}

// A frame of 20 ms and one measured at 0 ms (the animation timer's extremes).
void DrawTwoFrames(Scene& scene)
{
    g_camera.eye = {60.0f, 80.0f, -40.0f};
    g_camera.target = {60.0f, 0.0f, 60.0f};
    for (const float framesPerSecond : {50.0f, std::numeric_limits<float>::infinity()}) {
        g_frameClock.framesPerSecond = framesPerSecond;
        scene.DrawScene();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run;
    run.Write(kPath, {data, size});
    Scene& scene = g_scene;
    const bool loaded = scene.LoadScene(kPath);
    if (!loaded) {
        fuzz::Require(fuzz::LogReportsFailure(), "scene refused without a chyba line in the log");
        fuzz::Require(scene.faces.empty() && scene.groups.empty(), "a refused scene keeps faces or groups");
    } else {
        fuzz::Require(scene.root != nullptr, "a loaded scene has no octree");
        fuzz::Require(scene.faces.size() == size_t(scene.NumFaces), "faces and NumFaces disagree");
        QueryAroundFaces(scene);
        DrawTwoFrames(scene);
    }
    scene = Scene{};
    return 0;
}
