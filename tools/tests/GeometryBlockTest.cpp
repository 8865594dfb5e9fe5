// The ASE writer read back with the loader's rules, and the two block meshes.
#include "tools/datagen/geometry/AseFile.h"
#include "tools/datagen/geometry/Mesh.h"
#include "tools/tests/GeometryMeshCheck.h"

#include "math/MathUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace math;

using namespace geometry_test;
using namespace geometry;

namespace {

// A message from ReadAse fails the test but doesn't stop it, so the caller goes on with whatever
// faces were read and must check the size itself before indexing.
std::vector<LoadedFace> LoadAse(const std::string& text)
{
    std::vector<LoadedFace> faces;
    EXPECT_EQ(ReadAse(text, faces), "");
    return faces;
}

TEST(AseWriter, LoadedMeshKeepsCornersTextureAndOutwardFronts)
{
    Mesh mesh;
    // A slanted quad and a lone triangle; their fronts face +y, +z and -x.
    AddQuad(mesh, {{0, 0, 0}, {0.0f, 0.0f}}, {{0, 1, 2}, {0.0f, 1.0f}}, {{3, 1, 2}, {1.0f, 1.0f}},
            {{3, 0, 0}, {1.0f, 0.0f}});
    AddTriangle(mesh, {{-1, 0, 0}, {0.25f, 0.5f}}, {{-1, 0, 1}, {0.5f, 0.75f}}, {{-1, 1, 0}, {0.75f, 0.25f}});
    const std::string text = FormatAse("fixture", mesh);
    const std::vector<LoadedFace> faces = LoadAse(text);
    // Stops here on a mismatch, because the loop indexes faces by the mesh's count and back()
    // below needs at least one face.
    ASSERT_EQ(faces.size(), mesh.size());
    for (size_t f = 0; f < mesh.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const Corner& written = mesh[f].corners[k];
            EXPECT_FLOAT_EQ(faces[f].position[size_t(k)].x, written.position.x);
            EXPECT_FLOAT_EQ(faces[f].position[size_t(k)].y, written.position.y);
            EXPECT_FLOAT_EQ(faces[f].position[size_t(k)].z, written.position.z);
            EXPECT_FLOAT_EQ(faces[f].uv[size_t(k)].u, written.uv.u);
            EXPECT_FLOAT_EQ(faces[f].uv[size_t(k)].v, written.uv.v);
        }
        const Vector3 n = ModelFaceNormal(faces[f]);
        const Vec3 expected = FaceNormal(mesh[f]);
        EXPECT_NEAR(n.x, expected.x, 1e-5f);
        EXPECT_NEAR(n.y, expected.y, 1e-5f);
        EXPECT_NEAR(n.z, expected.z, 1e-5f);
    }
    // The loop takes its expected normals from FaceNormal, so a sign error common to both sides
    // would pass there. The lone triangle was added last and all its corners have x = -1, so its
    // normal lies along x, and this fixed value settles the sign.
    EXPECT_NEAR(ModelFaceNormal(faces.back()).x, -1.0f, 1e-6f);

    // Each face record holds exactly ten tokens after its C index (the loader
    // drops ten), and the object's faces come before its texture faces.
    std::istringstream lines(text);
    std::string line;
    int faceLines = 0;
    bool textureFaceSeen = false;
    while (std::getline(lines, line)) {
        std::istringstream tokens(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(tokens), {}};
        if (words.empty()) continue;
        if (words[0] == "*MESH_TFACE") textureFaceSeen = true;
        // Compares the whole word, so other records whose names merely begin with *MESH_FACE are
        // not counted.
        if (words[0] != "*MESH_FACE") continue;
        ++faceLines;
        EXPECT_FALSE(textureFaceSeen);
        // Eight tokens run up to and including the C index (the keyword, the face number, three
        // pairs of label and index), and ten follow: 8 + 10 = 18. The stop on a mismatch also
        // protects the indexing below.
        ASSERT_EQ(words.size(), 18u) << line;
        EXPECT_EQ(words[2], "A:");
        EXPECT_EQ(words[6], "C:");
    }
    EXPECT_EQ(faceLines, int(mesh.size()));
}

// Loads the two block meshes again before each test, separately and joined: some checks concern
// one part, others only hold for the closed whole.
class BlockMeshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        body = LoadAse(ReadText(FUSEWICK_GAME_DIR "/models/kockas.ase"));
        top = LoadAse(ReadText(FUSEWICK_GAME_DIR "/models/kockav.ase"));
        both = body;
        both.insert(both.end(), top.begin(), top.end());
    }
    std::vector<LoadedFace> body, top, both;
};

