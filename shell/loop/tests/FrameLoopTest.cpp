/*
 * Checks start-up, single frames, the music timer, the camera and ESC keys and the closing of the
 * window against the real frame loop. Building a TestDriver runs the whole start-up; a test then
 * sets the mode flags, clears the device's recorded calls, runs frames with chosen keys and reads
 * back the calls, the log or the global state. The flags, camera, world and clock are globals
 * shared with the loop, so a test sets what it needs before the frame that is to see it. The last
 * test does without the driver and runs WinMain itself, with a hook at the end of each frame.
 */
#include "game/GameAssets.h"
#include "shell/loop/CameraPresets.h"
#include "shell/Window.h"
#include "shell/platform/test_hooks.h"
#include "testsupport/TestDriver.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Keeps one name for each recorded call, in order, so an index into the names is also the index of
// that call in RecordedCalls.
std::vector<std::string> CallNames(const IDirect3DDevice9& device)
{
    std::vector<std::string> names;
    for (const auto& call : testsupport::RecordedCalls(device)) names.push_back(call.name);
    return names;
}

// A newline at the very end of the text adds no empty last line, so the count is that of the lines
// written.
std::vector<std::string> Lines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StartUp, LogsGraphicsInputSoundScreensSceneBackgroundThenGameAssetsAfterTheBanner)
{
    // The lines of each step are checked beside the step; here, their order.
    TestDriver driver;
    const std::vector<std::string> lines = Lines(driver.Log());
    // An ASSERT, not an EXPECT: the fixed indexes below reach 27, and a shorter log must stop the
    // test before they read past its end.
    ASSERT_GT(lines.size(), 6u + 11u + 10u + 3u);
    EXPECT_EQ(lines[1], "<<<<<<<<<<<<<<<<QUORL.1 ENGINE>>>>>>>>>>>>>>>");
    EXPECT_EQ(lines[6], "Fusewick v1.1");
    EXPECT_EQ(lines[16], "inicializacia g_pD3D uspesna");
    EXPECT_EQ(lines[17], "Nastavujem Direct Input");
    EXPECT_EQ(lines[26], "   Acquire mys");
    EXPECT_EQ(lines[27], "Inicializujem Zvuk");
    // The working folder is empty: each load fails and start-up goes on.
    const auto screensStart = std::find(lines.begin(), lines.end(), "  AddFrame: 0 textures/menu/logotessly.jpg");
    // A line that is missing gives lines.end(). The last check below rules that out for the first
    // model's line, and the strict order then rules it out for the font, scene and background
    // lines before it.
    const auto screensEnd = std::find(lines.begin(), lines.end(), "  Font: textures/font.bmp");
    const auto scene = std::find(lines.begin(), lines.end(), "Vytvaram OCTree");
    const auto background = std::find(lines.begin(), lines.end(), "  AddFrame: 0 textures/background.jpg");
    const auto firstModel = std::find(lines.begin(), lines.end(), "Inicializujem ASE model");
    EXPECT_LT(lines.begin() + 27, screensStart);
    EXPECT_LT(screensEnd, scene);
    EXPECT_LT(scene, background);
    EXPECT_LT(background, firstModel);
    EXPECT_NE(firstModel, lines.end());
}

