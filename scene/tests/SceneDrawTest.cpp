/*
 * Draws small scenes loaded from generated text and checks what reaches the headless device. A
 * test loads a scene, DrawFrame clears the call log and draws once, and Draws turns the log into
 * draw calls with the states in force at each. Vertex contents are read from the scene's own
 * buffer, and states left behind after the frame from the device. The eye and the frame rate are
 * globals that the fixture's constructor sets again for every test.
 */
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "scene/tests/SceneFixtures.h"
#include "shell/FrameClock.h"

#include <cstring>
#include <map>

using namespace math;

namespace scenetest {
namespace {

// One draw call with the render states and material in force when it ran.
struct Draw {
    // The order of the fields matters: Draws fills them by position.
    UINT startVertex = 0;
    UINT triangles = 0;
    std::map<DWORD, DWORD> states;
    Material material;
    std::array<const IDirect3DTexture9*, 2> textures{};
};

// Replays the log, carrying states and material forward from call to call and copying them at each
// draw. Only calls since the last ClearCalls count, so a state the frame never set is missing from
// the map and reads as 0 through operator[].
std::vector<Draw> Draws(const std::vector<platform::DeviceCall>& calls)
{
    std::vector<Draw> draws;
    std::map<DWORD, DWORD> states;
    Material material;
    for (const platform::DeviceCall& call : calls) {
        if (call.name == "SetRenderState") states[DWORD(call.args[0])] = DWORD(call.args[1]);
        if (call.name == "SetMaterial") material = call.material;
        if (call.name == "DrawPrimitive") {
            EXPECT_EQ(call.args[0], D3DPT_TRIANGLELIST);
            draws.push_back({UINT(call.args[1]), UINT(call.args[2]), states, material, call.textures});
        }
    }
    return draws;
}

class SceneDrawTest : public SceneFixture {
protected:
    SceneDrawTest()
    {
        // Only textures 0 to 3 exist on disk; a scene that names another has no file behind it.
        for (int i = 0; i < 4; ++i) dir.Write(Texture(i), Bmp(1, 1, {uint32_t(0x102030 * (i + 1))}));
        scene::g_camera.eye = {0, 10, 0};
        shell::g_frameClock.framesPerSecond = 50.0f;  // frames of 20 ms
    }

    static std::string Texture(int i) { return "textures/t" + std::to_string(i) + ".bmp"; }

