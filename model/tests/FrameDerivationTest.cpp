/*
 * Checks what the model code derives from a keyframe's raw corners: flat normals with plane
 * distances, the bounding box, and smoothed normals. Most tests build a frame by hand from bare
 * triangles and call one derivation on it directly; the fold test goes through an ASE file and a
 * full load instead. Face normals must be computed before smoothing, because smoothing works from
 * the flat normals they leave in the corners. A slow quadratic smoothing serves as the reference
 * for the grouped one.
 */
#include "model/Model.h"
#include "model/Normals.h"

#include "math/MathUtil.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace math;

namespace {

using modeltest::ExpectNear;
using modeltest::AseObjectText;
using modeltest::AseText;

// Sets positions only; normals and plane distance are left for ComputeFaceNormals to fill.
model::ModelFace Face(Vector3 p0, Vector3 p1, Vector3 p2)
{
    model::ModelFace face;
    face.position[0] = p0;
    face.position[1] = p1;
    face.position[2] = p2;
    return face;
}

model::ModelFrame FrameOf(std::vector<model::ModelFace> faces)
{
    model::ModelFrame frame;
    // The size must be read before the next line moves the vector away. Capacity and count are
    // both set to it, so the frame claims exactly the faces it holds.
    frame.capacity = frame.count = static_cast<int32_t>(faces.size());
    frame.faces = std::move(faces);
    return frame;
}

TEST(FrameDerivationTest, FaceNormalAndPlaneDistance)
{
    struct Case {
        model::ModelFace face;
        Vector3 normal;
        float planeD;
    };
    // In the third case the edges are (0, 0, 4) and (4, 0, 0); their cross product (0, 16, 0)
    // normalises to (0, 1, 0), and planeD is minus its dot product with a corner, -3.
    const Case cases[] = {
        {Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 0.0f},
        {Face({0, 0, 2}, {1, 0, 2}, {0, 1, 2}), {0, 0, 1}, -2.0f},
        {Face({0, 3, 0}, {0, 3, 4}, {4, 3, 0}), {0, 1, 0}, -3.0f},
        {Face({1, 1, 1}, {2, 2, 2}, {3, 3, 3}), {0, 0, 0}, 0.0f},  // no area: no direction, and no NaN
    };
    model::Model model;
    for (const Case& c : cases) {
        model::ModelFrame frame = FrameOf({c.face});
        model.ComputeFaceNormals(frame);
        const model::ModelFace& face = frame.faces[0];
        ExpectNear(face.faceNormal, c.normal);
        for (const Vector3& normal : face.normal) ExpectNear(normal, c.normal);
        EXPECT_FLOAT_EQ(face.planeD, c.planeD);
    }
}

TEST(FrameDerivationTest, BoxCornersBottomThenTop)
{
    model::Model model;
    model::ModelFrame frame = FrameOf({Face({0, 1, 0}, {1, 0, 0.5f}, {0.5f, 0.5f, 1})});
    model.ComputeBoxCorners(frame);
    const Vector3 expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                 {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) ExpectNear(frame.corners[i], expected[i], 0.0f);

    // The box starts at +-10000: an axis lying wholly beyond keeps the start value.
    frame = FrameOf({Face({20000, 0, 0}, {30000, 1, 0}, {25000, 0, 1})});
    model.ComputeBoxCorners(frame);
    EXPECT_EQ(frame.corners[0].x, 10000.0f);
    // Only the minimum is held back by its start value; the largest x, 30000, lies above the
    // maximum's start and replaces it. Corner 0 holds the minimum and corner 6 the maximum of each
    // axis.
    EXPECT_EQ(frame.corners[6].x, 30000.0f);
}

// Two triangles folded along the shared edge (0, 0, 0)-(1, 0, 0): one lies
// in the ground plane, the other stands upright.
std::string FoldedPair()
{
    // After the swap and the reversal of the corners, face 0 runs (0, 0, 0), (1, 0, 0), (0, 0, 1)
    // with normal (0, -1, 0), and face 1 runs (0, 1, 0), (1, 0, 0), (0, 0, 0) with normal (0, 0,
    // -1).
    AseObjectText object;
    object.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // file y and z: swapped on load
    object.faces = {{2, 1, 0}, {0, 1, 3}};
    return AseText({object});
}

class SmoothingTest : public modeltest::ModelTest {};

TEST_F(SmoothingTest, OffKeepsFlatNormalsOnAveragesSharedCorners)
{
    const std::string path = Write("fold.ase", FoldedPair());
    model::Model flat;
    flat.smoothNormals = false;
    flat.InitAse(1, path.c_str());
    flat.LoadAseFrame(0, path.c_str());
    model::Model smooth;
    smooth.InitAse(1, path.c_str());
    smooth.LoadAseFrame(0, path.c_str());

    const model::ModelFrame& before = flat.frames[0];
    const model::ModelFrame& after = smooth.frames[0];
    const Vector3 n0 = before.faces[0].faceNormal;
    const Vector3 n1 = before.faces[1].faceNormal;
    for (const Vector3& normal : before.faces[0].normal) ExpectNear(normal, n0, 0.0f);
    for (const Vector3& normal : before.faces[1].normal) ExpectNear(normal, n1, 0.0f);
    ASSERT_NEAR(Vec3Dot(n0, n1), 0.0f, 1e-6f) << "the fixture folds at a right angle";

    // Corners on the shared edge get the bisector; the two others keep their face's normal.
    const float half = std::sqrt(0.5f);
    // Two unit normals at a right angle add up to length sqrt(2), so scaling by sqrt(0.5) gives a
    // unit vector again, here (0, -0.707, -0.707). The assertion above guards this shortcut.
    const Vector3 bisector = {(n0.x + n1.x) * half, (n0.y + n1.y) * half, (n0.z + n1.z) * half};
    for (const model::ModelFace& face : after.faces)
        for (int j = 0; j < 3; ++j) {
            const bool onEdge = face.position[j].y == 0.0f && face.position[j].z == 0.0f;
            ExpectNear(face.normal[j], onEdge ? bisector : (&face == &after.faces[0] ? n0 : n1));
        }
    ExpectNear(after.faces[0].faceNormal, n0, 0.0f);  // face normals stay flat
}

TEST(SmoothNormalsTest, OppositeNormalsCancelToZeroNotNaN)
{
    // The same triangle in both windings: its normals (0, 0, 1) and (0, 0, -1) sum to zero at each
    // corner, and dividing by that length would give NaN.
    model::ModelFrame frame = FrameOf({Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Face({0, 1, 0}, {1, 0, 0}, {0, 0, 0})});
    model::Model model;
    model.ComputeFaceNormals(frame);
    model.SmoothNormals(frame);
    for (const model::ModelFace& face : frame.faces)
        for (const Vector3& normal : face.normal) {
            EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
        }
}

// The grouped smoothing must give the plain quadratic definition's bits,
// including positions that differ only in the sign of a zero, and a fan of
// triangles all meeting in one point (a group visited again and again).
TEST(SmoothNormalsTest, GroupedMatchesQuadraticBitForBit)
{
    std::vector<model::ModelFace> faces;
    for (int i = 0; i < 60; ++i) {
        // The short periods make positions repeat. Faces 0 and 35 both start at x = y = 0, one
        // with z = 0.0 and the other with -0.0: equal as floats but different in bits, so grouping
        // by raw bits would split them.
        const float a = float(i % 7) * 0.5f, b = float(i % 5) * 0.25f;
        faces.push_back(Face({a, b, i % 2 ? -0.0f : 0.0f}, {b, a, 1.0f}, {a + b, 1.0f, float(i % 3)}));
    }
    for (int i = 0; i < 40; ++i) {
        const float angle = float(i) * 0.3f;
        faces.push_back(Face({0, 0, 0}, {std::cos(angle), std::sin(angle), 0.2f * float(i % 4)}, {0, 0, 1}));
    }
    model::ModelFrame grouped = FrameOf(faces);
    model::Model model;
    model.ComputeFaceNormals(grouped);
    // Copied after the flat normals are computed and before smoothing, so both methods start from
    // identical input.
    model::ModelFrame quadratic = grouped;
    model.SmoothNormals(grouped);
    model::SmoothNormalsQuadratic(quadratic.faces);
    ASSERT_EQ(grouped.faces.size(), quadratic.faces.size());
    // Comparing bytes also catches a difference in the last bit or in a zero's sign, which a float
    // comparison would let through.
    EXPECT_EQ(std::memcmp(grouped.faces.data(), quadratic.faces.data(), faces.size() * sizeof(model::ModelFace)), 0);
}

}  // namespace
