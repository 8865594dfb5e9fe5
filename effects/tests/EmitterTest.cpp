/*
 * Tests an emitter from both ends: the state of its particle ring after emitting and updating, and
 * the device calls and vertices that drawing produces. The fixture fixes the frame at 40 ms, so
 * ages are multiples of 40 and the expected colours, sizes and frames can be worked out by hand.
 * Each test sizes the particle system, attaches the emitter to it, sets the emitter's fields, and
 * then emits. Tests that look at drawing clear the recorded calls just before DrawParticles, so
 * that only that frame is examined.
 */
#include "effects/Emitter.h"

#include "effects/ParticleSystem.h"
#include "effects/tests/FrameTextures.h"
#include "math/MathUtil.h"
#include "overlay/tests/DrawFixtures.h"
#include "scene/Camera.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace math;

namespace {

// Bound of the random roll, which is expected to lie between -kPi and kPi.
constexpr float kPi = 3.1415927f;

class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        scene::g_camera.eye = {0, 0, 1000};
        shell::g_frameClock.framesPerSecond = 25.0f;  // 40 ms a frame, 1.2 steps of 1/30 s
    }
    // The clock is a global, so it goes back to its default state for whichever test runs next.
    void TearDown() override { shell::g_frameClock = shell::FrameClock{}; }

    int AliveCount() const
    {
        const auto ring = emitter.Particles();
        // Looks at the whole ring rather than the next slot, because live particles may sit
        // anywhere in it.
        return int(std::count_if(ring.begin(), ring.end(), [](const effects::EmitterParticle& p) { return p.alive; }));
    }

    testsupport::HeadlessDevice device;
    effects::ParticleSystem particles;  // after the device, so it releases its buffer first
    effects::Emitter emitter;
};

// Three slots take three of the five particles. The next slot has then wrapped to 0, which is
// still alive, so the burst ends there and NextSlot stays 0.
TEST_F(EmitterTest, ABurstStopsAtTheFirstLiveSlotOfTheRing)
{
    particles.CreateParticleSystem(3, 1);
    emitter.AttachParticles(particles, 3);
    emitter.lifetime = 50;
    emitter.Emit(5);
    EXPECT_EQ(AliveCount(), 3);
    EXPECT_EQ(emitter.NextSlot(), 0);

    emitter.UpdateParticles();  // 40 ms: all still alive
    emitter.UpdateParticles();  // 80 ms: all retired
    EXPECT_EQ(AliveCount(), 0);
    // With every slot retired, the ring carries on from slot 0, and the reused slot must start
    // again at age 0.
    emitter.Emit(1);
    EXPECT_TRUE(emitter.Particles()[0].alive);
    EXPECT_EQ(emitter.Particles()[0].age, 0.0f);
    EXPECT_EQ(emitter.NextSlot(), 1);
}

// The expected values come from making the same random draws here, in the required order, from the
// same seed. A spawn that drew in another order, or drew once more or less, would give different
// values or a different following number.
TEST_F(EmitterTest, SpawnDrawsDirectionThenPositionThenRoll)
{
    const struct {
        // A point needs no draws for its position. The box and the cube need three more than the
        // point, one for each coordinate.
        int shape;
        int draws;
    } cases[] = {{effects::kShapePoint, 3}, {effects::kShapeBox, 6}, {effects::kShapeCube, 6}};
    particles.CreateParticleSystem(4, 1);
    emitter.AttachParticles(particles, 4);
    emitter.origin = {10, 5, -3};
    emitter.boxExtent = {1, 2, 3};
    emitter.cubeRadius = 4;
    emitter.direction = {0, 1, 0};
    emitter.spread = 0.5f;
    emitter.speed = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        emitter.shape = c.shape;
        RandomSeed(99);
        // The direction is nudged by a unit vector scaled by the spread, then made unit length
        // again, so the launch speed stays exactly 4.
        Vector3 launch = Vec3Add(Vec3Scale(RandomUnitVector(), 0.5f), {0, 1, 0});
        Vec3Normalize(launch);
        Vector3 position = emitter.origin;
        if (c.shape == effects::kShapeBox) {
            // Separate declarators run from left to right, which fixes the draws in the order x,
            // y, z.
            const float x = RandomRange(-1, 1), y = RandomRange(-2, 2), z = RandomRange(-3, 3);
            position = Vec3Add(position, {x, y, z});
        } else if (c.shape == effects::kShapeCube) {
            const float x = RandomRange(-4, 4), y = RandomRange(-4, 4), z = RandomRange(-4, 4);
            position = Vec3Add(position, {x, y, z});
        }
        const float roll = RandomRange(-kPi, kPi);
        // The number after the last expected draw. Meeting it again after the spawn shows that the
        // spawn used up exactly as many.
        const int following = RandomNext();

        RandomSeed(99);
        // Taken before the spawn, as it names the slot about to be filled. Four slots for three
        // cases mean that no case meets a live particle.
        const int slot = emitter.NextSlot();
        emitter.SpawnParticle();
        EXPECT_EQ(RandomNext(), following);  // no other draw
        const effects::EmitterParticle& p = emitter.Particles()[size_t(slot)];
        EXPECT_TRUE(p.alive);
        EXPECT_FLOAT_EQ(p.position.x, position.x);
        EXPECT_FLOAT_EQ(p.position.y, position.y);
        EXPECT_FLOAT_EQ(p.position.z, position.z);
        EXPECT_FLOAT_EQ(p.velocity.x, launch.x * 4);
        EXPECT_FLOAT_EQ(p.velocity.y, launch.y * 4);
        EXPECT_FLOAT_EQ(p.velocity.z, launch.z * 4);
        EXPECT_FLOAT_EQ(p.roll, roll);
        EXPECT_EQ(p.age, 0.0f);

        // A third run from the seed checks the table itself: skipping c.draws numbers must lead to
        // the same following one.
        RandomSeed(99);
        for (int i = 0; i < c.draws; ++i) RandomNext();
        EXPECT_EQ(RandomNext(), following);
    }
}

