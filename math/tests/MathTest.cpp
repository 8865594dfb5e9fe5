/*
 * Checks the vector, colour, material, matrix, random, plane, angle and box helpers against values
 * small enough to work out by hand. Vector results go through one component-wise comparison, while
 * packed colours and stored fields are compared exactly. Only the random test touches state that
 * outlives a call, the shared generator, and it seeds that itself before drawing, so the tests can
 * run in any order.
 */
#include "math/Geometry.h"
#include "math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace math;

namespace {

// The tolerance is absolute, per component. It absorbs the residue of float quarter turns, whose
// cosine is about -4e-8 and not 0.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Vectors, CrossTakesItsOperandsSwapped)
{
    ExpectNear(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, -1});
    EXPECT_FLOAT_EQ(Vec3Length({3, 4, 0}), 5.0f);
    EXPECT_FLOAT_EQ(Vec3Distance({2, 3, 4}, {2, 3, 4}), 0.0f);
}

TEST(Colors, AlphaComesFirstAndRgbHasNoAlpha)
{
    const Color rgb = MakeColorRGB(1, 1, 1);
    EXPECT_EQ(rgb.a, 0.0f);
    const Color red = MakeColor(0.5f, 1, 0, 0);
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.a, 0.5f);
    EXPECT_EQ(PackColor(MakeColor(1, 1, 0, 1)), 0xFFFF00FFu);
    // Channels above 1 clamp to 255; green gives 128 + 0.5, truncated to 128 = 0x80.
    EXPECT_EQ(PackColor(MakeColor(255, 255, 128.0f / 255.0f, 0)), 0xFFFF8000u);
    EXPECT_EQ(PackChannel(-3.0f), 0);
    EXPECT_EQ(PackChannel(0.5f), 128);
}

TEST(Materials, AmbientArgumentIsStoredSecond)
{
    // Each colour has its 1 in a different channel, so if ambient and diffuse were exchanged, f[1]
    // and f[4] would both read 0.
    const Material m = MakeMaterial({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, 7.0f);
    const float* f = &m.Diffuse.r;
    EXPECT_EQ(f[1], 1.0f);  // diffuse green first
    EXPECT_EQ(f[4], 1.0f);  // then ambient red
    EXPECT_EQ(m.Power, 7.0f);
}

struct WorldCase {
    Vector3 position, rotation, scale, point, expected;
};

TEST(Matrices, WorldMatrixRotatesThenScalesThenMoves)
{
    // In the second case +z yaws to (1, 0, 0), doubles to 2 and moves to 7; moving before scaling
    // would give 12. In the third, scaling x before the yaw would leave +z at length 1 and give
    // (1, 0, 0).
    const WorldCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {{5, 0, 0}, {0, 1.5707964f, 0}, {2, 2, 2}, {0, 0, 1}, {7, 0, 0}},
        {{0, 0, 0}, {0, 1.5707964f, 0}, {2, 1, 1}, {0, 0, 1}, {2, 0, 0}},
        {{0, 0, 0}, {1.5707964f, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},   // pitch: +y toward +z
        {{0, 0, 0}, {0, 0, 1.5707964f}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},   // roll: +x toward +y
    };
    for (const auto& c : cases)
        ExpectNear(TransformPoint(c.point, ComposeWorldMatrix(c.position, c.rotation, c.scale)), c.expected);
}

TEST(Matrices, TransformPointDoesNotDivideByW)
{
    // These entries make w = 1 * 2 + 5 = 7, so a division would show in every component.
    Matrix4 m = IdentityMatrix();
    m.m[0][3] = 2.0f;
    m.m[3][3] = 5.0f;
    ExpectNear(TransformPoint({1, 2, 3}, m), {1, 2, 3});
}

TEST(Matrices, LookAtPutsTheTargetOnThePositiveZAxis)
{
    const Matrix4 view = D3DXMatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    ExpectNear(TransformPoint({0, 0, 0}, view), {0, 0, 10});
    ExpectNear(TransformPoint({1, 0, 0}, view), {1, 0, 10});
    ExpectNear(TransformPoint({0, 1, 0}, view), {0, 1, 10});
}

TEST(Random, RangeHitsBothEndsAndSeedsRepeat)
{
    RandomSeed(1234);
    const int first = RandomNext();
    RandomSeed(1234);
    EXPECT_EQ(RandomNext(), first);
    int lowest = kRandMax, highest = 0;
    // About six draws per possible value; the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 200000; ++i) {
        const int k = RandomNext();
        lowest = std::min(lowest, k);
        highest = std::max(highest, k);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, kRandMax);
    EXPECT_EQ(RandomRange(3.0f, 3.0f), 3.0f);
    for (int i = 0; i < 1000; ++i) EXPECT_NEAR(Vec3Length(RandomUnitVector()), 1.0f, 1e-5f);
}

