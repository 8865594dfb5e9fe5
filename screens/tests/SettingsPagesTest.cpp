// The controls page, through the real frame with scripted keys: a key chosen
// and pressed becomes the player's, one that is taken or kept for the menus
// is refused with a message, and restore defaults brings back the README's.
#include "screens/tests/ScreensFixtures.h"

#include "game/GameWorld.h"
#include "screens/SettingsPages.h"
#include "shell/Settings.h"

namespace screenstest {
namespace {

class ControlsPageTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        shell::g_settings.current = shell::Settings{};
        game::g_playerKeys = shell::DefaultKeyTable();
        screens::g_screens.inIntro = 0;
        screens::g_screens.inMainMenu = 1;
        Press(DIK_C);
        ASSERT_TRUE(screens::g_controlsPage.open);
    }
    void TearDown() override
    {
        screens::g_controlsPage.open = false;
        shell::g_settings.current = shell::Settings{};
        game::g_playerKeys = shell::DefaultKeyTable();
    }
};

TEST_F(ControlsPageTest, AChosenKeyPressedBecomesThePlayersForTheNextRound)
{
    Press(DIK_RIGHT);   // the second player
    Press(DIK_DOWN);
    Press(DIK_DOWN);
    Press(DIK_DOWN);
    Press(DIK_DOWN);    // its bomb key
    Press(DIK_RETURN);
    Press(DIK_SPACE);
    EXPECT_EQ(shell::g_settings.current.keys[1][shell::kBombKey], DIK_SPACE);
    EXPECT_EQ(game::g_playerKeys[1][shell::kBombKey], DIK_SPACE);
    EXPECT_FALSE(screens::g_controlsPage.waiting);
    game::g_gameWorld.SetupLevel();
    EXPECT_EQ(game::g_gameWorld.players[1].bombKey, DIK_SPACE);
    EXPECT_EQ(game::g_gameWorld.players[0].bombKey, DIK_RCONTROL);
}

TEST_F(ControlsPageTest, ATakenOrReservedKeyIsRefusedWithAMessageAndEscKeepsTheOldOne)
{
    Press(DIK_RETURN);  // the first player's walk left
    for (int refused : {DIK_W, DIK_RIGHT, DIK_RETURN, DIK_3}) {
        Press(refused);
        EXPECT_TRUE(screens::g_controlsPage.waiting) << refused;
        EXPECT_FALSE(screens::g_controlsPage.message.empty()) << refused;
        EXPECT_EQ(shell::g_settings.current.keys, shell::DefaultKeyTable()) << refused;
    }
    EXPECT_NE(screens::g_controlsPage.message.find("KEPT"), std::string::npos) << screens::g_controlsPage.message;  // the 3
    Press(DIK_ESCAPE);
    EXPECT_FALSE(screens::g_controlsPage.waiting);
    EXPECT_TRUE(screens::g_controlsPage.open);
    EXPECT_EQ(game::g_playerKeys, shell::DefaultKeyTable());
    Press(DIK_ESCAPE);
    EXPECT_FALSE(screens::g_controlsPage.open);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
}

TEST_F(ControlsPageTest, RestoreDefaultsPutsBackTheReadmesKeys)
{
    Press(DIK_RETURN);
    Press(DIK_J);
    ASSERT_EQ(game::g_playerKeys[0][shell::kWalkLeftKey], DIK_J);
    Press(DIK_UP);  // wraps to restore defaults
    ASSERT_EQ(screens::g_controlsPage.row, shell::kPlayerKeyCount);
    Press(DIK_RETURN);
    EXPECT_EQ(shell::g_settings.current.keys, shell::DefaultKeyTable());
    EXPECT_EQ(game::g_playerKeys, shell::DefaultKeyTable());
}

TEST(AssignKey, RefusesAKeyAnotherActionHasButTakesTheSameActionsOwn)
{
    shell::KeyTable keys = shell::DefaultKeyTable();
    EXPECT_NE(screens::AssignKey(keys, 0, shell::kBombKey, DIK_LCONTROL), "");  // the second player's bomb
    EXPECT_NE(screens::AssignKey(keys, 1, shell::kWalkUpKey, DIK_S), "");       // its own walk down
    EXPECT_EQ(keys, shell::DefaultKeyTable());
    EXPECT_EQ(screens::AssignKey(keys, 0, shell::kBombKey, DIK_RCONTROL), "");  // unchanged
    EXPECT_EQ(screens::AssignKey(keys, 0, shell::kBombKey, DIK_NUMPAD0), "");
    EXPECT_EQ(keys[0][shell::kBombKey], DIK_NUMPAD0);
}

}  // namespace
}  // namespace screenstest
