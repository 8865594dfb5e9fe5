/*
 * Tests loading a scene: where blocks end up, what is derived for faces, what is logged, and how
 * damaged files are refused. Most tests build text with GeoText or by hand, load it through the
 * fixture, and compare the scene and the log with expected values or with a second load. Normal
 * smoothing is held against SmoothBySearching, a slow reference that must agree bit for bit, on
 * made-up faces and on the generated arena. The log is restarted before repeated loads, since
 * LoaderLog returns everything from the first heading on.
 */
#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "scene/NormalSmoothing.h"
#include "scene/Octree.h"
#include "scene/tests/SceneFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace math;

namespace scenetest {
namespace {

using SceneLoaderTest = SceneFixture;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Stricter than ==: -0 and +0 differ, while NaNs with the same bits are equal. Arrays arrive by
// reference, so sizeof a covers all their elements; b must be of the same type.
bool SameBytes(const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Everything the loader derives from the file, compared field by field.
void ExpectSameScene(const scene::Scene& a, const scene::Scene& b)
{
    EXPECT_EQ(a.MinPolygonsInNode, b.MinPolygonsInNode);
    // The loops below index both scenes by a's sizes, so a mismatch has to stop here. ASSERT
    // leaves only this helper; the calling test carries on, already marked as failed.
    ASSERT_EQ(a.groups.size(), b.groups.size());
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (size_t g = 0; g < a.groups.size(); ++g) {
        const scene::SceneGroup &x = a.groups[g], &y = b.groups[g];
        EXPECT_EQ(x.textureCount, y.textureCount);
        EXPECT_EQ(x.frameDuration, y.frameDuration);
        EXPECT_EQ(std::tie(x.blendMode, x.textureMode, x.materialKind, x.noCollision, x.specular, x.smoothNormals),
                  std::tie(y.blendMode, y.textureMode, y.materialKind, y.noCollision, y.specular, y.smoothNormals));
        // The order of the list counts too, so a group's faces must come out the same way however
        // the file orders them.
        EXPECT_EQ(x.faceIndices, y.faceIndices);
    }
    for (size_t f = 0; f < a.faces.size(); ++f) {
        const scene::SceneFace &x = a.faces[f], &y = b.faces[f];
        EXPECT_TRUE(SameBytes(x.position, y.position) && SameBytes(x.uv, y.uv) && SameBytes(x.uv2, y.uv2) &&
                    SameBytes(x.normal, y.normal) && SameBytes(x.plane, y.plane))
            << "face " << f;
        EXPECT_EQ(std::tie(x.index, x.group), std::tie(y.index, y.group));
    }
}

// The two groups differ in frame duration, texture count and all six flags, so a block stored
// under the wrong index cannot go unnoticed. Texture mode 2 in group 1 needs its two textures;
// with one, the load would be refused.
const std::vector<GroupBlock> kTwoGroups = {
    {0, {"textures/a.bmp"}, 40.0f, 1, 0, 1, 0, 1, 0},
    {1, {"textures/b.bmp", "textures/c.bmp"}, 100.0f, 2, 2, 0, 1, 0, 1},
};
// Faces 0 and 2 belong to group 1 and face 1 to group 0, so a group's faces are not a contiguous
// run.
const std::vector<FaceBlock> kThreeFaces = {
    {0, 1, {{{0, 0, 0}, 0.0f, 0.5f}, {{128, 0, 0}, 1.0f, 0.5f}, {{128, 0, 32}, 1.0f, 1.0f}}},
    Triangle(1, 0, {0, 0, 0}, {0, 10, 0}, {0, 10, 10}),
    Triangle(2, 1, {5, 1, 5}, {6, 1, 5}, {6, 1, 6}),
};

TEST_F(SceneLoaderTest, BlocksGoToTheirOwnIndexWhateverTheOrderAndTheLabels)
{
    ASSERT_TRUE(Load(GeoText(8, kTwoGroups, kThreeFaces)));
    // Reversing puts group 1 and face 2 first in the file. Position in the file and index then
    // disagree for both groups and for faces 0 and 2, and only the index may decide the slot.
    auto reversedGroups = kTwoGroups;
    auto reversedFaces = kThreeFaces;
    std::reverse(reversedGroups.begin(), reversedGroups.end());
    std::reverse(reversedFaces.begin(), reversedFaces.end());
    dir.Write("models/other.geo", GeoText(8, reversedGroups, reversedFaces, Labels::Arbitrary));
    scene::Scene other;
    ASSERT_TRUE(other.LoadScene("models/other.geo"));
    ExpectSameScene(scene, other);

    EXPECT_EQ(scene.NumGroups, 2);
    EXPECT_EQ(scene.NumFaces, 3);
    const scene::SceneGroup& layered = scene.groups[1];
    EXPECT_EQ(layered.textureCount, 2);
    EXPECT_EQ(layered.frameDuration, 100.0f);
    EXPECT_EQ(std::tie(layered.blendMode, layered.textureMode, layered.materialKind, layered.noCollision,
                       layered.specular, layered.smoothNormals),
              std::make_tuple(2, 2, 0, 1, 0, 1));
    EXPECT_EQ(layered.faceIndices, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(scene.faces[1].group, 0);
    EXPECT_EQ(scene.faces[2].index, 2);
}

TEST_F(SceneLoaderTest, FacesGetTheirPlaneFaceNormalAndGroundProjectedSecondLayer)
{
    ASSERT_TRUE(Load(GeoText(8, kTwoGroups, kThreeFaces)));
    const scene::SceneFace& floor = scene.faces[0];
    EXPECT_NEAR(floor.plane.b, 1.0f, 1e-6f);  // (p0 - p1) x (p2 - p1) points up
    EXPECT_NEAR(floor.plane.d, 0.0f, 1e-6f);
    // Group 1 is smoothed, but its other face, face 2, shares no corner with this one. Each corner
    // therefore sums only its own normal, and normalising gives the face normal back.
    for (const Vector3& n : floor.normal) ExpectNear(n, {0, 1, 0});
    EXPECT_EQ(floor.uv[2].u, 1.0f);
    EXPECT_EQ(floor.uv[0].v, 0.5f);
    // (x / 64, z / 64): the second layer repeats every 64 units over the ground.
    const float expected[3][2] = {{0, 0}, {2, 0}, {2, 0.5f}};
    for (int k = 0; k < 3; ++k) {
        // Exact comparison works because dividing by 64 only changes a float's exponent here: the
        // corner (128, 0, 32) gives exactly (2, 0.5).
        EXPECT_EQ(floor.uv2[k].u, expected[k][0]);
        EXPECT_EQ(floor.uv2[k].v, expected[k][1]);
    }
    const scene::SceneFace& wall = scene.faces[1];  // in the plane x = 0
    // Which way the wall faces depends on the order of its corners; only its lying across the x
    // axis is checked.
    EXPECT_NEAR(std::fabs(wall.plane.a), 1.0f, 1e-6f);
    EXPECT_EQ(wall.uv2[2].v, 10.0f / 64.0f);
    EXPECT_EQ(floor.visible, 0);
}

TEST_F(SceneLoaderTest, SmoothingNeverCrossesAGroup)
{
    // Faces 0 and 1 (group 0, smoothed) and face 2 (group 1, flat) share the
    // corner at the origin; face 0 has two corners no other face shares.
    const Vector3 origin{0, 0, 0};
    // The last value of group 0 switches smoothing on; group 1 leaves it at 0.
    const std::vector<GroupBlock> groups = {{0, {"t.bmp"}, 0, 0, 0, 0, 0, 0, 1}, {1, {"t.bmp"}}};
    const std::vector<FaceBlock> faces = {
        Triangle(0, 0, origin, {10, 0, 0}, {10, 0, 10}),  // floor, normal +y
        Triangle(1, 0, origin, {0, 10, 0}, {10, 10, 0}),  // wall in z = 0
        Triangle(2, 1, origin, {0, 0, 10}, {0, 10, 10}),  // wall in x = 0
    };
    ASSERT_TRUE(Load(GeoText(8, groups, faces)));
    const Vector3 up = {0, 1, 0};
    const Plane wall = PlaneFromPoints(origin, {0, 10, 0}, {10, 10, 0});
    // With the floor's normal at +y and the wall's at +z the sum is (0, 2, 1), about (0, 0.894,
    // 0.447) once normalised. An even average would lean equally to both.
    Vector3 expected = Vec3Add(Vec3Add(up, up), {wall.a, wall.b, wall.c});  // its own normal counts twice
    Vec3Normalize(expected);

    ExpectNear(scene.faces[0].normal[0], expected);
    // Face 1 would favour its own normal if it started from the original ones. By its turn both
    // normals at the origin already hold face 0's result, and summing equal vectors changes only
    // the length, which normalising removes.
    ExpectNear(scene.faces[1].normal[0], expected);
    ExpectNear(scene.faces[0].normal[1], up);
    ExpectNear(scene.faces[0].normal[2], up);
    const Plane side = scene.faces[2].plane;
    // Zero tolerance: a group without smoothing must keep the plane's normal unchanged, even at
    // the shared origin.
    for (const Vector3& n : scene.faces[2].normal) ExpectNear(n, {side.a, side.b, side.c}, 0.0f);
}

// The plain form of the smoothing: for every corner, search the whole group.
void SmoothBySearching(std::vector<scene::SceneFace>& faces, int32_t g)
{
    for (scene::SceneFace& face : faces) {
        if (face.group != g) continue;
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = face.position[k];
            // Starts from the corner's own normal, and the search below finds the same corner
            // again, which is why it counts twice.
            Vector3 sum = face.normal[k];
            // Coordinates are compared with ==, so -0 and +0 are the same place, while a corner
            // with a NaN matches nothing, not even itself, and keeps the normal it had.
            const auto matches = [&](const scene::SceneFace& other, int m) {
                return other.group == g && other.position[m].x == p.x && other.position[m].y == p.y &&
                       other.position[m].z == p.z;
            };
            for (const scene::SceneFace& other : faces)
                for (int m = 0; m < 3; ++m)
                    if (matches(other, m)) sum = Vec3Add(sum, other.normal[m]);
            Vec3Normalize(sum);
            // Writing waits until the sum is complete and normalised; every matching corner in the
            // group then gets the same bits.
            for (scene::SceneFace& other : faces)
                for (int m = 0; m < 3; ++m)
                    if (matches(other, m)) other.normal[m] = sum;
        }
    }
}

// Takes the faces by value because the fast smoothing overwrites this copy, while the search works
// on a second one made before any change. Each face's index must equal its position in the vector,
// since the member lists passed to SmoothGroupNormals are made of those indices.
void ExpectSmoothingMatchesSearch(std::vector<scene::SceneFace> faces, int32_t groupCount)
{
    std::vector<scene::SceneFace> searched = faces;
    for (int32_t g = 0; g < groupCount; ++g) {
        std::vector<int32_t> members;
        for (const scene::SceneFace& face : faces)
            if (face.group == g) members.push_back(face.index);
        scene::SmoothGroupNormals(faces, members);
        SmoothBySearching(searched, g);
    }
    // Compared as bytes, so adding the same normals in another order can already fail through
    // rounding.
    for (size_t f = 0; f < faces.size(); ++f)
        ASSERT_TRUE(SameBytes(faces[f].normal, searched[f].normal)) << "face " << f;
}

TEST(NormalSmoothing, MatchesTheCornerByCornerSearch)
{
    // A bumpy 12 x 12 grid of quads in three interleaved groups, with -0 and
    // +0 at the same corners and a face with a NaN corner.
    std::vector<scene::SceneFace> faces;
    const auto height = [](int x, int z) { return std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.4f) * 3.0f; };
    // The edge x = 0 is written as -0. The first triangle of each quad there later gets +0 at its
    // first corner, so both zeros occur at one point and have to be matched as equal.
    const auto corner = [&](int x, int z) { return Vector3{x == 0 ? -0.0f : float(x), height(x, z), float(z)}; };
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z)
            for (int half = 0; half < 2; ++half) {
                scene::SceneFace face;
                face.position[0] = corner(x, z);
                // The halves split the quad along the diagonal from (x, z) to (x + 1, z + 1), so
                // they share two corners and always smooth together.
                face.position[1] = half ? corner(x + 1, z + 1) : corner(x, z + 1);
                face.position[2] = half ? corner(x + 1, z) : corner(x + 1, z + 1);
                if (x == 0 && half == 0) face.position[0].x = 0.0f;
                face.plane = PlaneFromPoints(face.position[0], face.position[1], face.position[2]);
                for (Vector3& n : face.normal) n = {face.plane.a, face.plane.b, face.plane.c};
                face.index = int32_t(faces.size());
                // Quads side by side fall into different groups, but those touching across one
                // diagonal share theirs: around grid point (1, 1) the groups are 0, 1, 1 and 2.
                // Smoothing has to join the two 1s and leave the others apart.
                face.group = (x + z) % 3;
                faces.push_back(face);
            }
    // faces[7] is the second triangle of the quad at x = 0, z = 3. Its plane and normals are
    // already computed and stay finite, so the NaN affects only the matching of that corner.
    faces[7].position[1].y = std::nanf("");
    // And a fan of faces all meeting in one point, whose corners there are summed again and again.
    for (int i = 0; i < 40; ++i) {
        scene::SceneFace face;
        // Steps of 0.3 radians over 40 faces go round almost twice (12 radians), and the second
        // corner's height cycles through four values, so the normals summed at the centre differ.
        const float angle = float(i) * 0.3f;
        face.position[0] = {60, 10, 60};
        face.position[1] = {60 + std::cos(angle), 10 + 0.2f * float(i % 4), 60 + std::sin(angle)};
        face.position[2] = {60 + std::cos(angle + 0.3f), 10, 60 + std::sin(angle + 0.3f)};
        face.plane = PlaneFromPoints(face.position[0], face.position[1], face.position[2]);
        for (Vector3& n : face.normal) n = {face.plane.a, face.plane.b, face.plane.c};
        face.index = int32_t(faces.size());
        faces.push_back(face);
    }
    ExpectSmoothingMatchesSearch(faces, 3);
}

TEST_F(SceneLoaderTest, GeneratedArenaSmoothsAsTheCornerByCornerSearch)
{
    const std::filesystem::path arena = std::filesystem::path(FUSEWICK_GAME_DIR) / "models/scene.geo";
    if (!std::filesystem::exists(arena)) GTEST_SKIP() << "no generated scene at " << arena;
    ASSERT_TRUE(scene.LoadScene(arena.c_str()));
    std::vector<scene::SceneFace> flat = scene.faces;
    // The loaded normals are already smoothed, so the reference first goes back to the plane
    // normals that smoothing starts from.
    for (scene::SceneFace& face : flat)
        for (Vector3& n : face.normal) n = {face.plane.a, face.plane.b, face.plane.c};
    // The group's number is its position in the vector, taken from the pointer difference. Groups
    // whose flag is not 1 keep the plane normals in the comparison.
    for (const scene::SceneGroup& group : scene.groups)
        if (group.smoothNormals == 1) SmoothBySearching(flat, int32_t(&group - scene.groups.data()));
    for (size_t f = 0; f < flat.size(); ++f)
        ASSERT_TRUE(SameBytes(flat[f].normal, scene.faces[f].normal)) << "face " << f;
}

TEST_F(SceneLoaderTest, LogsEveryStepInOrderAndLoadsTexturesWithTheMagentaKey)
{
    // A full chain for the 4 x 4 texture would have 3 levels, so the 2 found below shows that the
    // setting limits it.
    shell::g_graphicsSettings.textureMipLevels = 2;
    dir.Write("textures/a.bmp", Bmp(4, 4, std::vector<uint32_t>(16, 0xFF00FF)));
    // Group 1 comes first in the file, and the log follows the file's order: Material 1, then
    // Material 0. The missing texture is logged and the load still succeeds.
    const std::vector<GroupBlock> groups = {{1, {"textures/a.bmp"}}, {0, {"textures/missing.jpg", "textures/a.bmp"}}};
    ASSERT_TRUE(Load(GeoText(5, groups, {Triangle(0, 1, {0, 0, 0}, {1, 0, 0}, {1, 0, 1})})));

    EXPECT_EQ(LoaderLog(), (std::vector<std::string>{
                               "Vytvaram OCTree",
                               " Subor: models/scene.geo",
                               " MinPolygonsInNode: 5",
                               " NumGroups: 2",
                               " NumFaces: 1",
                               " Material 1",
                               "  Textura textures/a.bmp",
                               " Material 0",
                               "  Textura textures/missing.jpg",
                               "  chyba pri vytvarani textury: textures/missing.jpg",
                               "  Textura textures/a.bmp",
                               " Vertex Buffer vytvoreny",
                               " Vytvaram strom",
                           }));
    EXPECT_EQ(scene.groups[0].textures[0], nullptr);  // the failed slot stays empty, the next one loads
    const IDirect3DTexture9* texture = scene.groups[0].textures[1].get();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->LevelCount(), 2u);
    EXPECT_EQ(texture->Texels()[5], 0u);  // opaque magenta became transparent black

