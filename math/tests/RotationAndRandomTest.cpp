// The order of the three turns of a yaw-pitch-roll rotation, and where the
// random range's ends fall.
#include "math/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>
#include <cmath>
#include <optional>

using namespace math;

namespace {

constexpr float kQuarterTurn = 1.5707964f;

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(RotationOrder, RollTurnsFirstThenPitchThenYaw)
{
    // Quarter turns: a yaw takes +z to +x (and +x to -z), a pitch +y to +z
    // (and +z to -y), a roll +x to +y (and +y to -x). Each case combines
    // two turns whose other order gives another point.
    struct Case {
        const char* name;
        Vector3 rotation;  // (pitch, yaw, roll)
        Vector3 point, expected;
    } const cases[] = {
        // +y pitched to +z, then yawed to +x (yaw first: +y stays, then pitched to +z).
        {"pitch then yaw", {kQuarterTurn, kQuarterTurn, 0}, {0, 1, 0}, {1, 0, 0}},
        // +x rolled to +y, which the yaw leaves (yaw first: -z, which the roll leaves).
        {"roll then yaw", {0, kQuarterTurn, kQuarterTurn}, {1, 0, 0}, {0, 1, 0}},
        // +x rolled to +y, then pitched to +z (pitch first: +x stays, then rolled to +y).
        {"roll then pitch", {kQuarterTurn, 0, kQuarterTurn}, {1, 0, 0}, {0, 0, 1}},
        // All three: +z is not rolled, pitched to -y, and the yaw leaves it.
        {"all three", {kQuarterTurn, kQuarterTurn, kQuarterTurn}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix4 r = D3DXMatrixRotationYawPitchRoll(c.rotation.y, c.rotation.x, c.rotation.z);
        ExpectNear(TransformPoint(c.point, r), c.expected);
        ExpectNear(TransformPoint(c.point, ComposeWorldMatrix({0, 0, 0}, c.rotation, {1, 1, 1})), c.expected);
    }
}

// The unscaled world matrix of the camera-facing quads is the full one's,
// float for float and zero sign for zero sign: signed zeros, whole and half
// turns (sines of exactly 0), the facing angles the quads use, and a sweep
// of the ranges particles meet; non-finite arguments come out as the full
// products leave them.
TEST(UnscaledWorldMatrix, EqualsTheFullProductBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::pair<Vector3, Vector3>> cases = {  // position, rotation (pitch, yaw, roll)
        {{0, 0, 0}, {0, 0, 0}},
        {{-0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f}},
        {{-0.0f, 5, -0.0f}, {0, -0.0f, 0}},
        {{12.5f, -3, 40}, {kQuarterTurn, 3.14f, -kQuarterTurn}},
        {{65, 5, 65}, {-1.2f, 3.14f - 0.3f, 3.1415927f}},
        {{1e30f, -1e-30f, 7}, {-0.0f, 6.2831855f, -3.1415927f}},
        {{inf, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {nan, 0, 0}},
        {{0, -inf, 0}, {0, 0, inf}},
    };
    RandomSeed(7);
    for (int k = 0; k < 2000; ++k)
        cases.push_back({{RandomRange(-10, 140), RandomRange(-5, 30), RandomRange(-10, 140)},
                         {RandomRange(-1.6f, 1.6f), RandomRange(-3.2f, 6.3f), RandomRange(-3.2f, 3.2f)}});
    for (const auto& [position, rotation] : cases) {
        const Matrix4 full = ComposeWorldMatrix(position, rotation, {1, 1, 1});
        const Matrix4 unscaled = ComposeUnscaledWorldMatrix(position, rotation);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // NaN bits may differ between two NaNs; the full product's NaNs stay NaNs.
                if (std::isnan(full.m[i][j])) {
                    EXPECT_TRUE(std::isnan(unscaled.m[i][j])) << i << j;
                    continue;
                }
                EXPECT_EQ(std::bit_cast<uint32_t>(unscaled.m[i][j]), std::bit_cast<uint32_t>(full.m[i][j]))
                    << "entry " << i << j << " at (" << position.x << ", " << position.y << ", " << position.z
                    << ") turned (" << rotation.x << ", " << rotation.y << ", " << rotation.z << ")";
            }
    }
}

// A seed whose first draw is k.
std::optional<unsigned> SeedDrawing(int k)
{
    for (unsigned seed = 0; seed < 4000000u; ++seed) {
        RandomSeed(seed);
        if (RandomNext() == k) return seed;
    }
    return std::nullopt;
}

TEST(RandomRange, TheLowestDrawGivesLoAndTheHighestHi)
{
    struct Case {
        int draw;
        float lo, hi, expected;
    } const cases[] = {
        {0, -2.0f, 6.0f, -2.0f},
        {32767, -2.0f, 6.0f, 6.0f},
        {32767, 5.0f, -3.0f, -3.0f},  // lo above hi
        {0, 5.0f, -3.0f, 5.0f},
        {16384, 0.0f, 32767.0f, 16384.0f},  // k / 32767 of the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.draw << " in [" << c.lo << ", " << c.hi << "]");
        const std::optional<unsigned> seed = SeedDrawing(c.draw);
        ASSERT_TRUE(seed);
        RandomSeed(*seed);
        EXPECT_NEAR(RandomRange(c.lo, c.hi), c.expected, 1e-5f * std::max(1.0f, std::fabs(c.expected)));
    }
}

TEST(RandomUnitVector, ZComesFromTheFirstDrawAndTheTurnFromTheSecond)
{
    for (unsigned seed : {7u, 2024u, 99999u}) {
        SCOPED_TRACE(seed);
        RandomSeed(seed);
        const double first = RandomNext() / 32767.0, second = RandomNext() / 32767.0;
        const double z = -1.0 + 2.0 * first;
        const double theta = -3.1415927 + 2.0 * 3.1415927 * second;
        const double rho = std::sqrt(1.0 - z * z);
        RandomSeed(seed);
        const Vector3 v = RandomUnitVector();
        EXPECT_NEAR(v.x, std::cos(theta) * rho, 1e-5);
        EXPECT_NEAR(v.y, std::sin(theta) * rho, 1e-5);
        EXPECT_NEAR(v.z, z, 1e-5);
    }
}

}  // namespace
