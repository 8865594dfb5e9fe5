#include "math/Geometry.h"
#include "scene/Octree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace math;

namespace {

scene::SceneFace Face(Vector3 a, Vector3 b, Vector3 c)
{
    scene::SceneFace face;
    face.position[0] = a;
    face.position[1] = b;
    face.position[2] = c;
    return face;
}

void ExpectBox(const scene::OctreeNode& node, Vector3 min, Vector3 max)
{
    EXPECT_EQ(std::tie(node.min.x, node.min.y, node.min.z), std::tie(min.x, min.y, min.z));
    EXPECT_EQ(std::tie(node.max.x, node.max.y, node.max.z), std::tie(max.x, max.y, max.z));
}

// Spans x 0..120, y 0..10, z 0..100.
const std::vector<scene::SceneFace> kSlab = {
    Face({0, 0, 0}, {120, 0, 0}, {120, 0, 100}),
    Face({0, 0, 0}, {0, 10, 0}, {0, 10, 100}),
    Face({10, 2, 10}, {20, 2, 10}, {20, 3, 20}),
};

TEST(Octree, RootIsTheCubeAroundTheBoundingBoxAndSplitsAtAnEqualHalfWidth)
{
    for (const int minPolygons : {61, 60}) {
        SCOPED_TRACE(minPolygons);
        const auto root = scene::BuildOctree(kSlab, minPolygons);
        ASSERT_TRUE(root);
        ExpectBox(*root, {0, -55, -10}, {120, 65, 110});
        EXPECT_EQ(std::tie(root->center.x, root->center.y, root->center.z), std::make_tuple(60.0f, 5.0f, 50.0f));
        // The wall lies in the cube's side x = 0: strictly, it touches nothing.
        EXPECT_EQ(root->faceIndices, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(root->isLeaf, minPolygons > 60 ? 1 : 0);  // the half-width is 60: 60 still splits
    }
}

TEST(Octree, ChildrenFollowTheOrderOfTheTable)
{
    const auto root = scene::BuildOctree(kSlab, 60);
    ASSERT_TRUE(root && !root->isLeaf);
    const char* highAxes[8] = {"z", "xz", "", "x", "yz", "xyz", "y", "xy"};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const std::string high = highAxes[k];
        const auto span = [&](char axis, float lo, float center, float hi) {
            return high.find(axis) != std::string::npos ? std::make_pair(center, hi) : std::make_pair(lo, center);
        };
        const auto [x0, x1] = span('x', 0, 60, 120);
        const auto [y0, y1] = span('y', -55, 5, 65);
        const auto [z0, z1] = span('z', -10, 50, 110);
        ExpectBox(*root->children[k], {x0, y0, z0}, {x1, y1, z1});
        EXPECT_TRUE(root->children[k]->isLeaf);  // half-width 30 < 60
    }
}

TEST(Octree, EmptySceneIsALeafWithNoFaces)
{
    const auto root = scene::BuildOctree({}, 8);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isLeaf);
    EXPECT_TRUE(root->faceIndices.empty());
}

// The leaves (and their depth) that list face f.
std::vector<const scene::OctreeNode*> LeavesListing(const scene::OctreeNode& root, int32_t f)
{
    std::vector<const scene::OctreeNode*> found;
    std::function<void(const scene::OctreeNode&)> visit = [&](const scene::OctreeNode& node) {
        if (node.isLeaf) {
            if (std::find(node.faceIndices.begin(), node.faceIndices.end(), f) != node.faceIndices.end())
                found.push_back(&node);
            return;
        }
        for (const auto& child : node.children) visit(*child);
    };
    visit(root);
    return found;
}

TEST(Octree, SpanningFaceIsInBothLeavesAndABoundaryPlaneFaceInNone)
{
    // The cube from 0 to 100 on x and z, -50 to 50 on y: its children meet at y = 0.
    const std::vector<scene::SceneFace> faces = {
        Face({0, 0, 0}, {100, 0, 0}, {100, 0, 100}),     // floor in y = 0
        Face({40, 10, 10}, {60, 10, 10}, {50, 20, 20}),  // across x = 50, high y, low z
        Face({0, -50, 0}, {0, 50, 0}, {0, 50, 1}),       // sets the height
    };
    const auto root = scene::BuildOctree(faces, 50);
    ASSERT_TRUE(root && !root->isLeaf);
    ExpectBox(*root, {0, -50, 0}, {100, 50, 100});
    EXPECT_TRUE(LeavesListing(*root, 0).empty());
    EXPECT_EQ(root->faceIndices, (std::vector<int32_t>{0, 1}));  // the root still lists the floor
    const std::vector<const scene::OctreeNode*> bothSides = {root->children[6].get(), root->children[7].get()};
    EXPECT_EQ(LeavesListing(*root, 1), bothSides);
}

void ExpectSameTree(const scene::OctreeNode& a, const scene::OctreeNode& b)
{
    ASSERT_EQ(a.isLeaf, b.isLeaf);
    ASSERT_EQ(a.faceIndices, b.faceIndices);
    ASSERT_EQ(std::tie(a.min.x, a.min.y, a.min.z, a.max.x, a.max.y, a.max.z),
              std::tie(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z));
    if (!a.isLeaf)
        for (int k = 0; k < 8; ++k) ExpectSameTree(*a.children[k], *b.children[k]);
}