TEST(StartUp, SetsTheDefaultStatesAndStartsInTheMenu)
{
    TestDriver driver;
    DWORD value = 0;
    // Both lambdas read the state back from the device through the one `value`; each returns a
    // copy, so a later query doesn't change an earlier result.
    const auto renderState = [&](D3DRENDERSTATETYPE state) {
        driver.Device().GetRenderState(state, &value);
        return value;
    };
    const auto samplerState = [&](DWORD sampler, D3DSAMPLERSTATETYPE type) {
        driver.Device().GetSamplerState(sampler, type, &value);
        return value;
    };
    EXPECT_EQ(renderState(D3DRS_NORMALIZENORMALS), DWORD(TRUE));
    EXPECT_EQ(renderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    EXPECT_EQ(renderState(D3DRS_SHADEMODE), DWORD(D3DSHADE_GOURAUD));
    for (DWORD sampler : {0u, 1u}) {
        EXPECT_EQ(samplerState(sampler, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR));
        EXPECT_EQ(samplerState(sampler, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    }
    EXPECT_EQ(samplerState(0, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(shell::g_graphicsSettings.textureMipLevels, 8);
    EXPECT_EQ(*loop::g_modeFlags.inMenu, 1);
    EXPECT_EQ(*loop::g_modeFlags.cameraPreset, 0);
    EXPECT_EQ(shell::g_lights.count, 1);
}

TEST(RunFrame, MenuFrameClearsToOpaqueBlackDrawsTheMenuAndPresents)
{
    TestDriver driver;
    // Drops what start-up recorded, so that call 0 is the frame's own Clear.
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    // The opening logo under the menu's flat-page states, and nothing of the game.
    EXPECT_EQ(CallNames(driver.Device()),
              (std::vector<std::string>{"Clear", "BeginScene", "SetRenderState", "SetRenderState", "SetTexture",
                                        "SetFVF", "DrawPrimitiveUP", "SetRenderState", "SetRenderState", "EndScene",
                                        "Present"}));
    // Only the colour: nothing in a menu frame reads depth.
    const platform::DeviceCall& clear = testsupport::RecordedCalls(driver.Device())[0];
    EXPECT_EQ(clear.args, (std::vector<double>{0, D3DCLEAR_TARGET, 0xFF000000u, 1.0, 0}));
}

TEST(RunFrame, GameFrameSetsCameraProjectionAndLightInOrder)
{
    TestDriver driver;
    *loop::g_modeFlags.inMenu = 0;
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    // Depth writes on, the camera, projection and light; the empty scene
    // then has the background drawn at once (behind nothing), between depth
    // writes off and on; the game world then only sets the effects' states.
    const std::vector<std::string> names = CallNames(driver.Device());
    // Twelve calls, 0 to 11; the argument checks further down use the same positions, so a call
    // added here moves their indexes too.
    const std::vector<std::string> expectedStart = {
        "Clear",          "BeginScene", "SetRenderState", "SetTransform",    "SetTransform",   "SetLight",
        "LightEnable",    "SetRenderState", "SetTexture", "SetFVF", "DrawPrimitiveUP", "SetRenderState",
    };
    // More than 14 calls: enough for the twelve at the start and for the last two to be separate
    // from them.
    ASSERT_GT(names.size(), expectedStart.size() + 2);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expectedStart.size()), expectedStart);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"EndScene", "Present"}));
    const auto& calls = testsupport::RecordedCalls(driver.Device());
    EXPECT_EQ(calls[0].args, (std::vector<double>{0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0, 0}));
    EXPECT_EQ(calls[2].args, (std::vector<double>{D3DRS_ZWRITEENABLE, 1}));
    EXPECT_EQ(calls[3].args[0], double(D3DTS_VIEW));
    EXPECT_EQ(calls[4].args[0], double(D3DTS_PROJECTION));
    EXPECT_EQ(calls[7].args, (std::vector<double>{D3DRS_ZWRITEENABLE, 0}));
    EXPECT_EQ(calls[11].args, (std::vector<double>{D3DRS_ZWRITEENABLE, 1}));
}