    const auto created = device.CallsNamed("CreateVertexBuffer");
    ASSERT_EQ(created.size(), 1u);
    // The first argument is the buffer's length in bytes: one face of three vertices at 40 bytes
    // each.
    EXPECT_EQ(created[0].args, (std::vector<double>{120, D3DUSAGE_WRITEONLY, 0x212, D3DPOOL_DEFAULT}));
}

// One damaged file: what names it in failure messages, and logLine is the whole line, leading
// blank included, that must occur exactly once in the log.
struct BadFile {
    const char* what;
    std::string text;
    const char* logLine;
};

std::string Header(const char* counts) { return std::string("MinPolygonsInNode 4 ") + counts + "\n"; }

// Cuts GeoText's header off by length. Both headers are equally long because GeoText has line
// breaks where Header has blanks; changing a label or the layout of either one would shift the cut
// into the group block.
const std::string kGroup0 = GeoText(4, {{0, {"t.bmp"}}}, {}).substr(Header("NumGroups 1 NumFaces 0").size());
const std::string kFace0 = " Face Index 0 Group 0 0 0 0 0 0  1 0 0 0 0  1 0 1 0 0\n";

TEST_F(SceneLoaderTest, RefusesBadFilesWithALogLineAndStaysEmpty)
{
    // One slanted triangle a million units wide next to MinPolygonsInNode 1.
    const std::string huge =
        GeoText(1, {{0, {"t.bmp"}}}, {Triangle(0, 0, {0, 0, 0}, {1e6f, 5e5f, 3e5f}, {2e5f, 1e6f, 7e5f})});
    const BadFile cases[] = {
        {"empty", "", " chyba: subor je neuplny"},
        {"header only", Header("NumGroups 1 NumFaces 1"), " chyba: subor je neuplny"},
        {"cut inside a face", Header("NumGroups 1 NumFaces 1") + kGroup0 + " Face Index 0 Group 0 0 0 0",
         " chyba: subor je neuplny"},
        {"absurd face count", Header("NumGroups 1 NumFaces 2000000000") + kGroup0 + kFace0, " chyba: subor je neuplny"},
        {"absurd texture count", Header("NumGroups 1 NumFaces 0") + "G I 0 N 999999999 F 0 T 0 t.bmp",
         " chyba: subor je neuplny"},
        {"word for an integer", "MinPolygonsInNode 4\nNumGroups two NumFaces 0", " chyba: zle cele cislo na riadku 2"},
        {"integer with a tail", "MinPolygonsInNode 4x NumGroups 0 NumFaces 0", " chyba: zle cele cislo na riadku 1"},
        {"integer out of range", "MinPolygonsInNode 4 NumGroups 0 NumFaces 4294967296",
         " chyba: zle cele cislo na riadku 1"},
        {"word for a real", Header("NumGroups 1 NumFaces 1") + kGroup0 + "Face Index 0 Group 0\n0 0 zero",
         " chyba: zle realne cislo na riadku 14"},
        {"MinPolygonsInNode 0", "MinPolygonsInNode 0 NumGroups 0 NumFaces 0",
         " chyba: MinPolygonsInNode 0 musi byt kladne"},
        {"MinPolygonsInNode negative", "MinPolygonsInNode -3 NumGroups 0 NumFaces 0",
         " chyba: MinPolygonsInNode -3 musi byt kladne"},
        {"negative group count", Header("NumGroups -1 NumFaces 0"), " chyba: zly pocet skupin -1"},
        {"negative face count", Header("NumGroups 0 NumFaces -5"), " chyba: zly pocet ploch -5"},
        {"group index out of range", GeoText(4, {{1, {"t.bmp"}}}, {}), " chyba: skupina 1 mimo rozsahu"},
        {"group twice", GeoText(4, {{0, {"t.bmp"}}, {0, {"t.bmp"}}}, {}), " chyba: skupina 0 je v subore dvakrat"},
        {"face index out of range", GeoText(4, {{0, {"t.bmp"}}}, {Triangle(-1, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 1})}),
         " chyba: plocha -1 mimo rozsahu"},
        {"face twice",
         GeoText(4, {{0, {"t.bmp"}}},
                 {Triangle(0, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}), Triangle(0, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 1})}),
         " chyba: plocha 0 je v subore dvakrat"},
        {"face naming a missing group", GeoText(4, {{0, {"t.bmp"}}}, {Triangle(0, 3, {0, 0, 0}, {1, 0, 0}, {1, 0, 1})}),
         " chyba: plocha 0 ma neznamu skupinu 3"},
        {"negative texture count", Header("NumGroups 1 NumFaces 0") + "G I 0 N -2 F 0 B 0 T 3 M 0 C 0 S 0 N 0",
         " chyba: skupina 0 ma zly pocet textur -2"},
        {"no texture for one-texture mode", GeoText(4, {{0, {}, 0, 0, 0}}, {}),
         " chyba: skupina 0 ma malo textur pre mod 0"},
        {"no texture for animated mode", GeoText(4, {{0, {}, 100, 0, 1}}, {}),
         " chyba: skupina 0 ma malo textur pre mod 1"},
        {"one texture for two layers", GeoText(4, {{0, {"t.bmp"}, 0, 0, 2}}, {}),
         " chyba: skupina 0 ma malo textur pre mod 2"},
        {"octree too large", huge, " chyba: OCTree je prilis velky"},
    };
    // The texture has to exist: files refused after their groups were read have then really loaded
    // one, and the check for zero live textures shows that it was released.
    dir.Write("t.bmp", Bmp(2, 2, {0, 0, 0, 0}));
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Without a new log, lines from earlier cases would be counted too, and several cases
        // expect the same message.
        shell::LogStart();
        EXPECT_FALSE(Load(bad.text));
        const std::vector<std::string> log = LoaderLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), bad.logLine), 1) << "last line: " << log.back();
        EXPECT_TRUE(scene.groups.empty() && scene.faces.empty() && !scene.root && !scene.vertexBuffer);
        EXPECT_EQ(scene.NumFaces, 0);
        EXPECT_EQ(device.Device().LiveTextures(), 0);
        // A query after a refused load must report a miss, though there is no octree to walk.
        EXPECT_FALSE(scene.SegmentQuery({0.5f, 1, 0.5f}, {0.5f, -1, 0.5f}));
    }
}

