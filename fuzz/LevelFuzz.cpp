// The level file: a round set up from it with the menu's extreme and default
// settings, the last round then played for 8 seconds of game time (time
// for bombs to burst) with both players walking and dropping bombs, the world
// checked after every set-up and every frame.
#include "fuzz/FuzzSupport.h"
#include "tests/robustness/WorldInvariants.h"

#include "game/GameWorld.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/platform/win.h"

namespace {

constexpr const char* kPath = "models/level.txt";
// 8 s of game time in frames of 250 ms, the longest the game expects.
constexpr int kFrames = 32;
constexpr float kFramesPerSecond = 4.0f;
// 13 rows of 13 cells and a line end, less the last line end.
constexpr size_t kWholeLevelLength = 13 * 14 - 1;

struct Settings {
    int32_t bonusesPerKind;
    int32_t wallCount;  // as the menu raises it: at least 3 x bonusesPerKind + 1
};
// The frames run on the last: the menu's defaults.
constexpr Settings kSettings[] = {{0, 0}, {10, 31}, {10, 127}, {5, 65}};

void RequireWorldRules(const char* when)
{
    const std::string broken = robust::BrokenWorldRule(g_gameWorld);
    if (!broken.empty()) fuzz::Require(false, std::string(when) + ": " + broken);
}

void Hold(int32_t key) { g_input.keyDown[static_cast<size_t>(key)] = 1; }
void Press(int32_t key)
{
    Hold(key);
    g_input.keyPressed[static_cast<size_t>(key)] = 1;
}

// Player 0 walks a square and player 1 a zigzag; each drops a bomb now and then.
void HoldKeys(int frame)
{
    g_input.keyDown.fill(0);
    g_input.keyPressed.fill(0);
    const Player& first = g_gameWorld.players[0];
    const Player& second = g_gameWorld.players[1];
    const int32_t firstWalk[] = {first.downKey, first.leftKey, first.upKey, first.rightKey};
    const int32_t secondWalk[] = {second.upKey, second.rightKey};
    Hold(firstWalk[(frame / 3) % 4]);
    Hold(secondWalk[(frame / 2) % 2]);
    if (frame % 5 == 0) Press(first.bombKey);
    if (frame % 7 == 3) Press(second.bombKey);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    SetScriptedClock(true);  // the same seeds on every run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputRun run;
    run.Write(kPath, {data, size});
    for (const Settings& settings : kSettings) {
        g_gameWorld = GameWorld{};
        g_gameWorld.bonusesPerKind = settings.bonusesPerKind;
        g_gameWorld.wallCount = settings.wallCount;
        g_gameWorld.winsNeeded = 3;
        AdvanceScriptedClock(1.0);
        g_gameWorld.SetupLevel();
        RequireWorldRules("after the set-up");
    }
    g_frameClock.framesPerSecond = kFramesPerSecond;
    for (int frame = 0; frame < kFrames; ++frame) {
        HoldKeys(frame);
        g_gameWorld.UpdateWorld();
        g_pD3DDevice->ClearCalls();  // the headless device records every call
        RequireWorldRules("after a frame");
    }
    if (size < kWholeLevelLength)
        fuzz::Require(fuzz::LogReportsFailure(), "a short level file without a chyba line in the log");
    return 0;
}
