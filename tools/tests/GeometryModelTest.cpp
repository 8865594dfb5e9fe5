// The MD2 writer read back with the loader's rules, the bomb and the player figure.
#include "tools/datagen/geometry/FigureModel.h"
#include "tools/datagen/geometry/Md2File.h"
#include "tools/tests/GeometryMeshCheck.h"

#include "math/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace math;

using namespace geometry_test;
using namespace geometry;
namespace skin = names::skin;

namespace {

// A failed read is reported with EXPECT_EQ because gtest's fatal ASSERT macros cannot be used in a
// function that returns a value. The record comes back even then, possibly half filled, so check
// the frame count before indexing a frame.
Md2Record LoadMd2(const std::vector<uint8_t>& bytes)
{
    Md2Record model;
    EXPECT_EQ(ReadMd2(bytes, model), "");
    return model;
}

// Pairs points by vertex index, which names the same point of the model in each MD2 frame. `b`
// must hold at least as many points as `a`; ReadMd2 gives all frames of a file the same count. An
// empty `a` gives 0.
float LargestMove(const std::vector<Vector3>& a, const std::vector<Vector3>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, Vec3Distance(a[i], b[i]));
    return largest;
}

TEST(Md2Writer, LoadedFramesKeepCornersWithinOneStepAndOutwardFronts)
{
    // A tetrahedron that moves and grows between two frames.
    const auto tetrahedron = [](float shift, float size) {
        // Three edges of length `size` meet at right angles in `a`, so the volume is size^3 / 6:
        // 10.67 for size 4 and 85.33 for size 8.
        const Vec3 a = {shift, 0, 0}, b = {shift + size, 0, 0}, c = {shift, 0, size}, d = {shift, size, 0};
        Mesh mesh;
        AddTriangle(mesh, {a, {0.0f, 0.0f}}, {b, {0.5f, 0.0f}}, {c, {0.0f, 0.5f}});  // down
        AddTriangle(mesh, {a, {0.0f, 0.0f}}, {d, {0.0f, 1.0f}}, {b, {0.5f, 0.0f}});  // toward -z
        AddTriangle(mesh, {a, {0.0f, 0.0f}}, {c, {0.0f, 0.5f}}, {d, {0.0f, 1.0f}});  // toward -x
        AddTriangle(mesh, {b, {0.5f, 0.0f}}, {d, {0.0f, 1.0f}}, {c, {0.0f, 0.5f}});  // outward slant
        return mesh;
    };
    Md2Model model;
    model.skinWidth = 128;
    model.skinHeight = 64;
    model.frames = {tetrahedron(0.0f, 4.0f), tetrahedron(-2.0f, 8.0f)};
    model.frameNames = {"a", "b"};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(FormatMd2(model, bytes, error)) << error;
    const Md2Record loaded = LoadMd2(bytes);
    // The four faces have twelve corners but four distinct positions, so equal positions must have
    // been merged.
    EXPECT_EQ(loaded.vertexCount, 4);
    ASSERT_EQ(loaded.frames.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(loaded.frames[f].size(), 4u);
        // MD2 stores a coordinate as one byte, which divides a frame's extent into 255 steps: 4 /
        // 255 is about 0.016 and 8 / 255 about 0.031.
        const float step = (f == 0 ? 4.0f : 8.0f) / 255.0f;
        for (size_t t = 0; t < 4; ++t)
            for (size_t k = 0; k < 3; ++k) {
                const Corner& written = model.frames[f][t].corners[k];
                const Vector3 p = loaded.frames[f][t].position[k];
                EXPECT_NEAR(p.x, written.position.x, step);
                EXPECT_NEAR(p.y, written.position.y, step);
                EXPECT_NEAR(p.z, written.position.z, step);
                // Texture coordinates are stored as whole texels, so rounding may move u by half
                // of 1/128 and v by half of 1/64.
                EXPECT_NEAR(loaded.frames[f][t].uv[k].u, written.uv.u, 0.5f / 128.0f);
                EXPECT_NEAR(loaded.frames[f][t].uv[k].v, written.uv.v, 0.5f / 64.0f);
            }
        const std::vector<float> volumes = PieceVolumes(loaded.triangleVertices, loaded.vertices[f]);
        ASSERT_EQ(volumes.size(), 1u);
        const float size = f == 0 ? 4.0f : 8.0f;
        // The tolerance is wide but still settles the sign: for size 4 it allows 10.67 plus or
        // minus 3.2, while faces wound inward would give about -10.67.
        EXPECT_NEAR(volumes[0], size * size * size / 6.0f, 0.05f * size * size * size);
    }
}

