/*
 * Drives the particle system through a headless Direct3D 9 device and checks the calls that device
 * records. Each test creates a system of some capacity and frame count, gives frames textures
 * where bindings matter, queues quads and flushes them, then reads the draw calls back as
 * vertices, indices, colours and bound textures. Recorded calls are cleared just before a checked
 * flush, so set-up calls don't count toward the expected draws. The camera and graphics settings
 * are globals that the fixture resets before each test, since the camera's position decides how
 * quads turn.
 */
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

// Member order matters here: `cwd` is built from `dir`, so the folder must exist first, and
// destruction runs in reverse. SetUp runs after all members are constructed, so relative names
// such as "spark.bmp" already resolve inside the temporary folder.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        // Resets what QuadsTurnTowardTheCamera changes; the camera is a global that outlives the
        // fixture.
        scene::g_camera.eye = {0, 0, 100};
        // Starts the log once the working folder is the temporary one, because
        // LogsCreationAndRefusesBadTextures reads it back from `dir`.
        shell::LogStart();
        // 512 texels wide, so a full mip chain would have 10 levels (512, 256, ... 1); that is
        // what lets a test tell the settings' 8 levels apart from it.
        dir.Write("spark.bmp", fixtures::SolidBmp(512, 2, 0xFFFFFF));
        dir.Write("flame.bmp", fixtures::SolidBmp(4, 4, 0xFF8000));
    }

    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    effects::ParticleSystem particles;  // after the device, so it releases its buffer and textures first
};

// A draw of `colors.size()` quads from quad `first` of the buffer, with `texture` bound.
struct DrawnRun {
    // Counted in quads, not vertices or indices: quad 3 starts at vertex 12 and index 18.
    int first;
    // Compared by address, so two textures loaded from the same file would still count as
    // different.
    const IDirect3DTexture9* texture;
    std::vector<uint32_t> colors;  // of each quad
};

// Each draw names its quads' four vertices each and their six indices,
// 4k + (0 1 2 2 3 0) for quad k, and draws what the run holds.
void ExpectRuns(const std::vector<platform::DeviceCall>& draws, const std::vector<DrawnRun>& runs)
{
    // A fatal assertion returns from this function only, so the calling test carries on; here it
    // keeps the loop from indexing past the recorded draws.
    ASSERT_EQ(draws.size(), runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        const DrawnRun& run = runs[r];
        const auto quads = double(run.colors.size());
        // Primitive type, base vertex, lowest vertex, vertex count, first index, triangle count. A
        // run of 2 quads from quad 1 gives 4, 8, 6 and 4 for the last four. The base vertex stays
        // 0 because the indices themselves count from the start of the buffer.
        EXPECT_EQ(draws[r].args, (std::vector<double>{D3DPT_TRIANGLELIST, 0, 4.0 * run.first, 4 * quads,
                                                      6.0 * run.first, 2 * quads}));
        EXPECT_EQ(draws[r].fvf, effects::kParticleVertexFvf);
        EXPECT_EQ(draws[r].stride, sizeof(effects::ParticleVertex));
        EXPECT_EQ(draws[r].textures[0], run.texture);
        const uint32_t corners[6] = {0, 1, 2, 2, 3, 0};
        ASSERT_EQ(draws[r].indices.size(), run.colors.size() * 6);
        // Indices are absolute: in a run starting at quad 1, k = 7 is the second index of quad 2,
        // so 4 * (1 + 1) + 1 = 9.
        for (size_t k = 0; k < draws[r].indices.size(); ++k)
            EXPECT_EQ(draws[r].indices[k], 4 * (uint32_t(run.first) + k / 6) + corners[k % 6]) << k;
        // The vertices come back in index order, six per quad with two corners repeated, hence i /
        // 6 to find the quad's colour.
        const auto vertices = fixtures::DrawnVertices<effects::ParticleVertex>(draws[r]);
        ASSERT_EQ(vertices.size(), run.colors.size() * 6);
        for (size_t i = 0; i < vertices.size(); ++i) EXPECT_EQ(vertices[i].diffuse, run.colors[i / 6]) << i;
    }
}

