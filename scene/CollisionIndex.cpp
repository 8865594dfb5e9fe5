#include "scene/CollisionIndex.h"

#include "scene/Octree.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace scene {

namespace {

struct Vector3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vector3d ToDouble(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3d Minus(Vector3d u, Vector3d w) { return {u.x - w.x, u.y - w.y, u.z - w.z}; }
Vector3d Cross(Vector3d u, Vector3d w) { return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}; }
double Dot(Vector3d u, Vector3d w) { return u.x * w.x + u.y * w.y + u.z * w.z; }

// Seen from a point of the plane at a distance D outside the triangle, the
// edges subtend at most 4 atan(L / 2D) together, L the longest edge: for D
// beyond L / 40 that is under 6.09, well below the angle sum's lower bound,
// whatever the rounding of the crossing and of the arc cosines.
constexpr double kFarOutsideShare = 1.0 / 40.0;

// Gives each edge a unit vector in the face's plane pointing inward, and its offset. For (0,0,0),
// (4,0,0), (0,3,0) the normal is (0,0,12) and the first edge gets (0,1,0) with offset 0; the third
// corner gives 3, on the inner side. The longest edge, 5, makes farOutside 0.125.
void SetEdgeLines(CollisionFace& face)
{
    const Vector3d c[3] = {ToDouble(face.corner[0]), ToDouble(face.corner[1]), ToDouble(face.corner[2])};
    const Vector3d normal = Cross(Minus(c[1], c[0]), Minus(c[2], c[1]));
    double longest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const Vector3d along = Minus(c[(i + 1) % 3], c[i]);
        longest = std::max(longest, std::sqrt(Dot(along, along)));
        // Reversing the corner order flips both the normal and the edge, so their product points
        // inward for either winding.
        Vector3d inward = Cross(normal, along);
        const double length = std::sqrt(Dot(inward, inward));
        inward = {inward.x / length, inward.y / length, inward.z / length};
        face.edge[i] = {{inward.x, inward.y, inward.z}, Dot(inward, c[i])};
    }
    face.farOutside = longest * kFarOutsideShare;
}

CollisionFace MakeCollisionFace(const SceneFace& face)
{
    CollisionFace out;
    std::copy(std::begin(face.position), std::end(face.position), out.corner);
    Vector3 lo = face.position[0], hi = face.position[0];
    for (const Vector3& c : face.position) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    // The margin comes from the three extents together, so a flat face gets a box with thickness
    // too: extents 4, 3 and 0 give 7 / 50 = 0.14 on every side.
    const float margin = ((hi.x - lo.x) + (hi.y - lo.y) + (hi.z - lo.z)) / 50.0f;
    out.near = {{lo.x - margin, lo.y - margin, lo.z - margin}, {hi.x + margin, hi.y + margin, hi.z + margin}};
    SetEdgeLines(out);
    out.plane = face.plane;
    out.group = face.group;
    return out;
}

// Equal as numbers: 0 and -0 count as the same.
bool SameCoefficients(const Plane& p, const Plane& q) { return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d; }

// Runs of at least this many entries get tiles.
constexpr int32_t kTiledRun = 8;

float Low(const NearBox& box, int axis) { return axis == 0 ? box.low.x : axis == 1 ? box.low.y : box.low.z; }
float High(const NearBox& box, int axis) { return axis == 0 ? box.high.x : axis == 1 ? box.high.y : box.high.z; }

// At most this many listings for each entry of a run (the arena's floors
// and walls take 2 to 6): faces that spread over most cells gain nothing
// from them, and the lists stay within a few times the entries whatever the
// scene.
constexpr size_t kMostListingsPerEntry = 8;

// The tiles of the run of `count` entries from `first`; false (and nothing
// kept) when its faces would fill the cells' lists past the bound.
bool AddRunTiles(CollisionIndex& index, int32_t first, int32_t count)
{
    RunTiles tiles;
    NearBox all = index.entryNear[size_t(first)];
    for (int32_t e = first; e < first + count; ++e) {
        const NearBox& near = index.entryNear[size_t(e)];
        all.low = {std::min(all.low.x, near.low.x), std::min(all.low.y, near.low.y), std::min(all.low.z, near.low.z)};
        all.high = {std::max(all.high.x, near.high.x), std::max(all.high.y, near.high.y),
                    std::max(all.high.z, near.high.z)};
    }
    tiles.all = all;
    // The two axes of the largest extents, in axis order.
    const float extent[3] = {all.high.x - all.low.x, all.high.y - all.low.y, all.high.z - all.low.z};
    const int least = extent[0] <= extent[1] && extent[0] <= extent[2] ? 0 : extent[1] <= extent[2] ? 1 : 2;
    tiles.axis[0] = least == 0 ? 1 : 0;
    tiles.axis[1] = least == 2 ? 1 : 2;
    tiles.cells = std::clamp(static_cast<int32_t>(std::ceil(std::sqrt(double(count) / 2.0))), 2, RunTiles::kMaxCells);
    for (int i = 0; i < 2; ++i) {
        const float lo = Low(all, tiles.axis[i]), hi = High(all, tiles.axis[i]);
        for (int k = 0; k <= tiles.cells; ++k)
            tiles.bound[i][k] = k == tiles.cells ? hi : lo + (hi - lo) * float(k) / float(tiles.cells);
    }
    tiles.firstListed = static_cast<int32_t>(index.tileEntries.size());
    for (int cu = 0; cu < tiles.cells; ++cu)
        for (int cv = 0; cv < tiles.cells; ++cv) {
            const int cell = cu * tiles.cells + cv;
            tiles.cellStart[cell] = static_cast<int32_t>(index.tileEntries.size()) - tiles.firstListed;
            for (int32_t e = first; e < first + count; ++e) {
                const NearBox& near = index.entryNear[size_t(e)];
                const bool reachesU = Low(near, tiles.axis[0]) <= tiles.bound[0][cu + 1] &&
                                      High(near, tiles.axis[0]) >= tiles.bound[0][cu];
                const bool reachesV = Low(near, tiles.axis[1]) <= tiles.bound[1][cv + 1] &&
                                      High(near, tiles.axis[1]) >= tiles.bound[1][cv];
                if (reachesU && reachesV) index.tileEntries.push_back(e);
            }
        }
    tiles.cellStart[tiles.cells * tiles.cells] = static_cast<int32_t>(index.tileEntries.size()) - tiles.firstListed;
    if (index.tileEntries.size() - size_t(tiles.firstListed) > kMostListingsPerEntry * size_t(count)) {
        index.tileEntries.resize(size_t(tiles.firstListed));
        return false;
    }
    index.tiles.push_back(tiles);
    return true;
}