TEST_F(SceneLoaderTest, EveryCutOfAGoodFileLoadsOrIsRefused)
{
    const std::string good = GeoText(8, kTwoGroups, kThreeFaces);
    // The text ends in a single 0 and a line break, so the longest cut loses just the line break
    // and still holds every value. Length 0 is the empty file.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        shell::LogStart();
        if (Load(good.substr(0, length))) {
            EXPECT_EQ(scene.NumFaces, 3);  // only the last number was cut short
            continue;
        }
        const std::vector<std::string> log = LoaderLog();
        // The colon matters: the textures do not exist here, and their failures are logged as
        // "chyba pri ...", which must not pass for a refusal.
        EXPECT_NE(log.back().find(" chyba: "), std::string::npos) << log.back();
        EXPECT_TRUE(scene.faces.empty() && !scene.root);
    }
}

TEST_F(SceneLoaderTest, MissingFileIsLoggedAndLeavesTheSceneEmpty)
{
    EXPECT_FALSE(scene.LoadScene("models/none.geo"));
    EXPECT_EQ(LoaderLog(), (std::vector<std::string>{"Vytvaram OCTree", " Subor: models/none.geo",
                                                     " Subor sa nepodarilo otvrit"}));
    EXPECT_TRUE(scene.faces.empty() && !scene.root);
}

