// The generated arena loaded by the engine's own scene loader: every texture
// it names is there, and the engine's segment query finds the floor and the
// border wall.
#include "scene/Scene.h"
#include "shell/Graphics.h"
#include "shell/Log.h"
#include "testsupport/TestSupport.h"

#include "math/MathUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace math;

namespace {

// A working directory of its own (for log.txt) that sees the generated
// models and textures through links.
class EngineScene : public ::testing::Test {
protected:
    EngineScene() : cwd(dir.Path())
    {
        for (const char* folder : {"models", "textures"})
            std::filesystem::create_directory_symlink(std::filesystem::path(FUSEWICK_GAME_DIR) / folder,
                                                      dir.Path() / folder);
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        shell::LogStart();
    }
    std::string Log() const { return dir.Read("log.txt"); }

    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd;
    testsupport::HeadlessDevice device;
    scene::Scene scene;
};

TEST_F(EngineScene, LoadsWithEveryTextureAndFindsTheFloorAtEveryCell)
{
    ASSERT_TRUE(scene.LoadScene("models/scene.geo")) << Log();
    EXPECT_EQ(Log().find("chyba"), std::string::npos) << Log();
    EXPECT_GT(scene.NumFaces, 1000);
    for (const scene::SceneGroup& group : scene.groups)
        for (const shell::TextureHandle& texture : group.textures) EXPECT_NE(texture, nullptr);

    RandomSeed(11);
    for (int i = 0; i < 13 * 13 + 800; ++i) {
        const bool cell = i < 13 * 13;
        const float x = cell ? 10.0f * float(i / 13) : RandomRange(-4.9f, 124.9f);
        const float z = cell ? 10.0f * float(i % 13) : RandomRange(-4.9f, 124.9f);
        ASSERT_TRUE(scene.SegmentQuery({x, 5.0f, z}, {x, -1.0f, z})) << x << ", " << z;
        EXPECT_NEAR(scene.hitPoint.y, 0.0f, 1e-4f) << x << ", " << z;
        EXPECT_NEAR(scene.hitNormal.y, 1.0f, 1e-5f);
    }
    // A spark flying out over the border wall at any side comes back.
    for (float t = 4.1f; t < 120.0f; t += 9.7f) {
        EXPECT_TRUE(scene.SegmentQuery({t, 1.0f, 2.0f}, {t, 1.0f, -8.0f}));
        EXPECT_NEAR(scene.hitNormal.z, 1.0f, 1e-5f);
        EXPECT_TRUE(scene.SegmentQuery({2.0f, 1.0f, t}, {-8.0f, 1.0f, t}));
        EXPECT_NEAR(scene.hitNormal.x, 1.0f, 1e-5f);
        EXPECT_TRUE(scene.SegmentQuery({118.0f, 1.0f, t}, {128.0f, 1.0f, t}));
        EXPECT_NEAR(scene.hitNormal.x, -1.0f, 1e-5f);
        EXPECT_TRUE(scene.SegmentQuery({t, 1.0f, 118.0f}, {t, 1.0f, 128.0f}));
        EXPECT_NEAR(scene.hitNormal.z, -1.0f, 1e-5f);
    }
}

}  // namespace
