// What the settings file does to a start: the options, keys and instant
// replay it holds are the game's, and a frame cap holds the frames down
// while Present does not wait for the display.
#include "game/GameWorld.h"
#include "screens/ReplaysPage.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/RenderStates.h"
#include "shell/Settings.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/platform/dinput.h"
#include "shell/platform/test_hooks.h"
#include "testsupport/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

// A settings folder of the test's own with `text` as its file, read as the
// program reads it; the environment and the store are put back afterwards.
class KeptSettings : public ::testing::Test {
protected:
    void Load(const std::string& text)
    {
        m_config.Write("fusewick/settings.ini", text);
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        loop::LoadSettings();
    }
    void TearDown() override
    {
        m_driver.reset();
        shell::g_settings = shell::SettingsStore{};
        game::g_playerKeys = shell::DefaultKeyTable();
        screens::g_instantReplayOn = false;
        shell::SetFastFiltering(false);
        setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        setenv("FUSEWICK_UNCAPPED", "1", 1);
    }
    testsupport::TempDir m_config;
    testsupport::TempDir m_game;
    std::unique_ptr<TestDriver> m_driver;
    const std::string m_savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
};

TEST_F(KeptSettings, TheFilesOptionsKeysAndInstantReplayAreTheStartsOwn)
{
    Load("wins = 1\ncrates = 9\nbonuses = 0\np2_bomb = space\ninstant_replay = no\np1 = easy\np2 = hard\n"
         "fast_filtering = yes\n");
    m_driver = std::make_unique<TestDriver>(m_game.Path());
    EXPECT_EQ(screens::g_screens.winsOption, 1);
    EXPECT_EQ(screens::g_screens.wallsOption, 9);
    EXPECT_EQ(screens::g_screens.bonusOption, 0);
    EXPECT_EQ(game::g_playerKeys[1][shell::kBombKey], DIK_SPACE);
    EXPECT_FALSE(screens::g_instantReplayOn);
    // The players page's values run human, easy, normal, hard.
    EXPECT_EQ(screens::g_screens.controlOption[0], 1);
    EXPECT_EQ(screens::g_screens.controlOption[1], 3);
    EXPECT_TRUE(shell::FastFiltering());
    EXPECT_NE(m_driver->Log().find("Nastavenia nacitane z "), std::string::npos) << m_driver->Log();
}

TEST_F(KeptSettings, WithoutAFileTheInstantReplayIsOn)
{
    Load("");
    std::filesystem::remove(m_config.Path() / "fusewick/settings.ini");
    loop::LoadSettings();
    m_driver = std::make_unique<TestDriver>(m_game.Path());
    EXPECT_TRUE(screens::g_instantReplayOn);
    EXPECT_EQ(game::g_playerKeys, shell::DefaultKeyTable());
    EXPECT_EQ(screens::g_screens.winsOption, 3);
}

// The headless device never waits for a display: the cap alone paces the
// frames, which then last at least 1/40 s each (a busy machine only makes them longer).
TEST_F(KeptSettings, AFrameCapHoldsTheFramesDownWithoutVerticalSync)
{
    Load("frame_cap = 40\nvsync = no\n");
    unsetenv("FUSEWICK_UNCAPPED");
    m_driver = std::make_unique<TestDriver>(m_game.Path());
    EXPECT_EQ(loop::FrameCap(), 40);
    loop::SetFrameEndHook(nullptr);
    platform::SetScriptedClock(false);
    const auto start = std::chrono::steady_clock::now();
    constexpr int kFrames = 12;
    float fastest = 0.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
        loop::RunFrame();
        testsupport::ClearRecordedCalls(m_driver->Device());
        fastest = std::max(fastest, shell::g_frameClock.framesPerSecond);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    platform::SetScriptedClock(true);
    EXPECT_GE(ms, kFrames * 25.0 * 0.98);
    EXPECT_LE(fastest, 40.5f);
    // The benchmarks' and the tests' switch: no cap at all.
    setenv("FUSEWICK_UNCAPPED", "1", 1);
    EXPECT_EQ(loop::FrameCap(), 0);
}

}  // namespace
