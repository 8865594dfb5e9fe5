#include "shell/loop/Entry.h"

#include "game/AssetPaths.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "overlay/ScreenPanel.h"
#include "scene/Scene.h"
#include "screens/ReplaysPage.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Lights.h"
#include "shell/Log.h"
#include "shell/RenderStates.h"
#include "shell/Settings.h"
#include "shell/Window.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/ModeFlags.h"
#include "shell/loop/OnlinePlay.h"
#include "shell/loop/ReplaySession.h"
#include "shell/platform/audio.h"
#include "shell/platform/d3dx9.h"
#include "shell/platform/job_pool.h"
#include "shell/platform/memory.h"
#include "sound/Sound.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace loop {

LaunchSwitches g_launchSwitches;

namespace {

bool Uncapped()
{
    const char* uncapped = std::getenv("FUSEWICK_UNCAPPED");
    return uncapped && std::string(uncapped) == "1";
}

// The window and the vertical sync: the settings', then the command line's, then the benchmarks'.
void ApplyDisplaySettings(shell::GraphicsSettings& graphics)
{
    if (shell::g_settings.Loaded()) {
        graphics.windowed = shell::g_settings.current.fullscreen ? 0 : 1;
        graphics.verticalSync = shell::g_settings.current.vsync ? 1 : 0;
    }
    if (g_launchSwitches.fullScreen >= 0) graphics.windowed = g_launchSwitches.fullScreen ? 0 : 1;
    if (g_launchSwitches.noVsync || Uncapped()) graphics.verticalSync = 0;
}

// What the settings hold for the sound, the players' keys, the instant
// replay, the menu's options and who drives each player, once those exist.
void ApplyKeptSettings()
{
    if (!shell::g_settings.Loaded()) return;
    const shell::Settings& kept = shell::g_settings.current;
    platform::SetAudioVolumes(kept.musicVolume, kept.effectsVolume);
    game::g_playerKeys = kept.keys;
    screens::g_instantReplayOn = kept.instantReplay;
    shell::SetFastFiltering(kept.fastFiltering);
    screens::g_screens.bonusOption = kept.bonuses;
    screens::g_screens.winsOption = kept.wins;
    screens::g_screens.wallsOption = kept.crates;
    // The settings' drivers run human to hard in the players page's order.
    for (size_t i = 0; i < kept.drivers.size(); ++i) screens::g_screens.controlOption[i] = int32_t(kept.drivers[i]);
}

void RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass;
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = shell::kWindowTitle;
    RegisterClassExA(&windowClass);
}

// Full screen (a popup at the origin) unless the settings ask for a window.
HWND CreateMainWindow(const shell::GraphicsSettings& settings, HINSTANCE instance)
{
    if (settings.windowed == 1)
        return CreateWindowExA(0, shell::kWindowTitle, shell::kWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, settings.width,
                               settings.height, GetDesktopWindow(), nullptr, instance, nullptr);
    return CreateWindowExA(WS_EX_APPWINDOW, shell::kWindowTitle, shell::kWindowTitle, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           0, 0, settings.width, settings.height, nullptr, nullptr, instance, nullptr);
}

void ShowMainWindow()
{
    ShowWindow(g_hWnd, SW_SHOWDEFAULT);
    UpdateWindow(g_hWnd);
}

// The full-screen picture under the game, centred; pure red is its colour key.
void CreateBackground()
{
    overlay::g_background.CreatePanel(800.0f, 600.0f, 1);
    overlay::g_background.SetPosition(0.5f, 0.5f);
    overlay::g_background.AddFrame("textures/background.jpg", {1.0f, 0.0f, 0.0f, 1.0f});
}

// Everything that holds device resources lets them go while the device is still there.
void ReleaseDeviceObjects()
{
    game::g_gameAssets.Release();
    overlay::g_background.Release();
    scene::g_scene = scene::Scene();
    screens::g_screens.Release();
}

void AddLight()
{
    shell::g_lights.Reserve(1);
    shell::AddSceneLight(shell::g_lights);
}

bool DisplayNamed()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void ReportMissingDevice()
{
    const std::string log = shell::LogFilePath();
    const char* why =
        g_hWnd ? "no OpenGL device on this display (OpenGL 3.3, or 2.1 with framebuffer and sampler objects, is needed)"
        : DisplayNamed() ? "no OpenGL window could be opened on this display (it offers no OpenGL: GLX or EGL)"
                         : "no window could be opened: there is no display (set DISPLAY or WAYLAND_DISPLAY, "
                           "or start the game under xvfb-run)";
    std::fprintf(stderr, "Fusewick: %s. See %s.\n", why, log.empty() ? "the messages above" : log.c_str());
}

void StartMusic()
{
    sound::g_music.CreateMusic();
    sound::g_music.Load(game::kMusicPath);
    sound::g_music.Play(0);
}
}  // namespace

void StartUp(HINSTANCE instance)
{
    platform::LimitHeapArenas();
    // The scene file and the pictures are read on the job pool while the
    // window and the device start; their loaders wait for them.
    scene::PrefetchSceneFile(game::kScenePath);
    PrefetchTextureFiles("textures");
    RegisterWindowClass(instance);
    shell::g_graphicsSettings = shell::FixedGraphicsSettings();
    ApplyDisplaySettings(shell::g_graphicsSettings);
    g_hWnd = CreateMainWindow(shell::g_graphicsSettings, instance);
    g_hInstance = instance;
    shell::InitGraphics(shell::g_graphicsSettings);
    // The log starts in InitGraphics: a window that could not be opened (no
    // display, or none with OpenGL) is reported right after it.
    if (!g_hWnd) shell::LogWrite("chyba: nepodarilo sa otvorit okno pre g_pD3D");
    shell::g_settings.LogLoadLines();
    shell::SetDefaultDeviceStates();
    shell::g_graphicsSettings.textureMipLevels = 8;
    shell::g_input.InitInput();
    sound::InitSound();
    ShowMainWindow();
    screens::g_screens.LoadScreens();
    ApplyKeptSettings();
    *g_modeFlags.inMenu = 1;
    scene::g_scene.LoadScene(game::kScenePath);
    CreateBackground();
    *g_modeFlags.cameraPreset = 0;
    game::g_gameAssets.LoadGameAssets();
    FinishTexturePrefetch();
    platform::g_jobPool.Finish();
    platform::ReturnFreedMemory();
    AddLight();
    StartMusic();
}

void LoadSettings() { shell::g_settings.Load(); }

int FrameCap() { return shell::g_settings.Loaded() && !Uncapped() ? shell::g_settings.current.frameCap : 0; }

void ShutDown()
{
    ForgetOnlinePageTry();
    g_replaySession.ShutDown();
    shell::g_settings.SaveIfChanged();
    shell::g_lights.Free();
    shell::g_input.ReleaseInput();
    sound::ShutdownSound();
    ReleaseDeviceObjects();
    shell::ReleaseGraphics();
    // A quit from the menu leaves the window open; closing it ended with WM_DESTROY.
    if (g_hWnd) DestroyWindow(g_hWnd);
    UnregisterClassA(shell::kWindowTitle, g_hInstance);
}

}  // namespace loop

int WinMain(HINSTANCE instance, HINSTANCE, char*, int)
{
    loop::StartUp(instance);
    if (!g_pD3DDevice) {
        // Every frame draws through the device: without one the program
        // would show nothing, so it ends here, after start-up has logged
        // what failed.
        loop::ReportMissingDevice();
        loop::ShutDown();
        return loop::kExitNoDevice;
    }
    loop::RunMessageLoop();
    loop::ShutDown();
    return 0;
}