// Every draw of a game frame lies inside a scene, the scenes open and close
// in turn, and the last one closes before Present. The frame hands what it
// has drawn to the renderer by closing a scene early: after the arena, and
// before the sparks when there are any.
TEST(RunFrame, GameFrameDrawsOnlyInsideScenesAndClosesOneBeforeTheSparks)
{
    TestDriver driver;
    *loop::g_modeFlags.inMenu = 0;
    // The pass without sparks has to come first: both use one driver, and a burst from an earlier
    // pass could still be alive.
    for (const bool sparks : {false, true}) {
        SCOPED_TRACE(sparks ? "sparks alive" : "no sparks");
        if (sparks) game::g_gameAssets.EmitBurst({10.0f, 0.0f, 10.0f});
        testsupport::ClearRecordedCalls(driver.Device());
        driver.Frame();
        // Follows the calls as a two-state switch: a BeginScene while a scene is open, an EndScene
        // while none is, or a draw outside one fails with its index.
        bool inScene = false;
        int scenes = 0;
        size_t lastDraw = 0;
        const std::vector<std::string> names = CallNames(driver.Device());
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == "BeginScene") {
                EXPECT_FALSE(inScene) << "call " << i;
                inScene = true;
                ++scenes;
            } else if (names[i] == "EndScene") {
                EXPECT_TRUE(inScene) << "call " << i;
                inScene = false;
            } else if (names[i].starts_with("Draw")) {
                EXPECT_TRUE(inScene) << names[i] << " at call " << i;
                lastDraw = i;
            }
        }
        EXPECT_FALSE(inScene);
        EXPECT_EQ(names.back(), "Present");
        // Closing a scene early after the arena makes two; the sparks add one more close and open,
        // which makes three.
        EXPECT_EQ(scenes, sparks ? 3 : 2);
        // The sparks' quads are the frame's last draws before the status
        // boxes; here (no status textures) its last draw of all, in the last scene.
        if (sparks) {
            // Turns the reverse iterator into a forward index. With five names and the last
            // BeginScene at index 1, the search stops 3 steps from rbegin, rend is 2 steps
            // further, and 2 - 1 gives 1.
            const auto lastBegin = std::find(names.rbegin(), names.rend(), "BeginScene");
            EXPECT_LT(size_t(names.rend() - lastBegin - 1), lastDraw);
        }
    }
}

TEST(RunFrame, MatchWinnerScreenFreezesTheGameAndHidesTheBackground)
{
    TestDriver driver;
    *loop::g_modeFlags.inMenu = 0;
    *loop::g_modeFlags.matchOver = 1;
    game::g_gameWorld.winsNeeded = 3;
    game::g_match.roundWins = {3, 1};
    // A live bomb 100 ms into its time: any game step in the frame would move that on, so the
    // unchanged value below shows that the world stood still.
    game::g_gameWorld.bombs[0] = {{10.0f, 0.0f, 10.0f}, 100.0f, true, 1, 0};
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    // Only the winner screen's backdrop, title and winner: no background, no status boxes.
    const std::vector<std::string> names = CallNames(driver.Device());
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrawPrimitiveUP"), 3);
    EXPECT_EQ(game::g_gameWorld.bombs[0].elapsedMs, 100.0f);
}

TEST(RunFrame, MeasuresTheDriversFrameDuration)
{
    TestDriver driver;
    driver.Frame();
    EXPECT_FLOAT_EQ(shell::g_frameClock.FrameMs(1.0f), float(TestDriver::kFrameMs));
    // Half a millisecond must come through unrounded, and a frame of no length must give exactly
    // zero progress.
    driver.Frame({}, 0.5);
    EXPECT_FLOAT_EQ(shell::g_frameClock.FrameMs(1.0f), 0.5f);
    driver.Frame({}, 0.0);
    EXPECT_EQ(shell::g_frameClock.PerFrame(1.0f), 0.0f);
}

TEST(MusicTimer, RestartsOnlyOnceItIsPastTheTrackLength)
{
    struct Case {
        double before;
        bool restarts;
        double after;
    };
    // The length is compared with the time before the frame is added. From 104990 a 20 ms frame
    // goes to 105010 without a restart; only the next call, which starts past 105000, restarts and
    // sets the timer to 0.
    const Case cases[] = {
        {0.0, false, 20.0},
        {104990.0, false, 105010.0},
        {105000.0, false, 105020.0},  // exactly the length does not restart yet
        {105000.5, true, 0.0},        // the restarting frame adds nothing
    };
    for (const Case& c : cases) {
        double timer = c.before;
        EXPECT_EQ(loop::AdvanceMusicTimer(timer, 20.0f), c.restarts) << c.before;
        EXPECT_DOUBLE_EQ(timer, c.after) << c.before;
    }
}

TEST(MusicTimer, RunsInTheMenuFrames)
{
    TestDriver driver;
    driver.Frames(3);  // the first frame counts 1 ms: no frame was measured before it
    EXPECT_DOUBLE_EQ(loop::g_musicTimer, 1.0 + 2 * TestDriver::kFrameMs);
}

// The driver member is built before SetUp runs, so start-up has already opened the menu when SetUp
// leaves it; the other way round, start-up would undo the flag.
class CameraKeysTest : public ::testing::Test {
protected:
    void SetUp() override { *loop::g_modeFlags.inMenu = 0; }
    TestDriver driver;
};

