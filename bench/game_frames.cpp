// The game's own frames, uncapped, on the OpenGL device in the window the
// game opens: the real start-up, then RunFrame back to back (with the window's
// messages handled between frames, as the message loop does) in one of three
// states, and the frames per second after a warm-up.
//
//     game_frames menu|quiet|busy [--warm-up S] [--seconds S] [--record-load FILE]
//
// menu: the main menu. quiet: the first round of a match, nobody moving.
// busy: the round of BusyRound; afterwards the process's peak resident memory
// is printed too. With --record-load the frames run on the recording device
// instead (no window), and after the warm-up one frame's load is written to
// FILE for the same-load yardstick.
#include "bench/BusyRound.h"
#include "bench/FrameRate.h"
#include "bench/LoadRecorder.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/platform/d3d9.h"
#include "shell/platform/dinput.h"
#include "shell/platform/test_hooks.h"
#include "shell/platform/win.h"
#include "testsupport/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Handles every waiting message, then runs one frame; false once the program was asked to quit.
bool PumpAndRunFrame()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    loop::RunFrame();
    return true;
}

// Peak resident set of this process in kilobytes (VmHWM), 0 if unknown.
long PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

std::string RecordLoadPath(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--record-load") == 0) return argv[i + 1];
    return {};
}

// The game in one of the benchmark's states, frame after frame.
class GameState {
public:
    explicit GameState(std::string_view state) : m_busy(state == "busy")
    {
        screens::g_screens.inIntro = 0;
        screens::g_screens.inMainMenu = 1;
        if (state == "menu") return;
        screens::g_screens.StartMatch();
        if (!m_busy) return;
        m_round.Start();
        // Both players walk, and go on walking: the keyboard is scripted.
        platform::SetScriptedKeyboard(true);
        for (int key : bench::BusyRound::kWalkKeys) platform::SetScriptedKey(key, true);
    }

    // False once the program was asked to quit.
    bool Frame()
    {
        const bool running = PumpAndRunFrame();
        if (m_busy) m_round.Refill();
        if (g_pD3DDevice->IsHeadless()) testsupport::ClearRecordedCalls(*g_pD3DDevice);  // it keeps a copy of every draw
        return running;
    }

private:
    bool m_busy = false;
    bench::BusyRound m_round;
};

int Record(GameState& game, const bench::FrameRateOptions& options, const std::string& path)
{
    bench::MeasureFrames({options.warmUpSeconds, 0.0}, [&] { game.Frame(); });
    testsupport::ClearRecordedCalls(*g_pD3DDevice);
    bench::LoadRecorder recorder(*g_pD3DDevice);
    loop::RunFrame();
    const bench::FrameLoad load = recorder.Record(testsupport::RecordedCalls(*g_pD3DDevice));
    if (!bench::WriteFrameLoad(path, load)) {
        std::fprintf(stderr, "can't write %s\n", path.c_str());
        return 1;
    }
    std::printf("load %s: %u draw calls, %u triangles, %u quads, %zu batches, %zu textures\n", path.c_str(),
                load.drawCalls, load.triangles, load.quads, load.batches.size(), load.textures.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view state = argc > 1 ? argv[1] : "";
    if (state != "menu" && state != "quiet" && state != "busy") {
        std::fprintf(stderr, "usage: game_frames menu|quiet|busy [--warm-up S] [--seconds S] [--record-load FILE]\n");
        return 2;
    }
    const bench::FrameRateOptions options = bench::ParseFrameRateOptions(argc, argv);
    const std::string loadPath = RecordLoadPath(argc, argv);
    bench::GameFolder folder;
    SetDeviceMode(loadPath.empty() ? DeviceMode::OpenGL : DeviceMode::Headless);
    loop::StartUp(nullptr);
    if (!g_pD3DDevice) {
        std::fprintf(stderr, "no device: see log.txt\n");
        return 1;
    }
    GameState game(state);
    int status = 0;
    if (!loadPath.empty()) {
        status = Record(game, options, loadPath);
    } else {
        bool running = true;
        const bench::FrameRateResult result = bench::MeasureFrames(options, [&] { running = running && game.Frame(); });
        bench::PrintFrameRate("game " + std::string(state), result);
        if (!running) status = 1;
    }
    if (state == "busy") std::printf("peak resident memory: %.1f MB\n", double(PeakResidentKilobytes()) / 1024.0);
    loop::ShutDown();
    return status;
}