struct Flattener {
    const std::vector<SceneFace>& faces;
    const std::vector<SceneGroup>& groups;
    CollisionIndex& index;
    std::vector<Plane> m_planes;  // the plane of every run so far: its first entry's

    // The leaf's colliding faces, and their plane runs, padded up to a multiple of four.
    void AddLeafEntries(CollisionNode& node, const OctreeNode& leaf)
    {
        const size_t first = index.entryFace.size();
        const size_t firstRun = index.runFirstEntry.size();
        for (const int32_t f : leaf.faceIndices) {
            const SceneFace& face = faces[static_cast<size_t>(f)];
            if (groups[static_cast<size_t>(face.group)].noCollision != 0) continue;
            const bool samePlane = index.entryFace.size() > first && SameCoefficients(face.plane, m_planes.back());
            if (!samePlane) {
                index.runFirstEntry.push_back(static_cast<int32_t>(index.entryFace.size()));
                index.runEntryCount.push_back(0);
                m_planes.push_back(face.plane);
            }
            ++index.runEntryCount.back();
            index.entryNewPlane.push_back(samePlane ? 0 : 1);
            index.entryNear.push_back(index.faces[static_cast<size_t>(f)].near);
            index.entryFace.push_back(f);
        }
        for (size_t r = firstRun; r < index.runFirstEntry.size(); ++r) {
            const int32_t tiles = static_cast<int32_t>(index.tiles.size());
            const bool tiled = index.runEntryCount[r] >= kTiledRun &&
                               AddRunTiles(index, index.runFirstEntry[r], index.runEntryCount[r]);
            index.runTiles.push_back(tiled ? tiles : -1);
        }
        while (index.runFirstEntry.size() % 4 != 0) {
            index.runTiles.push_back(-1);
            index.runFirstEntry.push_back(static_cast<int32_t>(index.entryFace.size()));
            index.runEntryCount.push_back(0);
            m_planes.emplace_back();
        }
        node.firstQuad = static_cast<int32_t>(firstRun / 4);
        node.quadCount = static_cast<int32_t>((index.runFirstEntry.size() - firstRun) / 4);
        for (size_t r = firstRun; r < index.runFirstEntry.size(); r += 4) {
            const Plane* p = &m_planes[r];
            index.runPlanes.push_back({Float4{p[0].a, p[1].a, p[2].a, p[3].a},
                                       Float4{p[0].b, p[1].b, p[2].b, p[3].b},
                                       Float4{p[0].c, p[1].c, p[2].c, p[3].c},
                                       Float4{p[0].d, p[1].d, p[2].d, p[3].d}});
        }
    }

    // Fills nodes[at] from `source` and then its subtree, depth first.
    void Flatten(const OctreeNode& source, size_t at)
    {
        // Built as a local and stored by index, because the resize below can move the array and
        // leave a reference into it dangling.
        CollisionNode node;
        node.min = source.min;
        node.center = source.center;
        node.max = source.max;
        if (source.isLeaf) {
            AddLeafEntries(node, source);
            index.nodes[at] = node;
            return;
        }
        node.firstChild = static_cast<int32_t>(index.nodes.size());
        index.nodes[at] = node;
        // The eight places are taken before the recursion, so deeper nodes can't come between
        // siblings. The root's children are 1 to 8, and the first inner node among them has its
        // own from 9.
        index.nodes.resize(index.nodes.size() + 8);
        // An inner node must have eight children, as the pointers are followed without a check.
        for (size_t k = 0; k < 8; ++k) Flatten(*source.children[k], size_t(node.firstChild) + k);
    }
};

}  // namespace

std::unique_ptr<CollisionIndex> BuildCollisionIndex(const OctreeNode& root, const std::vector<SceneFace>& faces,
                                                    const std::vector<SceneGroup>& groups)
{
    auto index = std::make_unique<CollisionIndex>();
    index->faces.reserve(faces.size());
    // Keeps the scene's order, so a face number from a leaf fits both `faces` and index->faces.
    for (const SceneFace& face : faces) index->faces.push_back(MakeCollisionFace(face));
    // Flatten writes into an existing place, so the root's has to be there before the walk starts.
    index->nodes.resize(1);
    Flattener{faces, groups, *index, {}}.Flatten(root, 0);
    return index;
}

}  // namespace scene
