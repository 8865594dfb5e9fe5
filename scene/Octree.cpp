#include "scene/Octree.h"

#include "math/BoxBounds.h"
#include "math/Geometry.h"

#include <algorithm>
#include <numeric>

using namespace math;

namespace scene {

namespace {

struct OctreeBuilder {
    std::span<const SceneFace> faces;
    float minHalfWidth = 0.0f;  // a node at least this wide (half-width) splits
    OctreeCandidates candidates = OctreeCandidates::ParentList;
    std::vector<int32_t> everyFace;  // 0 .. faces.size() - 1
    int64_t maxNodes = 0;            // the node budget
    int64_t nodes = 0;               // nodes built so far
    int64_t entries = 0;             // face entries listed so far in all nodes

    // Fills the node whose min and max are set, then its subtree; false when
    // the tree grows beyond its bounds.
    bool BuildNode(OctreeNode& node, std::span<const int32_t> parentFaces, int depth)
    {
        node.center = {(node.min.x + node.max.x) / 2, (node.min.y + node.max.y) / 2, (node.min.z + node.max.z) / 2};
        const std::span<const int32_t> tested = candidates == OctreeCandidates::EveryFace
                                                    ? std::span<const int32_t>(everyFace)
                                                    : parentFaces;
        for (const int32_t f : tested)
            if (FaceTouchesNode(node, faces[f])) node.faceIndices.push_back(f);
        entries += static_cast<int64_t>(node.faceIndices.size());
        if (++nodes > maxNodes || entries > kMaxOctreeEntries) return false;

        const float halfWidth = node.center.x - node.min.x;
        if (minHalfWidth > halfWidth || node.faceIndices.empty() || depth >= kMaxOctreeDepth) {
            node.isLeaf = 1;
            return true;
        }
        for (int k = 0; k < 8; ++k) {
            auto child = std::make_unique<OctreeNode>();
            const bool highX = (k & 1) != 0, highY = k >= 4, highZ = (k & 2) == 0;
            child->min = {highX ? node.center.x : node.min.x, highY ? node.center.y : node.min.y,
                          highZ ? node.center.z : node.min.z};
            child->max = {highX ? node.max.x : node.center.x, highY ? node.max.y : node.center.y,
                          highZ ? node.max.z : node.center.z};
            OctreeNode& built = *child;
            node.children[k] = std::move(child);
            if (!BuildNode(built, node.faceIndices, depth + 1)) return false;
        }
        return true;
    }
};

// The cube around the centre of the faces' bounding box with the box's largest
// half extent. The bounds start at +-10000, so a scene that lies wholly beyond
// 10000 on an axis keeps 10000 as its bound there.
void SetRootCube(OctreeNode& root, std::span<const SceneFace> faces)
{
    BoxBounds bounds;
    for (const SceneFace& face : faces)
        for (const Vector3& p : face.position) bounds.Add(p);
    const Vector3 lo = bounds.lo, hi = bounds.hi;
    const Vector3 center{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const float h = std::max({hi.x - center.x, hi.y - center.y, hi.z - center.z});
    root.min = {center.x - h, center.y - h, center.z - h};
    root.max = {center.x + h, center.y + h, center.z + h};
}

}  // namespace

std::unique_ptr<OctreeNode> BuildOctree(std::span<const SceneFace> faces, int32_t minPolygonsInNode,
                                        OctreeCandidates candidates)
{
    const int64_t maxNodes =
        std::min(kMaxOctreeNodes, kOctreeBaseNodes + kOctreeNodesPerFace * static_cast<int64_t>(faces.size()));
    OctreeBuilder builder{faces, static_cast<float>(minPolygonsInNode), candidates, {}, maxNodes, 0, 0};
    builder.everyFace.resize(faces.size());
    std::iota(builder.everyFace.begin(), builder.everyFace.end(), 0);

    auto root = std::make_unique<OctreeNode>();
    SetRootCube(*root, faces);
    if (!builder.BuildNode(*root, builder.everyFace, 0)) return nullptr;
    return root;
}

bool SegmentTouchesNode(const OctreeNode& node, Vector3 a, Vector3 b) { return BoxesOverlap(a, b, node.min, node.max); }

bool FaceTouchesNode(const OctreeNode& node, const SceneFace& face)
{
    const Vector3* p = face.position;
    return SegmentTouchesNode(node, p[0], p[1]) || SegmentTouchesNode(node, p[1], p[2]) ||
           SegmentTouchesNode(node, p[2], p[0]);
}

}  // namespace scene
