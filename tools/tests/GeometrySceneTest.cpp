// The generated arena scene read back with the loader's rules: its groups and
// features, the octree over it, the segment query on the floor and the walls,
// and how it looks from the seven camera presets.
#include "tools/datagen/Names.h"
#include "tools/tests/GeometryReaders.h"

#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "shell/loop/CameraPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace math;

using namespace geometry_test;

namespace {

// The projection: vertical field of view (radians), aspect, far plane.
constexpr float kFieldOfView = 0.87266463f;
constexpr float kAspect = 4.0f / 3.0f;
constexpr float kFarDistance = 500.0f;

// Where anything of the game can be drawn: the grid, up to the tops of
// figures, bonus sprites and flames.
constexpr Vector3 kGameMin = {-5.0f, 0.0f, -5.0f};
constexpr Vector3 kGameMax = {125.0f, 18.0f, 125.0f};

class ArenaScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_scene = new SceneRecord;
        s_error = ReadScene(ReadText(FUSEWICK_GAME_DIR "/models/scene.geo"), *s_scene);
        s_root = BuildOctree(*s_scene).release();
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        delete s_scene;
    }
    static const SceneRecord& Scene() { return *s_scene; }
    static const OctreeNode& Root() { return *s_root; }
    static const SceneGroupRecord& GroupOf(const SceneFaceRecord& face) { return Scene().groups[size_t(face.group)]; }

    static SceneRecord* s_scene;
    static OctreeNode* s_root;
    static std::string s_error;
};
SceneRecord* ArenaScene::s_scene = nullptr;
OctreeNode* ArenaScene::s_root = nullptr;
std::string ArenaScene::s_error;

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vec3Add(a, Vec3Scale(Vec3Subtract(b, a), t)); }

// Whether the segment crosses any face at all, drawn or collidable, by brute force.
bool SegmentMeetsAnyFace(const SceneRecord& scene, Vector3 a, Vector3 b)
{
    for (const SceneFaceRecord& face : scene.faces) {
        Vector3 p;
        if (!SegmentPlaneIntersection(face.plane, a, b, &p)) continue;
        const auto& c = face.face.position;
        const float sum = AngleAtPoint(p, c[0], c[1]) + AngleAtPoint(p, c[1], c[2]) + AngleAtPoint(p, c[2], c[0]);
        if (sum > 6.2f && sum < 6.35f) return true;
    }
    return false;
}

// Whether the segment passes through the open box.
bool SegmentEntersBox(Vector3 a, Vector3 b, Vector3 lo, Vector3 hi)
{
    float t0 = 0.0f, t1 = 1.0f;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        const float d = to[axis] - from[axis];
        if (std::fabs(d) < 1e-9f) {
            if (from[axis] <= low[axis] || from[axis] >= high[axis]) return false;
            continue;
        }
        float ta = (low[axis] - from[axis]) / d, tb = (high[axis] - from[axis]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}

TEST_F(ArenaScene, ReadsWithEveryIndexOnceAndFewThousandTriangles)
{
    ASSERT_EQ(s_error, "");
    EXPECT_GT(Scene().faces.size(), 1000u);
    EXPECT_LE(Scene().faces.size(), 4000u);
    EXPECT_GT(Scene().minPolygonsInNode, 0);
}

TEST_F(ArenaScene, GroupsUseEveryDrawingFeatureWithTheSharedTextureNames)
{
    std::set<std::string> known = {names::kFloor, names::kDetail, names::kWall, names::kIron, names::kBrass,
                                   names::kRoof,  names::kWood,   names::kGlow, names::kGrate};
    known.insert(names::kEmber.begin(), names::kEmber.end());
    bool twoLayers = false, animated = false, additive = false, keyed = false, shinyMetal = false, matte = false,
         smooth = false, passThrough = false;
    for (const SceneGroupRecord& group : Scene().groups) {
        ASSERT_FALSE(group.textures.empty()) << "group " << group.index;
        for (const std::string& path : group.textures) {
            EXPECT_LE(path.size(), 48u) << path;
            EXPECT_TRUE(known.count(path)) << path;
        }
        twoLayers |= group.textureMode == 2 && group.textures.size() >= 2;
        animated |= group.textureMode == 1 && group.textures.size() >= 4 && group.textures.size() <= 8 &&
                    group.frameDuration >= 80.0f && group.frameDuration <= 150.0f;
        additive |= group.blendMode == 2;
        keyed |= group.blendMode == 1 && group.textures[0].ends_with(".bmp");
        shinyMetal |= group.materialKind == 1 && group.specular == 1;
        matte |= group.materialKind == 0;
        smooth |= group.smoothNormals == 1;
        passThrough |= group.noCollision == 1;
        EXPECT_TRUE(group.blendMode >= 0 && group.blendMode <= 2) << "group " << group.index;
        // Glows and grates are decoration: sparks fly through them.
        if (group.blendMode != 0) {
            EXPECT_EQ(group.noCollision, 1) << "group " << group.index;
        }
    }
    EXPECT_TRUE(twoLayers && animated && additive && keyed && shinyMetal && matte && smooth && passThrough);
}

TEST_F(ArenaScene, FloorCoversTheGridFacingUpWithTiledAndDetailLayers)
{
    float area = 0.0f;
    for (const SceneFaceRecord& face : Scene().faces) {
        const SceneGroupRecord& group = GroupOf(face);
        if (group.textureMode != 2) continue;
        EXPECT_EQ(group.textures[0], names::kFloor);
        EXPECT_EQ(group.textures[1], names::kDetail);
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = face.face.position[size_t(k)];
            EXPECT_EQ(p.y, 0.0f);
            EXPECT_TRUE(p.x >= -5.0f && p.x <= 125.0f && p.z >= -5.0f && p.z <= 125.0f);
            // One tile of the 2 x 2 picture per cell, aligned with the cells.
            EXPECT_NEAR(face.face.uv[size_t(k)].u, (p.x + 5.0f) / 20.0f, 1e-4f);
            EXPECT_NEAR(face.face.uv[size_t(k)].v, (p.z + 5.0f) / 20.0f, 1e-4f);
        }
        EXPECT_NEAR(face.plane.b, 1.0f, 1e-6f);
        const auto& p = face.face.position;
        const Vector3 e1 = Vec3Subtract(p[1], p[0]), e2 = Vec3Subtract(p[2], p[0]);
        area += 0.5f * std::fabs(e1.x * e2.z - e1.z * e2.x);
    }
    EXPECT_NEAR(area, 130.0f * 130.0f, 1.0f);
}

