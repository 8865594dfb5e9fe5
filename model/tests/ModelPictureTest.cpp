// The game's models drawn into a real frame under a private X server: a block
// (both meshes with their textures), the bomb, and both player figures at
// several frames of the walk. The frame is saved as
// screenshots/models.bmp in the build folder for a person to look at.
// Skipped where no X server or OpenGL device can be had.
#include "model/Model.h"

#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "shell/Graphics.h"
#include "shell/Lights.h"
#include "shell/Log.h"
#include "shell/RenderStates.h"
#include "shell/Window.h"
#include "testsupport/TestSupport.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace math;

namespace {

// Checks a drawn frame by sampling it: the test projects a point on each model to the back buffer
// and counts the pixels around it that differ from the clear colour. The fixture brings up
// display, window and device in that order and takes them down again after the models. Its load
// helpers hand out slots of one fixed array, so the references they return stay valid for the
// whole test. Drawing and checking share the global view matrix and projection, so the camera must
// stay put until the last check.
const std::string kGame = FUSEWICK_GAME_DIR;
const Color kColorKey = {0.5f, 0.0f, 0.5f, 1.0f};
// Covered forces a pixel's alpha to FF before comparing, so this colour needs alpha FF too; with
// any other alpha, every pixel would count as covered.
constexpr D3DCOLOR kClear = 0xFF203040;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Alpha gets the value as well: Grey(0.5f) is {0.5, 0.5, 0.5, 0.5}.
Color Grey(float value) { return {value, value, value, value}; }

class ModelPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window and the OpenGL device need a display, so the server comes first. A skip here
        // leaves out the test body, but TearDown still runs, so it must cope with a half-finished
        // set-up.
        xvfb = std::make_unique<testsupport::XvfbServer>();
        if (!xvfb->Running()) GTEST_SKIP() << "Xvfb can't start";
        SetDeviceMode(DeviceMode::OpenGL);
        WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = shell::kWindowTitle;
        RegisterClassExA(&windowClass);
        g_hWnd = CreateWindowExA(0, shell::kWindowTitle, shell::kWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        shell::GraphicsSettings settings = shell::FixedGraphicsSettings();
        settings.windowed = 1;
        // ScreenOf later reads the projection from this global copy.
        shell::g_graphicsSettings = settings;
        shell::InitGraphics(settings);
        if (!g_pD3DDevice) GTEST_SKIP() << "no OpenGL device";
        shell::SetDefaultDeviceStates();
    }

    void TearDown() override
    {
        // Models go before the device they were loaded with. The loop visits unused slots too, so
        // Release also runs on models that never loaded anything.
        for (model::Model& model : models) model.Release();
        shell::ReleaseGraphics();
        // The window must be gone before its class can be unregistered, and after a skip for want
        // of Xvfb there is none to destroy.
        if (g_hWnd) DestroyWindow(g_hWnd);
        g_hWnd = nullptr;
        UnregisterClassA(shell::kWindowTitle, nullptr);
        // The device mode is global and outlives the fixture, so it is put back for whatever runs
        // next in this process.
        SetDeviceMode(DeviceMode::Headless);
    }

    model::Model& LoadAse(const char* mesh, const char* texture)
    {
        // Nothing checks the slot number: a test may make at most six loads, counting LoadAse and
        // LoadMd2 together.
        model::Model& model = models[used++];
        model.smoothNormals = false;
        model.cull = false;
        const std::string path = kGame + "/" + mesh;
        // InitAse is told of one frame, then LoadAseFrame fills frame 0 from the same file.
        model.InitAse(1, path.c_str());
        model.LoadAseFrame(0, path.c_str());
        model.LoadTexture((kGame + "/" + texture).c_str(), kColorKey);
        model.SetMaterial(MakeMaterial(Grey(0.3f), Grey(1.0f), Grey(0.0f), Grey(0.5f), 0.0f));
        return model;
    }

    model::Model& LoadMd2(const char* mesh, int keyframes, const char* texture, float power)
    {
        model::Model& model = models[used++];
        model.specular = true;
        model.cull = false;
        model.LoadMd2((kGame + "/" + mesh).c_str(), keyframes);
        model.LoadTexture((kGame + "/" + texture).c_str(), kColorKey);
        model.SetMaterial(MakeMaterial(Grey(1.0f), Grey(1.0f), Grey(1.0f), Grey(0.7f), power));
        return model;
    }

    // Where a world point lands on the back buffer.
    POINT ScreenOf(Vector3 p) const
    {
        // Uses the matrices as they stand at the call, so it gives the drawn place only after the
        // frame's camera and projection are set.
        const Matrix4 viewProjection = D3DXMatrixMultiply(scene::g_viewMatrix, shell::g_graphicsSettings.projection);
        const Vector4 clip = D3DXVec3Transform(p, viewProjection);
        // Dividing by w gives -1 to 1 on both axes, and y is flipped because rows count downward.
        // For example (0, 0) lands on (400, 300) and (-1, 1) on (0, 0).
        return {LONG((clip.x / clip.w + 1.0f) * 0.5f * kWidth), LONG((1.0f - clip.y / clip.w) * 0.5f * kHeight)};
    }