TEST(Md2Writer, RefusesWhatTheFormatCannotHold)
{
    std::string error;
    std::vector<uint8_t> bytes;
    // A sheet of 47 x 47 distinct vertices.
    Md2Model tooMany;
    tooMany.frames.emplace_back();
    tooMany.frameNames = {"many"};
    // The sheet is 230 units wide, so a byte step is about 0.9 and points 5 apart stay distinct
    // after packing.
    const auto at = [](int i, int j) { return Corner{{5.0f * float(i), 0.0f, 5.0f * float(j)}, {}}; };
    for (int i = 0; i < 46; ++i)
        for (int j = 0; j < 46; ++j) AddQuad(tooMany.frames[0], at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    EXPECT_FALSE(FormatMd2(tooMany, bytes, error));
    // The message is checked too, so that a refusal for some other reason does not pass.
    EXPECT_NE(error.find("vertices"), std::string::npos);

    Md2Model uneven = tooMany;
    // This frame has three triangles where the first has thousands, while an MD2 file holds one
    // triangle list for all its frames.
    uneven.frames.push_back(Mesh(tooMany.frames[0].begin(), tooMany.frames[0].begin() + 3));
    uneven.frameNames.push_back("few");
    EXPECT_FALSE(FormatMd2(uneven, bytes, error));
    EXPECT_FALSE(FormatMd2(Md2Model{}, bytes, error));
}

TEST(BombModel, RoundShellStandsOnTheGroundClosedAndMappedOnItsPicture)
{
    // The path is joined from adjacent literals, so the macro must expand to a string literal.
    const Md2Record bomb = LoadMd2(ReadBytes(FUSEWICK_GAME_DIR "/models/bomba.md2"));
    ASSERT_GE(bomb.frames.size(), 1u);
    EXPECT_LE(bomb.frameSize, model::kMd2MaxFrameSize);
    const Bounds bounds = BoundsOf(bomb.frames[0]);
    EXPECT_NEAR(bounds.min.y, 0.0f, 0.01f);
    for (const float across : {bounds.Size().x, bounds.Size().z}) {
        EXPECT_GE(across, 7.0f);
        EXPECT_LE(across, 8.0f);
    }
    EXPECT_LT(bounds.max.y, 11.0f);
    // A piece turned inside out gives a negative volume. Checking piece by piece keeps a large
    // outward piece from masking a small inward one.
    for (const float volume : PieceVolumes(bomb.triangleVertices, bomb.vertices[0])) EXPECT_GT(volume, 0.0f);
    for (const LoadedFace& face : bomb.frames[0]) {
        EXPECT_GT(FaceArea(face), 1e-4f);
        EXPECT_TRUE(FaceInRect(face, {0.0f, 0.0f, 1.0f, 1.0f}));
    }
}

// Loads the figure once for the whole suite and shares it read-only among the tests. The model is
// a single mesh without named parts, so the tests pick out limbs by the skin area their faces are
// mapped into and compare centroids of those faces.
class PlayerFigure : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_figure = new Md2Record(LoadMd2(ReadBytes(FUSEWICK_GAME_DIR "/models/player1.md2")));
    }
    static void TearDownTestSuite() { delete s_figure; }
    // Valid between SetUpTestSuite and TearDownTestSuite; outside that span the pointer is null or
    // dangling.
    static const Md2Record& Figure() { return *s_figure; }
    // The faces of frame `f` mapped into one area of the skin.
    static std::vector<LoadedFace> Part(size_t f, const names::UvRect& rect)
    {
        std::vector<LoadedFace> faces;
        // ReadMd2 gives a triangle the same texture coordinates in all frames, so a given area
        // selects the same faces whatever `f` is, and centroids from different frames can be
        // compared.
        for (const LoadedFace& face : Figure().frames[f])
            if (FaceInRect(face, rect)) faces.push_back(face);
        return faces;
    }
    // One side (+x or -x) of a part.
    static Vector3 SideCentroid(size_t f, const names::UvRect& rect, float side)
    {
        std::vector<LoadedFace> faces = Part(f, rect);
        // Corner 0 alone decides the side. A face whose corner 0 lies exactly at x = 0 gives a
        // product of 0 and is kept for both sides.
        std::erase_if(faces, [side](const LoadedFace& face) { return face.position[0].x * side < 0.0f; });
        return Centroid(faces);
    }
    static Md2Record* s_figure;
};
Md2Record* PlayerFigure::s_figure = nullptr;

// Gloves and boots share one skin area, divided at v = 0.75. A face reaching well across that line
// belongs to neither half, and the test of the skin areas would report it.
constexpr names::UvRect kGloves = {skin::kHandsBoots.u0, skin::kHandsBoots.v0, skin::kHandsBoots.u1, 0.75f};
constexpr names::UvRect kBoots = {skin::kHandsBoots.u0, 0.75f, skin::kHandsBoots.u1, skin::kHandsBoots.v1};

