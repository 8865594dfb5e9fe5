// How far a live particle ages, speeds up, moves and turns in one frame, at
// frame rates other than 30 per second: every step is given per 1/30 s and
// scaled by the frame's duration, the age by its milliseconds.
#include "effects/Emitter.h"

#include "effects/ParticleSystem.h"
#include "effects/tests/FrameTextures.h"
#include "math/MathUtil.h"
#include "overlay/tests/DrawFixtures.h"
#include "scene/Camera.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace math;

namespace {

class EmitterMotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        scene::g_camera.eye = {0, 0, 1000};
        particles.CreateParticleSystem(1, 1);
        emitter.AttachParticles(particles, 1);
        emitter.shape = effects::kShapePoint;
        emitter.origin = {10, 5, -3};
        emitter.direction = {0, 1, 0};
        emitter.spread = 0;  // launched straight along the direction
        emitter.lifetime = 10000;
    }
    void TearDown() override { shell::g_frameClock = shell::FrameClock{}; }

    testsupport::HeadlessDevice device;
    effects::ParticleSystem particles;
    effects::Emitter emitter;
};

TEST_F(EmitterMotionTest, GravityPullsDownAndEveryStepFollowsTheFrameDuration)
{
    emitter.speed = 2;
    emitter.gravity = {0.2f, -0.3f, 0.1f};
    emitter.gravityScale = 1.5f;
    emitter.moveScale = 0.4f;
    emitter.spin = 0.25f;
    struct Case {
        float framesPerSecond;
        float steps;  // 1/30 s steps in one frame
        float ms;
    };
    for (const Case c : {Case{30, 1, 1000.0f / 30}, Case{15, 2, 1000.0f / 15}, Case{60, 0.5f, 1000.0f / 60},
                         Case{20, 1.5f, 50}}) {
        SCOPED_TRACE(c.framesPerSecond);
        emitter.AttachParticles(particles, 1);
        emitter.Emit(1);
        const float roll = emitter.Particles()[0].roll;
        shell::g_frameClock.framesPerSecond = c.framesPerSecond;
        emitter.UpdateParticles();

        // Velocity (0, 2, 0) plus gravityScale x gravity per step; then moved
        // by moveScale x the new velocity per step.
        const Vector3 velocity{0.3f * c.steps, 2 - 0.45f * c.steps, 0.15f * c.steps};
        const effects::EmitterParticle& p = emitter.Particles()[0];
        EXPECT_NEAR(p.velocity.x, velocity.x, 1e-5f);
        EXPECT_NEAR(p.velocity.y, velocity.y, 1e-5f);
        EXPECT_NEAR(p.velocity.z, velocity.z, 1e-5f);
        EXPECT_NEAR(p.position.x, 10 + 0.4f * c.steps * velocity.x, 1e-4f);
        EXPECT_NEAR(p.position.y, 5 + 0.4f * c.steps * velocity.y, 1e-4f);
        EXPECT_NEAR(p.position.z, -3 + 0.4f * c.steps * velocity.z, 1e-4f);
        EXPECT_NEAR(p.age, c.ms, 1e-3f);
        EXPECT_NEAR(p.roll, roll + 0.25f * c.steps, 1e-5f);
    }
}

TEST_F(EmitterMotionTest, AParticleAtRestFallsFasterEveryFrame)
{
    // From rest under (0, -2, 0) x 0.2 at 30 frames per second: the velocity
    // drops by 0.4 a frame, and each move uses the velocity after the drop.
    emitter.speed = 0;
    emitter.Emit(1);
    shell::g_frameClock.framesPerSecond = 30;
    const float expectedY[] = {5 - 0.04f, 5 - 0.04f - 0.08f, 5 - 0.04f - 0.08f - 0.12f};
    for (float y : expectedY) {
        emitter.UpdateParticles();
        EXPECT_NEAR(emitter.Particles()[0].position.y, y, 1e-5f);
    }
    EXPECT_NEAR(emitter.Particles()[0].velocity.y, -1.2f, 1e-5f);
    EXPECT_EQ(emitter.Particles()[0].position.x, 10.0f);
}

TEST_F(EmitterMotionTest, ColourSizeAndFrameRampLinearlyOverTheLife)
{
    particles.CreateParticleSystem(1, 8);
    const testsupport::TempDir dir;
    effectstest::GiveEveryFrameATexture(particles, dir);
    emitter.AttachParticles(particles, 1);
    emitter.speed = 0;
    emitter.gravityScale = 0;
    emitter.lifetime = 400;
    emitter.startColor = {1, 0.2f, 0, 1};
    emitter.endColor = {0, 1, 0.6f, 0.2f};
    emitter.startSize = 2;
    emitter.endSize = 6;
    emitter.startFrame = 1;
    emitter.endFrame = 7;
    emitter.Emit(1);
    shell::g_frameClock.framesPerSecond = 10;  // 100 ms: a quarter of the life
    emitter.UpdateParticles();
    device.ClearCalls();
    emitter.DrawParticles();

    // k = 0.25: colour (0.75, 0.4, 0.15, 0.8), half-size 3, frame 2.5 -> 2.
    const auto draws = device.CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textures[0], particles.FrameTexture(2));
    EXPECT_EQ(draws[0].args[5], 2);
    const auto quad = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
    ASSERT_EQ(quad.size(), 6u);
    // Each channel: the integer part of c x 255 + 0.5.
    const uint32_t alpha = 204, red = 191, green = 102, blue = 38;
    EXPECT_EQ(quad[0].diffuse, (alpha << 24) | (red << 16) | (green << 8) | blue);
    const float diagonal = Vec3Distance({quad[0].x, quad[0].y, quad[0].z}, {quad[2].x, quad[2].y, quad[2].z});
    EXPECT_NEAR(diagonal, 2 * 3 * std::sqrt(2.0f), 1e-4f);
}

}  // namespace