    // Pixels around `at` that are not the clear colour.
    int Covered(const std::vector<uint32_t>& pixels, POINT at, int half) const
    {
        // The square has 2 * half + 1 pixels a side and is clipped to the frame. A point far
        // outside gives 0: with x 900 and half 10 the loop would run from 890 to 799.
        int covered = 0;
        for (int y = std::max<int>(0, at.y - half); y <= std::min<int>(kHeight - 1, at.y + half); ++y)
            for (int x = std::max<int>(0, at.x - half); x <= std::min<int>(kWidth - 1, at.x + half); ++x)
                if ((pixels[size_t(y) * kWidth + x] | 0xFF000000u) != kClear) ++covered;
        return covered;
    }

    // Declared first, so destroyed last, after the models and the temporary folder.
    std::unique_ptr<testsupport::XvfbServer> xvfb;
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    model::Model models[6];
    int used = 0;
};

TEST_F(ModelPictureTest, BlockBombAndWalkingFigures)
{
    model::Model& blockA = LoadAse("models/kockas.ase", "textures/stena2a.jpg");
    model::Model& blockB = LoadAse("models/kockav.ase", "textures/stena2b.jpg");
    model::Model& bomb = LoadMd2("models/bomba.md2", 1, "textures/bomba.jpg", 5.0f);
    model::Model* figures[2] = {&LoadMd2("models/player1.md2", 50, "textures/player1.jpg", 8.0f),
                         &LoadMd2("models/player1.md2", 50, "textures/player2.jpg", 8.0f)};
    for (model::Model* figure : figures) figure->scale = {0.26f, 0.32f, 0.26f};

    scene::g_camera.eye = {0.0f, 28.0f, -62.0f};
    scene::g_camera.target = {0.0f, 4.0f, 0.0f};
    // Clearing comes before any drawing, since whatever still has this colour at the end counts as
    // empty.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    scene::g_camera.UpdateCamera();
    shell::SetProjection();
    shell::g_lights.Reserve(1);
    shell::AddSceneLight(shell::g_lights);
    shell::g_lights.Apply();

    const Vector3 blockAt = {-32.0f, 0.0f, 10.0f};
    const Vector3 bombAt = {-18.0f, 0.0f, 10.0f};
    // The two meshes make up one block, so they share a position.
    blockA.position = blockB.position = blockAt;
    blockA.Draw();
    blockB.Draw();
    bomb.position = bombAt;
    bomb.Draw();
    // Four poses of the walk (keyframes 6 to 30) for each figure, front row
    // and back row, turned toward the camera.
    const float walk[4] = {6.0f, 12.5f, 18.0f, 24.5f};
    std::vector<Vector3> figureAt;
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 4; ++i) {
            model::Model& figure = *figures[f];
            // The columns stand at x -6, 4, 14 and 24; the front row is at z -4 and the back row
            // at z 16.
            figure.position = {-6.0f + 10.0f * float(i), 0.0f, f == 0 ? -4.0f : 16.0f};
            figure.rotation = {0.0f, 3.14f, 0.0f};
            // A fractional time falls between two keyframes: 12.5 is halfway from 12 to 13.
            figure.frameTime = walk[i];
            figure.Draw();
            figureAt.push_back(figure.position);
        }
    g_pD3DDevice->EndScene();
    const std::vector<uint32_t> pixels = g_pD3DDevice->ReadBackBuffer();
    // BmpBytes and Covered index the pixels by width and height without checking, so a wrong size
    // has to stop the test here.
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    const std::filesystem::path picture = std::filesystem::path(FUSEWICK_BINARY_DIR) / "screenshots" / "models.bmp";
    std::filesystem::create_directories(picture.parent_path());
    const std::vector<uint8_t> bmp = modeltest::BmpBytes(kWidth, kHeight, pixels);
    // Saved ahead of the coverage checks, so the picture is there to look at when one of them
    // fails.
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));

    // Half 10 gives 21 x 21 = 441 pixels, of which more than 300 must be drawn. The bomb needs
    // over 100 of 169, each figure over 50 of 81.
    EXPECT_GT(Covered(pixels, ScreenOf({blockAt.x, 4.3f, blockAt.z}), 10), 300) << "the block";
    EXPECT_GT(Covered(pixels, ScreenOf({bombAt.x, 4.0f, bombAt.z}), 6), 100) << "the bomb";
    for (const Vector3& at : figureAt)
        EXPECT_GT(Covered(pixels, ScreenOf({at.x, 8.0f, at.z}), 4), 50) << "a figure at x " << at.x;
    // The loaders mark errors in the log with "chyba"; on failure the whole log is printed.
    EXPECT_EQ(dir.Read("log.txt").find("chyba"), std::string::npos) << dir.Read("log.txt");
}

}  // namespace
