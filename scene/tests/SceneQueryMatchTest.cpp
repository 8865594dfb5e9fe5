// The segment query answers exactly as the plain walk over the octree that it
// replaced: the same hit or miss, at the same point, with the same normal and
// group fields, bit for bit, on the generated arena and on a scene built to
// put faces on node boundaries, in shared planes and along shared edges.
#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "scene/CollisionIndex.h"
#include "scene/Octree.h"
#include "scene/tests/SceneFixtures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace math;

namespace scenetest {
namespace {

struct QueryAnswer {
    uint8_t hitFound = 0;
    Vector3 hitPoint;
    Vector3 hitNormal;
    int32_t hitMaterialKind = 0;
    int32_t hitBlendMode = 0;
    int32_t hitTextureMode = 0;
};

bool SameBits(const QueryAnswer& x, const QueryAnswer& y)
{
    return x.hitFound == y.hitFound && std::memcmp(&x.hitPoint, &y.hitPoint, sizeof x.hitPoint) == 0 &&
           std::memcmp(&x.hitNormal, &y.hitNormal, sizeof x.hitNormal) == 0 &&
           x.hitMaterialKind == y.hitMaterialKind && x.hitBlendMode == y.hitBlendMode &&
           x.hitTextureMode == y.hitTextureMode;
}

QueryAnswer AnswerOf(const scene::Scene& scene)
{
    return {scene.hitFound,       scene.hitPoint,     scene.hitNormal,
            scene.hitMaterialKind, scene.hitBlendMode, scene.hitTextureMode};
}

// The plain walk: every node the segment's box reaches, every face of each
// leaf reached (as often as leaves list it), the plane crossing, the box
// turn-away, the angle sum, and the nearest crossing kept.
class PlainQuery {
public:
    PlainQuery(const scene::Scene& scene, QueryAnswer start) : m_scene(scene), m_answer(start) {}

    QueryAnswer Run(Vector3 a, Vector3 b)
    {
        m_answer.hitFound = 0;
        if (m_scene.root) Visit(*m_scene.root, a, b);
        return m_answer;
    }

private:
    static bool FarOutsideFace(Vector3 p, const Vector3 (&corner)[3])
    {
        Vector3 lo = corner[0], hi = corner[0];
        for (const Vector3& c : corner) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
        const float margin = ((hi.x - lo.x) + (hi.y - lo.y) + (hi.z - lo.z)) / 50.0f;
        return p.x < lo.x - margin || p.x > hi.x + margin || p.y < lo.y - margin || p.y > hi.y + margin ||
               p.z < lo.z - margin || p.z > hi.z + margin;
    }

    void TestFace(const scene::SceneFace& face, Vector3 a, Vector3 b)
    {
        Vector3 p;
        if (!SegmentPlaneIntersection(face.plane, a, b, &p)) return;
        if (FarOutsideFace(p, face.position)) return;
        const Vector3* c = face.position;
        const float s = AngleAtPoint(p, c[0], c[1]) + AngleAtPoint(p, c[1], c[2]) + AngleAtPoint(p, c[2], c[0]);
        if (!(s > 6.2f && s < 6.35f)) return;
        if (m_answer.hitFound && !(Vec3Distance(a, p) < Vec3Distance(a, m_answer.hitPoint))) return;
        const scene::SceneGroup& group = m_scene.groups[size_t(face.group)];
        m_answer = {1, p, {face.plane.a, face.plane.b, face.plane.c}, group.materialKind, group.blendMode,
                    group.textureMode};
    }

    void Visit(const scene::OctreeNode& node, Vector3 a, Vector3 b)
    {
        if (!scene::SegmentTouchesNode(node, a, b)) return;
        if (!node.isLeaf) {
            for (const auto& child : node.children) Visit(*child, a, b);
            return;
        }
        for (const int32_t f : node.faceIndices) {
            const scene::SceneFace& face = m_scene.faces[size_t(f)];
            if (m_scene.groups[size_t(face.group)].noCollision == 0) TestFace(face, a, b);
        }
    }

