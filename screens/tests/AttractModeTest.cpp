// Attract mode: 30 s untouched in the main menu start a match of two
// computer players behind "press any key"; its rounds follow each other
// without RETURN; any key brings the menu back and does nothing else.
#include "screens/tests/ScreensFixtures.h"

#include "cpu/Opponents.h"

namespace screenstest {
namespace {

class AttractModeTest : public MainMenuTest {
protected:
    static constexpr int kFramesPerSecond = 30;
    void Seconds(double seconds)
    {
        for (int frame = 0; frame < int(seconds * kFramesPerSecond); ++frame) {
            Frame();
            testsupport::ClearRecordedCalls(Driver().Device());  // a long run keeps no copy of its draws
        }
    }
};

TEST_F(AttractModeTest, StartsAfterThirtySecondsUntouchedInTheMainMenuOnly)
{
    Seconds(20);
    Press(DIK_DOWN);  // touched: the wait starts again
    Seconds(29);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.inAttract, 0);
    Seconds(2);
    EXPECT_EQ(screens::g_screens.inMenu, 0);
    EXPECT_EQ(screens::g_screens.inAttract, 1);
    EXPECT_NE(cpu::g_opponents.ControlOf(0), cpu::Control::Human);
    EXPECT_NE(cpu::g_opponents.ControlOf(1), cpu::Control::Human);
    // Both figures walk by themselves.
    Seconds(2);
    EXPECT_GT(game::g_gameWorld.players[0].position.x + game::g_gameWorld.players[0].position.z, 5.0f);
    EXPECT_LT(game::g_gameWorld.players[1].position.x + game::g_gameWorld.players[1].position.z, 235.0f);
}

TEST_F(AttractModeTest, NeverStartsFromTheHelpPage)
{
    Select(screens::kHelpItem);
    Press(DIK_RETURN);
    ASSERT_EQ(screens::g_screens.inHelp, 1);
    Seconds(40);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.inAttract, 0);
}

TEST_F(AttractModeTest, RoundsFollowWithoutReturnAndAnyKeyEndsIt)
{
    Seconds(31);
    ASSERT_EQ(screens::g_screens.inAttract, 1);
    // The first player is caught: the scoreboard comes up and goes by itself.
    game::g_gameWorld.AddBlast(game::g_gameWorld.players[0].position);
    Frame();
    ASSERT_EQ(game::g_match.roundOver, 1);
    Seconds(4);
    EXPECT_EQ(game::g_match.roundOver, 0);
    EXPECT_FALSE(game::g_gameWorld.players[0].dead);
    EXPECT_EQ(screens::g_screens.inAttract, 1);
    const int selected = screens::g_screens.selectedItem;
    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inAttract, 0);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_EQ(screens::g_screens.selectedItem, selected);
    EXPECT_EQ(cpu::g_opponents.ControlOf(0), cpu::Control::Human);  // the players page's choice again
    EXPECT_EQ(cpu::g_opponents.ControlOf(1), cpu::Control::Human);
    Frames(3);
    EXPECT_EQ(screens::g_screens.inMenu, 1);  // RETURN did not start a match
}

TEST_F(AttractModeTest, APressOfAKeyTheComputerHoldsEndsItToo)
{
    Seconds(31);
    ASSERT_EQ(screens::g_screens.inAttract, 1);
    // A direction key the first computer player holds in this frame: its
    // press is not new to the input, yet the person pressed it.
    int held = -1;
    for (int frame = 0; frame < 90 && held < 0; ++frame) {
        Frame();
        for (int key : {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN})
            if (shell::g_input.keyDown[size_t(key)]) held = key;
    }
    ASSERT_GE(held, 0);
    Frame({held});
    EXPECT_EQ(screens::g_screens.inAttract, 0);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
}

}  // namespace
}  // namespace screenstest
