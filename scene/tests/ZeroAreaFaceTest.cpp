// A face of zero area has no direction of its own: its corners get a zero
// normal, which adds nothing when corners are smoothed, instead of a NaN
// that would spread to every corner it shares a position with.
#include "scene/tests/SceneFixtures.h"

#include <cmath>

using namespace math;

namespace scenetest {
namespace {

using ZeroAreaFace = SceneFixture;

TEST_F(ZeroAreaFace, HasAZeroNormalThatSmoothingLeavesOut)
{
    const std::vector<GroupBlock> groups = {{0, {"t.bmp"}, 0, 0, 0, 0, 0, 0, 1}, {1, {"t.bmp"}}};
    const Vector3 origin{0, 0, 0};
    const std::vector<FaceBlock> faces = {
        Triangle(0, 0, origin, {10, 0, 0}, {10, 0, 10}),   // floor, normal +y
        Triangle(1, 0, origin, origin, {10, 0, 0}),        // no area, on two of the floor's corners
        Triangle(2, 0, {50, 0, 50}, {50, 0, 50}, {60, 0, 50}),  // no area, sharing nothing
        Triangle(3, 1, {70, 0, 70}, {80, 0, 70}, {90, 0, 70}),  // no area, in a flat group
    };
    ASSERT_TRUE(Load(GeoText(8, groups, faces)));
    const struct {
        int face;
        Vector3 normal;  // of every corner
    } expected[] = {{0, {0, 1, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 0}}, {3, {0, 0, 0}}};
    for (const auto& e : expected)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "face " << e.face << " corner " << k);
            const Vector3 n = scene.faces[size_t(e.face)].normal[k];
            EXPECT_NEAR(n.x, e.normal.x, 1e-6f);
            EXPECT_NEAR(n.y, e.normal.y, 1e-6f);
            EXPECT_NEAR(n.z, e.normal.z, 1e-6f);
        }
}

}  // namespace
}  // namespace scenetest