TEST_F(ArenaScene, OctreeStaysShallowAndListsEveryCollidableFace)
{
    const int depth = OctreeDepth(Root());
    EXPECT_GE(depth, 2);
    EXPECT_LE(depth, 4);
    std::vector<bool> listed(Scene().faces.size(), false);
    const auto visit = [&](const OctreeNode& node, auto&& self) -> void {
        if (node.leaf) {
            for (const int face : node.faces) listed[size_t(face)] = true;
            return;
        }
        for (const auto& child : node.children) self(*child, self);
    };
    visit(Root(), visit);
    // A face lying in a node's boundary plane would be in no leaf and never hit.
    for (const SceneFaceRecord& face : Scene().faces) {
        if (GroupOf(face).noCollision == 0) {
            EXPECT_TRUE(listed[size_t(face.index)]) << "face " << face.index;
        }
    }
}

TEST_F(ArenaScene, SegmentQueryFindsTheFloorAtEveryCellAndBetween)
{
    std::vector<std::pair<float, float>> points;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c) points.push_back({10.0f * float(r), 10.0f * float(c)});
    // Points between, spread at random (fixed seed): a regular grid would put
    // some exactly on triangle edges, where the angle sum is not reliable.
    RandomSeed(7);
    for (int i = 0; i < 1500; ++i) points.push_back({RandomRange(-4.9f, 124.9f), RandomRange(-4.9f, 124.9f)});
    for (const auto& [x, z] : points) {
        const SegmentHit hit = SegmentQuery(Scene(), Root(), {x, 5.0f, z}, {x, -1.0f, z});
        ASSERT_TRUE(hit.found) << x << ", " << z;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << x << ", " << z;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f) << x << ", " << z;
    }
}

TEST_F(ArenaScene, BorderWallTurnsSparksBackIntoTheArena)
{
    struct Crossing {
        Vector3 inside, outside, normal;
    };
    std::vector<Crossing> crossings;
    for (float t = 3.3f; t < 120.0f; t += 11.0f)
        for (const float y : {0.7f, 2.0f}) {
            crossings.push_back({{t, y, -3.0f}, {t, y, -7.0f}, {0, 0, 1}});
            crossings.push_back({{t, y, 123.0f}, {t, y, 127.0f}, {0, 0, -1}});
            crossings.push_back({{-3.0f, y, t}, {-7.0f, y, t}, {1, 0, 0}});
            crossings.push_back({{123.0f, y, t}, {127.0f, y, t}, {-1, 0, 0}});
        }
    for (const Crossing& crossing : crossings) {
        const SegmentHit hit = SegmentQuery(Scene(), Root(), crossing.inside, crossing.outside);
        ASSERT_TRUE(hit.found) << crossing.inside.x << ", " << crossing.inside.y << ", " << crossing.inside.z;
        EXPECT_NEAR(Vec3Dot(hit.normal, crossing.normal), 1.0f, 1e-5f);
    }
}