TEST_F(CameraKeysTest, HighestDigitKeyOfTheFrameWins)
{
    // Presets count from 0, so key 6 is preset 5. In the next frame 3 and 6 are merely held and no
    // longer count, so the lower key 1 wins.
    driver.Frame({DIK_3, DIK_6});
    EXPECT_EQ(*loop::g_modeFlags.cameraPreset, 5);
    driver.Frame({DIK_3, DIK_6, DIK_1});  // only 1 is new
    EXPECT_EQ(*loop::g_modeFlags.cameraPreset, 0);
    driver.Frames(3, {DIK_3, DIK_6, DIK_1});
    EXPECT_EQ(*loop::g_modeFlags.cameraPreset, 0);
}

TEST_F(CameraKeysTest, EscapeTogglesTheExitPromptOnlyWhileNoRoundHasEnded)
{
    driver.Press(DIK_ESCAPE);
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 1);
    driver.Frames(5, {DIK_ESCAPE});  // held: one toggle only
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 0);
    // Lets ESC go, so that the presses below are new ones. Were it still held it would toggle
    // nothing anyway, and the checks would pass for the wrong reason.
    driver.Frame();

    *loop::g_modeFlags.roundOver = 1;
    driver.Press(DIK_ESCAPE);
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 0);
    *loop::g_modeFlags.roundOver = 0;
    *loop::g_modeFlags.matchOver = 1;
    driver.Press(DIK_ESCAPE);
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 0);
}

TEST_F(CameraKeysTest, EscapeInTheMenuDoesNothing)
{
    *loop::g_modeFlags.inMenu = 1;
    driver.Press(DIK_ESCAPE);
    // In a round this key would choose preset 3; the menu must leave it at 0.
    driver.Press(DIK_4);
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 0);
    EXPECT_EQ(*loop::g_modeFlags.cameraPreset, 0);
}

TEST_F(CameraKeysTest, EachPresetPlacesTheCameraAndOthersLeaveIt)
{
    const int keys[loop::kCameraPresetCount] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7};
    for (int preset = 0; preset < loop::kCameraPresetCount; ++preset) {
        driver.Press(keys[preset]);
        EXPECT_EQ(*loop::g_modeFlags.cameraPreset, preset);
        EXPECT_EQ(scene::g_camera.eye.x, loop::kCameraPresets[preset].eye.x) << preset;
        EXPECT_EQ(scene::g_camera.target.z, loop::kCameraPresets[preset].target.z) << preset;
    }
    // The seventh preset is the last one applied; its numbers are written out here, so that the
    // check doesn't rest on the table it tests.
    EXPECT_EQ(scene::g_camera.eye.y, 70.0f);
    EXPECT_EQ(scene::g_camera.target.x, 45.0f);

    // One past the last index and one before the first: neither may be used to read the table, and
    // the eye set by hand must survive the frame.
    for (int32_t outside : {7, -1}) {
        *loop::g_modeFlags.cameraPreset = outside;
        scene::g_camera.eye = {1.0f, 2.0f, 3.0f};
        driver.Frame();
        EXPECT_EQ(scene::g_camera.eye.y, 2.0f) << outside;
    }
}

TEST(WindowClose, EndsTheProgramWithExitCodeZero)
{
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd(dir.Path());
    // WinMain creates the device itself, so the mode and the scripted clock have to be set before
    // the call.
    SetDeviceMode(DeviceMode::Headless);
    platform::SetScriptedClock(true);
    int frames = 0;
    loop::SetFrameEndHook([&frames] {
        platform::AdvanceScriptedClock(10.0);
        if (++frames == 3) DestroyWindow(g_hWnd);  // as the system close command would
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    // The hook holds a reference to the local `frames`, so it must be gone before the test
    // returns; the clock and device mode are global and are put back for later tests.
    loop::SetFrameEndHook(nullptr);
    platform::SetScriptedClock(false);
    SetDeviceMode(DeviceMode::OpenGL);
    // The loop ends with the frame in which the window went: no fourth one runs. The null pointers
    // below show that shutdown then let go of the device and the keyboard.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(g_pD3DDevice, nullptr);
    EXPECT_EQ(shell::g_input.keyboard, nullptr);
}

}  // namespace
