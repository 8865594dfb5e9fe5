// The game's two effects as real frames run them: the sparks of a burst and
// a blast flame, followed frame by frame at 20 frames per second (each frame
// 1.5 steps of 1/30 s) over the generated arena.
#include "game/tests/GameTestSupport.h"

#include "math/MathUtil.h"
#include "overlay/tests/DrawFixtures.h"

#include <cmath>
#include <vector>

using namespace math;

namespace {

using namespace gametest;

constexpr double kFrameMs = 50.0;
constexpr float kSteps = 1.5f;  // 1/30 s steps in a 50 ms frame

// The particle quads drawn with one texture since the calls were cleared.
std::vector<effects::ParticleVertex> QuadsDrawnWith(const IDirect3DDevice9& device, const IDirect3DTexture9* texture)
{
    std::vector<effects::ParticleVertex> vertices;
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(device))
        if (call.name == "DrawIndexedPrimitive" && call.textures[0] == texture) {
            const auto drawn = fixtures::DrawnVertices<effects::ParticleVertex>(call);
            vertices.insert(vertices.end(), drawn.begin(), drawn.end());
        }
    return vertices;
}

float Diagonal(const effects::ParticleVertex& q0, const effects::ParticleVertex& q2)
{
    return Vec3Distance({q0.x, q0.y, q0.z}, {q2.x, q2.y, q2.z});
}

