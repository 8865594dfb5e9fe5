/*
 * Checks what drawing a model sends to the device: blended vertices, world matrix, texture and
 * render states, and the draw call. Tests load a small zigzag figure or write an ASE file, set
 * fields such as the frame time, clear the recorded calls and draw; the expected vertices are
 * computed again from the model's own keyframes. Several tests draw repeatedly, because a model
 * may keep its vertex buffer between draws and must notice whatever makes that content stale. The
 * camera is a global shared with the drawing code, so the fixture resets it for each test.
 */
#include "model/Model.h"

#include "ModelTestSupport.h"

#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "shell/RenderStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace math;

namespace {

using modeltest::ExpectNear;
using modeltest::AseObjectText;
using modeltest::AseText;
using modeltest::DrawnVertices;
using modeltest::Md2Builder;

class ModelDrawTest : public modeltest::ModelTest {
protected:
    // Culling is off by default so that a draw doesn't depend on where the camera looks; the
    // culling tests turn it on themselves.
    ModelDrawTest()
    {
        model.cull = false;
        scene::g_camera = scene::Camera();
    }

    // Five vertices in a zigzag give three triangles per keyframe. Calls made while loading are
    // cleared, so a test sees only those of its draws. It may be called again on the same model to
    // replace its keyframes.
    void LoadFrames(int frames)
    {
        const std::string path = Write("figure.md2", Md2Builder::Frames(frames, 5).Bytes());
        model.LoadMd2(path.c_str(), frames);
        device.ClearCalls();
    }

    // Draws and returns what reached the vertex buffer.
    std::vector<model::ModelVertex> DrawNow()
    {
        device.ClearCalls();
        model.Draw();
        return DrawnVertices(device);
    }