TEST_F(ArenaScene, KeyedAndAdditivePartsHideNothingOfTheGameFromAnyPreset)
{
    // The scene writes depth even through keyed holes and glows: a ray from an
    // eye through such a face must not go on into the game's volume.
    int checked = 0;
    for (const SceneFaceRecord& face : Scene().faces) {
        if (GroupOf(face).blendMode == 0) continue;
        const auto& c = face.face.position;
        const Vector3 centre = Vec3Scale(Vec3Add(Vec3Add(c[0], c[1]), c[2]), 1.0f / 3.0f);
        for (const loop::CameraPreset& preset : loop::kCameraPresets)
            for (const Vector3& corner : c)
                for (const float t : {0.0f, 0.5f, 0.95f}) {
                    const Vector3 through = Lerp(corner, centre, t);
                    const Vector3 beyond = Lerp(preset.eye, through, 20.0f);
                    EXPECT_FALSE(SegmentEntersBox(through, beyond, kGameMin, kGameMax))
                        << "face " << face.index << " from eye " << preset.eye.x << ", " << preset.eye.z;
                    ++checked;
                }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ArenaScene, EveryPresetSeesTheWholeGridOverTheNearSide)
{
    for (const loop::CameraPreset& preset : loop::kCameraPresets)
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 13; ++c)
                for (const float y : {0.5f, 10.0f}) {
                    const Vector3 cell = {10.0f * float(r), y, 10.0f * float(c)};
                    EXPECT_FALSE(SegmentMeetsAnyFace(Scene(), preset.eye, cell))
                        << "cell " << r << ", " << c << " from eye " << preset.eye.x << ", " << preset.eye.z;
                }
}

// The view from every preset falls away past the roof's edge to the sky
// (the background picture), and only there: a ray that meets no face must
// have passed over the arena, its border and the ember channel round it
// (outer edge 21 units out from the grid's middle lines, x and z from -21 to
// 141) before it sinks to the deck's level. The high presets see a fair
// share of sky, and every preset some along its top edge.
TEST_F(ArenaScene, EveryPresetSeesTheSkyPastTheRoofsEdgeAndNowhereElse)
{
    constexpr float kDeckLevel = -2.0f, kChannelLow = -21.0f, kChannelHigh = 141.0f;
    for (size_t p = 0; p < std::size(loop::kCameraPresets); ++p) {
        const loop::CameraPreset& preset = loop::kCameraPresets[p];
        SCOPED_TRACE(p + 1);
        Vector3 forward = Vec3Subtract(preset.target, preset.eye);
        Vec3Normalize(forward);
        Vector3 right = Vec3Cross(forward, {0.0f, 1.0f, 0.0f});  // up x forward: the view's right
        Vec3Normalize(right);
        const Vector3 up = Vec3Cross(right, forward);  // forward x right
        const float h = std::tan(kFieldOfView / 2.0f), w = h * kAspect;
        int rays = 0, sky = 0, skyInTopRow = 0;
        for (float sy = -1.0f; sy <= 1.0f; sy += 0.125f)
            for (float sx = -1.0f; sx <= 1.0f; sx += 0.125f) {
                Vector3 ray = Vec3Add(forward, Vec3Add(Vec3Scale(right, sx * w), Vec3Scale(up, sy * h)));
                Vec3Normalize(ray);
                ++rays;
                const Vector3 end = Vec3Add(preset.eye, Vec3Scale(ray, kFarDistance));
                if (SegmentMeetsAnyFace(Scene(), preset.eye, end)) continue;
                ++sky;
                if (sy == 1.0f) ++skyInTopRow;
                if (ray.y >= 0.0f) continue;
                const Vector3 sunk = Vec3Add(preset.eye, Vec3Scale(ray, (kDeckLevel - preset.eye.y) / ray.y));
                const bool overArena = sunk.x > kChannelLow && sunk.x < kChannelHigh && sunk.z > kChannelLow &&
                                       sunk.z < kChannelHigh;
                EXPECT_FALSE(overArena) << "a hole at " << sunk.x << ", " << sunk.z << " (screen " << sx << ", " << sy
                                        << ")";
            }
        EXPECT_GT(skyInTopRow, 0);
        if (preset.eye.y > 140.0f) {
            EXPECT_GT(sky * 10, rays) << "the sky fills less than a tenth of the view";
        }
    }
}

}  // namespace