// One camera position and roll, with the corners expected from a quad of size 5, which reaches 5
// units from its centre along each of its axes.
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
    // One slot would do for each case, since every pass of the loop queues one quad and flushes
    // it.
    particles.CreateParticleSystem(4, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene::g_camera.eye = c.eye;
        particles.AddParticle(p, {1, 0.5f, 0, 1}, 5, c.roll, 0);
        device.ClearCalls();
        particles.Flush();
        const auto draws = device.CallsNamed("DrawIndexedPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        const auto vertices = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
        ASSERT_EQ(vertices.size(), 6u);
        // Two triangles q0 q1 q2 and q2 q3 q0, as drawn through the indices.
        const int corner[6] = {0, 1, 2, 2, 3, 0};
        // The texture corners belong to q0 .. q3 whatever the facing, so a turned or rolled quad
        // carries its picture round with it.
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 6; ++k) {
            const Vector3 offset = c.offsets[corner[k]];
            // The tolerance is finer than the 5 * sin(3.14) = 0.00796 that the cases behind and
            // beside expect, so a yaw of exactly pi would fail them.
            EXPECT_NEAR(vertices[k].x, p.x + offset.x, 0.001f) << "vertex " << k;
            EXPECT_NEAR(vertices[k].y, p.y + offset.y, 0.001f) << "vertex " << k;
            EXPECT_NEAR(vertices[k].z, p.z + offset.z, 0.001f) << "vertex " << k;
            EXPECT_EQ(vertices[k].u, uv[corner[k]][0]);
            EXPECT_EQ(vertices[k].v, uv[corner[k]][1]);
            // ARGB with alpha in the top byte; the colour's green of 0.5 packs to 0x80.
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
    // The frame argument is a float whose fraction is cut off, not rounded: 1.99 belongs to frame
    // 1 and 2.7 to frame 2. Green is queued second yet drawn first, because Flush goes by frame
    // and keeps queue order only within one.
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
    // The corners are already in world space, so a world matrix left by an earlier draw would move
    // them; the identity has to be set before anything is drawn.
    EXPECT_EQ(calls[0].name, "SetTransform");
    EXPECT_EQ(calls[0].args[0], double(D3DTS_WORLD));
    const Matrix4 identity = IdentityMatrix();
    EXPECT_EQ(std::memcmp(&calls[0].matrix, &identity, sizeof identity), 0);

    // Each run starts where the one before ends: 0, then 0 + 1 = 1, then 1 + 2 = 3. The two
    // particles with no such frame take no place.
    const std::vector<DrawnRun> expected = {
        {0, particles.FrameTexture(0), {PackColor(green)}},
        {1, particles.FrameTexture(0), {PackColor(red), PackColor(blue)}},  // frame 0's texture stays bound
        {3, particles.FrameTexture(2), {PackColor(white)}},
    };
    ExpectRuns(device.CallsNamed("DrawIndexedPrimitive"), expected);
    // One call each for frames 0 and 2; frame 1, having no texture, makes none.
    EXPECT_EQ(device.CallsNamed("SetTexture").size(), 2u);
    // Also keeps the texture comparison above from passing with null on both sides.
    ASSERT_NE(particles.FrameTexture(0), nullptr);
    EXPECT_EQ(particles.FrameTexture(0)->LevelCount(), 8u);  // the settings' mip levels, not a full chain
}

TEST_F(ParticleSystemTest, FlushInQueueOrderDrawsEachRunOfOneFrameInTurn)
{
    particles.CreateParticleSystem(8, 3);
    particles.SetFrameTexture(0, "spark.bmp", {});
    particles.SetFrameTexture(1, "flame.bmp", {});
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    particles.AddParticle({}, red, 1, 0, 1);
    particles.AddParticle({}, green, 1, 0, 1.5f);
    particles.AddParticle({}, blue, 1, 0, 0);
    particles.AddParticle({}, white, 1, 0, 8);   // no such frame: the runs either side are one
    particles.AddParticle({}, green, 1, 0, 0);
    particles.AddParticle({}, white, 1, 0, 1);
    particles.AddParticle({}, red, 1, 0, 2);     // frame 2 has no texture: frame 1's stays bound
    device.ClearCalls();
    // Here a frame may be drawn more than once: the usable frames 1 1 0 0 1 2 make runs of 2, 2, 1
    // and 1 quads. Frame 2 gets a draw of its own although the texture bound is still frame 1's.
    particles.FlushInQueueOrder();
    EXPECT_EQ(particles.ParticleCount(), 0);
    const auto& calls = device.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].name, "SetTransform");
    ExpectRuns(device.CallsNamed("DrawIndexedPrimitive"), {
                                                              {0, particles.FrameTexture(1), {PackColor(red), PackColor(green)}},
                                                              {2, particles.FrameTexture(0), {PackColor(blue), PackColor(green)}},
                                                              {4, particles.FrameTexture(1), {PackColor(white)}},
                                                              {5, particles.FrameTexture(1), {PackColor(red)}},
                                                          });
}

TEST_F(ParticleSystemTest, NothingQueuedTouchesNothing)
{
    particles.CreateParticleSystem(4, 2);
    // Both flushes share one queue, so each must leave it empty for the other's first check to
    // hold.
    for (void (effects::ParticleSystem::*flush)() : {&effects::ParticleSystem::Flush,
                                                     &effects::ParticleSystem::FlushInQueueOrder}) {
        device.ClearCalls();
        (particles.*flush)();
        EXPECT_TRUE(device.Calls().empty());

        particles.AddParticle({}, {1, 1, 1, 1}, 1, 0, 0);
        (particles.*flush)();
        device.ClearCalls();
        (particles.*flush)();  // the first flush emptied the queue
        EXPECT_TRUE(device.Calls().empty());
    }
}