    const scene::Scene& m_scene;
    QueryAnswer m_answer;
};

// Segments of every kind that matters to the query, over a scene's faces and
// octree: spark-sized random ones, ones through face interiors, along and
// across edges, through corners, within and onto face planes, along the
// planes between octree nodes, long ones over many leaves, points, and ones
// onto the edges of the cells the index cuts long runs of one plane into.
std::vector<std::pair<Vector3, Vector3>> AdversarialSegments(const scene::Scene& scene, unsigned seed)
{
    std::vector<std::pair<Vector3, Vector3>> out;
    RandomSeed(seed);
    const scene::OctreeNode& root = *scene.root;
    const auto random = [&](float lo, float hi) { return RandomRange(lo, hi); };
    const auto anywhere = [&] {
        return Vector3{random(root.min.x, root.max.x), random(root.min.y, root.max.y), random(root.min.z, root.max.z)};
    };
    const auto mix = [](Vector3 p, Vector3 q, float k) { return Vec3Add(p, Vec3Scale(Vec3Subtract(q, p), k)); };
    const auto add = [&](Vector3 a, Vector3 b) { out.emplace_back(a, b); };

    for (int k = 0; k < 3000; ++k) {
        const Vector3 a = anywhere();
        add(a, Vec3Add(a, Vec3Scale(RandomUnitVector(), random(0.05f, 6.0f))));
        add(a, anywhere());
    }
    for (const scene::SceneFace& face : scene.faces) {
        const Vector3* c = face.position;
        const Vector3 n{face.plane.a, face.plane.b, face.plane.c};
        const Vector3 inside = mix(mix(c[0], c[1], random(0, 1)), c[2], random(0, 1));
        const float reach = random(0.01f, 3.0f);
        add(Vec3Add(inside, Vec3Scale(n, reach)), Vec3Subtract(inside, Vec3Scale(n, reach)));  // through
        add(Vec3Subtract(inside, Vec3Scale(n, reach)), Vec3Add(inside, Vec3Scale(n, reach)));  // from behind
        add(Vec3Add(inside, Vec3Scale(n, reach)), inside);                                     // ends on it
        add(inside, mix(inside, c[0], random(-1, 2)));                                         // within the plane
        add(Vec3Add(c[0], Vec3Scale(n, 1e-4f)), Vec3Add(c[1], Vec3Scale(n, -1e-4f)));          // along an edge
        const Vector3 onEdge = mix(c[1], c[2], random(0, 1));
        add(Vec3Add(onEdge, Vec3Scale(n, reach)), Vec3Subtract(onEdge, Vec3Scale(n, reach)));  // across an edge
        add(Vec3Add(c[2], Vec3Scale(n, reach)), Vec3Subtract(c[2], Vec3Scale(n, reach)));      // through a corner
        add(c[0], c[1]);                                                                       // the edge itself
        add(inside, inside);                                                                   // a point
    }
    // Along and onto the planes between octree nodes, where a segment reaches
    // neither side.
    const std::function<void(const scene::OctreeNode&, int)> boundaries = [&](const scene::OctreeNode& node, int depth) {
        if (node.isLeaf || depth > 3) return;
        for (int k = 0; k < 4; ++k) {
            Vector3 a = mix(node.min, node.max, random(0, 1)), b = Vec3Add(a, Vec3Scale(RandomUnitVector(), 2.0f));
            const int axis = k % 3;
            float* pa = &a.x + axis;
            float* pb = &b.x + axis;
            *pa = (&node.center.x)[axis];
            if (k == 3) *pb = *pa;  // lying in the boundary
            add(a, b);
            add(b, a);
        }
        for (const auto& child : node.children) boundaries(*child, depth + 1);
    };
    boundaries(root, 0);
    // Through the plane of each long run of faces in one plane where the
    // index cuts it into cells: on the cells' edges and corners, and on the
    // edges of the box around them.
    if (scene.collision) {
        const scene::CollisionIndex& index = *scene.collision;
        for (size_t run = 0; run < index.runTiles.size(); ++run) {
            if (index.runTiles[run] < 0) continue;
            const scene::RunTiles& tiles = index.tiles[size_t(index.runTiles[run])];
            const scene::SceneFace& face = scene.faces[size_t(index.entryFace[size_t(index.runFirstEntry[run])])];
            const Vector3 n{face.plane.a, face.plane.b, face.plane.c};
            const int third = 3 - tiles.axis[0] - tiles.axis[1];
            for (int ku = 0; ku <= tiles.cells; ++ku)
                for (int kv = 0; kv <= tiles.cells; ++kv) {
                    const float u = tiles.bound[0][ku], v = tiles.bound[1][kv];
                    for (const float w : {random(0, 1), -1.0f}) {  // a cell corner, and along a cell edge
                        Vector3 p;
                        (&p.x)[tiles.axis[0]] = u;
                        const float next = tiles.bound[1][std::min(kv + 1, tiles.cells)];
                        (&p.x)[tiles.axis[1]] = w < 0 ? v : v + (next - v) * w;
                        const float along = (&n.x)[third];
                        if (along == 0.0f) continue;
                        (&p.x)[third] = -(face.plane.d + (&n.x)[tiles.axis[0]] * (&p.x)[tiles.axis[0]] +
                                          (&n.x)[tiles.axis[1]] * (&p.x)[tiles.axis[1]]) / along;
                        const float reach = random(0.01f, 3.0f);
                        add(Vec3Add(p, Vec3Scale(n, reach)), Vec3Subtract(p, Vec3Scale(n, reach)));
                        add(Vec3Add(p, Vec3Scale(n, reach)), p);
                    }
                }
        }
    }
    return out;
}

// Both queries over every segment, each starting from the other's last answer
// (a miss keeps the last hit's fields); the first difference is reported.
void ExpectSameAnswers(scene::Scene& scene, unsigned seed)
{
    ASSERT_TRUE(scene.root);
    int hits = 0, checked = 0;
    for (const auto& [a, b] : AdversarialSegments(scene, seed)) {
        const QueryAnswer plain = PlainQuery(scene, AnswerOf(scene)).Run(a, b);
        scene.SegmentQuery(a, b);
        const QueryAnswer fast = AnswerOf(scene);
        ASSERT_TRUE(SameBits(fast, plain)) << "segment " << checked << " (" << a.x << ", " << a.y << ", " << a.z
                                           << ") to (" << b.x << ", " << b.y << ", " << b.z << ")";
        hits += fast.hitFound;
        ++checked;
    }
    EXPECT_GT(hits, checked / 20);  // the table reaches faces, not only empty space
}

class SceneQueryMatchTest : public SceneFixture {};

TEST_F(SceneQueryMatchTest, AnswersAsThePlainWalkOnTheGeneratedArena)
{
    const std::filesystem::path arena = std::filesystem::path(FUSEWICK_GAME_DIR) / "models/scene.geo";
    if (!std::filesystem::exists(arena)) GTEST_SKIP() << "no generated scene at " << arena;
    ASSERT_TRUE(scene.LoadScene(arena.c_str()));
    ExpectSameAnswers(scene, 11);
}

// A 4 x 4 floor of cell squares at y = 0 on the root's middle plane (in no
// leaf once the root splits) and at y = 2.5, boxes standing on it whose walls
// share planes and edges, a slanted roof, a sliver, a face of a group nothing
// collides with, and a second floor exactly over the first, listed later.
TEST_F(SceneQueryMatchTest, AnswersAsThePlainWalkOnSharedPlanesEdgesAndNodeBoundaries)
{
    std::vector<FaceBlock> faces;
    const auto quad = [&](int group, Vector3 p, Vector3 q, Vector3 r, Vector3 s) {
        faces.push_back(Triangle(int(faces.size()), group, p, q, r));
        faces.push_back(Triangle(int(faces.size()), group, r, s, p));
    };
    for (const float y : {0.0f, 2.5f, 2.5f})
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float x = 10.0f * float(i), z = 10.0f * float(j);
                quad(y == 0.0f ? 0 : int(faces.size() % 2), {x, y, z}, {x, y, z + 10}, {x + 10, y, z + 10},
                     {x + 10, y, z});
            }
    for (const float x : {10.0f, 20.0f}) {
        quad(1, {x, 0, 10}, {x, 5, 10}, {x, 5, 20}, {x, 0, 20});
        quad(0, {x + 5, 0, 20}, {x + 5, 5, 20}, {x + 5, 5, 10}, {x + 5, 0, 10});
    }
    quad(0, {0, 5, 0}, {40, 15, 0}, {40, 15, 40}, {0, 5, 40});
    faces.push_back(Triangle(int(faces.size()), 0, {3, 1, 3}, {30, 1.0001f, 30}, {3.001f, 1, 3}));
    faces.push_back(Triangle(int(faces.size()), 2, {0, 1, 0}, {40, 1, 0}, {40, 1, 40}));
    faces.push_back(Triangle(int(faces.size()), 0, {-20, -20, -20}, {-20, 20, -20}, {-19, 20, -20}));
    const std::vector<GroupBlock> groups = {{0, {"t.bmp"}, 0, 0, 0, 0},
                                            {1, {"t.bmp"}, 0, 1, 3, 1},
                                            {2, {"t.bmp"}, 0, 0, 0, 0, 1}};
    for (const int minPolygons : {3, 10, 100}) {
        SCOPED_TRACE(minPolygons);
        ASSERT_TRUE(Load(GeoText(minPolygons, groups, faces)));
        ExpectSameAnswers(scene, 5 + unsigned(minPolygons));
    }
}

}  // namespace
}  // namespace scenetest
