#include "shell/loop/FrameLoop.h"

#include "cpu/Opponents.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "overlay/ScreenPanel.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "screens/OnlinePage.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Lights.h"
#include "shell/RenderStates.h"
#include "shell/Window.h"
#include "shell/loop/CameraPresets.h"
#include "shell/loop/Entry.h"
#include "shell/loop/ModeFlags.h"
#include "shell/loop/OnlinePlay.h"
#include "shell/loop/ReplayPlayback.h"
#include "shell/loop/ReplaySession.h"
#include "shell/platform/controllers.h"
#include "shell/platform/pacing.h"
#include "sound/Sound.h"

namespace loop {

double g_musicTimer = 0.0;

namespace {
constexpr double kMusicLengthMs = 105000.0;  // the track is started again after this much frame time

std::function<void()> g_frameEndHook;
std::function<void()> g_gameKeysHook;
std::string g_gameNote;

// Menu frames draw only screen-space pages with the depth test off, so their
// depth buffer is never read: clearing it there costs the software renderer a
// fifth of the menu's frame for nothing. Every game frame clears it.
void BeginDrawing()
{
    if (!g_pD3DDevice) return;
    const bool menu = *g_modeFlags.inMenu == 1;
    const DWORD buffers = menu ? D3DCLEAR_TARGET : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    g_pD3DDevice->Clear(0, nullptr, buffers, shell::BackColorARGB(shell::g_graphicsSettings), 1.0f, 0);
    g_pD3DDevice->BeginScene();
}

void EndDrawing()
{
    if (!g_pD3DDevice) return;
    g_pD3DDevice->EndScene();
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    shell::LogDeviceReports();
}

// A controller presses the arrow keys in the menus, where they are what
// moves; in a round its player's own walk and bomb keys.
void ChooseControllerKeys()
{
    const bool menus = *g_modeFlags.inMenu == 1;
    for (int i = 0; i < game::kPlayerCount; ++i) {
        const game::Player& player = game::g_gameWorld.players[size_t(i)];
        platform::SetControllerKeys(i, menus ? platform::ControllerKeys{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, 0}
                                   : platform::ControllerKeys{player.leftKey, player.rightKey, player.upKey, player.downKey,
                                                    player.bombKey});
    }
}

// With no vertical sync to wait for, a frame cap holds the frame rate down
// by sleeping out the rest of the frame's time; with vertical sync, Present
// alone paces the frames (a sleep as well would make them uneven).
void PaceFrame()
{
    const int cap = FrameCap();
    if (cap <= 0 || platform::PresentWaitsForVerticalSync()) return;
    platform::SleepUntilMilliseconds(shell::g_frameClock.frameStart + 1000.0 / cap);
}

void ReadInput()
{
    ChooseControllerKeys();
    shell::g_input.ReadKeyboard();
    shell::g_input.ReadMouse();
}

// The background, with the states the frame starts with, drawn behind the
// opaque part of the scene: it fills only the pixels the scene left clear
// (the sky), as the scene would have covered the rest of it, and none of the
// other pixels are shaded twice.
void DrawBackgroundBehind(const shell::DrawStates& frameStart)
{
    const shell::DrawStates scene = shell::DrawStates::Capture();
    frameStart.Apply();
    overlay::g_background.depth = overlay::kBehindEverythingDepth;
    overlay::g_background.Draw();
    scene.Apply();
}

// Ends the scene drawn so far and begins the next one in the same frame. A
// software renderer starts rasterizing what was handed over on its own
// threads while this one goes on with the rules and the rest of the drawing,
// instead of rasterizing the whole frame only at Present. The pixels are the
// same: the draws reach the renderer in the same order.
void HandOverDrawing()
{
    g_pD3DDevice->EndScene();
    g_pD3DDevice->BeginScene();
}

// The camera, projection and light of game mode; the scene (with the
// background behind it), the game world and the status boxes run under
// them while the match-winner screen is not up; the screens whose flags are
// set go on top.
void RunGameFrame()
{
    const bool playing = *g_modeFlags.matchOver == 0;
    // An unseen frame skips what only draws (nothing in it feeds the rules).
    const bool seen = !game::g_gameAssets.unseen;
    shell::DrawStates frameStart = shell::DrawStates::Capture();
    frameStart.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    frameStart.SetRenderState(D3DRS_ZENABLE, TRUE);
    frameStart.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    shell::SetDepthWrite(1);
    ReadCameraKeys();
    ApplyCameraPreset();
    scene::g_camera.UpdateCamera();
    shell::SetProjection();
    shell::g_lights.Apply();
    if (playing) {
        if (seen) {
            scene::g_scene.DrawScene([&frameStart] { DrawBackgroundBehind(frameStart); });
            HandOverDrawing();
        }
        // Computer players answer with their keys after the keyboard was
        // read and before the recording takes the frame's keys; a recording
        // played back (or an instant replay) brings its own keys instead.
        if (!g_replaySession.KeysFromRecording())
            cpu::g_opponents.WriteKeys(game::g_gameWorld, shell::g_input, shell::g_frameClock.FrameMs(1.0f));
        g_replaySession.BeforeWorld();
        if (g_gameKeysHook) g_gameKeysHook();
        game::g_gameWorld.UpdateWorld();
        // The sparks' moves and quads are the frame's last long stretch of
        // work; with none alive, a hand-over would cost more than it overlaps.
        if (seen && game::g_gameAssets.EffectsAlive()) HandOverDrawing();
        game::g_gameAssets.DrawEffects();
        if (seen) {
            screens::g_screens.DrawStatus();
            screens::g_screens.DrawAttractCaption();
        }
    }
    screens::g_screens.DrawMatchWinner();
    screens::g_screens.DrawRoundEnd();
    screens::g_screens.DrawExitPrompt();
    g_replaySession.DrawOverlay();
    if (seen) screens::DrawGameNote(g_gameNote);
}
}  // namespace

bool AdvanceMusicTimer(double& timer, float frameMs)
{
    if (timer > kMusicLengthMs) {
        timer = 0.0;
        return true;
    }
    timer += frameMs;
    return false;
}

void RunFrame()
{
    shell::g_frameClock.BeginFrame();
    BeginDrawing();
    ReadInput();
    // Attract mode sees the keyboard's own keys, before a playback writes its recorded ones.
    screens::g_screens.WatchAttract();
    g_replaySession.AfterInput();
    if (g_gameKeysHook) g_gameKeysHook();
    if (AdvanceMusicTimer(g_musicTimer, shell::g_frameClock.FrameMs(1.0f))) sound::g_music.Play(0);
    if (*g_modeFlags.inMenu == 1)
        screens::g_screens.RunMenu();
    else
        RunGameFrame();
    ShowCursor(FALSE);
    EndDrawing();
    g_replaySession.FrameDone();
    if (g_frameEndHook) g_frameEndHook();
    PaceFrame();
    shell::g_frameClock.EndFrame();
}

void RunMessageLoop()
{
    MSG message;
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            RunFrame();
            WatchChosenReplay();
            WatchOnlinePage();
        }
    }
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        if (window == g_hWnd) g_hWnd = nullptr;  // the handle dies with the window
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SetFrameEndHook(std::function<void()> hook) { g_frameEndHook = std::move(hook); }

