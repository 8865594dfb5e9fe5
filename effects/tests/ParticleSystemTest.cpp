#include "effects/ParticleSystem.h"

#include "math/MathUtil.h"
#include "overlay/tests/DrawFixtures.h"
#include "scene/Camera.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using namespace math;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        scene::g_camera.eye = {0, 0, 100};
        shell::LogStart();
        dir.Write("spark.bmp", fixtures::SolidBmp(512, 2, 0xFFFFFF));
        dir.Write("flame.bmp", fixtures::SolidBmp(4, 4, 0xFF8000));
    }

    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    effects::ParticleSystem particles;  // after the device, so it releases its buffer and textures first
};

struct FacingCase {
    const char* name;
    Vector3 eye;
    float roll;
    Vector3 offsets[4];  // q0 .. q3 from the quad's centre
};

TEST_F(ParticleSystemTest, QuadsTurnTowardTheCamera)
{
    const Vector3 p{3, 2, 0};
    const FacingCase cases[] = {
        {"in front", {3, 2, 100}, 0, {{-5, 5, 0}, {5, 5, 0}, {5, -5, 0}, {-5, -5, 0}}},
        // Behind: a yaw of 3.14, so half a turn less a little about y.
        {"behind", {3, 2, -100}, 0, {{5, 5, 0.00796f}, {-5, 5, -0.00796f}, {-5, -5, -0.00796f}, {5, -5, 0.00796f}}},
        // Level with it on +x: d.z is 0, which counts as behind, so the yaw is 3.14 - pi/2.
        {"beside", {100, 2, 0}, 0, {{-0.00796f, 5, 5}, {0.00796f, 5, -5}, {0.00796f, -5, -5}, {-0.00796f, -5, 5}}},
        // Straight above: yaw 0, and the quad lies flat facing up.
        {"above", {3, 90, 0}, 0, {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}},
        // Roll turns +x toward +y about the facing axis.
        {"rolled", {3, 2, 100}, std::numbers::pi_v<float> / 2, {{-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}, {5, -5, 0}}},
    };
    particles.CreateParticleSystem(4, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene::g_camera.eye = c.eye;
        particles.AddParticle(p, {1, 0.5f, 0, 1}, 5, c.roll, 0);
        device.ClearCalls();
        particles.Flush();
        const auto draws = device.CallsNamed("DrawPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        const auto vertices = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
        ASSERT_EQ(vertices.size(), 6u);
        // Two triangles q0 q1 q2 and q2 q3 q0.
        const int corner[6] = {0, 1, 2, 2, 3, 0};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 6; ++k) {
            const Vector3 offset = c.offsets[corner[k]];
            EXPECT_NEAR(vertices[k].x, p.x + offset.x, 0.001f) << "vertex " << k;
            EXPECT_NEAR(vertices[k].y, p.y + offset.y, 0.001f) << "vertex " << k;
            EXPECT_NEAR(vertices[k].z, p.z + offset.z, 0.001f) << "vertex " << k;
            EXPECT_EQ(vertices[k].u, uv[corner[k]][0]);
            EXPECT_EQ(vertices[k].v, uv[corner[k]][1]);
            EXPECT_EQ(vertices[k].diffuse, 0xFFFF8000u);
        }
    }
}

