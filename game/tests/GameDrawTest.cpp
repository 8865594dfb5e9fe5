// The game's assets loaded from the generated data, and what drawing the
// blocks, bombs, bonuses, figures and effects sends to the headless device.
#include "game/tests/GameTestSupport.h"

#include "math/MathUtil.h"
#include "shell/RenderStates.h"

#include <cstring>
#include <map>

using namespace math;

namespace {

using namespace gametest;

// The device state a recorded call saw: every SetRenderState before it, replayed.
DWORD RenderStateAt(const std::vector<platform::DeviceCall>& calls, size_t index, D3DRENDERSTATETYPE state)
{
    // A state not set since the recording was last cleared reads as 0, whatever the device really
    // holds. Passing the number of calls as the index gives the state left after the last one.
    DWORD value = 0;
    for (size_t i = 0; i < index; ++i)
        if (calls[i].name == "SetRenderState" && calls[i].args[0] == double(state)) value = DWORD(calls[i].args[1]);
    return value;
}

// The world transform a recorded call saw.
Matrix4 WorldAt(const std::vector<platform::DeviceCall>& calls, size_t index)
{
    // As with the render states, only recorded calls count: without a world transform before the
    // index the result is the identity.
    Matrix4 world = IdentityMatrix();
    for (size_t i = 0; i < index; ++i)
        if (calls[i].name == "SetTransform" && calls[i].args[0] == double(D3DTS_WORLD)) world = calls[i].matrix;
    return world;
}

// The draws of a texture, indexed or not, by index into the recorded calls.
std::vector<size_t> DrawsOf(const std::vector<platform::DeviceCall>& calls, const IDirect3DTexture9* texture)
{
    std::vector<size_t> draws;
    for (size_t i = 0; i < calls.size(); ++i)
        if ((calls[i].name == "DrawPrimitive" || calls[i].name == "DrawIndexedPrimitive") &&
            calls[i].textures[0] == texture)
            draws.push_back(i);
    return draws;
}

// A triangle list's vertices as drawn (an indexed draw's record holds them so already).
template <class Vertex>
std::vector<Vertex> VerticesOf(const platform::DeviceCall& draw)
{
    // The two calls keep their counts in different places: DrawPrimitive has the start vertex in
    // argument 1 and the primitive count in 2, DrawIndexedPrimitive has the primitive count in 5.
    // Each triangle takes three vertices, so a quad of two triangles yields six.
    const bool indexed = draw.name == "DrawIndexedPrimitive";
    const size_t count = size_t(draw.args[indexed ? 5 : 2]) * 3;
    const size_t first = indexed ? 0 : size_t(draw.args[1]);
    std::vector<Vertex> vertices(count);
    std::memcpy(vertices.data(), draw.vertices.data() + first * sizeof(Vertex), count * sizeof(Vertex));
    return vertices;
}

class GameDrawTest : public ::testing::Test {
protected:
    GameDrawTest() : round(Round::Data::Game) {}
    void SetUp() override
    {
        round.Setup();
        round.Measure(kFrameMs30);
        round.Frame();  // places the camera
        // Cleared after the first frame, so a test sees only the calls it causes itself and the
        // helpers above start from an empty history.
        testsupport::ClearRecordedCalls(Device());
    }
    IDirect3DDevice9& Device() { return round.Driver().Device(); }
    const std::vector<platform::DeviceCall>& Calls() { return testsupport::RecordedCalls(Device()); }
    Round round;
};

TEST_F(GameDrawTest, LoadsEveryAssetFromTheGeneratedData)
{
    const std::string log = round.Driver().Log();
    // The log is in Slovak. Only the part from the first "initialising ASE model" message on is
    // searched, for the words for error, not found and failed. If that message is absent, substr
    // throws and the test fails.
    const std::string assets = log.substr(log.find("Inicializujem ASE model"));
    EXPECT_EQ(assets.find("chyba"), std::string::npos) << assets;
    EXPECT_EQ(assets.find("nenasiel"), std::string::npos) << assets;
    EXPECT_EQ(assets.find("Nepodarilo"), std::string::npos) << assets;
    for (const sound::Sound* sound : {&game::g_gameAssets.explosionSound, &game::g_gameAssets.deathSound, &game::g_gameAssets.bonusSound,
                               &game::g_gameAssets.menuSound}) {
        EXPECT_EQ(sound->kind, sound::kSoundEffect);
        EXPECT_TRUE(sound->segment);
    }

    struct ModelCase {
        const char* name;
        const model::Model& model;
        int frames;
        bool smooth, specular;
        float power;
        float scaleY;  // set once at load; 0: written before every draw
    };
    const game::GameAssets& a = game::g_gameAssets;
    // Only the bomb and the figures have smooth normals and a specular power. The four block
    // models have power 0, which the emissive check below uses to tell the two groups apart.
    const ModelCase models[] = {
        {"solid A", a.solidBlockA, 1, false, false, 0.0f, 0.0f},
        {"solid B", a.solidBlockB, 1, false, false, 0.0f, 0.0f},
        {"crate A", a.breakableBlockA, 1, false, false, 0.0f, 0.0f},
        {"crate B", a.breakableBlockB, 1, false, false, 0.0f, 0.0f},
        {"bomb", a.bombModel, 1, true, true, 5.0f, 0.0f},
        {"first figure", a.playerFigures[0], 50, true, true, 8.0f, 0.32f},
        {"second figure", a.playerFigures[1], 50, true, true, 8.0f, 0.32f},
    };
    for (const ModelCase& c : models) {
        EXPECT_TRUE(c.model.texture) << c.name;
        EXPECT_TRUE(c.model.vertexBuffer) << c.name;
        EXPECT_EQ(c.model.frameCount, c.frames) << c.name;
        EXPECT_FALSE(c.model.cull) << c.name;
        EXPECT_EQ(c.model.smoothNormals, c.smooth) << c.name;
        EXPECT_EQ(c.model.specular, c.specular) << c.name;
        EXPECT_EQ(c.model.material.Power, c.power) << c.name;
        EXPECT_EQ(c.model.material.Diffuse.g, 1.0f) << c.name;
        // Models with no specular power are expected to glow at 0.5, the others at 0.7.
        EXPECT_EQ(c.model.material.Emissive.b, c.power == 0.0f ? 0.5f : 0.7f) << c.name;
        if (c.scaleY > 0.0f) {
            EXPECT_EQ(c.model.scale.y, c.scaleY) << c.name;
        }
    }
    EXPECT_EQ(a.solidBlockA.material.Ambient.r, 0.3f);
    EXPECT_EQ(a.solidBlockA.material.Specular.a, 0.0f);
    EXPECT_NE(a.solidBlockA.texture.get(), a.breakableBlockA.texture.get());
    EXPECT_NE(a.playerFigures[0].texture.get(), a.playerFigures[1].texture.get());

    struct SpriteCase {
        const effects::ParticleSystem& system;
        int particles, frames;
    };
    // Each emitter checked below has room for as many particles as the system of the same name:
    // 2500 for the sparks and 500 for the flames. The flame emitter's end frame, 8, is the number
    // of flame textures.
    for (const SpriteCase& c : {SpriteCase{a.bonusSprites, 100, 3}, SpriteCase{a.burstParticles, 2500, 1},
                                SpriteCase{a.flameParticles, 500, 8}}) {
        EXPECT_EQ(c.system.MaxParticles(), c.particles);
        ASSERT_EQ(c.system.MaxFrames(), c.frames);
        for (int frame = 0; frame < c.frames; ++frame) EXPECT_NE(c.system.FrameTexture(frame), nullptr) << frame;
    }
    EXPECT_EQ(a.burstEmitter.Particles().size(), 2500u);
    EXPECT_TRUE(a.burstEmitter.bounce);
    EXPECT_EQ(a.flameEmitter.Particles().size(), 500u);
    EXPECT_FALSE(a.flameEmitter.bounce);
    EXPECT_EQ(a.flameEmitter.endFrame, 8.0f);
    EXPECT_EQ(a.burstEmitter.lifetime, 3000.0f);
    EXPECT_EQ(a.flameEmitter.lifetime, 760.0f);
}

TEST_F(GameDrawTest, BlocksDrawTwoMeshesOnTheGroundWithTheFadeAsAlpha)
{
    struct Case {
        int kind;
        float fade;
        uint32_t alpha;  // packed vertex alpha
    };
    const game::GameAssets& a = game::g_gameAssets;
    // The fade becomes the alpha byte of every vertex: 0.44 x 255 = 112.2, stored as 112. Full
    // blocks use 0xFF but are drawn with blending on all the same.
    for (const Case& c : {Case{0, 1.0f, 0xFF}, Case{1, 1.0f, 0xFF}, Case{1, 0.44f, 112}}) {
        testsupport::ClearRecordedCalls(Device());
        game::g_gameAssets.DrawBlock(c.kind, {30, 7, 50}, c.fade);
        const IDirect3DTexture9* meshA = (c.kind == 0 ? a.solidBlockA : a.breakableBlockA).texture.get();
        const IDirect3DTexture9* meshB = (c.kind == 0 ? a.solidBlockB : a.breakableBlockB).texture.get();
        const std::vector<size_t> drawsA = DrawsOf(Calls(), meshA);
        const std::vector<size_t> drawsB = DrawsOf(Calls(), meshB);
        ASSERT_EQ(drawsA.size(), 1u) << c.kind;
        ASSERT_EQ(drawsB.size(), 1u) << c.kind;
        // The order of the two meshes is part of the check: the A mesh comes before the B mesh.
        EXPECT_LT(drawsA[0], drawsB[0]);
        for (size_t draw : {drawsA[0], drawsB[0]}) {
            EXPECT_EQ(RenderStateAt(Calls(), draw, D3DRS_ALPHABLENDENABLE), 1u);
            EXPECT_EQ(RenderStateAt(Calls(), draw, D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
            const Matrix4 world = WorldAt(Calls(), draw);
            EXPECT_EQ(world.m[3][0], 30.0f);
            EXPECT_EQ(world.m[3][1], 0.0f);  // blocks stand on the ground whatever their y
            EXPECT_EQ(world.m[3][2], 50.0f);
            for (const model::ModelVertex& vertex : VerticesOf<model::ModelVertex>(Calls()[draw]))
                ASSERT_EQ(vertex.diffuse, (c.alpha << 24) | 0xFFFFFFu) << c.kind << " " << c.fade;
        }
    }
    testsupport::ClearRecordedCalls(Device());
    // Only kinds 0 and 1 have meshes; another kind must leave the device untouched, without even a
    // state change.
    game::g_gameAssets.DrawBlock(2, {30, 0, 50}, 1.0f);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameDrawTest, FiguresShowKeyframeZeroOutsideTheWalkingRange)
{
    struct Case {
        float animFrame;
        float drawn;
    };
    // The walk ends between 35.9 and 35.95: the first is still shown as it is, the second falls
    // back to keyframe 0, as does a frame below 0. Fractions inside the range are kept, so 12.25
    // is not rounded.
    for (const Case& c : {Case{35.95f, 0.0f}, Case{35.9f, 35.9f}, Case{-0.2f, 0.0f}, Case{12.25f, 12.25f}}) {
        testsupport::ClearRecordedCalls(Device());
        game::g_gameAssets.DrawPlayer(1, {42, 3, 17}, c.animFrame, 1.57f);
        const model::Model& figure = game::g_gameAssets.playerFigures[1];
        EXPECT_EQ(figure.frameTime, c.drawn) << c.animFrame;
        const std::vector<size_t> draws = DrawsOf(Calls(), figure.texture.get());
        ASSERT_EQ(draws.size(), 1u);
        // The figure is passed in at height 3 but must be drawn at 0. Of the scale, only the 0.32
        // for y is set at load time; the whole matrix is compared to catch a wrong x or z as well.
        const Matrix4 expected = ComposeWorldMatrix({42, 0, 17}, {0, 1.57f, 0}, {0.26f, 0.32f, 0.26f});
        const Matrix4 world = WorldAt(Calls(), draws[0]);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(world.m[r][col], expected.m[r][col]);
    }
}

TEST_F(GameDrawTest, BombsPulseWithTheirFuseAndVanishWhenTheyExplode)
{
    struct Case {
        float elapsedBefore;  // one 30-per-second frame later the fuse reads elapsedBefore + 33.3
        float scale;
    };
    const IDirect3DTexture9* bomb = game::g_gameAssets.bombModel.texture.get();
    // The expected sizes fit 1 + 0.1 x sin(age / 100): an age of 157 ms gives sin 1.57 = 1 and
    // scale 1.1, 471 gives -1 and 0.9, and 628.3 completes the turn at 1.0. One frame is
    // subtracted because the bomb ages before it is drawn.
    for (const Case& c : {Case{157.0f - float(kFrameMs30), 1.1f}, Case{471.0f - float(kFrameMs30), 0.9f},
                          Case{628.3f - float(kFrameMs30), 1.0f}}) {
        // Removes the bomb of the case before, so that exactly one draw is found.
        game::g_gameWorld.ClearTables();
        BombAt(4, {60, 0, 60}, 1, 0, c.elapsedBefore);
        testsupport::ClearRecordedCalls(Device());
        round.Frame();
        const std::vector<size_t> draws = DrawsOf(Calls(), bomb);
        ASSERT_EQ(draws.size(), 1u);
        const Matrix4 world = WorldAt(Calls(), draws[0]);
        EXPECT_NEAR(world.m[3][1], 0.0f, 1e-5);
        // The first row is the model's x axis after rotation and scaling. The sum of its absolute
        // values is the scale only while that axis lies along one world axis, whichever it is.
        EXPECT_NEAR(std::abs(world.m[0][0]) + std::abs(world.m[0][1]) + std::abs(world.m[0][2]), c.scale, 2e-3)
            << c.elapsedBefore;
    }
    // This age passes 3000 ms in the next frame. The bomb explodes before the drawing, so it must
    // not appear even once more.
    game::g_gameWorld.bombs[4].elapsedMs = 2990.0f;
    testsupport::ClearRecordedCalls(Device());
    round.Frame();
    EXPECT_TRUE(DrawsOf(Calls(), bomb).empty());
}

TEST_F(GameDrawTest, ABonusIsOneCellWideSpriteOfItsKindAboveItsCell)
{
    const effects::ParticleSystem& sprites = game::g_gameAssets.bonusSprites;
    game::g_gameWorld.AddBonus({80, 0, 30}, game::kBonusSpeed);
    round.Frame();
    const std::vector<size_t> draws = DrawsOf(Calls(), sprites.FrameTexture(2));
    ASSERT_EQ(draws.size(), 1u);
    const platform::DeviceCall& draw = Calls()[draws[0]];
    ASSERT_EQ(draw.name, "DrawIndexedPrimitive");
    ASSERT_EQ(draw.args[5], 2.0);
    const std::vector<effects::ParticleVertex> quad = VerticesOf<effects::ParticleVertex>(draw);
    Vector3 center;
    // Two of the six vertices repeat a corner shared by both triangles; 0, 1, 2 and 4 are the four
    // different corners, and a quarter of each adds up to the centre.
    for (int corner : {0, 1, 2, 4}) center = Vec3Add(center, Vec3Scale({quad[size_t(corner)].x, quad[size_t(corner)].y, quad[size_t(corner)].z}, 0.25f));
    EXPECT_NEAR(center.x, 80.0f, 1e-3);
    EXPECT_NEAR(center.y, 5.0f, 1e-3);
    EXPECT_NEAR(center.z, 30.0f, 1e-3);
    // Vertices 0 and 1 span one side of the sprite, which must be as long as a cell is wide, 10.
    // With the centre at height 5, half of that, the sprite hovers over its cell.
    const Vector3 top{quad[1].x - quad[0].x, quad[1].y - quad[0].y, quad[1].z - quad[0].z};
    EXPECT_NEAR(Vec3Length(top), 10.0f, 1e-3);
    EXPECT_EQ(quad[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(RenderStateAt(Calls(), draws[0], D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(RenderStateAt(Calls(), draws[0], D3DRS_ALPHABLENDENABLE), 1u);
    // Read after the last call of the frame: the alpha test must be switched off again, or it
    // would affect whatever is drawn next.
    EXPECT_EQ(RenderStateAt(Calls(), Calls().size(), D3DRS_ALPHATESTENABLE), 0u);
}

// Queued in the table's order and drawn so: each run of one kind is one draw,
// and a later bonus still covers an earlier one where their sprites overlap.
TEST_F(GameDrawTest, BonusesAreDrawnInTheTablesOrderOneDrawForEachRunOfAKind)
{
    const effects::ParticleSystem& sprites = game::g_gameAssets.bonusSprites;
    // The fourth bonus has the kind of the first two, but a bomb bonus stands between them.
    // Gathering all bonuses of a kind into one draw would give two draws here instead of three.
    const struct {
        Vector3 cell;
        int kind;
    } bonuses[] = {{{80, 0, 30}, game::kBonusSpeed}, {{20, 0, 30}, game::kBonusSpeed},
                   {{50, 0, 70}, game::kBonusBomb}, {{60, 0, 40}, game::kBonusSpeed}};
    for (const auto& bonus : bonuses) game::g_gameWorld.AddBonus(bonus.cell, bonus.kind);
    round.Frame();
    // One pass over the calls, testing every kind at each, keeps the draws in the order they were
    // issued; DrawsOf looks for one texture only and would lose the order between kinds.
    std::vector<size_t> draws;
    for (size_t i = 0; i < Calls().size(); ++i)
        for (int kind = 0; kind < sprites.MaxFrames(); ++kind)
            if (Calls()[i].name == "DrawIndexedPrimitive" && Calls()[i].textures[0] == sprites.FrameTexture(kind))
                draws.push_back(i);
    const struct {
        int kind;
        std::vector<size_t> bonuses;  // into the table above
    } expected[] = {{game::kBonusSpeed, {0, 1}}, {game::kBonusBomb, {2}}, {game::kBonusSpeed, {3}}};
    ASSERT_EQ(draws.size(), std::size(expected));
    for (size_t d = 0; d < draws.size(); ++d) {
        SCOPED_TRACE(d);
        const platform::DeviceCall& draw = Calls()[draws[d]];
        EXPECT_EQ(draw.textures[0], sprites.FrameTexture(expected[d].kind));
        EXPECT_EQ(RenderStateAt(Calls(), draws[d], D3DRS_ALPHATESTENABLE), 1u);
        EXPECT_EQ(RenderStateAt(Calls(), draws[d], D3DRS_ALPHABLENDENABLE), 1u);
        const std::vector<effects::ParticleVertex> quads = VerticesOf<effects::ParticleVertex>(draw);
        // Six vertices for each sprite, so the first run, with two bonuses, holds 12.
        ASSERT_EQ(quads.size(), expected[d].bonuses.size() * 6);
        for (size_t q = 0; q < expected[d].bonuses.size(); ++q) {
            const Vector3 cell = bonuses[expected[d].bonuses[q]].cell;
            // Vertices 0 and 2 are opposite corners, so their midpoint is the sprite's centre.
            const effects::ParticleVertex& q0 = quads[q * 6];
            const effects::ParticleVertex& q2 = quads[q * 6 + 2];
            EXPECT_NEAR((q0.x + q2.x) / 2, cell.x, 1e-3) << q;
            EXPECT_NEAR((q0.z + q2.z) / 2, cell.z, 1e-3) << q;
        }
    }
    EXPECT_EQ(RenderStateAt(Calls(), Calls().size(), D3DRS_ALPHATESTENABLE), 0u);
}

TEST_F(GameDrawTest, SparksAreBlendedAndFlamesAdded)
{
    // Range 1 in the open lights five cells, and the explosion adds one burst of 50 sparks. At two
    // triangles a quad, that makes the 10 and 100 primitives expected below.
    BombAt(0, {60, 0, 60}, 1, 0, 2990.0f);
    round.Frame();
    const std::vector<size_t> sparks = DrawsOf(Calls(), game::g_gameAssets.burstParticles.FrameTexture(0));
    const std::vector<size_t> flames = DrawsOf(Calls(), game::g_gameAssets.flameParticles.FrameTexture(0));
    ASSERT_EQ(sparks.size(), 1u);
    ASSERT_FALSE(flames.empty());
    EXPECT_EQ(Calls()[sparks[0]].args[5], 100.0);  // 50 quads
    EXPECT_EQ(Calls()[flames[0]].args[5], 10.0);   // five cells, each one quad in its first frame
    EXPECT_EQ(RenderStateAt(Calls(), sparks[0], D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(RenderStateAt(Calls(), flames[0], D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    // A destination factor of one adds the flame's colour, weighted by its alpha, to what is
    // already there, while the sparks cover it in proportion to their alpha. With depth writes
    // off, overlapping flames do not hide one another.
    EXPECT_EQ(RenderStateAt(Calls(), flames[0], D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(RenderStateAt(Calls(), flames[0], D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(RenderStateAt(Calls(), Calls().size(), D3DRS_ALPHABLENDENABLE), 0u);
}

TEST_F(GameDrawTest, OnlyLivingPlayersAreDrawn)
{
    // Set directly, without a blast, so nothing but the flag can keep the first figure from being
    // drawn.
    game::g_gameWorld.players[0].dead = true;
    round.Frame();
    EXPECT_TRUE(DrawsOf(Calls(), game::g_gameAssets.playerFigures[0].texture.get()).empty());
    EXPECT_EQ(DrawsOf(Calls(), game::g_gameAssets.playerFigures[1].texture.get()).size(), 1u);
}

}  // namespace