    model::Model model;
};

Vector3 Blend(Vector3 a, Vector3 b, float t) { return Vec3Add(Vec3Scale(a, 1.0f - t), Vec3Scale(b, t)); }

TEST_F(ModelDrawTest, BlendsPositionsAndNormalsTowardTheNextKeyframe)
{
    LoadFrames(50);
    // Frame 13 is the keyframe blended toward at 12.25, so taking texture coordinates from the
    // wrong end would show as 0.9.
    for (model::ModelFace& face : model.frames[13].faces) face.uv[0] = {0.9f, 0.9f};  // never drawn: uv come from k

    struct Case {
        float frameTime;
        int from, to;
        float t;
    };
    // The whole part of the frame time picks the keyframe and the fraction is the blend weight.
    // After the last keyframe comes the first: 49.5 lies halfway between 49 and 0.
    for (const Case c : {Case{12.25f, 12, 13, 0.25f}, Case{49.5f, 49, 0, 0.5f}, Case{12.0f, 12, 13, 0.0f}}) {
        SCOPED_TRACE(c.frameTime);
        model.frameTime = c.frameTime;
        const std::vector<model::ModelVertex> drawn = DrawNow();
        ASSERT_EQ(drawn.size(), size_t(model.faceCount) * 3);
        for (int i = 0; i < model.faceCount; ++i)
            for (int j = 0; j < 3; ++j) {
                const model::ModelFace& a = model.frames[c.from].faces[i];
                const model::ModelFace& b = model.frames[c.to].faces[i];
                const model::ModelVertex& vertex = drawn[i * 3 + j];
                ExpectNear(vertex.position, Blend(a.position[j], b.position[j], c.t));
                ExpectNear(vertex.normal, Blend(a.normal[j], b.normal[j], c.t));
                EXPECT_EQ(vertex.u, a.uv[j].u);
            }
        // A frame time within range is left as it was; only one outside the keyframes is reset.
        EXPECT_EQ(model.frameTime, c.frameTime);
    }
}

// A model drawn again unchanged keeps what its vertex buffer holds; every
// change that moves a vertex shows in the very next draw, whatever was drawn before.
TEST_F(ModelDrawTest, EachRedrawShowsWhatChangedSinceTheLastOne)
{
    LoadFrames(3);
    // The changes add up on one model. Once the third has set the frame time to 1.5 it stays
    // there, so the later ones are drawn halfway between keyframes 1 and 2, and the write to
    // keyframe 1 has to show.
    const struct {
        const char* change;
        std::function<void(model::Model&)> apply;
    } changes[] = {
        {"nothing", [](model::Model&) {}},
        {"the colour", [](model::Model& m) { m.color = {0.5f, 0.25f, 1.0f, 0.75f}; }},
        {"the blend position", [](model::Model& m) { m.frameTime = 1.5f; }},
        {"a keyframe written in place", [](model::Model& m) { m.frames[1].faces[0].position[0] = {7.0f, 8.0f, 9.0f}; }},
        {"the keyframes replaced", [](model::Model& m) { m.frames = model::KeyframeSet(m.frames); m.frames[2].faces[1].uv[0] = {0.25f, 0.5f}; }},
        {"the place only", [](model::Model& m) { m.position = {10.0f, 0.0f, 0.0f}; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        // Fills the vertex buffer with the state before the change, so a model that wrongly kept
        // it would draw the old vertices next.
        DrawNow();
        c.apply(model);
        const std::vector<model::ModelVertex> drawn = DrawNow();
        ASSERT_EQ(drawn.size(), size_t(model.faceCount) * 3);
        // Expected values are worked out from the model's present fields, so one loop serves all
        // the changes; at 1.5 this gives k = 1 and t = 0.5. A change of place alters none of them,
        // since positions in the buffer are in model space.
        const int k = int(model.frameTime);
        const float t = model.frameTime - float(k);
        const D3DCOLOR diffuse = PackColor(model.color);
        for (int i = 0; i < model.faceCount; ++i)
            for (int j = 0; j < 3; ++j) {
                const model::ModelFace& a = model.frames[size_t(k)].faces[size_t(i)];
                const model::ModelFace& b = model.frames[size_t((k + 1) % model.frameCount)].faces[size_t(i)];
                ExpectNear(drawn[size_t(i * 3 + j)].position, Blend(a.position[j], b.position[j], t), 1e-5f);
                EXPECT_EQ(drawn[size_t(i * 3 + j)].u, a.uv[j].u);
                EXPECT_EQ(drawn[size_t(i * 3 + j)].diffuse, diffuse);
            }
    }
}

// An indexed model holds each distinct corner once: corners alike in every
// keyframe (the zigzag's five vertices, each shared by up to three triangles)
// are one vertex, and a corner that differs in one keyframe only is a vertex
// of its own. What it draws, index by index, is what the unindexed model
// draws, bit for bit, at any blend position.
TEST_F(ModelDrawTest, IndexedModelDrawsTheSameTrianglesFromEachDistinctCornerOnce)
{
    const std::string path = Write("zigzag.md2", Md2Builder::Frames(2, 5).Bytes());
    model::Model plain;
    plain.cull = false;
    plain.LoadMd2(path.c_str(), 2);
    // Must be set before loading, because the index is built while the file loads.
    model.indexed = true;
    model.LoadMd2(path.c_str(), 2);
    ASSERT_TRUE(model.indexBuffer);
    EXPECT_EQ(model.faceCount, 3);

    // Draws both models at one blend position and compares them. `distinct` is the expected number
    // of vertices in the indexed buffer.
    const auto drawBoth = [&](float frameTime, UINT distinct) {
        SCOPED_TRACE(frameTime);
        plain.frameTime = model.frameTime = frameTime;
        device.ClearCalls();
        plain.Draw();
        const std::vector<model::ModelVertex> expected = DrawnVertices(device);
        ASSERT_EQ(expected.size(), 9u);
        device.ClearCalls();
        model.Draw();
        const std::vector<platform::DeviceCall> draws = device.CallsNamed("DrawIndexedPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_TRUE(device.CallsNamed("DrawPrimitive").empty());
        // The arguments are primitive type, base vertex, lowest index, vertex count, first index
        // and triangle count. Only the vertex count depends on how many corners are alike.
        EXPECT_EQ(draws[0].args, (std::vector<double>{D3DPT_TRIANGLELIST, 0, 0, double(distinct), 0, 3}));
        // The recorded vertices follow the indices, three per triangle, so they line up with the
        // nine of the unindexed draw.
        ASSERT_EQ(draws[0].vertices.size(), expected.size() * sizeof(model::ModelVertex));
        EXPECT_EQ(std::memcmp(draws[0].vertices.data(), expected.data(), draws[0].vertices.size()), 0);
    };
    // Nine corners, but only five different ones.
    drawBoth(0.0f, 5);
    drawBoth(0.5f, 5);
    // Face 1's first corner (file vertex 3) takes another texture coordinate in keyframe 1 alone.
    for (model::Model* m : {&plain, &model}) m->frames[1].faces[1].uv[0] = {0.75f, 0.5f};
    // File vertex 3 is a corner of faces 1 and 2, which now disagree, so it needs two entries: 5 +
    // 1 = 6. The count is 6 even at time 0, where keyframe 1 has no weight, because corners are
    // compared across all keyframes. Writing to a keyframe in place must therefore renew the index
    // too.
    drawBoth(0.0f, 6);
    drawBoth(0.5f, 6);
    // File vertex 2 is a corner of all three faces; two of them move alike in
    // keyframe 1: they are one more vertex, not two.
    for (model::Model* m : {&plain, &model}) {
        m->frames[1].faces[1].uv[1] = {0.25f, 0.125f};
        m->frames[1].faces[2].uv[2] = {0.25f, 0.125f};
    }
    // Face 0 keeps the old corner while faces 1 and 2 share the new one: 6 + 1 = 7.
    drawBoth(0.0f, 7);
    drawBoth(0.5f, 7);
    plain.Release();
}

// The index is found while the model loads: the first draw has it ready.
// Corners run in reverse file order, and each distinct corner is numbered
// where it first appears.
TEST_F(ModelDrawTest, IndexedModelsHoldTheirIndicesOnceLoaded)
{
    // The zigzag's faces are file vertices (2, 1, 0), (3, 2, 1), (4, 3, 2).
    const std::string md2 = Write("zigzag.md2", Md2Builder::Frames(2, 5).Bytes());
    // One triangle twice: the second's corners are the first's.
    AseObjectText twice;
    twice.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    twice.faces = {{0, 1, 2}, {0, 1, 2}};
    const std::string ase = Write("twice.ase", AseText({twice}));
    // For the MD2 file, corners 2, 1, 0 get numbers 0, 1, 2; then 3, 2, 1 gives the new number 3
    // followed by the known 0 and 1; then 4, 3, 2 gives 4, 3, 0.
    const struct {
        const char* what;
        std::function<void(model::Model&)> load;
        std::vector<uint16_t> indices;
    } cases[] = {
        {"MD2", [&](model::Model& m) { m.LoadMd2(md2.c_str(), 2); }, {0, 1, 2, 3, 0, 1, 4, 3, 0}},
        {"ASE",
         [&](model::Model& m) {
             m.smoothNormals = false;
             m.InitAse(1, ase.c_str());
             m.LoadAseFrame(0, ase.c_str());
         },
         {0, 1, 2, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model::Model loaded;
        loaded.indexed = true;
        c.load(loaded);
        ASSERT_TRUE(loaded.indexBuffer);
        // Checked before the cast below, which reads the buffer as 16-bit values.
        ASSERT_EQ(loaded.indexBuffer->Format(), D3DFMT_INDEX16);
        void* locked = nullptr;
        // Offset and size 0 lock the whole buffer. The test never draws, so the indices can only
        // come from loading.
        ASSERT_EQ(loaded.indexBuffer->Lock(0, 0, &locked, 0), D3D_OK);
        const auto* indices = static_cast<const uint16_t*>(locked);
        EXPECT_EQ(std::vector<uint16_t>(indices, indices + c.indices.size()), c.indices);
        loaded.indexBuffer->Unlock();
        loaded.Release();
    }
}

TEST_F(ModelDrawTest, FrameTimeOutsideTheKeyframesDrawsKeyframeZero)
{
    struct Case {
        int frames;
        float frameTime;
        float after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Times past the end restart at 0 rather than wrap: 73.5 does not become 23.5. NaN fails every
    // comparison, so a range check has to treat it as outside. With one keyframe, 0.7 is in range
    // and kept, but the next keyframe is keyframe 0 itself, so nothing moves.
    for (const Case c : {Case{50, 50.0f, 0.0f}, Case{50, 73.5f, 0.0f}, Case{50, -0.5f, 0.0f}, Case{50, nan, 0.0f},
                         Case{1, 0.7f, 0.7f}, Case{1, 1.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " keyframes at " << c.frameTime);
        LoadFrames(c.frames);
        model.frameTime = c.frameTime;
        const std::vector<model::ModelVertex> drawn = DrawNow();
        ASSERT_EQ(drawn.size(), size_t(model.faceCount) * 3);
        for (int i = 0; i < model.faceCount; ++i)
            for (int j = 0; j < 3; ++j) ExpectNear(drawn[i * 3 + j].position, model.frames[0].faces[i].position[j], 0);
        EXPECT_EQ(model.frameTime, c.after);
    }
}

TEST_F(ModelDrawTest, WorldMatrixScalesThenMovesAndBoundsFollow)
{
    LoadFrames(1);
    model.position = {1, 2, 3};
    model.scale = {2, 2, 2};
    DrawNow();

    const std::vector<platform::DeviceCall> transforms = device.CallsNamed("SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0].args[0], double(D3DTS_WORLD));
    // Scaling first takes (1, 0, 0) to (2, 0, 0), and moving then gives (3, 2, 3). In the other
    // order it would end at (4, 4, 6).
    ExpectNear(TransformPoint({1, 0, 0}, transforms[0].matrix), {3, 2, 3});

    // Corners 0 and 6 are the box's minimum and maximum in model space, and they follow the same
    // scale and move as the vertices.
    const Vector3 lo = model.frames[0].corners[0];
    const Vector3 hi = model.frames[0].corners[6];
    ExpectNear(model.current.worldMin, {2 * lo.x + 1, 2 * lo.y + 2, 2 * lo.z + 3});
    ExpectNear(model.current.worldMax, {2 * hi.x + 1, 2 * hi.y + 2, 2 * hi.z + 3});
    ExpectNear(model.current.worldCenter, Vec3Scale(Vec3Add(model.current.worldMin, model.current.worldMax), 0.5f));
    // The bounding sphere reaches from the centre to a corner, so it encloses the whole box.
    EXPECT_FLOAT_EQ(model.current.worldRadius, Vec3Distance(model.current.worldMin, model.current.worldCenter));
}

// A draw the camera cannot see blends its keyframe all the same; a later
// draw of the blend the vertex buffer still holds is placed and culled by
// its own keyframe's box, and draws the vertices it held.
TEST_F(ModelDrawTest, KeptVerticesAreDrawnWithTheBoxOfTheirOwnKeyframe)
{
    LoadFrames(2);
    scene::g_camera.eye = {0, 0, 0};
    scene::g_camera.target = {0, 0, 10};
    // Called after eye and target are set, so that culling works with the new view along positive
    // z.
    scene::g_camera.UpdateCamera();
    model.cull = true;
    const auto drawAt = [&](float frameTime, float z) {
        model.frameTime = frameTime;
        model.position = {0, 0, z};
        return DrawNow();
    };
    // This draw puts keyframe 0 into the vertex buffer. The next one, culled, leaves keyframe 1 as
    // the last one blended; the third must not take its box from there.
    drawAt(0.0f, 50.0f);
    EXPECT_TRUE(drawAt(1.0f, -50.0f).empty());  // behind the camera
    const std::vector<model::ModelVertex> drawn = drawAt(0.0f, 50.0f);

    const model::ModelFrame& keyframe = model.frames[0];
    // With the scale left at its default the world box is just the keyframe's box moved by 50
    // along z.
    ExpectNear(model.current.worldMin, Vec3Add(keyframe.corners[0], {0, 0, 50}));
    ExpectNear(model.current.worldMax, Vec3Add(keyframe.corners[6], {0, 0, 50}));
    ASSERT_EQ(drawn.size(), size_t(model.faceCount) * 3);
    for (int i = 0; i < model.faceCount; ++i)
        for (int j = 0; j < 3; ++j) ExpectNear(drawn[size_t(i * 3 + j)].position, keyframe.faces[size_t(i)].position[j], 0.0f);
}

TEST_F(ModelDrawTest, CullSkipsOnlyModelsTheCameraCannotSee)
{
    LoadFrames(1);
    scene::g_camera.eye = {0, 0, 0};
    scene::g_camera.target = {0, 0, 10};
    scene::g_camera.UpdateCamera();
    struct Case {
        bool cull;
        float z;
        bool drawn;
    };
    // The second case has the place of the first with culling off, which shows that culling alone
    // suppresses the draw.
    for (const Case c : {Case{true, -50.0f, false}, Case{false, -50.0f, true}, Case{true, 50.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << " at z " << c.z);
        model.cull = c.cull;
        model.position = {0, 0, c.z};
        DrawNow();
        EXPECT_EQ(device.CallsNamed("DrawPrimitive").size(), c.drawn ? 1u : 0u);
    }
}

// The draw's device calls in order, then the default texture combining.
TEST_F(ModelDrawTest, SendsStatesStreamAndDrawInOrder)
{
    LoadFrames(1);
    model.specular = true;
    // Packing clamps each channel: an alpha of 255 counts as full, and with 0.5 rounding to 0x80
    // the result is 0xFFFF8000, as checked below.
    model.color = {1.0f, 0.5f, 0.0f, 255.0f};
    model.SetMaterial(MakeMaterial({0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.8f, 0.7f, 1}, {}, {}, 5.0f));
    DrawNow();

    std::vector<std::string> names;
    for (const platform::DeviceCall& call : device.Calls()) names.push_back(call.name);
    const std::vector<std::string> first = {"SetTransform",          "SetTexture",     "SetTextureStageState",
                                            "SetTextureStageState",  "SetTextureStageState", "SetMaterial",
                                            "SetRenderState",        "SetRenderState", "SetStreamSource",
                                            "SetFVF",                "DrawPrimitive"};
    // Without this the range built on the next line could run past the end of a shorter list.
    ASSERT_GE(names.size(), first.size());
    // Only the leading calls are compared, because the calls that restore the defaults follow the
    // draw.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + first.size()), first);

    const std::vector<platform::DeviceCall>& calls = device.Calls();
    // The texture is multiplied by the vertex colour.
    EXPECT_EQ(calls[2].args, (std::vector<double>{0, D3DTSS_COLOROP, D3DTOP_MODULATE}));
    EXPECT_EQ(calls[3].args, (std::vector<double>{0, D3DTSS_COLORARG1, D3DTA_TEXTURE}));
    EXPECT_EQ(calls[4].args, (std::vector<double>{0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}));
    EXPECT_EQ(calls[5].material.Diffuse.g, 0.8f);
    EXPECT_EQ(calls[6].args, (std::vector<double>{D3DRS_LIGHTING, 1}));
    EXPECT_EQ(calls[7].args, (std::vector<double>{D3DRS_SPECULARENABLE, 1}));
    // Stream 0, offset 0 and a stride of 36 bytes: position 12, normal 12, colour 4 and texture
    // coordinates 8.
    EXPECT_EQ(calls[8].args, (std::vector<double>{0, 0, 36}));
    // The sum of D3DFVF_XYZ (0x002), D3DFVF_NORMAL (0x010), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1
    // (0x100). It must describe the same layout as the stride above.
    EXPECT_EQ(calls[9].args, (std::vector<double>{0x152}));
    EXPECT_EQ(calls[10].args, (std::vector<double>{D3DPT_TRIANGLELIST, 0, double(model.faceCount)}));
    EXPECT_EQ(DrawnVertices(device)[0].diffuse, 0xFFFF8000u);

    // Afterwards the texture combining is back to its default, with lighting off.
    DWORD lighting = 1, colorOp = 0;
    device.Device().GetRenderState(D3DRS_LIGHTING, &lighting);
    device.Device().GetTextureStageState(1, D3DTSS_COLOROP, &colorOp);
    EXPECT_EQ(lighting, 0u);
    EXPECT_EQ(colorOp, DWORD(D3DTOP_DISABLE));
}

// An ASE file's v is stored as it stands, so 0.25 is drawn as -0.25. MD2 loading negates v once
// already, and the negation here turns it back, as the next test shows.
TEST_F(ModelDrawTest, StoredVIsNegatedInTheVertexBuffer)
{
    AseObjectText object;
    object.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    object.faces = {{0, 1, 2}};
    object.texVertices = {{0.5f, 0.25f}, {0, 0}, {0, 0}};
    object.texFaces = {{0, 1, 2}};
    const std::string path = Write("tri.ase", AseText({object}));
    model.InitAse(1, path.c_str());
    model.LoadAseFrame(0, path.c_str());

    const std::vector<model::ModelVertex> drawn = DrawNow();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].u, 0.5f);  // file corner A is drawn last
    EXPECT_EQ(drawn[2].v, -0.25f);
}

TEST_F(ModelDrawTest, Md2TexCoordsAreDrawnAsSAndTOverSkinSize)
{
    Md2Builder md2 = Md2Builder::Frames(1, 3);
    // Stored as (64 / 256, -32 / 128) = (0.25, -0.25) and drawn as (0.25, 0.25). Vertex 2 comes
    // first in the drawn triangle because the corners are reversed.
    md2.texCoords[2] = {64, 32};  // skin 256 x 128
    model.LoadMd2(Write("uv.md2", md2.Bytes()).c_str(), 1);
    const std::vector<model::ModelVertex> drawn = DrawNow();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].u, 0.25f);
    EXPECT_EQ(drawn[0].v, 0.25f);
}

TEST_F(ModelDrawTest, TextureWithColourKeyAndTexturedOff)
{
    LoadFrames(1);
    const uint32_t keyRgb = 0x800080;  // (0.5, 0, 0.5) packs to 0x80 0x00 0x80
    // The picture's first texel has the key colour and the one after it 0x336699, so both outcomes
    // can be read from one texture.
    const std::string path = Write("skin.bmp", modeltest::BmpBytes(4, 4, 0x336699, keyRgb));
    model.LoadTexture(path.c_str(), {0.5f, 0.0f, 0.5f, 1.0f});
    ASSERT_NE(model.texture, nullptr);
    EXPECT_EQ(model.texture->Texels()[0], 0u) << "the key colour turns transparent black";
    EXPECT_EQ(model.texture->Texels()[1], 0xFF336699u);
    EXPECT_EQ(LogLines().back(), "  Textura modelu vytvorena");

    model.textured = false;
    DrawNow();
    const std::vector<platform::DeviceCall> stages = device.CallsNamed("SetTextureStageState");
    ASSERT_FALSE(stages.empty());
    // The stage now passes on its second argument, the vertex colour, and ignores the texture,
    // which stays bound all the same.
    EXPECT_EQ(stages[0].args, (std::vector<double>{0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}));
    EXPECT_EQ(device.CallsNamed("DrawPrimitive")[0].textures[0], model.texture.get());
}

TEST_F(ModelDrawTest, TextureThatFailsToLoadLeavesTheModelDrawableUntextured)
{
    LoadFrames(1);
    model.LoadTexture("textures/none.jpg", {});
    EXPECT_EQ(model.texture, nullptr);
    EXPECT_EQ(LogLines().back(), "  chyba pri vytvarani textury: textures/none.jpg");
    // With a null texture bound the model still makes its one draw call, so a bad texture path
    // costs only the picture.
    DrawNow();
    const std::vector<platform::DeviceCall> draws = device.CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textures[0], nullptr);
}

TEST_F(ModelDrawTest, ModelWithoutVertexBufferIsNotDrawn)
{
    IDirect3DDevice9* saved = g_pD3DDevice;
    // Drawing and buffer creation use this global device. It is put back before the draw below, so
    // the empty call list comes from the missing buffer and not from a missing device.
    g_pD3DDevice = nullptr;  // the buffer can't be created
    LoadFrames(2);
    g_pD3DDevice = saved;
    EXPECT_EQ(model.frameCount, 2) << "loading goes on";
    EXPECT_TRUE(Logged("  Chyba pri vytvarani VB"));
    DrawNow();
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(ModelDrawTest, ReleaseFreesTheBufferAndTheTexture)
{
    LoadFrames(2);
    model.LoadTexture(Write("skin.bmp", modeltest::BmpBytes(2, 2, 0, 0)).c_str(), {});
    // The counts before Release prove that there was one buffer and one texture to free; without
    // them the zeros below would show nothing.
    EXPECT_EQ(device.Device().LiveVertexBuffers(), 1);
    EXPECT_EQ(device.Device().LiveTextures(), 1);
    model.Release();
    EXPECT_EQ(device.Device().LiveVertexBuffers(), 0);
    EXPECT_EQ(device.Device().LiveTextures(), 0);
    EXPECT_TRUE(model.frames.empty());
    // A released model must still accept a draw and do nothing.
    DrawNow();
    EXPECT_TRUE(device.Calls().empty());
}

}  // namespace
