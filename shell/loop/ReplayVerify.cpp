/*
 * Plays a replay on a headless device and reports whether it still runs as recorded. The device is
 * created and the emitters attached before StartPlayback, which compares and restores the
 * emitters' particles. Frames then run without pacing until the session leaves playback by itself,
 * either finished or at the first difference.
 */
#include "shell/loop/ReplayVerify.h"

#include "game/GameAssets.h"
#include "shell/loop/WorldDigest.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/ReplaySession.h"

#include <cinttypes>
#include <string>

namespace loop {

namespace {

// A device that draws nothing and keeps no record: the frames make their
// drawing calls as in the window.
bool CreateHeadlessDevice()
{
    SetDeviceMode(DeviceMode::Headless);
    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_pD3D) return false;
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.BackBufferCount = 1;
    params.EnableAutoDepthStencil = TRUE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &params, &g_pD3DDevice))) return false;
    g_pD3DDevice->KeepCalls(false);
    return true;
}

}  // namespace

int VerifyReplayFile(const char* path, std::FILE* out)
{
    game::Replay replay;
    std::string problem = game::ReadReplayFile(path, replay);
    // The device is created only once the file has been read, so the first problem is the one
    // reported.
    if (problem.empty() && !CreateHeadlessDevice()) problem = "no headless device";
    if (problem.empty()) {
        game::g_gameAssets.AttachEmitters();
        // Keeps matches run by this check out of the replay library.
        g_replaySession.SetRecordingEnabled(false);
        problem = g_replaySession.StartPlayback(std::move(replay));
        if (!problem.empty()) problem = std::string(path) + ": " + problem;
    }
    if (!problem.empty()) {
        std::fprintf(out, "replay refused: %s\n", problem.c_str());
        shell::ReleaseGraphics();
        return 2;
    }
    while (g_replaySession.Playing()) RunFrame();
    // The session still holds the replay after the playback has ended, so its frames and rounds
    // can be counted here.
    const game::Replay& played = g_replaySession.Played();
    int status = 0;
    if (g_replaySession.Result() == PlaybackResult::Finished) {
        std::fprintf(out, "replay ok: %zu frames, %zu rounds, score %d-%d, state %016" PRIx64 "\n", played.frames.size(),
                     played.roundSeeds.size(), game::g_match.roundWins[0], game::g_match.roundWins[1], WorldDigest());
    } else {
        std::fprintf(out, "replay desync at frame %u\n", g_replaySession.ResultFrame());
        status = 1;
    }
    shell::ReleaseGraphics();
    return status;
}

}  // namespace loop
