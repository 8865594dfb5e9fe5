// Pictures of the game's frames on the OpenGL device, made the same way at
// every run, for comparing the drawing pixel for pixel before and after a
// change that should leave it alone: the clock is scripted (every frame 20 ms
// later than the last), so the same frames show the same things, animations
// and particles included. Writes, into FOLDER, the main menu, then a quiet
// round (the first of a match, nobody moving) and the busy round of
// BusyRound from each of the seven camera presets, as BMP files: the back
// buffer as the device reads it back, or with --shown what the window shows
// (once the frame has reached it).
//
//     frame_shots [--shown] FOLDER
//
// Compare two folders with `cmp` file by file (bench/README).
#include "bench/BusyRound.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/platform/d3d9.h"
#include "shell/platform/dinput.h"
#include "shell/platform/test_hooks.h"
#include "shell/platform/win.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFrameMs = 20.0;
bool g_fromWindow = false;  // --shown

// One frame 20 ms after the last, with these keys held (and no other).
void Frame(const std::vector<int>& keys, bench::BusyRound* busy = nullptr)
{
    platform::ClearScriptedKeys();
    for (int key : keys) platform::SetScriptedKey(key, true);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    platform::AdvanceScriptedClock(kFrameMs);
    loop::RunFrame();
    if (busy) busy->Refill();
}

// The back buffer, or what the window shows, as a 24-bit BMP, bottom row first.
bool Save(const std::filesystem::path& path)
{
    const std::vector<uint32_t> pixels = g_fromWindow ? platform::ShownPixels() : g_pD3DDevice->ReadBackBuffer();
    if (pixels.size() != size_t(kWidth) * kHeight) return false;
    const uint32_t rowBytes = kWidth * 3;
    const uint32_t imageBytes = rowBytes * kHeight;
    std::vector<uint8_t> file(54 + imageBytes);
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k) file[at + size_t(k)] = uint8_t(value >> (8 * k));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kWidth);
    put32(22, kHeight);
    file[26] = 1;
    file[28] = 24;
    put32(34, imageBytes);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t argb = pixels[size_t(kHeight - 1 - y) * kWidth + size_t(x)];
            uint8_t* out = &file[54 + size_t(y) * rowBytes + size_t(x) * 3];
            out[0] = uint8_t(argb);
            out[1] = uint8_t(argb >> 8);
            out[2] = uint8_t(argb >> 16);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::printf("%s\n", path.filename().c_str());
    return true;
}

// Each camera preset in turn: its key for one frame, one more frame, the picture.
bool SaveEveryCamera(const std::filesystem::path& folder, const std::string& name, bench::BusyRound* busy,
                     const std::vector<int>& held)
{
    const int keys[] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7};
    bool saved = true;
    for (int preset = 0; preset < 7; ++preset) {
        std::vector<int> withCamera(held);
        withCamera.push_back(keys[preset]);
        Frame(withCamera, busy);
        Frame(held, busy);
        saved = Save(folder / (name + "_camera" + std::to_string(preset + 1) + ".bmp")) && saved;
    }
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    g_fromWindow = argc == 3 && std::string(argv[1]) == "--shown";
    if (argc != 2 && !g_fromWindow) {
        std::fprintf(stderr, "usage: frame_shots [--shown] FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[argc - 1]);
    std::filesystem::create_directories(out);
    platform::SetScriptedClock(true);
    platform::SetScriptedKeyboard(true);
    bench::GameFolder folder;
    SetDeviceMode(DeviceMode::OpenGL);
    loop::StartUp(nullptr);
    if (!g_pD3DDevice || g_pD3DDevice->IsHeadless()) {
        std::fprintf(stderr, "no OpenGL device: see log.txt\n");
        return 1;
    }
    bool saved = true;
    screens::g_screens.inIntro = 0;
    screens::g_screens.inMainMenu = 1;
    for (int k = 0; k < 10; ++k) Frame({});
    saved = Save(out / "menu.bmp") && saved;

    screens::g_screens.StartMatch();
    for (int k = 0; k < 30; ++k) Frame({});
    saved = SaveEveryCamera(out, "quiet", nullptr, {}) && saved;

    bench::BusyRound round;
    round.Start();
    const std::vector<int> walk(std::begin(bench::BusyRound::kWalkKeys), std::end(bench::BusyRound::kWalkKeys));
    for (int k = 0; k < 90; ++k) Frame(walk, &round);
    saved = SaveEveryCamera(out, "busy", &round, walk) && saved;
    loop::ShutDown();
    return saved ? 0 : 1;
}
