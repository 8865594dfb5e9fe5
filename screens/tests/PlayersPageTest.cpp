// The players page: TAB from the main menu, a person or the computer at
// three levels for each player, kept for the run and handed to the
// opponents when a match starts; a computer player then walks by itself.
#include "screens/tests/ScreensFixtures.h"

#include "cpu/Opponents.h"
#include "shell/Settings.h"

#include <cmath>

using namespace math;

namespace screenstest {
namespace {

using cpu::Control;

using PlayersPageTest = MainMenuTest;

TEST_F(PlayersPageTest, TabOpensItAndEachRowCyclesFromHumanToHardAndRound)
{
    const int sounds = MenuSounds();
    Press(DIK_TAB);
    EXPECT_EQ(screens::g_screens.inPlayers, 1);
    EXPECT_EQ(screens::g_screens.inMainMenu, 0);
    EXPECT_EQ(MenuSounds(), sounds + 1);
    EXPECT_FALSE(Draws().empty());

    const int32_t expected[] = {1, 2, 3, 0};  // easy, normal, hard, and back to human
    for (int32_t control : expected) {
        Press(DIK_RIGHT);
        EXPECT_EQ(screens::g_screens.controlOption[0], control);
        EXPECT_EQ(screens::g_screens.controlOption[1], 0);
    }
    Press(DIK_LEFT);  // from human round to hard
    EXPECT_EQ(screens::g_screens.controlOption[0], 3);
    Press(DIK_DOWN);
    Press(DIK_RIGHT);
    Press(DIK_RIGHT);
    EXPECT_EQ(screens::g_screens.controlOption[1], 2);
    EXPECT_EQ(screens::g_screens.controlOption[0], 3);
    Press(DIK_UP);
    Press(DIK_LEFT);
    EXPECT_EQ(screens::g_screens.controlOption[0], 2);

    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inPlayers, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);  // the main menu as it was

    Press(DIK_TAB);
    Press(DIK_DOWN);
    Press(DIK_TAB);  // left on the second row, the page opens on the first again
    Press(DIK_TAB);
    EXPECT_EQ(screens::g_screens.inPlayers, 1);
    EXPECT_EQ(screens::g_screens.playersItem, 0);
}

TEST_F(PlayersPageTest, TheChoiceDrivesTheMatchAndIsKeptForTheNext)
{
    Press(DIK_TAB);
    Press(DIK_DOWN);
    Press(DIK_LEFT);  // the second player: the computer at its hard level
    Press(DIK_TAB);
    StartMatchFromMenu();
    ASSERT_EQ(screens::g_screens.inMenu, 0);
    EXPECT_EQ(cpu::g_opponents.ControlOf(0), Control::Human);
    EXPECT_EQ(cpu::g_opponents.ControlOf(1), Control::Hard);
    EXPECT_EQ(shell::g_settings.current.drivers[0], shell::PlayerDriver::Human);
    EXPECT_EQ(shell::g_settings.current.drivers[1], shell::PlayerDriver::Hard);  // written to the file with the options

    const Vector3 firstStart = game::g_gameWorld.players[0].position;
    const Vector3 secondStart = game::g_gameWorld.players[1].position;
    Frames(60);  // two seconds with no key pressed
    EXPECT_EQ(game::g_gameWorld.players[0].position.x, firstStart.x);
    EXPECT_EQ(game::g_gameWorld.players[0].position.z, firstStart.z);
    const float moved = std::fabs(game::g_gameWorld.players[1].position.x - secondStart.x) +
                        std::fabs(game::g_gameWorld.players[1].position.z - secondStart.z);
    EXPECT_GT(moved, 5.0f);

    // Back to the menu through the exit prompt; the next match has the same players.
    Press(DIK_ESCAPE);
    Press(DIK_RETURN);
    ASSERT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.controlOption[1], 3);
    StartMatchFromMenu();
    EXPECT_EQ(cpu::g_opponents.ControlOf(1), Control::Hard);
}

// The rows say how each player walks: the README's keys by name, any
// other walk keys (changed on the controls page) as the player's own.
TEST_F(PlayersPageTest, EachRowSaysHowItsPlayerWalks)
{
    const shell::KeyTable kept = game::g_playerKeys;
    game::g_playerKeys = {shell::PlayerKeys{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RCONTROL},
                          shell::PlayerKeys{DIK_A, DIK_D, DIK_W, DIK_S, DIK_LCONTROL}};
    EXPECT_EQ(screens::PlayersRowCaption(0), "PLAYER 1  ARROWS");
    EXPECT_EQ(screens::PlayersRowCaption(1), "PLAYER 2  WASD");
    game::g_playerKeys[0][shell::kWalkLeftKey] = DIK_J;
    game::g_playerKeys[1][shell::kBombKey] = DIK_SPACE;  // a bomb key changes nothing of the walking
    EXPECT_EQ(screens::PlayersRowCaption(0), "PLAYER 1  OWN KEYS");
    EXPECT_EQ(screens::PlayersRowCaption(1), "PLAYER 2  WASD");
    game::g_playerKeys = kept;
}

}  // namespace
}  // namespace screenstest