    void DrawFrame()
    {
        // Clearing first keeps the calls made by loading and by earlier frames out of the log, so
        // counts are per frame.
        device.ClearCalls();
        scene.DrawScene();
    }

    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        // Starts at 0, which differs from D3DTOP_DISABLE (1), so a read that wrote nothing could
        // not pass for a disabled stage.
        DWORD value = 0;
        device.Device().GetTextureStageState(stage, type, &value);
        return value;
    }
};

// Facing up (seen from the eye above), or down when flipped.
FaceBlock Floor(int index, int group, float y, bool flipped = false)
{
    const Vector3 a{0, y, 0}, b{10, y, 0}, c{10, y, 10};
    // Swapping two corners reverses the winding, and with it the side the face is seen from.
    return flipped ? Triangle(index, group, a, c, b) : Triangle(index, group, a, b, c);
}

TEST_F(SceneDrawTest, WritesTheFacesTurnedToTheEyeGroupByGroup)
{
    // Face 0 belongs to the later group, so the order in the vertex buffer (faces 1, 3, 0) must
    // differ from the order in the file.
    FaceBlock upper = Floor(0, 1, 5);
    upper.corners[1].u = 0.25f;
    upper.corners[1].v = 0.75f;
    const std::vector<FaceBlock> faces = {
        upper,
        Floor(1, 0, 0),
        Floor(2, 0, 0, true),                                  // the eye is behind it
        Triangle(3, 0, {0, 0, 0}, {0, 10, 0}, {0, 10, 10}),  // edge-on: the eye lies in its plane
    };
    ASSERT_TRUE(Load(GeoText(8, {{0, {Texture(0)}}, {1, {Texture(1)}}}, faces)));
    DrawFrame();

    // Only a face with the eye strictly behind it is dropped; the edge-on face 3 counts as
    // visible.
    EXPECT_EQ(scene.visibleFaceCount, 3);
    EXPECT_EQ(std::vector<uint8_t>({scene.faces[0].visible, scene.faces[1].visible, scene.faces[2].visible,
                                    scene.faces[3].visible}),
              (std::vector<uint8_t>{1, 1, 0, 1}));
    const std::vector<Draw> draws = Draws(device.Calls());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(std::tie(draws[0].startVertex, draws[0].triangles), std::make_tuple(0u, 2u));  // faces 1 and 3
    EXPECT_EQ(std::tie(draws[1].startVertex, draws[1].triangles), std::make_tuple(6u, 1u));  // face 0
    EXPECT_EQ(draws[1].textures[0], scene.groups[1].textures[0].get());

    const auto* vertices = reinterpret_cast<const scene::SceneVertex*>(scene.vertexBuffer->Bytes().data());
    const scene::SceneFace& face = scene.faces[0];
    // Two faces of group 0 take vertices 0 to 5, so face 0 starts at vertex 6. Comparing bytes
    // works because the vertex is ten floats, 40 bytes, with no padding.
    for (int k = 0; k < 3; ++k) {
        const scene::SceneVertex expected{face.position[k], face.normal[k], face.uv[k], face.uv2[k]};
        EXPECT_EQ(std::memcmp(&vertices[6 + k], &expected, sizeof expected), 0) << "corner " << k;
    }
    EXPECT_EQ(vertices[7].uv.u, 0.25f);
    EXPECT_EQ(vertices[7].uv2.u, 10.0f / 64.0f);

    const auto streams = device.CallsNamed("SetStreamSource");
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].args, (std::vector<double>{0, 0, 40}));
    // Position (0x002), normal (0x010) and two texture coordinate sets (0x200), which add up to
    // the stride of 12 + 12 + 8 + 8 = 40 bytes.
    EXPECT_EQ(device.CallsNamed("SetFVF")[0].args[0], 0x212);
    const Matrix4 identity = IdentityMatrix();
    EXPECT_EQ(std::memcmp(&device.CallsNamed("SetTransform")[0].matrix, &identity, sizeof identity), 0);
}

// The buffer is written again only when a face changes sides: a marker
// written into it survives a frame drawn from the same eye, not one from an
// eye that turns a face away.
TEST_F(SceneDrawTest, RewritesTheVisibleFacesOnlyWhenTheEyeTurnsOneAway)
{
    const std::vector<FaceBlock> faces = {Floor(0, 0, 0), Triangle(1, 0, {0, 0, 0}, {0, 10, 10}, {0, 10, 0})};
    ASSERT_TRUE(Load(GeoText(8, {{0, {Texture(0)}}}, faces)));
    scene::g_camera.eye = {5, 10, 5};  // in front of both
    DrawFrame();
    ASSERT_EQ(scene.visibleFaceCount, 2);
    // An ASSERT inside a lambda leaves only the lambda, so a failed Lock is reported but the test
    // goes on.
    const auto markFirstCorner = [&] {
        void* locked = nullptr;
        ASSERT_GE(scene.vertexBuffer->Lock(0, 0, &locked, 0), 0);
        static_cast<scene::SceneVertex*>(locked)->uv.u = 99.0f;
        scene.vertexBuffer->Unlock();
    };
    const auto firstCornerU = [&] {
        return reinterpret_cast<const scene::SceneVertex*>(scene.vertexBuffer->Bytes().data())->uv.u;
    };
    markFirstCorner();
    scene::g_camera.eye = {6, 9, 4};  // moved, but still in front of both
    DrawFrame();
    EXPECT_EQ(firstCornerU(), 99.0f);
    ASSERT_EQ(Draws(device.Calls()).size(), 1u);
    EXPECT_EQ(Draws(device.Calls())[0].triangles, 2u);

    // The wall lies in x = 0 and faces +x, so x = -5 is behind it, while the floor still faces the
    // eye. The one change of side forces the rewrite that wipes out the marker.
    scene::g_camera.eye = {-5, 10, 5};  // behind the wall
    DrawFrame();
    EXPECT_NE(firstCornerU(), 99.0f);
    EXPECT_EQ(scene.visibleFaceCount, 1);
    ASSERT_EQ(Draws(device.Calls()).size(), 1u);
    EXPECT_EQ(Draws(device.Calls())[0].triangles, 1u);
}

