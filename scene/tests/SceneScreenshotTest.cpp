// The generated arena drawn for real (OpenGL under a private X server) from
// each of the seven camera presets; the frames are saved for looking at.
#include "scene/Camera.h"
#include "scene/tests/SceneFixtures.h"
#include "shell/Lights.h"
#include "shell/loop/CameraPresets.h"
#include "shell/loop/Entry.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace scenetest {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<uint32_t> DrawFromPreset(const loop::CameraPreset& preset)
{
    scene::g_camera.eye = preset.eye;
    scene::g_camera.target = preset.target;
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, shell::BackColorARGB(shell::g_graphicsSettings), 1.0f, 0);
    g_pD3DDevice->BeginScene();
    scene::g_camera.UpdateCamera();
    shell::SetProjection();
    shell::g_lights.Apply();
    scene::g_scene.DrawScene();
    g_pD3DDevice->EndScene();
    std::vector<uint32_t> pixels = g_pD3DDevice->ReadBackBuffer();
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    return pixels;
}

TEST(SceneScreenshots, ArenaFromEveryCameraPreset)
{
    const std::filesystem::path game(FUSEWICK_GAME_DIR);
    if (!std::filesystem::exists(game / "models/scene.geo")) GTEST_SKIP() << "no generated scene in " << game;
    testsupport::XvfbServer display;
    ASSERT_TRUE(display.Running());
    // The game's data, read from a folder of our own so that the game's log stays as it is.
    testsupport::TempDir dir;
    std::filesystem::create_directory_symlink(game / "models", dir.Path() / "models");
    std::filesystem::create_directory_symlink(game / "textures", dir.Path() / "textures");
    testsupport::ScopedWorkingDirectory cwd(dir.Path());
    const DeviceMode previousMode = GetDeviceMode();
    SetDeviceMode(DeviceMode::OpenGL);
    loop::StartUp(nullptr);
    if (!g_pD3DDevice) {
        loop::ShutDown();
        SetDeviceMode(previousMode);
        GTEST_SKIP() << "no OpenGL device";
    }

    ASSERT_TRUE(scene::g_scene.LoadScene("models/scene.geo"));
    EXPECT_EQ(dir.Read("log.txt").find("chyba"), std::string::npos) << dir.Read("log.txt");
    const std::filesystem::path shots = std::filesystem::path(FUSEWICK_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    for (int i = 0; i < loop::kCameraPresetCount; ++i) {
        SCOPED_TRACE(i + 1);
        std::vector<uint32_t> pixels = DrawFromPreset(loop::kCameraPresets[i]);
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        std::ofstream(shots / ("scene_preset_" + std::to_string(i + 1) + ".bmp"), std::ios::binary) << [&] {
            const std::vector<uint8_t> bmp = Bmp(kWidth, kHeight, pixels);
            return std::string(bmp.begin(), bmp.end());
        }();
        // The arena fills the middle of the view, drawn in many colours.
        const uint32_t middle = pixels[size_t(kHeight / 2 * kWidth + kWidth / 2)] & 0xFFFFFF;
        EXPECT_NE(middle, shell::BackColorARGB(shell::g_graphicsSettings) & 0xFFFFFF);
        std::set<uint32_t> colours;
        for (size_t p = 0; p < pixels.size(); p += 97) colours.insert(pixels[p] & 0xFFFFFF);
        EXPECT_GT(colours.size(), 200u);
    }
    scene::g_scene = scene::Scene{};  // its textures and buffer go before the device does
    loop::ShutDown();
    SetDeviceMode(previousMode);
}

}  // namespace
}  // namespace scenetest
