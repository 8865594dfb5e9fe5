#pragma once
// What the segment query reads (private to the scene): the octree laid out
// flat, each leaf's colliding faces in one run of a shared list with their
// planes beside them, and each face's corners and angle-sum box worked out
// once at load. A query over it visits the same leaves in the same order and
// tests the same faces as a walk over the tree itself, so it finds the same
// hit.
#include "math/Float4.h"
#include "math/Types.h"
#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace scene {

struct OctreeNode;

// The planes of four plane runs of a leaf side by side, one lane each, so that the
// side test runs over four faces at once with the same operations as one.
struct FourPlanes {
    math::Float4 a, b, c, d;
};

// One octree node. The children of an inner node lie together, child k at
// firstChild + k, with the octree's numbering of k.
struct CollisionNode {
    math::Vector3 min;
    math::Vector3 center;
    math::Vector3 max;
    int32_t firstChild = -1;  // -1 for a leaf
    int32_t firstQuad = 0;    // leaves: the leaf's plane runs in the run lists, in fours
    int32_t quadCount = 0;
};

// An edge's line within its face's plane, in double precision: the
// distance of a point in the plane from it, positive on the face's side, is
// inward . point - offset.
struct EdgeLine {
    double inward[3] = {};  // unit, in the plane, at right angles to the edge
    double offset = 0.0;
};

// A face's corners' box grown on every side by a fiftieth of its extents
// added up: a crossing outside it can only fail the angle sum.
struct NearBox {
    math::Vector3 low;
    math::Vector3 high;
};

// A colliding face as the query tests it.
struct CollisionFace {
    math::Vector3 corner[3];
    NearBox near;
    // Edge i runs from corner i to corner i + 1. A crossing farther than
    // farOutside beyond one of the edge lines can only fail the angle sum
    // too. A degenerate face has NaN lines, which turn nothing away.
    EdgeLine edge[3];
    double farOutside = 0.0;
    math::Plane plane;
    int32_t group = 0;
};

// The entries of a long plane run sorted into a grid of cells over the two
// axes along which their near boxes spread most: each cell lists, in the
// run's order, the entries whose near box reaches the cell (edges included).
// A crossing of the run's plane can only be inside the near boxes listed in
// the cell it lies in, and outside the box around all of them it is inside
// none.
struct RunTiles {
    static constexpr int kMaxCells = 8;  // along each axis
    int32_t axis[2] = {0, 2};
    int32_t cells = 1;                   // along each axis
    float bound[2][kMaxCells + 1] = {};  // cell k of axis i runs from bound[i][k] to bound[i][k + 1]
    NearBox all;                         // around every near box of the run
    int32_t firstListed = 0;             // cell c's entries: tileEntries[firstListed + cellStart[c] ...]
    int32_t cellStart[kMaxCells * kMaxCells + 1] = {};
};

struct CollisionIndex {
    std::vector<CollisionNode> nodes;  // the root first
    std::vector<CollisionFace> faces;  // one per scene face; faces of noCollision groups too, never listed
    // The leaves' entries, each leaf's faces in the order it lists them, its
    // noCollision faces left out. The near boxes of the entries are copied
    // beside them.
    std::vector<int32_t> entryFace;
    std::vector<NearBox> entryNear;
    // 0 when the entry's plane has the previous entry's coefficients (equal
    // as numbers; a zero's sign may differ) in the same leaf: faces of one
    // floor or wall follow each other in the lists. The side test answers
    // the same for both, and the crossing is the same unless the segment
    // runs parallel to the planes as rounded.
    std::vector<uint8_t> entryNewPlane;
    // Each leaf's entries cut into plane runs: an entry with entryNewPlane
    // set and the entries after it that have it clear. The side test is
    // made once for a run, with its first entry's plane, and answers for
    // all of its entries. A leaf's runs are filled up to a multiple of four
    // with empty runs of the plane 0 = 0, which no segment crosses strictly.
    std::vector<int32_t> runFirstEntry;
    std::vector<int32_t> runEntryCount;
    std::vector<FourPlanes> runPlanes;  // runFirstEntry.size() / 4
    // The tiles of each run long enough to have them, -1 for the others
    // (and for a run whose faces spread over most of its cells).
    std::vector<int32_t> runTiles;
    std::vector<RunTiles> tiles;
    std::vector<int32_t> tileEntries;  // entry numbers, each cell's in the run's order
};

// The index of the tree over the scene's faces, as the scene's groups say
// which of them collide. Built once at load, after the tree.
std::unique_ptr<CollisionIndex> BuildCollisionIndex(const OctreeNode& root, const std::vector<SceneFace>& faces,
                                                    const std::vector<SceneGroup>& groups);

}  // namespace scene