TEST_F(ParticleSystemTest, FlushDrawsFrameByFrameInQueueOrder)
{
    particles.CreateParticleSystem(8, 3);
    particles.SetFrameTexture(0, "spark.bmp", {});
    particles.SetFrameTexture(2, "flame.bmp", {});  // frame 1 has no texture of its own
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    particles.AddParticle({}, red, 1, 0, 1);
    particles.AddParticle({}, green, 1, 0, 0);
    particles.AddParticle({}, blue, 1, 0, 1.99f);
    particles.AddParticle({}, white, 1, 0, 2.7f);
    particles.AddParticle({}, white, 1, 0, 3);    // no such frame
    particles.AddParticle({}, white, 1, 0, -1);   // nor this
    device.ClearCalls();
    particles.Flush();
    EXPECT_EQ(particles.ParticleCount(), 0);
    EXPECT_EQ(particles.VertexCount(), 0);

    const auto& calls = device.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].name, "SetTransform");
    EXPECT_EQ(calls[0].args[0], double(D3DTS_WORLD));
    const Matrix4 identity = IdentityMatrix();
    EXPECT_EQ(std::memcmp(&calls[0].matrix, &identity, sizeof identity), 0);

    const struct {
        int start, triangles;
        const IDirect3DTexture9* texture;
        std::vector<uint32_t> colors;  // of each quad
    } expected[] = {
        {0, 2, particles.FrameTexture(0), {PackColor(green)}},
        {6, 4, particles.FrameTexture(0), {PackColor(red), PackColor(blue)}},  // frame 0's texture stays bound
        {18, 2, particles.FrameTexture(2), {PackColor(white)}},
    };
    const auto draws = device.CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(device.CallsNamed("SetTexture").size(), 2u);
    for (size_t f = 0; f < draws.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        EXPECT_EQ(draws[f].args, (std::vector<double>{D3DPT_TRIANGLELIST, double(expected[f].start),
                                                      double(expected[f].triangles)}));
        EXPECT_EQ(draws[f].fvf, effects::kParticleVertexFvf);
        EXPECT_EQ(draws[f].stride, sizeof(effects::ParticleVertex));
        EXPECT_EQ(draws[f].textures[0], expected[f].texture);
        const auto vertices = fixtures::DrawnVertices<effects::ParticleVertex>(draws[f]);
        ASSERT_EQ(vertices.size(), expected[f].colors.size() * 6);
        for (size_t i = 0; i < vertices.size(); ++i) EXPECT_EQ(vertices[i].diffuse, expected[f].colors[i / 6]);
    }
    ASSERT_NE(particles.FrameTexture(0), nullptr);
    EXPECT_EQ(particles.FrameTexture(0)->LevelCount(), 8u);  // the settings' mip levels, not a full chain
}

TEST_F(ParticleSystemTest, NothingQueuedTouchesNothing)
{
    particles.CreateParticleSystem(4, 2);
    device.ClearCalls();
    particles.Flush();
    EXPECT_TRUE(device.Calls().empty());

    particles.AddParticle({}, {1, 1, 1, 1}, 1, 0, 0);
    particles.Flush();
    device.ClearCalls();
    particles.Flush();  // the first flush emptied the queue
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(ParticleSystemTest, QuadsBeyondCapacityAreDroppedUntilTheNextFlush)
{
    particles.CreateParticleSystem(2, 1);
    particles.AddParticle({}, {1, 0, 0, 1}, 1, 0, 0);
    particles.AddParticle({}, {0, 1, 0, 1}, 1, 0, 0);
    particles.AddParticle({}, {0, 0, 1, 1}, 1, 0, 0);
    EXPECT_EQ(particles.ParticleCount(), 2);
    EXPECT_EQ(particles.VertexCount(), 12);
    device.ClearCalls();
    particles.Flush();
    const auto draws = device.CallsNamed("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[2], 4);
    const auto vertices = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
    EXPECT_EQ(vertices[6].diffuse, 0xFF00FF00u);

    particles.AddParticle({}, {0, 0, 1, 1}, 1, 0, 0);
    EXPECT_EQ(particles.ParticleCount(), 1);
}

TEST_F(ParticleSystemTest, LogsCreationAndRefusesBadTextures)
{
    particles.CreateParticleSystem(100, 3);
    particles.SetFrameTexture(0, "spark.bmp", {});
    particles.SetFrameTexture(1, "missing.jpg", {});
    particles.SetFrameTexture(3, "spark.bmp", {});
    EXPECT_EQ(fixtures::LogLinesAfterBanner(dir), (std::vector<std::string>{
                                                      "Vytvaram Particle",
                                                      "  MaxParticles: 100",
                                                      "  MaxFrames: 3",
                                                      "  Vertex Buffer vytvoreny",
                                                      "  Textura: 0 spark.bmp",
                                                      "  Textura particlu vytvorena",
                                                      "  Textura: 1 missing.jpg",
                                                      "  chyba pri vytvarani textury: missing.jpg",
                                                      "  Textura: 3 spark.bmp",
                                                      "  chyba pri vytvarani textury: index 3 mimo rozsahu",
                                                  }));
    const auto created = device.CallsNamed("CreateVertexBuffer");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args, (std::vector<double>{100 * 6 * 24, 0, effects::kParticleVertexFvf, D3DPOOL_DEFAULT}));

    EXPECT_EQ(device.Device().LiveTextures(), 1);
    particles.Release();
    EXPECT_EQ(device.Device().LiveTextures(), 0);
    EXPECT_EQ(device.Device().LiveVertexBuffers(), 0);
}

}  // namespace
