/*
 * Plays recorded matches in the window, started from the command line or from the replays page.
 * Both ways read the file, hand it to g_replaySession, share RunPlaybackLoop and stop the playback
 * afterwards. The loop keeps a budget of owed milliseconds: real time times the chosen speed fills
 * it, and each frame run spends that frame's recorded duration. When the recording runs out, the
 * last frame stays on screen until ESC or the window closes.
 */
#include "shell/loop/ReplayPlayback.h"

#include "screens/ReplaysPage.h"
#include "screens/Screens.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/ReplaySession.h"
#include "shell/platform/dinput.h"
#include "shell/platform/win.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <optional>
#include <thread>

namespace loop {

namespace {
constexpr float kSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// A renderer slower than the chosen speed falls behind by at most this much
// instead of trying to catch up without end.
constexpr double kMostOwedMs = 250.0;

// The viewer's own keys, read from the keyboard itself: during playback the
// game's key table holds the recorded keys.
class ViewerKeys {
public:
    void Read()
    {
        // Without a keyboard the zeros stay, and all keys read as up.
        std::array<uint8_t, 256> raw{};
        if (shell::g_input.keyboard) shell::g_input.keyboard->GetDeviceState(static_cast<DWORD>(raw.size()), raw.data());
        for (size_t k = 0; k < raw.size(); ++k) {
            const bool down = (raw[k] & 0x80) != 0;
            // A press is the change from up to down between two reads, so holding SPACE toggles
            // the pause once.
            m_pressed[k] = down && !m_down[k];
            m_down[k] = down;
        }
    }
    bool Pressed(int code) const { return m_pressed[static_cast<size_t>(code)]; }

private:
    std::array<bool, 256> m_down{};
    std::array<bool, 256> m_pressed{};
};
}  // namespace

float StepPlaybackSpeed(float speed, int step)
{
    // Comparing floats exactly works because stepped speeds come out of this same table. A speed
    // not found counts as index 2, which is 1.0. From 4.0 (index 4) a step of 1 gives 5, clamped
    // back to 4.
    const auto* at = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed);
    const int index = at == std::end(kSpeeds) ? 2 : static_cast<int>(at - std::begin(kSpeeds));
    return kSpeeds[std::clamp(index + step, 0, static_cast<int>(std::size(kSpeeds)) - 1)];
}

bool RunPlaybackLoop()
{
    ViewerKeys viewer;
    viewer.Read();  // a key still held from the menu is not a press
    float speed = 1.0f;
    bool paused = false;
    double owedMs = 0.0;
    double last = PlatformMilliseconds();
    MSG message{};
    while (message.message != WM_QUIT) {
        // Waiting messages are emptied first, one per turn, so the WM_QUIT test above runs before
        // the next frame.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        viewer.Read();
        if (viewer.Pressed(DIK_ESCAPE)) return true;
        if (viewer.Pressed(DIK_SPACE)) paused = !paused;
        if (viewer.Pressed(DIK_RIGHT)) speed = StepPlaybackSpeed(speed, 1);
        if (viewer.Pressed(DIK_LEFT)) speed = StepPlaybackSpeed(speed, -1);
        const double now = PlatformMilliseconds();
        // At 2x, 10 ms of real time adds 20 ms. While paused nothing is added but `last` still
        // moves on, so the paused time is not played in a burst afterwards.
        if (!paused) owedMs = std::min(owedMs + (now - last) * speed, kMostOwedMs);
        last = now;
        // A frame recorded at 50 frames per second is due after 20 ms.
        const double dueMs = 1000.0 / static_cast<double>(g_replaySession.NextFrameRate());
        if (!g_replaySession.Playing() || paused || owedMs < dueMs) {
            // The window keeps showing the last frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        owedMs -= dueMs;
        RunFrame();
        if (g_replaySession.Result() == PlaybackResult::Desync)
            shell::LogFormat("zaznam sa rozchadza so hrou v snimke %u", g_replaySession.ResultFrame());
    }
    return false;
}

int PlayReplayInWindow(const char* path)
{
    game::Replay replay;
    std::string problem = game::ReadReplayFile(path, replay);
    if (!problem.empty()) {
        std::fprintf(stderr, "replay refused: %s\n", problem.c_str());
        return 2;
    }
    StartUp(nullptr);
    problem = g_replaySession.StartPlayback(std::move(replay));
    if (problem.empty()) {
        RunPlaybackLoop();
    } else {
        std::fprintf(stderr, "replay refused: %s: %s\n", path, problem.c_str());
        shell::LogFormat("chyba: zaznam %s sa neda prehrat: %s", path, problem.c_str());
    }
    g_replaySession.StopPlayback();
    ShutDown();
    return problem.empty() ? 0 : 2;
}

void WatchChosenReplay()
{
    const std::optional<std::filesystem::path> chosen = screens::g_replaysPage.TakeChosenReplay();
    if (!chosen) return;
    // Kept before StartPlayback writes the recorded options over the menu's.
    const MenuOptions options = KeepMenuOptions();
    game::Replay replay;
    std::string problem = game::ReadReplayFile(chosen->string(), replay);
    if (problem.empty()) problem = g_replaySession.StartPlayback(std::move(replay));
    if (!problem.empty()) {
        shell::LogFormat("chyba: zaznam sa neda prehrat: %s", problem.c_str());
        for (screens::ReplayListEntry& entry : screens::g_replaysPage.entries)
            if (entry.path == *chosen) {
                entry.readable = false;
                entry.label = "UNREADABLE  " + entry.path.filename().string();
            }
        return;
    }
    const bool windowOpen = RunPlaybackLoop();
    g_replaySession.StopPlayback();
    ReturnToMenu(options);
    // RunPlaybackLoop has already taken WM_QUIT off the queue, so it is posted again for whoever
    // reads messages next.
    if (!windowOpen) PostQuitMessage(0);
}

}  // namespace loop
