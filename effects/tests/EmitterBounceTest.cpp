#include "effects/Emitter.h"

#include "effects/ParticleSystem.h"
#include "math/MathUtil.h"
#include "scene/tests/SceneFixtures.h"
#include "shell/FrameClock.h"

#include <gtest/gtest.h>

using namespace math;

namespace {

// A 100 x 100 floor at y = 0, facing up, loaded with the scene loader. A
// small triangle high in a corner lifts the octree's centre off the floor's
// plane: a face lying in a node boundary would be in no leaf and never hit.
class EmitterBounceTest : public scenetest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        shell::g_frameClock.framesPerSecond = 30.0f;  // one step of 1/30 s
        dir.Write("textures/floor.bmp", scenetest::Bmp(1, 1, {0x808080}));
        scenetest::GroupBlock floor;
        floor.textures = {"textures/floor.bmp"};
        ASSERT_TRUE(Load(scenetest::GeoText(
            10, {floor},
            {scenetest::Triangle(0, 0, {-50, 0, 50}, {-50, 0, -50}, {50, 0, -50}),
             scenetest::Triangle(1, 0, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}),
             scenetest::Triangle(2, 0, {40, 30, 40}, {40, 30, 50}, {50, 30, 50})})));
        particles.CreateParticleSystem(1, 1);
        emitter.AttachParticles(particles, 1);
        emitter.SetCollisionScene(scene);
        emitter.gravityScale = 0;
        emitter.spread = 0;
        emitter.bounciness = 0.35f;
    }
    void TearDown() override { shell::g_frameClock = shell::FrameClock{}; }

    effects::ParticleSystem particles;
    effects::Emitter emitter;
};

struct BounceCase {
    const char* name;
    Vector3 start, velocity, expected;
};

TEST_F(EmitterBounceTest, AHitSendsTheParticleBackWithoutMovingItToTheFloor)
{
    const BounceCase cases[] = {
        {"straight down", {-10, 0.5f, -7}, {0, -10, 0}, {0, 3.5f, 0}},
        // Back along velocity - s n: the sideways motion reverses too.
        {"oblique", {-10, 0.3f, -7}, {3, -4, 0}, {-0.553399f, 1.660196f, 0}},
        // Up through the floor from below: along the normal there is no such
        // direction, so the particle goes straight back.
        {"from below", {-10, -0.5f, -7}, {0, 10, 0}, {0, -3.5f, 0}},
        {"no hit", {-10, 20, -7}, {0, -10, 0}, {0, -10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emitter.origin = c.start;
        emitter.speed = Vec3Length(c.velocity);
        emitter.direction = c.velocity;
        emitter.Emit(1);
        emitter.UpdateParticles();
        const effects::EmitterParticle& p = emitter.Particles()[0];
        EXPECT_NEAR(p.velocity.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.velocity.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(p.velocity.z, c.expected.z, 1e-4f);
        // Moved by one step of moveScale x the velocity after the bounce.
        EXPECT_NEAR(p.position.x, c.start.x + 0.1f * c.expected.x, 1e-4f);
        EXPECT_NEAR(p.position.y, c.start.y + 0.1f * c.expected.y, 1e-4f);
        EXPECT_NEAR(p.position.z, c.start.z + 0.1f * c.expected.z, 1e-4f);
        emitter.AttachParticles(particles, 1);  // an empty ring for the next case
    }
}

}  // namespace