TEST_F(BlockMeshes, FillTheCellFromTheGroundToTenUnits)
{
    // Without faces, BoundsOf would return the initial Bounds, which says nothing about the mesh.
    ASSERT_FALSE(body.empty());
    ASSERT_FALSE(top.empty());
    const Bounds bounds = BoundsOf(both);
    EXPECT_FLOAT_EQ(bounds.min.x, -5.0f);
    EXPECT_FLOAT_EQ(bounds.max.x, 5.0f);
    EXPECT_FLOAT_EQ(bounds.min.y, 0.0f);
    EXPECT_FLOAT_EQ(bounds.max.y, 10.0f);
    EXPECT_FLOAT_EQ(bounds.min.z, -5.0f);
    EXPECT_FLOAT_EQ(bounds.max.z, 5.0f);
    // The body carries the sides, the top part the lid.
    EXPECT_LT(BoundsOf(body).max.y, 10.0f);
    // Taken with the joined bounds of 0 and 10, these two checks mean that only the body touches
    // the ground and only the top part reaches the full height.
    EXPECT_GT(BoundsOf(top).min.y, 0.0f);
}

TEST_F(BlockMeshes, TogetherCloseTheBlockWithEveryFaceOutward)
{
    // Counts directed edges, keyed by the exact coordinates of start and end. Corners that meet,
    // even across the two files, must therefore have equal floats; a tiny difference would show up
    // as an open edge.
    std::map<std::tuple<float, float, float, float, float, float>, int> edges;
    for (const LoadedFace& face : both) {
        const Vector3 n = ModelFaceNormal(face);
        const Vector3 centre =
            Vec3Scale(Vec3Add(Vec3Add(face.position[0], face.position[1]), face.position[2]), 1.0f / 3);
        // The vector runs from the middle of the block, (0, 5, 0), to the face. A lid face centred
        // at (2, 10, 1) with normal +y gives (2, 5, 1) . (0, 1, 0) = 5, which is positive; turned
        // inward it would give -5.
        EXPECT_GT(Vec3Dot(n, Vec3Subtract(centre, {0.0f, 5.0f, 0.0f})), 0.0f);
        for (int k = 0; k < 3; ++k) {
            const Vector3 a = face.position[size_t(k)], b = face.position[size_t((k + 1) % 3)];
            ++edges[{a.x, a.y, a.z, b.x, b.y, b.z}];
        }
    }
    // Watertight and consistently turned: each edge once in each direction.
    for (const auto& [edge, count] : edges) {
        const auto [ax, ay, az, bx, by, bz] = edge;
        // A count of 2 means that two faces run along the edge in the same direction, so one is
        // turned over or doubled. A missing reverse edge means a hole.
        EXPECT_EQ(count, 1);
        const auto back = edges.find({bx, by, bz, ax, ay, az});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << ax << " " << ay << " " << az;
    }
}

TEST_F(BlockMeshes, SidesMapThePictureUprightAndUnmirrored)
{
    for (const std::vector<LoadedFace>* part : {&body, &top})
        for (const LoadedFace& face : *part) {
            for (const DrawnUv& uv : face.uv) {
                EXPECT_TRUE(uv.u >= 0.0f && uv.u <= 1.0f && uv.v >= 0.0f && uv.v <= 1.0f);
            }
            const Vector3 n = ModelFaceNormal(face);
            // For a normal along y the cross product with the up vector vanishes, so such a face
            // has no sideways direction to test.
            if (std::fabs(n.y) > 0.9f) continue;  // the lid and the underside
            // Seen from outside (left-handed, y up) the right is n x up.
            Vector3 right = Vec3Cross({0.0f, 1.0f, 0.0f}, n);
            right.y = 0.0f;
            Vec3Normalize(right);
            // u and v as planar functions of (rightward, height) across the face.
            double m[3][4];
            // Row k describes corner k: distance along right, height, u, v.
            for (int k = 0; k < 3; ++k) {
                const Vector3 p = face.position[size_t(k)];
                m[k][0] = Vec3Dot(p, right);
                m[k][1] = p.y;
                m[k][2] = face.uv[size_t(k)].u;
                m[k][3] = face.uv[size_t(k)].v;
            }
            const double ds1 = m[1][0] - m[0][0], dt1 = m[1][1] - m[0][1], ds2 = m[2][0] - m[0][0],
                         dt2 = m[2][1] - m[0][1];
            // The two edges from corner 0 give two linear equations for the slopes of u and of v,
            // solved by Cramer's rule. The determinant is 0 when the corners fall on one line in
            // these coordinates, so it must be checked before the divisions.
            const double det = ds1 * dt2 - ds2 * dt1;
            ASSERT_NE(det, 0.0);
            // Example with corners (rightward, height, u, v) of (0, 0, 0, 1), (0, 10, 0, 0) and
            // (10, 0, 1, 1): det = 0 * 0 - 10 * 10 = -100, duds = (0 * 0 - 1 * 10) / -100 = 0.1
            // and dvdt = (0 * 0 + 1 * 10) / -100 = -0.1, so both checks pass. Dividing by det
            // makes the signs independent of the corner order.
            const double duds = ((m[1][2] - m[0][2]) * dt2 - (m[2][2] - m[0][2]) * dt1) / det;
            const double dvdt = ((m[2][3] - m[0][3]) * ds1 - (m[1][3] - m[0][3]) * ds2) / det;
            EXPECT_GT(duds, 0.0) << "u must grow to the right";
            EXPECT_LT(dvdt, 0.0) << "v must grow downward";
        }
}

}  // namespace