TEST(Trigonometry, ArcCosOutsideTheRangeIsNaN) { EXPECT_TRUE(std::isnan(ArcCosF(1.0000001f))); }

TEST(Planes, ConstructionAndDistance)
{
    // (-1, 0, 0) x (0, 0, 1) is +y; reversing the point order would flip the normal.
    const Plane ground = PlaneFromPoints({0, 0, 0}, {1, 0, 0}, {1, 0, 1});
    EXPECT_NEAR(ground.b, 1.0f, 1e-6f);
    EXPECT_NEAR(ground.d, 0.0f, 1e-6f);
    const Plane high = PlaneFromPointToward({0, 5, 0}, {0, 9, 0});
    EXPECT_FLOAT_EQ(high.d, -5.0f);
    EXPECT_FLOAT_EQ(PlaneDotCoord(high, {3, 7, 3}), 2.0f);
}

TEST(Planes, SegmentCrossesOnlyWithEndsStrictlyApart)
{
    const Plane ground{0, 1, 0, 0};
    Vector3 hit;
    ASSERT_TRUE(SegmentPlaneIntersection(ground, {1, 2, 3}, {1, -2, 3}, &hit));
    ExpectNear(hit, {1, 0, 3});
    // An end on the plane is not a crossing, nor is a segment lying in it.
    EXPECT_FALSE(SegmentPlaneIntersection(ground, {1, 2, 3}, {1, 0, 3}, &hit));
    EXPECT_FALSE(SegmentPlaneIntersection(ground, {1, 0, 3}, {5, 0, 3}, &hit));
}

TEST(Angles, RightAngleAndTriangleSum)
{
    EXPECT_NEAR(AngleAtPoint({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1.5707964f, 1e-6f);
    // p is inside the triangle, since 2 + 3 < 10, so the three angles make a full turn; from
    // outside they would sum to less.
    const Vector3 a{0, 0, 0}, b{10, 0, 0}, c{0, 0, 10}, p{2, 0, 3};
    EXPECT_NEAR(AngleAtPoint(p, a, b) + AngleAtPoint(p, b, c) + AngleAtPoint(p, c, a), 6.2831853f, 1e-4f);
    EXPECT_TRUE(std::isnan(AngleAtPoint(a, a, b)));
}

TEST(Boxes, OpenIntervalsInEitherOrder)
{
    EXPECT_TRUE(BoxesOverlap({5, 5, 5}, {-5, -5, -5}, {0, 0, 0}, {10, 10, 10}));
    // The boxes share only the face x = 10, which open intervals exclude.
    EXPECT_FALSE(BoxesOverlap({10, 1, 1}, {12, 2, 2}, {0, 0, 0}, {10, 10, 10}));
    EXPECT_TRUE(BoxesOverlap({5, 1, 1}, {5, 2, 2}, {0, 0, 0}, {10, 10, 10}));    // flat but inside
    EXPECT_FALSE(BoxesOverlap({10, 1, 1}, {10, 2, 2}, {0, 0, 0}, {10, 10, 10}));  // flat on the boundary
}

}  // namespace
