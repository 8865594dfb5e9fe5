#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "scene/CollisionIndex.h"
#include "scene/Scene.h"

#include <algorithm>

using namespace math;

namespace scene {

namespace {

// The three edges seen from a point inside the triangle subtend a full turn
// (2 pi); from outside they add up to less, and from a corner the sum is NaN.
constexpr float kInsideAngleSumLow = 6.2f;
constexpr float kInsideAngleSumHigh = 6.35f;

// Seen from a point at distance D outside a triangle, the angles add up to
// twice the largest one, at most 4 atan(L / 2D) for the longest edge L; for
// D above L / 50 that stays below 6.13, under kInsideAngleSumLow. So a point
// outside the triangle's box grown by L / 50 on every side (the box's three
// extents added up are at least L) can only fail the angle sum, and is
// turned away before its three arc cosines.
bool FarOutsideFace(Vector3 p, const NearBox& near)
{
    return p.x < near.low.x || p.x > near.high.x || p.y < near.low.y || p.y > near.high.y || p.z < near.low.z ||
           p.z > near.high.z;
}

// Beyond one of the face's edge lines by more than farOutside.
bool FarBeyondAnEdge(Vector3 p, const CollisionFace& face)
{
    for (const EdgeLine& line : face.edge) {
        const double inside = line.inward[0] * p.x + line.inward[1] * p.y + line.inward[2] * p.z - line.offset;
        if (inside < -face.farOutside) return true;
    }
    return false;
}

// The open interval between p and q (either order) overlaps lo..hi.
bool AxisOverlaps(float p, float q, float lo, float hi) { return (p < hi && q > lo) || (p > lo && q < hi); }

// One query's segment and the work shared by every face it meets.
struct SegmentWalk {
    Scene& scene;
    CollisionIndex& index;
    Vector3 a;
    Vector3 b;
    Vector3 direction;       // normalize(b - a), as the plane crossing computes it
    float hitDistance = 0;   // from a to scene.hitPoint while scene.hitFound
    Vector3 crossing;        // of the last entry's plane
    float crossingAlong = 0; // the denominator of that crossing: the plane's normal . direction

    // The crossing of the face's plane (which the segment crosses strictly),
    // the way SegmentPlaneIntersection works it out. Two planes whose
    // coefficients differ only in the signs of zeros give the same
    // numerator (never 0 for a plane crossed strictly) and a denominator of
    // the same value, so the same crossing, unless that denominator is 0 and
    // its sign decides between two infinities.
    void CrossPlane(const Plane& plane)
    {
        const Vector3 n{plane.a, plane.b, plane.c};
        crossingAlong = Vec3Dot(n, direction);
        const float t = (-plane.d - Vec3Dot(n, a)) / crossingAlong;
        crossing = Vec3Add(a, Vec3Scale(direction, t));
    }

    // Entry e of the leaf, whose plane the segment crosses strictly; the
    // entries before it in the leaf have been tested.
    void TestEntry(size_t e)
    {
        const CollisionFace& face = index.faces[static_cast<size_t>(index.entryFace[e])];
        if (index.entryNewPlane[e] || crossingAlong == 0.0f) CrossPlane(face.plane);
        TestCrossing(e, face);
    }

    // The rest of TestEntry, at the crossing of the entry's plane.
    void TestCrossing(size_t e, const CollisionFace& face)
    {
        const Vector3 p = crossing;
        if (FarOutsideFace(p, index.entryNear[e])) return;
        if (FarBeyondAnEdge(p, face)) return;
        const Vector3* corner = face.corner;
        const float s = AngleAtPoint(p, corner[0], corner[1]) + AngleAtPoint(p, corner[1], corner[2]) +
                        AngleAtPoint(p, corner[2], corner[0]);
        if (!(s > kInsideAngleSumLow && s < kInsideAngleSumHigh)) return;
        const float distance = Vec3Distance(a, p);
        if (scene.hitFound && !(distance < hitDistance)) return;

        const SceneGroup& group = scene.groups[static_cast<size_t>(face.group)];
        scene.hitFound = 1;
        scene.hitPoint = p;
        hitDistance = distance;
        scene.hitNormal = {face.plane.a, face.plane.b, face.plane.c};
        scene.hitMaterialKind = group.materialKind;
        scene.hitBlendMode = group.blendMode;
        scene.hitTextureMode = group.textureMode;
    }

    // The side test of SegmentPlaneIntersection, four plane runs at a time
    // with the same operations in the same order (it has no effect of its
    // own; the entries of a run, whose planes are equal as numbers, get the
    // same answer as its first), then the rest of the test for the faces
    // whose plane lies strictly between a and b, in the leaf's order.
    void TestLeaf(const CollisionNode& leaf)
    {
        const Float4 ax = Splat4(a.x), ay = Splat4(a.y), az = Splat4(a.z);
        const Float4 bx = Splat4(b.x), by = Splat4(b.y), bz = Splat4(b.z);
        const Float4 zero = Splat4(0.0f);
        const size_t first = static_cast<size_t>(leaf.firstQuad);
        const size_t last = first + static_cast<size_t>(leaf.quadCount);
        for (size_t q = first; q < last; ++q) {
            const FourPlanes& p = index.runPlanes[q];
            const Float4 da = ((p.a * ax + p.b * ay) + p.c * az) + p.d;
            const Float4 db = ((p.a * bx + p.b * by) + p.c * bz) + p.d;
            const Mask4 crossed = ((da < zero) & (db > zero)) | ((da > zero) & (db < zero));
            for (unsigned lanes = LaneBits(crossed); lanes != 0; lanes &= lanes - 1) {
                const size_t run = 4 * q + static_cast<size_t>(__builtin_ctz(lanes));
                TestRun(run);
            }
        }
    }

