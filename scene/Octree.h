#pragma once
// The octree over the scene's faces (private to the scene): a cube around the
// faces' bounding box, split into eight equal cubes until a node's half-width
// falls below MinPolygonsInNode or no face touches it. A face is listed in
// every node that the box of one of its edges reaches strictly into. Built
// once at load; the segment query reads the flat copy made from it
// (scene/CollisionIndex.h).
#include "math/Types.h"
#include "scene/Scene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace scene {

struct OctreeNode {
    math::Vector3 center;
    math::Vector3 min;  // low corner of the cube
    math::Vector3 max;  // high corner of the cube
    uint8_t isLeaf = 0;
    // Inner nodes only. Child k is high on x when k is odd, high on y when
    // k >= 4, and high on z when k is 0, 1, 4 or 5.
    std::array<std::unique_ptr<OctreeNode>, 8> children;
    std::vector<int32_t> faceIndices;  // every face touching the cube, in increasing order; inner nodes too
};

// Nodes below this depth (the root is depth 0) are not split further. It only
// binds for scenes absurdly large next to MinPolygonsInNode, or with
// coordinates that are not finite, where halving would not end.
constexpr int kMaxOctreeDepth = 20;
// The largest tree built, in nodes (about 70 MB) and in face entries of all
// nodes' lists together (32 MB): a larger one is refused rather than
// allocated.
constexpr int64_t kMaxOctreeNodes = int64_t(1) << 19;
constexpr int64_t kMaxOctreeEntries = int64_t(1) << 23;
// Within that, a tree may have kOctreeBaseNodes nodes and kOctreeNodesPerFace
// more for every face, so that its memory and the time to build it stay in
// proportion to the scene file (each node tests at most every face). A tree
// needs more only when faces are tiny, far apart or far longer than
// MinPolygonsInNode, so that each face alone is split many levels deep: the
// arena has 209 nodes for 3184 faces.
constexpr int64_t kOctreeBaseNodes = int64_t(1) << 13;
constexpr int64_t kOctreeNodesPerFace = 16;

// Each node tests only its parent's faces (the same lists, since a child lies
// inside its parent), or every face of the scene, the plain way: kept to check
// the first against.
enum class OctreeCandidates { ParentList, EveryFace };

// The tree over `faces`, or null when it would exceed its node budget
// (kOctreeBaseNodes, kOctreeNodesPerFace, kMaxOctreeNodes) or kMaxOctreeEntries.
// minPolygonsInNode must be positive.
std::unique_ptr<OctreeNode> BuildOctree(std::span<const SceneFace> faces, int32_t minPolygonsInNode,
                                        OctreeCandidates candidates = OctreeCandidates::ParentList);

// The box spanned by a and b (either order) overlaps the node's cube, strictly on every axis.
bool SegmentTouchesNode(const OctreeNode& node, math::Vector3 a, math::Vector3 b);
// SegmentTouchesNode holds for one of the face's edges (0-1, 1-2, 2-0).
bool FaceTouchesNode(const OctreeNode& node, const SceneFace& face);

}  // namespace scene