TEST_F(ParticleSystemTest, QuadsBeyondCapacityAreDroppedUntilTheNextFlush)
{
    particles.CreateParticleSystem(2, 1);
    particles.AddParticle({}, {1, 0, 0, 1}, 1, 0, 0);
    particles.AddParticle({}, {0, 1, 0, 1}, 1, 0, 0);
    particles.AddParticle({}, {0, 0, 1, 1}, 1, 0, 0);
    EXPECT_EQ(particles.ParticleCount(), 2);
    // Two quads of 4 vertices; the third left no trace in either count.
    EXPECT_EQ(particles.VertexCount(), 8);
    device.ClearCalls();
    particles.Flush();
    const auto draws = device.CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[5], 4);
    const auto vertices = fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]);
    // Vertex 6 is the first corner of the second quad. Green there shows that the blue quad was
    // dropped rather than written over the last one.
    EXPECT_EQ(vertices[6].diffuse, 0xFF00FF00u);

    particles.AddParticle({}, {0, 0, 1, 1}, 1, 0, 0);
    EXPECT_EQ(particles.ParticleCount(), 1);
}

TEST_F(ParticleSystemTest, LogsCreationAndRefusesBadTextures)
{
    particles.CreateParticleSystem(100, 3);
    particles.SetFrameTexture(0, "spark.bmp", {});
    particles.SetFrameTexture(1, "missing.jpg", {});
    // One past the last frame, 2. The file exists, so the index alone causes the refusal, which is
    // logged after the "Textura:" line.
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
    // 100 quads of 4 vertices at 24 bytes, 9600 bytes in all.
    EXPECT_EQ(created[0].args, (std::vector<double>{100 * 4 * 24, 0, effects::kParticleVertexFvf, D3DPOOL_DEFAULT}));
    const auto indices = device.CallsNamed("CreateIndexBuffer");
    ASSERT_EQ(indices.size(), 1u);
    EXPECT_EQ(indices[0].args, (std::vector<double>{100 * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT}));

    // Three textures were asked for, and the two refused ones leave nothing alive.
    EXPECT_EQ(device.Device().LiveTextures(), 1);
    particles.Release();
    EXPECT_EQ(device.Device().LiveTextures(), 0);
    EXPECT_EQ(device.Device().LiveVertexBuffers(), 0);
    EXPECT_EQ(device.Device().LiveIndexBuffers(), 0);
}

// 16384 quads are the most whose 4 vertices each 16-bit indices can tell apart.
TEST_F(ParticleSystemTest, IndicesWidenWhereSixteenBitsNoLongerReachTheLastQuad)
{
    // 16384 quads have vertices 0 to 65535, just what 16 bits hold; one more quad needs indices up
    // to 65539.
    const struct {
        int quads;
        D3DFORMAT format;
    } cases[] = {{16384, D3DFMT_INDEX16}, {16385, D3DFMT_INDEX32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quads);
        device.ClearCalls();
        particles.CreateParticleSystem(c.quads, 1);
        const auto created = device.CallsNamed("CreateIndexBuffer");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].args[0], double(c.quads) * 6 * (c.format == D3DFMT_INDEX16 ? 2 : 4));
        EXPECT_EQ(created[0].args[2], double(c.format));
        // Only the last quad is red. With 16-bit indices the 16385th quad would wrap from vertex
        // 65536 to 0 and show the black first quad instead.
        for (int k = 0; k < c.quads; ++k) particles.AddParticle({}, {k + 1 == c.quads ? 1.0f : 0.0f, 0, 0, 1}, 1, 0, 0);
        device.ClearCalls();
        particles.Flush();
        const auto draws = device.CallsNamed("DrawIndexedPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].indices.size(), size_t(c.quads) * 6);
        const uint32_t last = 4 * uint32_t(c.quads - 1);
        EXPECT_EQ(std::vector<uint32_t>(draws[0].indices.end() - 6, draws[0].indices.end()),
                  (std::vector<uint32_t>{last, last + 1, last + 2, last + 2, last + 3, last}));
        EXPECT_EQ(fixtures::DrawnVertices<effects::ParticleVertex>(draws[0]).back().diffuse, 0xFFFF0000u);
        EXPECT_EQ(device.CallsNamed("SetIndices").size(), 1u);
        // Lets go of this case's buffers before the next one creates larger ones in the same
        // system.
        particles.Release();
    }
}

}  // namespace