// A read started ahead: the same scene, the same log, the same refusals; a
// read ahead of another path leaves the load to read its own file.
TEST_F(SceneLoaderTest, AFileReadAheadLoadsAndIsRefusedAsOneReadByTheLoad)
{
    dir.Write("textures/a.bmp", Bmp(4, 4, std::vector<uint32_t>(16, 0xFF00FF)));
    dir.Write("textures/b.bmp", Bmp(2, 2, {0, 0, 0, 0}));
    dir.Write("textures/c.bmp", Bmp(2, 2, {0, 0, 0, 0}));
    // One good file, one that breaks off inside a face, and one whose only group has index 1 where
    // only 0 is in range.
    const std::string cases[] = {
        GeoText(8, kTwoGroups, kThreeFaces),
        Header("NumGroups 1 NumFaces 1") + kGroup0 + " Face Index 0 Group 0 0 0 0",
        GeoText(4, {{1, {"t.bmp"}}}, {}),
    };
    for (const std::string& text : cases) {
        dir.Write("models/scene.geo", text);
        shell::LogStart();
        // The reference is loaded without reading ahead, and its log is copied before the next
        // LogStart.
        scene::Scene direct;
        const bool loaded = direct.LoadScene("models/scene.geo");
        const std::vector<std::string> directLog = LoaderLog();
        for (const char* ahead : {"models/scene.geo", "models/other.geo"}) {
            SCOPED_TRACE(text.substr(0, 40) + " read ahead as " + ahead);
            // The other file holds one face instead of three and loads without error. If the load
            // took it by mistake, the good case would differ in its face count and the two bad
            // ones would succeed.
            dir.Write("models/other.geo", GeoText(8, kTwoGroups, {kThreeFaces[0]}));
            shell::LogStart();
            scene::PrefetchSceneFile(ahead);
            EXPECT_EQ(scene.LoadScene("models/scene.geo"), loaded);
            EXPECT_EQ(LoaderLog(), directLog);
            // For the refused files this compares two scenes that should both be empty, so nothing
            // from the previous successful load may remain in the reused one.
            ExpectSameScene(scene, direct);
        }
    }
    // Nothing read ahead: a missing file is still reported.
    std::filesystem::remove(dir.Path() / "models/scene.geo");
    EXPECT_FALSE(scene.LoadScene("models/scene.geo"));
}

}  // namespace
}  // namespace scenetest
