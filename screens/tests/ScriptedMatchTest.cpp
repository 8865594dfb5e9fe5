// A whole match played through the program's own entry function and message
// loop: the opening, the options, two rounds lost to the first player's own
// bombs, the scoreboards, the winner screen, and the exit item ending the run.
#include "screens/tests/ScreensFixtures.h"
#include "shell/platform/test_hooks.h"

#include <functional>
#include <vector>

namespace screenstest {
namespace {

constexpr double kFrameMs = 1000.0 / 30.0;
constexpr int kBombFrames = 100;  // the fuse's 3000 ms and the blast reaching the player
constexpr int kFadeFrames = 60;   // a scoreboard fade of 50 frames, and some

// Keys held for a number of frames; `check` runs before the first of them.
struct Step {
    std::vector<int> keys;
    int frames = 1;
    std::function<void()> check;
};

// Feeds the steps to the frames, one frame at a time, from the frame loop's
// end-of-frame hook. Quits with code 1 if the steps run out first.
class Script {
public:
    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps)) { Begin(); }
    void EndOfFrame()
    {
        platform::AdvanceScriptedClock(kFrameMs);
        if (++m_frame < m_steps[m_step].frames) return;
        m_frame = 0;
        if (++m_step == m_steps.size()) {
            m_ranOut = true;
            PostQuitMessage(1);
            m_step = 0;
        }
        Begin();
    }
    bool RanOut() const { return m_ranOut; }
    size_t StepsDone() const { return m_step; }

private:
    void Begin()
    {
        const Step& step = m_steps[m_step];
        if (step.check) step.check();
        platform::ClearScriptedKeys();
        for (int key : step.keys) platform::SetScriptedKey(key, true);
    }
    std::vector<Step> m_steps;
    size_t m_step = 0;
    int m_frame = 0;
    bool m_ranOut = false;
};

// A key down for one frame and up for the next.
void AddPress(std::vector<Step>& steps, int key)
{
    steps.push_back({{key}, 1, nullptr});
    steps.push_back({{}, 1, nullptr});
}

// The first player drops a bomb where it stands and waits for it; the round
// goes to the second player and its scoreboard fades in.
void AddRoundLostToOwnBomb(std::vector<Step>& steps, int32_t secondPlayerWins)
{
    AddPress(steps, DIK_RCONTROL);
    steps.push_back({{}, kBombFrames, nullptr});
    steps.push_back({{}, kFadeFrames, [=] {
                         EXPECT_EQ(game::g_match.roundOver, 1);
                         EXPECT_TRUE(game::g_gameWorld.players[0].dead);
                         EXPECT_EQ(game::g_match.roundWins, (std::array<int32_t, 2>{0, secondPlayerWins}));
                     }});
    steps.push_back({{}, 1, [] { EXPECT_GE(screens::g_screens.roundEndTimer, 1.0f); }});
}

TEST(ScriptedMatch, FromTheOpeningThroughAWholeMatchToTheExitItem)
{
    if (!GameDataFolder::Generated()) GTEST_SKIP() << "no generated game data in " << FUSEWICK_GAME_DIR;
    std::vector<Step> steps;
    steps.push_back({{}, 10, nullptr});
    steps.push_back({{DIK_SPACE}, 1, [] { EXPECT_EQ(screens::g_screens.inIntro, 1); }});
    steps.push_back({{}, 1, nullptr});
    // Bonuses 5 -> 4, wins 3 -> 2, walls 65 -> 66, back up to the start item.
    for (int key : {DIK_DOWN, DIK_LEFT, DIK_DOWN, DIK_LEFT, DIK_DOWN, DIK_RIGHT, DIK_UP, DIK_UP, DIK_UP, DIK_RETURN})
        AddPress(steps, key);
    steps.push_back({{}, 1, [] {
                         EXPECT_EQ(screens::g_screens.inMenu, 0);
                         EXPECT_EQ(game::g_gameWorld.bonusesPerKind, 4);
                         EXPECT_EQ(game::g_gameWorld.winsNeeded, 2);
                         EXPECT_EQ(game::g_gameWorld.wallCount, 66);
                         EXPECT_EQ(game::g_gameWorld.bonusCount, 12);
                     }});
    AddRoundLostToOwnBomb(steps, 1);
    AddPress(steps, DIK_RETURN);
    steps.push_back({{}, kFadeFrames, [] {
                         EXPECT_FALSE(game::g_gameWorld.players[0].dead);  // the next round is set up
                         EXPECT_GT(screens::g_screens.roundEndTimer, 2.0f);
                     }});
    AddRoundLostToOwnBomb(steps, 2);
    AddPress(steps, DIK_RETURN);
    steps.push_back({{}, 5, [] {
                         EXPECT_EQ(game::g_match.matchOver, 1);
                         EXPECT_EQ(game::g_match.roundOver, 0);
                     }});
    AddPress(steps, DIK_RETURN);
    steps.push_back({{}, 1, [] {
                         EXPECT_EQ(screens::g_screens.inMenu, 1);
                         EXPECT_EQ(screens::g_screens.inMainMenu, 1);
                         EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
                     }});
    AddPress(steps, DIK_UP);
    steps.push_back({{DIK_RETURN}, 1, [] { EXPECT_EQ(screens::g_screens.selectedItem, screens::kExitItem); }});
    steps.push_back({{}, 10, nullptr});  // the loop ends before this step does
    const size_t lastStep = steps.size() - 1;

    GameDataFolder data;
    testsupport::ScopedWorkingDirectory cwd(data.Path());
    const DeviceMode previousMode = GetDeviceMode();
    SetDeviceMode(DeviceMode::Headless);
    platform::SetScriptedClock(true);
    platform::SetScriptedKeyboard(true);
    shell::g_frameClock = shell::FrameClock{};
    shell::g_input = shell::InputState{};
    screens::g_screens = screens::Screens{};
    game::g_match = game::MatchState{};
    game::g_gameWorld = game::GameWorld{};
    Script script(std::move(steps));
    loop::SetFrameEndHook([&script] { script.EndOfFrame(); });

    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_FALSE(script.RanOut());
    EXPECT_EQ(script.StepsDone(), lastStep);

    loop::SetFrameEndHook(nullptr);
    platform::SetScriptedKeyboard(false);
    platform::SetScriptedClock(false);
    SetDeviceMode(previousMode);
}

}  // namespace
}  // namespace screenstest