    // The entries of a run whose plane the segment crosses strictly, in
    // order. A tiled run's crossing is that of its first entry's plane for
    // all of them (TestEntry works it out once for the run), unless it lies
    // on no finite point (a denominator of 0: TestEntry works it out again
    // for each, and turns each away); only the entries listed in the cell it
    // lies in can have it inside their near box, and the others, which
    // would be turned away, are passed over.
    void TestRun(size_t run)
    {
        const size_t entry = static_cast<size_t>(index.runFirstEntry[run]);
        const size_t end = entry + static_cast<size_t>(index.runEntryCount[run]);
        const int32_t tiled = index.runTiles[run];
        if (tiled >= 0) {
            CrossPlane(index.faces[static_cast<size_t>(index.entryFace[entry])].plane);
            if (crossingAlong != 0.0f) {
                TestListed(index.tiles[static_cast<size_t>(tiled)]);
                return;
            }
        }
        for (size_t e = entry; e < end; ++e) TestEntry(e);
    }

    // The cell of the tiles that holds the crossing, or -1 outside them
    // (and for a NaN, which is inside no near box either).
    static int CellAlong(const float (&bound)[RunTiles::kMaxCells + 1], int cells, float p)
    {
        if (!(p >= bound[0] && p <= bound[cells])) return -1;
        const float width = bound[cells] - bound[0];
        int k = width > 0.0f ? std::clamp(static_cast<int>((p - bound[0]) / width * float(cells)), 0, cells - 1) : 0;
        while (k > 0 && p < bound[k]) --k;
        while (k < cells - 1 && p > bound[k + 1]) ++k;
        return k;
    }

    void TestListed(const RunTiles& tiles)
    {
        const Vector3 p = crossing;
        if (FarOutsideFace(p, tiles.all)) return;
        const float along[3] = {p.x, p.y, p.z};
        const int cu = CellAlong(tiles.bound[0], tiles.cells, along[tiles.axis[0]]);
        const int cv = CellAlong(tiles.bound[1], tiles.cells, along[tiles.axis[1]]);
        if (cu < 0 || cv < 0) return;
        const int cell = cu * tiles.cells + cv;
        const int32_t* listed = index.tileEntries.data() + tiles.firstListed;
        for (int32_t k = tiles.cellStart[cell]; k < tiles.cellStart[cell + 1]; ++k) {
            const size_t e = static_cast<size_t>(listed[k]);
            TestCrossing(e, index.faces[static_cast<size_t>(index.entryFace[e])]);
        }
    }

    // Every child the segment's box reaches is visited, in the octree's
    // order: the nearest hit may lie in any of them. The node itself has
    // been reached.
    void Visit(const CollisionNode& node)
    {
        if (node.firstChild < 0) {
            TestLeaf(node);
            return;
        }
        // Child k is high on x when k is odd, high on y when k >= 4, and
        // high on z when k is 0, 1, 4 or 5; its cube runs from the node's
        // min to its centre or from its centre to its max on each axis.
        const bool reaches[3][2] = {
            {AxisOverlaps(a.x, b.x, node.min.x, node.center.x), AxisOverlaps(a.x, b.x, node.center.x, node.max.x)},
            {AxisOverlaps(a.y, b.y, node.min.y, node.center.y), AxisOverlaps(a.y, b.y, node.center.y, node.max.y)},
            {AxisOverlaps(a.z, b.z, node.min.z, node.center.z), AxisOverlaps(a.z, b.z, node.center.z, node.max.z)}};
        for (int k = 0; k < 8; ++k) {
            const bool highX = (k & 1) != 0, highY = k >= 4, highZ = (k & 2) == 0;
            if (reaches[0][highX] && reaches[1][highY] && reaches[2][highZ])
                Visit(index.nodes[static_cast<size_t>(node.firstChild + k)]);
        }
    }
};

}  // namespace

bool Scene::SegmentQuery(Vector3 a, Vector3 b)
{
    hitFound = 0;
    if (!collision) return false;
    const CollisionNode& root = collision->nodes.front();
    if (!BoxesOverlap(a, b, root.min, root.max)) return false;
    Vector3 direction = Vec3Subtract(b, a);
    Vec3Normalize(direction);
    SegmentWalk walk{*this, *collision, a, b, direction, 0.0f, {}, 0.0f};
    walk.Visit(root);
    return hitFound != 0;
}

}  // namespace scene