TEST_F(SceneDrawTest, OpaqueThenAlphaThenAdditiveAndBlendModeThreeNever)
{
    std::vector<GroupBlock> groups;
    std::vector<FaceBlock> faces;
    const int blendModes[] = {1, 0, 2, 3, 0};
    for (int g = 0; g < 5; ++g) {
        groups.push_back({g, {Texture(0)}, 0, blendModes[g]});
        faces.push_back(Floor(g, g, float(g)));
    }
    ASSERT_TRUE(Load(GeoText(8, groups, faces)));
    DrawFrame();

    EXPECT_EQ(scene.visibleFaceCount, 5);  // the blend mode 3 face takes its room too
    const std::vector<Draw> draws = Draws(device.Calls());
    ASSERT_EQ(draws.size(), 4u);
    struct Expected {
        UINT startVertex;
        DWORD blending, source, destination;
    };
    // Each group has one face, so its start vertex is 3 times its number. Group 3 is never drawn
    // but keeps vertices 9 to 11, which is why group 4 starts at 12. D3DBLEND_ZERO is 1, so the
    // opaque rows also require the blend factors to be set during the frame.
    const Expected expected[] = {
        {3, FALSE, D3DBLEND_ZERO, D3DBLEND_ZERO},           // group 1
        {12, FALSE, D3DBLEND_ZERO, D3DBLEND_ZERO},          // group 4
        {0, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, // group 0
        {6, TRUE, D3DBLEND_ONE, D3DBLEND_ONE},              // group 2
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy, since operator[] may insert into the map.
        auto states = draws[i].states;
        EXPECT_EQ(draws[i].startVertex, expected[i].startVertex);
        EXPECT_EQ(std::tie(states[D3DRS_ALPHABLENDENABLE], states[D3DRS_SRCBLEND], states[D3DRS_DESTBLEND]),
                  std::tie(expected[i].blending, expected[i].source, expected[i].destination));
    }
}

TEST_F(SceneDrawTest, EachGroupDrawsLitWithTheMaterialOfItsKindThenStatesReset)
{
    const std::vector<GroupBlock> groups = {
        {0, {Texture(0)}, 0, 0, 0, 0, 0, 0},
        {1, {Texture(0)}, 0, 0, 0, 1, 0, 1},
        {2, {Texture(0)}, 0, 0, 0, 2, 0, 7},
    };
    ASSERT_TRUE(Load(GeoText(8, groups, {Floor(0, 0, 0), Floor(1, 1, 1), Floor(2, 2, 2)})));
    DrawFrame();

    const Color one{1, 1, 1, 1}, ambient{0.3f, 0.3f, 0.3f, 0.3f}, zero{};
    const Material materials[] = {
        MakeMaterial(ambient, one, zero, {0.5f, 0.5f, 0.5f, 0.5f}, 0.0f),
        MakeMaterial(ambient, one, one, {0.2f, 0.2f, 0.2f, 0.2f}, 5.0f),
        Material{},  // any other kind: black but for what the textures add
    };
    const std::vector<Draw> draws = Draws(device.Calls());
    ASSERT_EQ(draws.size(), 3u);
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        auto states = draws[g].states;
        EXPECT_EQ(std::memcmp(&draws[g].material, &materials[g], sizeof(Material)), 0);
        EXPECT_EQ(states[D3DRS_LIGHTING], 1u);
        EXPECT_EQ(states[D3DRS_SPECULARENABLE], g == 0 ? 0u : 1u);
    }
    // Both start at 1, so the zeros expected below must have been written by GetRenderState.
    DWORD lighting = 1, specular = 1;
    device.Device().GetRenderState(D3DRS_LIGHTING, &lighting);
    device.Device().GetRenderState(D3DRS_SPECULARENABLE, &specular);
    EXPECT_EQ(std::tie(lighting, specular), std::make_tuple(DWORD(0), DWORD(0)));
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
}

