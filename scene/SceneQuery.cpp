#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "scene/Octree.h"
#include "scene/Scene.h"

#include <algorithm>

namespace {

// The three edges seen from a point inside the triangle subtend a full turn
// (2 pi); from outside they add up to less, and from a corner the sum is NaN.
constexpr float kInsideAngleSumLow = 6.2f;
constexpr float kInsideAngleSumHigh = 6.35f;

// Seen from a point at distance D outside a triangle, the angles add up to
// twice the largest one, at most 4 atan(L / 2D) for the longest edge L; for
// D above L / 50 that stays below 6.13, under kInsideAngleSumLow. So a point
// outside the triangle's box grown by L / 50 on every side can only fail the
// angle sum, and is turned away before its three arc cosines. The box's
// three extents added up are at least L.
bool FarOutsideFace(Vector3 p, const Vector3 (&corner)[3])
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

void TestSegmentFace(Scene& scene, const SceneFace& face, Vector3 a, Vector3 b)
{
    Vector3 p;
    if (!SegmentPlaneIntersection(face.plane, a, b, &p)) return;
    const Vector3* corner = face.position;
    if (FarOutsideFace(p, face.position)) return;
    const float s = AngleAtPoint(p, corner[0], corner[1]) + AngleAtPoint(p, corner[1], corner[2]) +
                    AngleAtPoint(p, corner[2], corner[0]);
    if (!(s > kInsideAngleSumLow && s < kInsideAngleSumHigh)) return;
    if (scene.hitFound && !(Vec3Distance(a, p) < Vec3Distance(a, scene.hitPoint))) return;

    const SceneGroup& group = scene.groups[face.group];
    scene.hitFound = 1;
    scene.hitPoint = p;
    scene.hitNormal = {face.plane.a, face.plane.b, face.plane.c};
    scene.hitMaterialKind = group.materialKind;
    scene.hitBlendMode = group.blendMode;
    scene.hitTextureMode = group.textureMode;
}

// Every child is visited: the nearest hit may lie in any of them.
void QueryNode(Scene& scene, const OctreeNode& node, Vector3 a, Vector3 b)
{
    if (!SegmentTouchesNode(node, a, b)) return;
    if (!node.isLeaf) {
        for (const auto& child : node.children) QueryNode(scene, *child, a, b);
        return;
    }
    for (const int32_t f : node.faceIndices) {
        const SceneFace& face = scene.faces[f];
        if (scene.groups[face.group].noCollision == 0) TestSegmentFace(scene, face, a, b);
    }
}

}  // namespace

bool Scene::SegmentQuery(Vector3 a, Vector3 b)
{
    hitFound = 0;
    if (root) QueryNode(*this, *root, a, b);
    return hitFound != 0;
}