TEST(Octree, ParentListBuildGivesTheListsOfTheEveryFaceBuild)
{
    // A slanted, bumpy terrain of 20 x 20 quads with pillars: faces across
    // many node boundaries, some exactly on them.
    std::vector<scene::SceneFace> faces;
    const auto y = [](int x, int z) { return std::floor(std::sin(x * 0.5f) * std::cos(z * 0.3f) * 8.0f) + x * 0.5f; };
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z) {
            const Vector3 a{x * 8.0f, y(x, z), z * 8.0f}, b{x * 8.0f + 8, y(x + 1, z), z * 8.0f},
                c{x * 8.0f + 8, y(x + 1, z + 1), z * 8.0f + 8}, d{x * 8.0f, y(x, z + 1), z * 8.0f + 8};
            faces.push_back(Face(a, b, c));
            faces.push_back(Face(a, c, d));
            if ((x * 7 + z * 3) % 11 == 0) faces.push_back(Face(a, {a.x, a.y + 40, a.z}, {a.x + 8, a.y + 40, a.z}));
        }
    for (const int minPolygons : {3, 10, 40}) {
        SCOPED_TRACE(minPolygons);
        const auto fast = scene::BuildOctree(faces, minPolygons, scene::OctreeCandidates::ParentList);
        const auto plain = scene::BuildOctree(faces, minPolygons, scene::OctreeCandidates::EveryFace);
        ASSERT_TRUE(fast && plain);
        ExpectSameTree(*fast, *plain);
    }
}

int Depth(const scene::OctreeNode& node)
{
    int deepest = 0;
    if (!node.isLeaf)
        for (const auto& child : node.children) deepest = std::max(deepest, 1 + Depth(*child));
    return deepest;
}

TEST(Octree, DepthIsBoundedForAHugeSceneAndTooLargeATreeIsRefused)
{
    // Two small faces a billion units apart: each level splits only the
    // few nodes around them, far deeper than the bound would allow.
    const std::vector<scene::SceneFace> apart = {Face({0, 0, 0}, {1, 0, 0}, {1, 1, 1}),
                                          Face({1e9f, 1e9f, 1e9f}, {1e9f - 1, 1e9f, 1e9f}, {1e9f, 1e9f - 1, 1e9f - 1})};
    const auto deep = scene::BuildOctree(apart, 1);
    ASSERT_TRUE(deep);
    EXPECT_EQ(Depth(*deep), scene::kMaxOctreeDepth);

    // A slanted triangle touches most nodes of every level.
    const std::vector<scene::SceneFace> slanted = {Face({0, 0, 0}, {1e6f, 5e5f, 3e5f}, {2e5f, 1e6f, 7e5f})};
    EXPECT_FALSE(scene::BuildOctree(slanted, 1));
    EXPECT_TRUE(scene::BuildOctree(slanted, 100000));  // splits at half-widths 5e5, 2.5e5 and 1.25e5: at most 585 nodes
}

int64_t CountNodes(const scene::OctreeNode& node)
{
    int64_t count = 1;
    if (!node.isLeaf)
        for (const auto& child : node.children) count += CountNodes(*child);
    return count;
}

TEST(Octree, NodeBudgetGrowsWithTheFaces)
{
    // One long, thin face a thousand MinPolygonsInNode long: every level
    // splits the nodes along it, twice as many as the level before. Copies of
    // it lie in exactly the same nodes, so the tree is the same however many
    // there are, and only the budget grows with them.
    const scene::SceneFace thin = Face({0, 0.3f, 0.6f}, {1000, 0.7f, 0.9f}, {1000, 0.2f, 0.1f});
    const auto one = scene::BuildOctree(std::vector<scene::SceneFace>(1, thin), 1);
    EXPECT_FALSE(one);
    const auto budget = [](int64_t faces) { return scene::kOctreeBaseNodes + scene::kOctreeNodesPerFace * faces; };
    const int64_t many = 512;
    const auto accepted = scene::BuildOctree(std::vector<scene::SceneFace>(many, thin), 1);
    ASSERT_TRUE(accepted);
    const int64_t nodes = CountNodes(*accepted);
    ASSERT_GT(nodes, budget(1));
    // The fewest copies whose budget holds the tree, and one fewer.
    const int64_t fewest = (nodes - scene::kOctreeBaseNodes + scene::kOctreeNodesPerFace - 1) / scene::kOctreeNodesPerFace;
    ASSERT_LE(nodes, budget(fewest));
    ASSERT_GT(nodes, budget(fewest - 1));
    EXPECT_TRUE(scene::BuildOctree(std::vector<scene::SceneFace>(size_t(fewest), thin), 1));
    EXPECT_FALSE(scene::BuildOctree(std::vector<scene::SceneFace>(size_t(fewest - 1), thin), 1));
}

}  // namespace