TEST_F(SceneDrawTest, AnimationStepsOnceFrameDurationIsExceededEvenOutOfSight)
{
    // Frames of 20 ms against 100 ms per texture: the texture changes every
    // 6th frame (after 120 ms), cycling through all three.
    const GroupBlock animated{0, {Texture(0), Texture(1), Texture(2)}, 100.0f, 0, 1};
    ASSERT_TRUE(Load(GeoText(8, {animated}, {Floor(0, 0, 0, true)})));
    const scene::SceneGroup& group = scene.groups[0];
    // The step needs more than 100 ms: frame 5 reaches exactly 100 and keeps the texture, frame 6
    // reaches 120 and changes it. The time then starts from 0 again; carrying the extra 20 ms over
    // would bring the next change to frame 11 instead of 12. Frame 18 returns to the first
    // texture.
    for (int frame = 1; frame <= 20; ++frame) {
        DrawFrame();
        const auto set = device.CallsNamed("SetTexture");
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set[0].textures[0], group.textures[(frame / 6) % 3].get()) << "frame " << frame;
        EXPECT_EQ(device.CallsNamed("SetMaterial").size(), 1u);
    }
    // The face is turned away, so nothing is drawn although the group's texture and material are
    // still set. The log holds only the last frame here.
    EXPECT_TRUE(device.CallsNamed("DrawPrimitive").empty());
}

TEST_F(SceneDrawTest, TwoLayersAddTheSecondAddressedByItsOwnCoordinates)
{
    ASSERT_TRUE(Load(GeoText(8, {{0, {Texture(0), Texture(1)}, 0, 0, 2}}, {Floor(0, 0, 0)})));
    DrawFrame();

    // Stage states are logged as stage, type and value, and a texture as its stage and -1, because
    // only its place in the order matters here; the textures themselves are compared below.
    // Stopping at the first draw leaves out the reset that follows it.
    std::vector<std::vector<double>> stages;
    for (const platform::DeviceCall& call : device.Calls()) {
        if (call.name == "SetTextureStageState") stages.push_back(call.args);
        if (call.name == "SetTexture") stages.push_back({call.args[0], -1});
        if (call.name == "DrawPrimitive") break;
    }
    EXPECT_EQ(stages, (std::vector<std::vector<double>>{
                          {0, D3DTSS_TEXCOORDINDEX, 0},
                          {0, -1},
                          {1, D3DTSS_TEXCOORDINDEX, 1},
                          {1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED},
                          {1, -1},
                      }));
    const std::vector<Draw> draws = Draws(device.Calls());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textures[0], scene.groups[0].textures[0].get());
    EXPECT_EQ(draws[0].textures[1], scene.groups[0].textures[1].get());
    // Left enabled, stage 1 would add the second layer to whatever is drawn next.
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
}

TEST_F(SceneDrawTest, SceneThatDidNotLoadDrawsNothing)
{
    EXPECT_FALSE(Load("MinPolygonsInNode 0 NumGroups 0 NumFaces 0"));
    DrawFrame();
    // Not even a state or transform call is made, unlike a loaded scene whose faces are all turned
    // away, which still sets its textures.
    EXPECT_TRUE(device.Calls().empty());
}

}  // namespace
}  // namespace scenetest