void SetGameKeysHook(std::function<void()> hook) { g_gameKeysHook = std::move(hook); }

void SetGameNote(std::string note) { g_gameNote = std::move(note); }

MenuOptions KeepMenuOptions()
{
    return {screens::g_screens.bonusOption, screens::g_screens.wallsOption, screens::g_screens.winsOption};
}

void ReturnToMenu(const MenuOptions& options)
{
    screens::g_screens.bonusOption = options.bonuses;
    screens::g_screens.wallsOption = options.walls;
    screens::g_screens.winsOption = options.wins;
    screens::g_screens.inMenu = 1;
    game::g_match.matchOver = 0;
    game::g_match.roundOver = 0;
    screens::g_screens.roundEndTimer = 0.0f;
    screens::g_screens.exitPrompt = 0;
    shell::g_input.ReadKeyboard();
}

void RunUnseenGameFrame()
{
    if (*g_modeFlags.inMenu == 1) return;
    if (g_gameKeysHook) g_gameKeysHook();
    if (g_pD3DDevice) g_pD3DDevice->DiscardDraws(true);
    game::g_gameAssets.unseen = true;
    RunGameFrame();
    game::g_gameAssets.unseen = false;
    if (g_pD3DDevice) g_pD3DDevice->DiscardDraws(false);
}

}  // namespace loop