TEST_F(EmitterTest, AParticleIsDrawnUntilItsAgePassesItsLifetime)
{
    particles.CreateParticleSystem(4, 1);
    emitter.AttachParticles(particles, 4);
    emitter.lifetime = 80;  // two frames
    emitter.speed = 0;
    emitter.gravityScale = 0;
    emitter.spin = 0;
    emitter.origin = {0, 0, 0};
    emitter.startColor = {1, 1, 1, 1};
    emitter.endColor = {1, 1, 1, 0};
    emitter.startSize = 1;
    emitter.endSize = 3;
    emitter.Emit(1);

    // Age 40 of 80 is halfway: alpha 0.5 x 255 + 0.5 = 128, or 0x80, and half-size 1 + 0.5 x 2 =
    // 2. Age 80 equals the lifetime but does not pass it, so the quad is still drawn, at alpha 0
    // and half-size 3. At 120 it is gone.
    const struct {
        bool drawn;
        uint32_t diffuse;
        float halfSize;
    } frames[] = {{true, 0x80FFFFFFu, 2}, {true, 0x00FFFFFFu, 3}, {false, 0, 0}};
    for (const auto& expected : frames) {
        emitter.UpdateParticles();
        device.ClearCalls();
        emitter.DrawParticles();
        const auto draws = device.CallsNamed("DrawIndexedPrimitive");
        ASSERT_EQ(draws.size(), expected.drawn ? 1u : 0u);
        if (!expected.drawn) continue;
        const auto quad = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
        // Six vertices, one for each index of the two triangles. The first three are q0, q1 and
        // q2, so entries 0 and 2 are opposite corners.
        ASSERT_EQ(quad.size(), 6u);
        EXPECT_EQ(quad[0].diffuse, expected.diffuse);
        // The roll is random; the diagonal q0-q2 is 2 x halfSize x sqrt(2) whatever it is.
        const float diagonal = Vec3Distance({quad[0].x, quad[0].y, quad[0].z}, {quad[2].x, quad[2].y, quad[2].z});
        EXPECT_NEAR(diagonal, 2 * expected.halfSize * std::sqrt(2.0f), 1e-4f);
    }
    EXPECT_EQ(AliveCount(), 0);
}

TEST_F(EmitterTest, AFlameStaysPutAndRunsThroughItsFramesWithTheLastOneHidden)
{
    particles.CreateParticleSystem(4, 8);
    const testsupport::TempDir dir;
    // Each frame needs a texture, because the texture bound at the draw is how the test tells
    // which frame was shown.
    effectstest::GiveEveryFrameATexture(particles, dir);
    emitter.AttachParticles(particles, 4);
    emitter.speed = 0;
    emitter.gravityScale = 0;
    emitter.moveScale = 0;
    emitter.lifetime = 760;
    emitter.startFrame = 0;
    emitter.endFrame = 8;
    emitter.origin = {20, 5, 30};
    emitter.Emit(1);
    for (int n = 1; n <= 19; ++n) {  // 19 frames of 40 ms reach the lifetime exactly
        SCOPED_TRACE(testing::Message() << "after " << n << " frames");
        emitter.UpdateParticles();
        device.ClearCalls();
        emitter.DrawParticles();
        const auto draws = device.CallsNamed("DrawIndexedPrimitive");
        // The ramp runs from 0 to 8 over 760 ms. After 3 frames it is 960 / 760 = 1.26, frame 1;
        // after 18 it is 7.58, frame 7; after 19 it is 8, which is outside 0 .. 7, so nothing is
        // drawn.
        const int shown = int(8.0f * float(40 * n) / 760.0f);
        ASSERT_EQ(draws.size(), shown < 8 ? 1u : 0u);
        if (shown < 8) {
            EXPECT_EQ(draws[0].textures[0], particles.FrameTexture(shown));
            EXPECT_EQ(draws[0].args[5], 2);
            const auto quad = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
            // The midpoint of opposite corners is the quad's centre, whatever the random roll.
            EXPECT_NEAR((quad[0].x + quad[2].x) / 2, 20.0f, 1e-3f);
            EXPECT_NEAR((quad[0].y + quad[2].y) / 2, 5.0f, 1e-3f);
            EXPECT_NEAR((quad[0].z + quad[2].z) / 2, 30.0f, 1e-3f);
        }
    }
    // Hidden is not the same as dead: at age 760 the particle is still alive, and only the next
    // update, to 800, retires it.
    EXPECT_TRUE(emitter.Particles()[0].alive);
    emitter.UpdateParticles();
    EXPECT_FALSE(emitter.Particles()[0].alive);
}

TEST_F(EmitterTest, DepthWritesAreOffWhileTheParticlesFlush)
{
    particles.CreateParticleSystem(4, 1);
    emitter.AttachParticles(particles, 4);
    emitter.Emit(2);
    device.ClearCalls();
    emitter.DrawParticles();
    std::vector<std::string> order;
    for (const platform::DeviceCall& call : device.Calls()) {
        // Only draws and depth-write changes are noted, so other device calls may come between
        // them. The system has a single frame, so the two quads are expected in one draw.
        if (call.name == "DrawIndexedPrimitive") order.push_back("draw");
        if (call.name == "SetRenderState" && call.args[0] == double(D3DRS_ZWRITEENABLE))
            order.push_back(call.args[1] == 0 ? "depth write off" : "depth write on");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"depth write off", "draw", "depth write on"}));
}

}  // namespace
