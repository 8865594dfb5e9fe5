#include "scene/tests/SceneFixtures.h"

using namespace math;

namespace scenetest {
namespace {

class SceneQueryTest : public SceneFixture {
protected:
    // Floors at y = 4 (face 0, group 1) and y = 1 (face 1, group 0), both
    // facing up over the triangle x 0..10, z 0..x; a floor between them at
    // y = 2 (face 2) and a large slanted face that sets the tree's cube to
    // -20..30 (face 3), both of a group nothing collides with. None of the
    // floors, corners or segments below lies on a node boundary.
    void LoadFloors()
    {
        const std::vector<GroupBlock> groups = {{0, {"t.bmp"}, 0, 0, 0, 0},
                                                {1, {"t.bmp"}, 0, 1, 3, 1},
                                                {2, {"t.bmp"}, 0, 0, 0, 0, 1}};
        const std::vector<FaceBlock> faces = {
            Triangle(0, 1, {0, 4, 0}, {10, 4, 0}, {10, 4, 10}),
            Triangle(1, 0, {0, 1, 0}, {10, 1, 0}, {10, 1, 10}),
            Triangle(2, 2, {0, 2, 0}, {10, 2, 0}, {10, 2, 10}),
            Triangle(3, 2, {-20, -20, -20}, {30, 30, 30}, {30, -20, 30}),
        };
        ASSERT_TRUE(Load(GeoText(2, groups, faces)));
    }
};

TEST_F(SceneQueryTest, ReportsTheCrossingNearestTheStart)
{
    LoadFloors();
    ASSERT_TRUE(scene.SegmentQuery({8, 10, 2}, {8, -10, 2}));
    EXPECT_EQ(std::tie(scene.hitPoint.x, scene.hitPoint.y, scene.hitPoint.z), std::make_tuple(8.0f, 4.0f, 2.0f));
    EXPECT_EQ(std::tie(scene.hitNormal.x, scene.hitNormal.y, scene.hitNormal.z), std::make_tuple(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(std::tie(scene.hitMaterialKind, scene.hitBlendMode, scene.hitTextureMode), std::make_tuple(1, 1, 3));

    // From below the nearer floor is face 1, listed after face 0; the
    // noCollision floor between them never counts.
    ASSERT_TRUE(scene.SegmentQuery({8, -10, 2}, {8, 10, 2}));
    EXPECT_EQ(scene.hitPoint.y, 1.0f);
    EXPECT_EQ(std::tie(scene.hitMaterialKind, scene.hitBlendMode, scene.hitTextureMode), std::make_tuple(0, 0, 0));
}

struct Segment {
    const char* what;
    Vector3 a, b;
    bool hit;
};

TEST_F(SceneQueryTest, HitsOnlyThroughTheInsideOfACollidingTriangle)
{
    LoadFloors();
    const Segment cases[] = {
        {"through the inside", {8, 1.5f, 2}, {8, 0.5f, 2}, true},
        {"through an edge", {4, 1.5f, 0}, {4, 0.5f, 0}, true},
        {"ends on the plane", {8, 1.5f, 2}, {8, 1, 2}, false},
        {"runs within the plane", {8, 1, 2}, {9, 1, 3}, false},
        {"just outside the triangle", {2, 1.5f, 3}, {2, 0.5f, 3}, false},
        // The angle sum's tolerance takes in a thin band outside each edge.
        {"a hair outside an edge", {6, 1.5f, 6.05f}, {6, 0.5f, 6.05f}, true},
        {"beyond the band outside an edge", {6, 1.5f, 6.6f}, {6, 0.5f, 6.6f}, false},
        {"through a corner", {10, 1.5f, 10}, {10, 0.5f, 10}, false},
        {"only through the noCollision floor", {8, 3, 2}, {8, 1.5f, 2}, false},
        {"wholly outside the tree", {40, 1.5f, 2}, {40, 0.5f, 2}, false},
    };
    for (const Segment& s : cases) EXPECT_EQ(scene.SegmentQuery(s.a, s.b), s.hit) << s.what;
}

TEST_F(SceneQueryTest, MissKeepsTheLastHitButClearsTheFlag)
{
    LoadFloors();
    ASSERT_TRUE(scene.SegmentQuery({8, 10, 2}, {8, -10, 2}));
    EXPECT_FALSE(scene.SegmentQuery({2, 1.5f, 8}, {2, 0.5f, 8}));
    EXPECT_EQ(scene.hitFound, 0);
    EXPECT_EQ(scene.hitPoint.y, 4.0f);
    EXPECT_EQ(scene.hitMaterialKind, 1);
}

TEST_F(SceneQueryTest, FaceOnANodeBoundaryIsInNoLeafAndNeverHit)
{
    // The cube spans y -50..50; its children meet at y = 0, where the floor
    // lies. A root that is a leaf lists the floor, and then it is hit.
    const std::vector<FaceBlock> faces = {
        Triangle(0, 0, {0, 0, 0}, {100, 0, 0}, {100, 0, 100}),
        Triangle(1, 0, {0, -50, 0}, {0, 50, 0}, {0, 50, 1}),
    };
    for (const int minPolygons : {50, 51}) {
        SCOPED_TRACE(minPolygons);
        ASSERT_TRUE(Load(GeoText(minPolygons, {{0, {"t.bmp"}}}, faces)));
        EXPECT_EQ(scene.SegmentQuery({80, 1, 20}, {80, -1, 20}), minPolygons == 51);
    }
}

}  // namespace
}  // namespace scenetest