// White with the alpha 1 - age / lifetime, packed.
uint32_t FadedWhite(float age, float lifetime)
{
    const float alpha = 1.0f - age / lifetime;
    return (uint32_t(alpha * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
}

class GameEffectsTest : public ::testing::Test {
protected:
    GameEffectsTest() : round(Round::Data::Game) {}
    void SetUp() override
    {
        round.Setup();
        round.Measure(kFrameMs);
    }
    IDirect3DDevice9& Device() { return round.Driver().Device(); }
    Round round;
};

TEST_F(GameEffectsTest, BurstSparksLeaveABoxAtSpeed4FallAndBounceOffTheFloor)
{
    const effects::Emitter& sparks = game::g_gameAssets.burstEmitter;
    const int before = sparks.NextSlot();
    game::g_gameAssets.EmitBurst({60, 0, 60});
    ASSERT_EQ(SpawnedSince(sparks, before), 50);

    // Spawned in a box of half extents 2 around (60, 5, 60), launched at
    // speed 4 within 30 degrees of +y (a unit vector weighted 0.5 added to
    // (0, 1, 0) tilts it by at most arcsin 0.5).
    float widest = 0.0f, steepest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        const effects::EmitterParticle& p = sparks.Particles()[size_t((before + i) % 2500)];
        ASSERT_TRUE(p.alive);
        const Vector3 offset = Vec3Subtract(p.position, {60, 5, 60});
        for (float d : {offset.x, offset.y, offset.z}) {
            EXPECT_LE(std::fabs(d), 2.0f);
            widest = std::max(widest, std::fabs(d));
        }
        EXPECT_NEAR(Vec3Length(p.velocity), 4.0f, 1e-4f);
        const float tilt = std::acos(p.velocity.y / 4.0f);
        EXPECT_LE(tilt, 0.5236f);
        steepest = std::max(steepest, tilt);
    }
    EXPECT_GT(widest, 1.5f) << "the spawn box is smaller than 2";
    EXPECT_GT(steepest, 0.35f) << "the launch spread is narrower than 0.5";

    int bounces = 0;
    for (int frame = 1; frame <= 61; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const std::vector<effects::EmitterParticle> last(sparks.Particles().begin(), sparks.Particles().end());
        testsupport::ClearRecordedCalls(Device());
        round.Frame({}, kFrameMs);
        const float age = float(kFrameMs) * float(frame);
        for (int i = 0; i < 50; ++i) {
            const size_t slot = size_t((before + i) % 2500);
            const effects::EmitterParticle& was = last[slot];
            const effects::EmitterParticle& p = sparks.Particles()[slot];
            if (frame == 61) {  // the age passed 3000 ms
                EXPECT_FALSE(p.alive);
                continue;
            }
            ASSERT_TRUE(p.alive);
            EXPECT_FLOAT_EQ(p.age, age);
            // Gravity (0, -0.3, 0) at scale 1 per step.
            const Vector3 pulled = Vec3Add(was.velocity, {0, -0.3f * kSteps, 0});
            if (Vec3Distance(p.velocity, pulled) > 1e-4f) {
                // A bounce keeps 0.35 of the speed.
                ++bounces;
                EXPECT_NEAR(Vec3Length(p.velocity), 0.35f * Vec3Length(pulled), 1e-3f);
            }
            // Moved by 0.4 x the velocity per step, from where it was.
            const Vector3 moved = Vec3Add(was.position, Vec3Scale(p.velocity, 0.4f * kSteps));
            EXPECT_LT(Vec3Distance(p.position, moved), 1e-3f);
            EXPECT_GT(p.position.y, -1.0f) << "fell through the floor";
        }
        if (frame == 30) {  // half its life: drawn half transparent, 2.2 units wide
            const auto quads = QuadsDrawnWith(Device(), game::g_gameAssets.burstParticles.FrameTexture(0));
            ASSERT_EQ(quads.size(), 50u * 6u);
            EXPECT_EQ(quads[0].diffuse, FadedWhite(age, 3000.0f));
            EXPECT_NEAR(Diagonal(quads[0], quads[2]), 2.2f * std::sqrt(2.0f), 1e-4f);
        }
    }
    EXPECT_GT(bounces, 10) << "the sparks never reached the floor";
}

TEST_F(GameEffectsTest, ABlastFlameStaysPutAndRunsThroughItsFramesFor760Ms)
{
    const effects::Emitter& flames = game::g_gameAssets.flameEmitter;
    const int slot = flames.NextSlot();
    game::g_gameAssets.EmitBlastFlame({30, 0, 40});
    for (int frame = 1; frame <= 16; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        testsupport::ClearRecordedCalls(Device());
        round.Frame({}, kFrameMs);
        const effects::EmitterParticle& p = flames.Particles()[size_t(slot)];
        if (frame == 16) {  // 800 ms
            EXPECT_FALSE(p.alive);
            break;
        }
        ASSERT_TRUE(p.alive);
        const float age = float(kFrameMs) * float(frame);
        const int shown = int(8.0f * age / 760.0f);
        for (int f = 0; f < 8; ++f) {
            const auto quads = QuadsDrawnWith(Device(), game::g_gameAssets.flameParticles.FrameTexture(f));
            ASSERT_EQ(quads.size(), f == shown ? 6u : 0u) << "texture frame " << f;
            if (f != shown) continue;
            // Half-size 10 around (30, 5, 40), fading out.
            EXPECT_NEAR((quads[0].x + quads[2].x) / 2, 30.0f, 1e-3f);
            EXPECT_NEAR((quads[0].y + quads[2].y) / 2, 5.0f, 1e-3f);
            EXPECT_NEAR((quads[0].z + quads[2].z) / 2, 40.0f, 1e-3f);
            EXPECT_NEAR(Diagonal(quads[0], quads[2]), 20.0f * std::sqrt(2.0f), 1e-3f);
            EXPECT_EQ(quads[0].diffuse, FadedWhite(age, 760.0f));
        }
    }
}

TEST_F(GameEffectsTest, EmittersKeepTheGameSettingsTheFramesDoNotShow)
{
    // What the two tests above cannot see: the shapes, directions and spin,
    // the colours at birth, and where the effects appear before any event.
    struct Settings {
        const char* name;
        const effects::Emitter& emitter;
        int shape;
        Vector3 boxExtent;  // only the box shape uses it
        float spread;
    };
    const Settings cases[] = {{"burst", game::g_gameAssets.burstEmitter, effects::kShapeBox, {2, 2, 2}, 0.5f},
                              {"flame", game::g_gameAssets.flameEmitter, effects::kShapePoint, {10, 10, 10}, 1.0f}};
    for (const Settings& c : cases) {
        SCOPED_TRACE(c.name);
        const effects::Emitter& e = c.emitter;
        EXPECT_EQ(e.shape, c.shape);
        if (c.shape == effects::kShapeBox) {
            EXPECT_EQ(e.boxExtent.x, c.boxExtent.x);
            EXPECT_EQ(e.boxExtent.y, c.boxExtent.y);
            EXPECT_EQ(e.boxExtent.z, c.boxExtent.z);
        }
        EXPECT_EQ(e.spread, c.spread);
        EXPECT_EQ(e.direction.x, 0.0f);
        EXPECT_EQ(e.direction.y, 1.0f);
        EXPECT_EQ(e.direction.z, 0.0f);
        EXPECT_EQ(e.gravity.y, -0.3f);
        EXPECT_EQ(e.spin, 0.0f);
        EXPECT_EQ(e.startColor.r, 1.0f);
        EXPECT_EQ(e.startColor.g, 1.0f);
        EXPECT_EQ(e.startColor.b, 1.0f);
        EXPECT_EQ(e.startColor.a, 1.0f);
        EXPECT_EQ(e.endColor.r, 1.0f);
        EXPECT_EQ(e.endColor.a, 0.0f);
        EXPECT_EQ(e.startFrame, 0.0f);
        EXPECT_EQ(e.origin.x, 50.0f);
        EXPECT_EQ(e.origin.y, 5.0f);
        EXPECT_EQ(e.origin.z, 50.0f);
    }
    EXPECT_EQ(game::g_gameAssets.burstEmitter.endFrame, 0.0f);
    EXPECT_EQ(game::g_gameAssets.flameEmitter.speed, 0.0f);
}

}  // namespace