TEST_F(PlayerFigure, FiftyFramesWithinTheFormatStandingOnTheGround)
{
    ASSERT_GE(Figure().frames.size(), 50u);
    EXPECT_LE(Figure().vertexCount, 2048);
    EXPECT_LE(Figure().frameSize, model::kMd2MaxFrameSize);
    EXPECT_EQ(Figure().skinWidth, 256);
    EXPECT_EQ(Figure().skinHeight, 256);
    for (size_t f = 0; f < Figure().frames.size(); ++f) {
        const Bounds bounds = BoundsOf(Figure().frames[f]);
        EXPECT_NEAR(bounds.min.y, 0.0f, 0.05f) << "frame " << f;
        EXPECT_GE(bounds.Size().y, 45.0f) << "frame " << f;
        EXPECT_LE(bounds.Size().y, 50.0f) << "frame " << f;
        EXPECT_GE(bounds.Size().x, 27.0f) << "frame " << f;
        EXPECT_LE(bounds.Size().x, 34.0f) << "frame " << f;
        // Centred on its own axis, so that it turns on the spot.
        EXPECT_NEAR((bounds.min.x + bounds.max.x) / 2.0f, 0.0f, 2.0f) << "frame " << f;
        // ASSERT ends the test at the first collapsed face instead of repeating the failure for
        // thousands of faces.
        for (const LoadedFace& face : Figure().frames[f]) ASSERT_GT(FaceArea(face), 1e-4f) << "frame " << f;
        for (const float volume : PieceVolumes(Figure().triangleVertices, Figure().vertices[f]))
            EXPECT_GT(volume, 0.0f) << "frame " << f;
    }
}

TEST_F(PlayerFigure, EveryFaceLiesInOneAreaOfTheSharedSkin)
{
    const names::UvRect areas[] = {skin::kFace,  skin::kHeadBack, skin::kHelmet, skin::kBody,
                                   skin::kLimbs, kGloves,         kBoots};
    // Frame 0 is enough, since texture coordinates do not change from frame to frame.
    for (const LoadedFace& face : Figure().frames[0])
        EXPECT_TRUE(std::any_of(std::begin(areas), std::end(areas),
                                [&](const names::UvRect& r) { return FaceInRect(face, r); }))
            << face.uv[0].u << ", " << face.uv[0].v;
    for (const names::UvRect& area : areas) EXPECT_FALSE(Part(0, area).empty());
}

TEST_F(PlayerFigure, FacesPlusZWithTheHelmetOnTop)
{
    const Vector3 face = Centroid(Part(0, skin::kFace));
    const Vector3 back = Centroid(Part(0, skin::kHeadBack));
    EXPECT_GT(face.z, back.z + 4.0f);
    EXPECT_NEAR(face.x, 0.0f, 0.5f);
    EXPECT_GT(Centroid(Part(0, skin::kHelmet)).y, face.y);
    EXPECT_GT(face.y, Centroid(Part(0, skin::kBody)).y);
    // The boots reach forward.
    EXPECT_GT(Centroid(Part(0, kBoots)).z, 0.5f);
}

TEST_F(PlayerFigure, WalkSwingsLegsAndArmsInOppositionAndCloses)
{
    const auto& vertices = Figure().vertices;
    // The game plays 6 to 30 and wraps 30 back to 6.
    EXPECT_LT(LargestMove(vertices[kWalkFirstFrame], vertices[kWalkLastFrame]), 0.3f);
    // A quarter into the cycle one foot is ahead, the other behind, the arms the other way round.
    const size_t quarter = kWalkFirstFrame + 6;
    // A lead is the z of the +x side minus the z of the -x side, so its sign tells which side is
    // ahead. With boots at 5 and -5 the lead is 10; gloves at -3 and 3 give -6, and the negative
    // product shows that arms and legs oppose each other.
    const float bootLead = SideCentroid(quarter, kBoots, 1.0f).z - SideCentroid(quarter, kBoots, -1.0f).z;
    const float gloveLead = SideCentroid(quarter, kGloves, 1.0f).z - SideCentroid(quarter, kGloves, -1.0f).z;
    EXPECT_GT(std::fabs(bootLead), 8.0f);
    EXPECT_GT(std::fabs(gloveLead), 5.0f);
    EXPECT_LT(bootLead * gloveLead, 0.0f);
    // Three quarters in, the other foot leads.
    const size_t threeQuarters = kWalkFirstFrame + 18;
    // Half a cycle after the first sample the lead must have the opposite sign, so this product is
    // negative too.
    EXPECT_LT(bootLead * (SideCentroid(threeQuarters, kBoots, 1.0f).z - SideCentroid(threeQuarters, kBoots, -1.0f).z),
              0.0f);
}

TEST_F(PlayerFigure, StandsInFramesZeroAndThirtySixAndMovesSmoothlyBetweenFrames)
{
    const auto& vertices = Figure().vertices;
    // Both frames are used as the standing pose, so the tolerance is far tighter than the 4.5
    // units allowed between neighbouring frames below.
    EXPECT_LT(LargestMove(vertices[0], vertices[36]), 0.3f);
    // The game blends neighbouring keyframes: walking, settling into a stand
    // (up to 36) or back to frame 0, every step must be small.
    for (size_t f = 0; f + 1 < 37; ++f) EXPECT_LT(LargestMove(vertices[f], vertices[f + 1]), 4.5f) << "frame " << f;
}

}  // namespace
